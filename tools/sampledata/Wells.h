// The wells of the sample forms: every edit field and every item, pet or
// skill slot is drawn where a player can find it while it is empty.
#pragma once
#include <filesystem>

#include "tools/formats/ifp/IfpWriter.h"

namespace sampledata {

// Gives every edit field a sunken box (a static picture right before it,
// which lets the mouse through to the field) and every slot (a custom-drawn
// square of an icon's size) a picture of its own drawn under what its
// window draws in it: such a slot becomes type 4, which the toolkit draws
// like a static and lets take the mouse. A slot keeps the picture it names
// (it was never drawn as type 3); one without gets a well of its size. A
// place that a picture drawn before it already holds (the auto-play wells)
// and the cells of a bag panel (its window's picture frames them) stay as
// they are. Writes the well pictures it names into the interface folder.
bool AddWells(ifpwriter::File& f, const std::filesystem::path& ui);

}  // namespace sampledata
