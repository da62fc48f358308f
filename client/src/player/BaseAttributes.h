// The character's five base attributes as the usability rule and the item
// tooltips compare them with an item's needs.
#pragma once

// From the character's attribute record (64/19), in the order the record
// keeps them: 膂力, 根骨, 悟性, 身法, 灵性; all 0 without a character.
void CharacterBaseAttributes(int out[5]);
