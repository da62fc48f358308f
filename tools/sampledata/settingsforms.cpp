// The settings forms' panels, the slider parts and the check mark drawn
// over chosen items.
#include <filesystem>

#include "tools/sampledata/SettingsForms.h"
#include "tools/sampledata/SpritePictures.h"
#include "tools/sampledata/sampledata.h"

namespace fs = std::filesystem;

namespace sampledata {
namespace {

using pictures::Edge;
using pictures::kClear;
using pictures::Panel;
using pictures::Picture;
using pictures::Rgb;
using pictures::Write;

}  // namespace

// The main and option panels take their sizes from SettingsForms.h, while the colour panel's size
// is given here. After the first failed picture the rest are skipped.
bool WriteSettingsSprites(const fs::path& ui) {
  bool ok = Write(ui, "SETTINGS_BG.spr", {Panel(kSettingsWidth, kSettingsHeight)});
  ok = ok && Write(ui, "COLOR_BG.spr", {Panel(206, 170)});
  ok = ok && Write(ui, "OPTION_BG.spr", {Panel(kOptionWidth, kOptionHeight)});
  // Edge gets the same 200 x 8 as Picture; change both together, or the border no longer follows
  // the rim.
  ok = ok && Write(ui, "SETTINGS_TRACK.spr", {Picture(200, 8, 0, 0, [](int x, int y) {
                     return Edge(x, y, 200, 8) ? Rgb(120, 100, 60) : Rgb(60, 60, 70);
                   })});
  // The thumb stands centred on its position.
  ok = ok && Write(ui, "SETTINGS_THUMB.spr", {Picture(10, 16, 5, 0, [](int x, int y) {
                     return Edge(x, y, 10, 16) ? Rgb(120, 90, 40) : Rgb(230, 200, 120);
                   })});
  ok = ok && Write(ui, "BT3_GOUXUAN1B.spr", {Picture(14, 14, 0, 0, [](int x, int y) {
                     // The short stroke falls from (2, 5) to (5, 8) and the long one rises from
                     // (5, 9) to (12, 2). The second line repeats both one pixel lower, which
                     // makes the tick two pixels thick. The rest is kClear, so the chosen item
                     // shows through.
                     bool tick = (y == x + 3 && x >= 2 && x <= 5) || (x + y == 14 && x >= 5 && x <= 12) ||
                                 (y == x + 4 && x >= 2 && x <= 5) || (x + y == 15 && x >= 5 && x <= 12);
                     return tick ? Rgb(120, 240, 120) : kClear;
                   })});
  return ok;
}

}  // namespace sampledata
