// The inspection windows' pictures: their panels, the badges of every job
// and sex and the pet icons. The portraits and the glow "Effect\JIEMIAN" are
// the attribute window's (attributeglow.cpp).
#include <filesystem>
#include <string>

#include "tools/sampledata/BagForms.h"
#include "tools/sampledata/SpritePictures.h"
#include "tools/sampledata/sampledata.h"

namespace fs = std::filesystem;

namespace sampledata {

bool WriteInspectionFiles(const fs::path& root) {
  using pictures::Picture;
  using pictures::Rgb;
  // cells: the sheet shows the player's bag, its cells framed (first cell at (10, 270)).
  auto panel = [](int w, int h, bool cells = false) {
    return Picture(w, h, 0, 0, [w, h, cells](int x, int y) {
      if (x < 2 || y < 2 || x >= w - 2 || y >= h - 2) return Rgb(160, 170, 200);
      if (cells && OnBagCellFrame(x, y, 10, 270)) return Rgb(90, 96, 120);
      return y < 20 ? Rgb(46, 60, 84) : Rgb(24, 30, 44);
    });
  };
  auto block = [](int w, int h, int r, int g, int b) {
    return Picture(w, h, 0, 0, [=](int x, int y) { return (x + y) % 7 == 0 ? Rgb(255, 255, 255) : Rgb(r, g, b); });
  };
  const fs::path ui = root / "data" / "Interface";
  bool ok = pictures::Write(ui, "INSPECT_EQUIP_BG.spr", {panel(276, 230)}) &&
            pictures::Write(ui, "INSPECT_PLAYER_BG.spr", {panel(360, 520, true)});
  static const char* const kJobs = "jxdyg";
  for (int job = 1; job <= 5; ++job)
    for (int sex = 0; sex <= 1; ++sex) {
      const int tone = 60 + 30 * job;
      ok = ok && pictures::Write(ui, std::string("mb_static_") + (sex ? "m" : "w") + kJobs[job - 1] + ".spr",
                                 {block(32, 32, tone, tone, 60)});
    }
  ok = ok && pictures::Write(ui, "bt_human_f_mon.spr", {block(32, 32, 150, 110, 70), block(32, 32, 90, 150, 70)});
  return ok;
}

}  // namespace sampledata
