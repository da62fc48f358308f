// The logo stage's loading bar "data\logo_pic\LoadingBar.spr": frame 0 the
// empty bar (a sunken slot in a gold frame), frame 1 the full bar (the same
// frame filled with a green-gold gradient).
#include <filesystem>
#include <vector>

#include "tools/formats/sprite/SpriteWriter.h"
#include "tools/sampledata/sampledata.h"

namespace fs = std::filesystem;

namespace sampledata {
namespace {

constexpr int kW = 400, kH = 24;

spritewriter::Frame Bar(bool full) {
  std::vector<uint16_t> px(kW * kH);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      bool edge = x < 2 || y < 2 || x >= kW - 2 || y >= kH - 2;
      uint16_t c;
      if (edge)
        c = spritewriter::Rgb565(200, 160, 80);
      else if (full)
        c = spritewriter::Rgb565(60 + x * 150 / kW, 200 - y * 3, 60);
      else
        c = spritewriter::Rgb565(16, 20, 28);
      px[y * kW + x] = c;
    }
  return spritewriter::FrameFromPicture(kW, kH, px, 0xF81F, 0, 0);
}

}  // namespace

bool WriteLoadingBar(const fs::path& root) {
  fs::create_directories(root / "data" / "logo_pic");
  spritewriter::SpriteFile file;
  file.frames = {Bar(false), Bar(true)};
  return spritewriter::WriteFile((root / "data" / "logo_pic" / "LoadingBar.spr").string(), file);
}

}  // namespace sampledata
