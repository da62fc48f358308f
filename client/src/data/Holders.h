// The static table holders, built before the program's entry point in one
// place so their order is fixed (and destroyed at exit in reverse order).
#pragma once

// Names the translation unit that builds the holders; start-up calls it so
// the holders are linked into every program that uses the tables.
int DataHolderCount();
