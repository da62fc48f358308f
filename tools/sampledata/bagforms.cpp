// The sprites of the bag and the item windows: panels with sunken cells,
// and the lock that covers bag cells the player has not unlocked.
#include <filesystem>
#include <functional>
#include <vector>

#include "tools/sampledata/BagForms.h"
#include "tools/sampledata/SpritePictures.h"
#include "tools/sampledata/sampledata.h"

namespace fs = std::filesystem;

namespace sampledata {
namespace {

using pictures::Picture;
uint16_t C(int r, int g, int b) { return pictures::Rgb(r, g, b); }

bool Draw(const fs::path& file, int w, int h, const std::function<uint16_t(int, int)>& paint) {
  return pictures::Write(file.parent_path(), file.filename().string(), {Picture(w, h, 0, 0, paint)});
}

bool Border(int x, int y, int w, int h) { return x < 2 || y < 2 || x >= w - 2 || y >= h - 2; }

uint16_t Panel(int x, int y, int w, int h, const std::vector<std::pair<int, int>>& grids) {
  if (Border(x, y, w, h)) return C(200, 160, 80);
  for (auto [gx, gy] : grids)
    if (OnBagCellFrame(x, y, gx, gy)) return C(90, 80, 60);
  return y < 22 ? C(46, 60, 84) : C(28, 34, 48);
}

}  // namespace

bool WriteBagFormSprites(const fs::path& ui) {
  const int h = 345;
  bool ok = Draw(ui / "BAG_BG.spr", 256, h,
                 [&](int x, int y) { return Panel(x, y, 256, h, {{kBagCellsX, kBagCellsY}}); });
  ok = ok && Draw(ui / "BAGBANK_BG.spr", 520, h, [&](int x, int y) {
    return Panel(x, y, 520, h, {{kBagCellsX, kBagCellsY}, {kBankPanelX + kBagCellsX, kBagCellsY}});
  });
  ok = ok && Draw(ui / "TAKEGOODS_BG.spr", 290, 232, [&](int x, int y) { return Panel(x, y, 290, 232, {}); });
  // The lock: a grey padlock on a dark cell.
  ok = ok && Draw(ui / "BT_BAG_LOCK.spr", 32, 32, [&](int x, int y) {
    bool shackle = y >= 6 && y < 16 && (x == 10 || x == 11 || x == 20 || x == 21 || (y < 8 && x > 10 && x < 21));
    if (shackle || (y >= 15 && y < 27 && x >= 7 && x < 25)) return C(170, 170, 180);
    return C(20, 20, 26);
  });
  return ok;
}

}  // namespace sampledata
