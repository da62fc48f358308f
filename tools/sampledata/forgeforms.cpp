// The forging forms' panel: the tab strip on the left, the work area in the
// middle and the bag panel's side on the right.
#include <filesystem>
#include <vector>

#include "tools/sampledata/ForgeForms.h"
#include "tools/sampledata/SpritePictures.h"
#include "tools/sampledata/sampledata.h"

namespace sampledata {

namespace {
// The star upgrade's sparkle over the equipment: ten frames of a ring of light.
bool WriteUpgradeEffect(const std::filesystem::path& ui) {
  using pictures::Rgb;
  std::vector<spritewriter::Frame> frames;
  for (int f = 0; f < 10; ++f)
    frames.push_back(pictures::Picture(40, 40, 0, 0, [f](int x, int y) {
      const int d = (x - 20) * (x - 20) + (y - 20) * (y - 20);
      const int r = 6 + f * 1;
      return d >= r * r && d < (r + 2) * (r + 2) ? Rgb(255, 240, 120) : pictures::kClear;
    }));
  return pictures::Write(ui, "DB_UPITEM_EFF.spr", frames);
}
}  // namespace

bool WriteForgeFormSprites(const std::filesystem::path& ui) {
  using pictures::Rgb;
  constexpr int w = kForgeFormWidth, h = kForgeFormHeight;
  return pictures::Write(ui, "FORGE_BG.spr", {pictures::Picture(w, h, 0, 0, [](int x, int y) {
                           if (x < 2 || y < 2 || x >= w - 2 || y >= h - 2) return Rgb(200, 160, 80);
                           if (y < 26) return Rgb(46, 60, 84);
                           if (x < 84) return Rgb(36, 30, 40);
                           if (OnBagCellFrame(x, y, kForgeBagX, kBagCellsY)) return Rgb(90, 80, 60);
                           return x < kForgeBagX - 10 ? Rgb(28, 34, 48) : Rgb(24, 28, 40);
                         })}) &&
         pictures::Write(ui, "FORGE_NOTE_BG.spr", {pictures::Picture(kForgeHintWidth + 4, 64, 0, 0, [](int x, int y) {
                           if (x == 0 || y == 0 || x == kForgeHintWidth + 3 || y == 63) return Rgb(150, 120, 70);
                           return Rgb(222, 210, 176);
                         })}) &&
         WriteUpgradeEffect(ui);
}

}  // namespace sampledata
