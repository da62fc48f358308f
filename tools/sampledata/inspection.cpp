// The inspection windows' pictures: their panels, the portraits and badges
// of every job and sex, the pet icons and the glow "Effect\JIEMIAN".
#include <filesystem>
#include <string>
#include <vector>

#include "tools/formats/act/ActWriter.h"
#include "tools/sampledata/SpritePictures.h"
#include "tools/sampledata/sampledata.h"

namespace fs = std::filesystem;

namespace sampledata {

// Paints simple pictures pixel by pixel and saves them as sprites under root, then writes one clip
// for the four frames of the glow. The lambdas panel and block each give one frame, and the loops
// over job and sex vary its colour and file name. The writes are linked with &&, so the first
// failure skips those after it and the function returns false.
bool WriteInspectionFiles(const fs::path& root) {
  using pictures::Picture;
  using pictures::Rgb;
  auto panel = [](int w, int h) {
    return Picture(w, h, 0, 0, [w, h](int x, int y) {
      if (x < 2 || y < 2 || x >= w - 2 || y >= h - 2) return Rgb(160, 170, 200);
      return y < 20 ? Rgb(46, 60, 84) : Rgb(24, 30, 44);
    });
  };
  auto block = [](int w, int h, int r, int g, int b) {
    // Every seventh diagonal is white: (0, 0), (7, 0) and (3, 4) all lie on a stripe.
    return Picture(w, h, 0, 0, [=](int x, int y) { return (x + y) % 7 == 0 ? Rgb(255, 255, 255) : Rgb(r, g, b); });
  };
  const fs::path ui = root / "data" / "Interface";
  bool ok = pictures::Write(ui, "INSPECT_EQUIP_BG.spr", {panel(276, 230)}) &&
            pictures::Write(ui, "INSPECT_PLAYER_BG.spr", {panel(360, 520)});
  static const char* const kJobs = "jxdyg";
  for (int job = 1; job <= 5; ++job)
    for (int sex = 0; sex <= 1; ++sex) {
      // 90 for job 1 up to 210 for job 5; the 48 x 48 picture carries it in blue for a man, in red
      // for a woman.
      const int tone = 60 + 30 * job;
      ok = ok && pictures::Write(ui, std::string("bt_tx_") + (sex ? "man_" : "woman_") + std::to_string(job) + ".spr",
                                 {block(48, 48, sex ? 80 : tone, 120, sex ? tone : 90)});
      ok = ok && pictures::Write(ui, std::string("mb_static_") + (sex ? "m" : "w") + kJobs[job - 1] + ".spr",
                                 {block(32, 32, tone, tone, 60)});
    }
  ok = ok && pictures::Write(ui, "bt_human_f_mon.spr", {block(32, 32, 150, 110, 70), block(32, 32, 90, 150, 70)});
  std::vector<spritewriter::Frame> glow;
  for (int f = 0; f < 4; ++f)
    glow.push_back(Picture(32, 32, 0, 0, [f](int x, int y) {
      // A ring two pixels thick around (16, 16). Its radius r grows 8, 10, 12, 14, so the widest
      // still fits the picture.
      const int d = (x - 16) * (x - 16) + (y - 16) * (y - 16), r = 8 + 2 * f;
      return d <= r * r && d >= (r - 2) * (r - 2) ? Rgb(255, 220, 80) : pictures::kClear;
    }));
  ok = ok && pictures::Write(root, "data/Effect/JIEMIAN.spr", glow);
  fs::create_directories(root / "data" / "Effect");
  return ok && actwriter::ActFile::OneClip("action", 4, 120, true, {}).WriteFile((root / "data/Effect/JIEMIAN.ACT").string());
}

}  // namespace sampledata
