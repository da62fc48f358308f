// Trading between players: the hawking card 38153 of the auction house and
// the goods the sample players trade, sell on their stalls, consign and
// auction (templates 9700 to 9799), and the trading windows' pictures.
#include <filesystem>
#include <fstream>
#include <string>

#include "tools/sampledata/SpritePictures.h"
#include "tools/sampledata/TradeForms.h"
#include "tools/sampledata/sampledata.h"

namespace fs = std::filesystem;

namespace sampledata {

namespace {
std::string Template(const char* name, int id, int type, int icon, const std::string& more) {
  return std::string("[") + name + "]\nName=" + name + "\nID=" + std::to_string(id) + "\nType=" + std::to_string(type) +
         "\nItemIcon=" + std::to_string(icon) + "\nDropIcon=item\\drop_bag.spr\nJob=111111\nSex=2\n" + more;
}
}  // namespace

bool WriteTradeFiles(const fs::path& root) {
  using pictures::Picture;
  using pictures::Rgb;
  std::string items;
  items += Template("叫卖卡", 38153, 13, 2, "Price=100\nCanDup=1\nDupNum=99\n");
  items += Template("玄铁剑", 9701, 1, 1, "Price=3000\nMaxDura=5000\nSlot=0\nItemColor=2\n");
  items += Template("灵芝", 9702, 13, 0, "Price=80\nCanDup=1\nDupNum=99\n");
  items += Template("月光宝石", 9703, 13, 3, "Price=900\nCanDup=1\nDupNum=20\n");
  {
    std::ofstream out(root / "data/ItemClient.txt", std::ios::binary | std::ios::app);
    out << items;
    if (!out) return false;
  }
  fs::path ui = root / "Data" / "Interface";
  // cells: the window carries a bag panel whose empty cells it frames.
  auto panel = [](int w, int h, int r, int g, int b, bool cells = false) {
    return Picture(w, h, 0, 0, [=](int x, int y) {
      if (x < 2 || y < 2 || x >= w - 2 || y >= h - 2) return Rgb(r, g, b);
      if (cells && OnBagCellFrame(x, y, kBankPanelX + kBagCellsX, kBagCellsY)) return Rgb(100, 84, 64);
      return y < 22 ? Rgb(60, 40, 30) : Rgb(34, 28, 26);
    });
  };
  bool ok = pictures::Write(ui, "TRADE_BG.spr", {panel(kTradeWidth, kTradeHeight, 200, 170, 90, true)});
  ok = ok && pictures::Write(ui, "BAITAN_BG.spr", {panel(kTradeWidth, kTradeHeight, 170, 200, 110, true)});
  ok = ok && pictures::Write(ui, "JISHOU_BG.spr", {panel(480, 344, 120, 170, 210)});
  ok = ok && pictures::Write(ui, "PAIMAIHANG_BG.spr", {panel(620, 420, 210, 150, 90)});
  // The auction house's mark on a sold listing's row: a red stamp frame
  // over the row's start, open in the middle so the item's name still reads.
  ok = ok && pictures::Write(ui, "BT_PMH_YIPAIMAI.spr", {Picture(64, 26, 0, 0, [](int x, int y) {
         const bool edge = x < 2 || y < 2 || x >= 62 || y >= 24;
         return edge ? Rgb(220, 30, 30) : pictures::kClear;
       })});
  // The stall's start button, green while arranging, red while selling (plain and pressed).
  auto face = [](int r, int g, int b, int shade) {
    return Picture(80, 20, 0, 0, [=](int x, int y) {
      if (x < 1 || y < 1 || x >= 79 || y >= 19) return Rgb(230, 220, 180);
      return Rgb(r - shade, g - shade, b - shade);
    });
  };
  ok = ok && pictures::Write(ui, "bt1_baitan.spr", {face(60, 160, 70, 0), face(60, 160, 70, 30)});
  ok = ok && pictures::Write(ui, "bt1_shoutan.spr", {face(190, 70, 50, 0), face(190, 70, 50, 30)});
  // A player selling stands as a stall: a 60 x 50 booth with a striped
  // awning, its foot in the middle of the bottom edge (four looks, two each).
  auto booth = [](int r, int g, int b) {
    return Picture(60, 50, 30, 48, [=](int x, int y) {
      if (y < 16) return ((x / 10) % 2) ? Rgb(r, g, b) : Rgb(240, 236, 220);
      if (y < 20 || y > 44) return Rgb(120, 80, 40);
      return (x < 4 || x > 55) ? Rgb(120, 80, 40) : pictures::kClear;
    });
  };
  ok = ok && pictures::Write(root, "data/effect/baitan_n.spr", {booth(200, 60, 50), booth(60, 120, 200)});
  ok = ok && pictures::Write(root, "data/effect/baitan_other.spr",
                             {booth(200, 60, 50), booth(210, 80, 60), booth(60, 120, 200), booth(70, 140, 210)});
  return ok;
}

}  // namespace sampledata
