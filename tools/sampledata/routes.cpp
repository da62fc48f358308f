// The route graph of the sample world: one passage between maps 1 and 2
// ("PosConfig.ini", "DistConfig.ini"), and the marker that shows where the
// hero was sent to walk ("data\interface\M_MOVE.spr" with its action file:
// a ring that shrinks once in 320 ms).
#include <cmath>
#include <filesystem>
#include <vector>

#include "tools/formats/act/ActWriter.h"
#include "tools/formats/sprite/SpriteWriter.h"
#include "tools/sampledata/sampledata.h"

namespace fs = std::filesystem;

namespace sampledata {
namespace {

spritewriter::SpriteFile MoveMarker() {
  spritewriter::SpriteFile file;
  constexpr int kSize = 24;
  for (int f = 0; f < 4; ++f) {
    std::vector<uint16_t> px(kSize * kSize, 0);
    const double outer = 11 - 2 * f, inner = outer - 2;
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) {
        const double dx = x - kSize / 2 + 0.5, dy = (y - kSize / 2 + 0.5) * 2, r = std::sqrt(dx * dx + dy * dy);
        if (r <= outer && r >= inner) px[y * kSize + x] = spritewriter::Rgb565(255, 240, 60);
      }
    file.frames.push_back(spritewriter::FrameFromPicture(kSize, kSize, px, 0, kSize / 2, kSize / 2));
  }
  return file;
}

}  // namespace

bool WriteRouteFiles(const fs::path& root) {
  // Map 1's gate stands on the road west of the wall (tile 5, 18); map 2's
  // leads back from tile (2, 7).
  WriteText(root, "PosConfig.ini", "[1]\n2=5,18\n[2]\n1=2,7\n");
  WriteText(root, "DistConfig.ini", "[0]\n[1]\n[2]\n");
  fs::create_directories(root / "Data" / "Interface");
  return spritewriter::WriteFile((root / "Data" / "Interface" / "M_MOVE.spr").string(), MoveMarker()) &&
         actwriter::ActFile()
             .Name("action")
             .Loop(false)
             .Clip({{0, 80}, {1, 80}, {2, 80}, {3, 80}})
             .End()
             .WriteFile((root / "Data" / "Interface" / "M_MOVE.act").string());
}

}  // namespace sampledata
