// The forging forms' panel: the tab strip on the left, the work area in the
// middle and the bag panel's side on the right.
#include <filesystem>

#include "tools/sampledata/SpritePictures.h"
#include "tools/sampledata/sampledata.h"

namespace sampledata {

bool WriteForgeFormSprites(const std::filesystem::path& ui) {
  using pictures::Rgb;
  constexpr int w = kForgeFormWidth, h = kForgeFormHeight;
  return pictures::Write(ui, "FORGE_BG.spr", {pictures::Picture(w, h, 0, 0, [](int x, int y) {
                           if (x < 2 || y < 2 || x >= w - 2 || y >= h - 2) return Rgb(200, 160, 80);
                           if (y < 26) return Rgb(46, 60, 84);
                           if (x < 84) return Rgb(36, 30, 40);
                           return x < 256 ? Rgb(28, 34, 48) : Rgb(24, 28, 40);
                         })});
}

}  // namespace sampledata
