// Animated sprites and their action files: the logo stage's emblem (a disc
// whose bright arc turns, one frame every 120 ms) and the three ring
// effects the start-up loader reads ahead.
#include <cmath>
#include <filesystem>
#include <vector>

#include "tools/formats/act/ActWriter.h"
#include "tools/formats/sprite/SpriteWriter.h"
#include "tools/sampledata/sampledata.h"

namespace fs = std::filesystem;

namespace sampledata {
namespace {

// Draws the emblem's frames in memory, then saves them with an action file that loops them,
// followed by three ring action files of four frames each. kFrames sets the number of pictures,
// the arc's step and the length of the logo's clip alike, so sprite and timeline stay matched when
// it changes. A failed write skips the ones after it and returns false.
constexpr int kFrames = 8, kSize = 64;

spritewriter::SpriteFile Emblem() {
  spritewriter::SpriteFile file;
  const double pi = std::acos(-1.0);
  for (int f = 0; f < kFrames; ++f) {
    // Pixels outside the disc keep 0, the value handed to FrameFromPicture as the clear colour.
    std::vector<uint16_t> px(kSize * kSize, 0);
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) {
        double dx = x - kSize / 2 + 0.5, dy = y - kSize / 2 + 0.5, r = std::sqrt(dx * dx + dy * dy);
        if (r > kSize / 2 - 1) continue;
        double angle = std::atan2(dy, dx) + pi;  // 0 .. 2 pi
        // Each frame turns the arc by 45 degrees. The added 2 * pi keeps the dividend positive:
        // fmod keeps its sign, and a negative arc would wrongly pass the pi / 2 test.
        double arc = std::fmod(angle - 2 * pi * f / kFrames + 2 * pi, 2 * pi);
        bool bright = r > kSize / 4 && arc < pi / 2;
        px[y * kSize + x] = bright ? spritewriter::Rgb565(255, 200, 40)
                                   : spritewriter::Rgb565(40, 70 + static_cast<int>(r * 3), 160);
      }
    file.frames.push_back(spritewriter::FrameFromPicture(kSize, kSize, px, 0, kSize / 2, kSize / 2));
  }
  return file;
}

}  // namespace

bool WriteAnimations(const fs::path& root) {
  // create_directories accepts folders that already exist but throws on failure, so that error
  // does not come back as false.
  fs::create_directories(root / "data" / "logo_pic");
  fs::create_directories(root / "Data" / "Effect");
  std::vector<std::pair<int, int>> frames;
  for (int f = 0; f < kFrames; ++f) frames.push_back({f, 120});
  bool ok = spritewriter::WriteFile((root / "data" / "logo_pic" / "logo.spr").string(), Emblem()) &&
            actwriter::ActFile().Name("action").Loop(true).Clip(frames).End().WriteFile(
                (root / "data" / "logo_pic" / "logo.act").string());
  for (const char* ring : {"RING-RED.ACT", "RING-GREEN.ACT", "RING-YELLOW.ACT"})
    ok = ok && actwriter::ActFile()
                   .Name("action")
                   .Loop(true)
                   .Clip({{0, 80}, {1, 80}, {2, 80}, {3, 80}})
                   .Event(0, "ring")
                   .End()
                   .WriteFile((root / "Data" / "Effect" / ring).string());
  return ok;
}

}  // namespace sampledata
