// The preset system texts by number.
#pragma once

// The text of a preset message; "" for a number without one.
const char* PresetMessageText(int id);
