// The bag and the item windows as "Interface.IFP" sections: the bag "bag",
// the warehouse "bagbank", the take-goods window "takegoods" and the plot
// storage "weihu". The warehouse and the storage carry a bag panel with the
// bag's own component names. The sample data gives them sprites; the tests
// use the same layout without.
#pragma once
#include <string>
#include <tuple>

#include "tools/formats/ifp/IfpWriter.h"
#include "tools/sampledata/ButtonSprites.h"

namespace sampledata {

// Cell n (1..42) of a 7 x 6 grid whose top-left cell is at (x, y).
inline int BagCellX(int x, int n) { return x + ((n - 1) % 7) * 34; }
inline int BagCellY(int y, int n) { return y + ((n - 1) / 7) * 34; }
constexpr int kBagX = 40, kBagY = 90;        // the bag form on the screen
constexpr int kBagCellsX = 10, kBagCellsY = 48;  // its first cell within the form
constexpr int kBankX = 20, kBankY = 60;
constexpr int kBankPanelX = 262;  // the bag panel within "bagbank"
// The bag's stall button "baitan" within the form: in the panel's second
// row of buttons, under "商城".
constexpr int kBagStallX = kBagCellsX + 192, kBagStallY = kBagCellsY + 6 * 34 + 4 + 60;

// Whether (x, y) of a window's picture lies on the frame of a bag panel's
// cells (a 7 x 6 grid of 32-pixel cells, 34 apart) whose first cell is at
// (gx, gy): the panels draw no cell of their own, the window shows them.
inline bool OnBagCellFrame(int x, int y, int gx, int gy) {
  int dx = x - gx + 1, dy = y - gy + 1;
  if (dx < 0 || dy < 0 || dx >= 7 * 34 || dy >= 6 * 34) return false;
  return dx % 34 == 0 || dy % 34 == 0 || dx % 34 == 33 || dy % 34 == 33;
}

// The bag's components on form `form`, the grid's first cell at (x, y);
// without `close` the window's own "x" closes it (a second one would only
// stand beside it).
inline void AddBagPanel(ifpwriter::File& f, const std::string& form, int x, int y, bool sprites, bool close = true) {
  const std::string p = form + "_";
  auto button = [&](const std::string& name, int bx, int by, int w, const char* caption) {
    auto& c = f.Component(p + name, 1).Pos(bx, by).Size(w, 20).Color(255, 255, 255).Caption(1, caption);
    if (sprites) c.Sprite(ButtonSprite(w, 20));
  };
  for (int n = 1; n <= 42; ++n)
    f.Component(p + std::to_string(n), 3).Pos(BagCellX(x, n), BagCellY(y, n)).Size(32, 32);
  for (int page = 1; page <= 6; ++page) {
    int tx = x + (page - 1) * 38;
    f.Component(p + "bpage" + std::to_string(page) + "a", 1).Pos(tx, y - 22).Size(36, 18).Color(255, 230, 80)
        .Caption(1, "[" + std::to_string(page) + "]");
    f.Component(p + "bpage" + std::to_string(page) + "b", 1).Pos(tx, y - 22).Size(36, 18).Color(180, 180, 180)
        .Caption(1, std::to_string(page));
  }
  int by = y + 6 * 34 + 4;
  f.Component(p + "moneyname", 2).Pos(x, by).Size(40, 16).Color(219, 201, 141).Caption(0, "金钱");
  f.Component(p + "money", 2).Pos(x + 42, by).Size(90, 16).Color(255, 255, 255).Caption(0, "0");
  f.Component(p + "DianQuan", 2).Pos(x, by + 18).Size(100, 16).Color(255, 230, 80).Caption(0, "0");
  f.Component(p + "DianQuan2", 2).Pos(x + 120, by + 18).Size(100, 16).Color(200, 200, 255).Caption(0, "0");
  button("zhengli", x, by + 38, 44, "整理");
  button("chaifen", x + 48, by + 38, 44, "拆分");
  button("boff", x + 96, by + 38, 44, "丢弃");
  button("fengjie", x + 144, by + 38, 44, "分解");
  button("shangcheng", x + 192, by + 38, 44, "商城");
  button("equipment", x, by + 60, 44, "装备");
  button("anquansuo", x + 48, by + 60, 44, "安全");
  button("daojuyanshi", x + 96, by + 60, 44, "延时");
  f.Component(p + "dasuo", 1).Pos(x + 144, by + 60).Size(20, 20);
  if (close) f.Component(p + "Close", 1).Pos(x + 220, y - 44).Size(16, 16).Color(255, 255, 255).Caption(1, "x");
}

inline void AddBagForms(ifpwriter::File& f, bool sprites) {
  auto spr = [sprites](const char* name) { return sprites ? std::string(name) : std::string(); };
  const int gold[3] = {219, 201, 141};

  f.Form("bag", spr("BAG_BG.spr")).Pos(kBagX, kBagY);
  f.Component("bag_title", 2).Pos(10, 4).Size(120, 16).Color(gold[0], gold[1], gold[2]).Caption(0, "包裹");
  AddBagPanel(f, "bag", kBagCellsX, kBagCellsY, sprites);
  // The hero's own stall, under "商城" (the bag alone has it, not its panels in other windows).
  auto& stall = f.Component("bag_baitan", 1).Pos(kBagStallX, kBagStallY).Size(44, 20).Color(255, 255, 255)
                    .Caption(1, "摆摊");
  if (sprites) stall.Sprite(ButtonSprite(44, 20));

  // The warehouse: its grid on the left, the bag panel on the right.
  f.Form("bagbank", spr("BAGBANK_BG.spr")).Pos(kBankX, kBankY);
  f.Component("bagbank_title", 2).Pos(10, 4).Size(120, 16).Color(gold[0], gold[1], gold[2]).Caption(0, "仓库");
  for (int n = 1; n <= 42; ++n)
    f.Component("bagbank_b" + std::to_string(n), 3).Pos(BagCellX(kBagCellsX, n), BagCellY(kBagCellsY, n)).Size(32, 32);
  for (int page = 1; page <= 6; ++page) {
    int tx = kBagCellsX + (page - 1) * 38;
    f.Component("bagbank_page" + std::to_string(page) + "a", 1).Pos(tx, kBagCellsY - 22).Size(36, 18)
        .Color(255, 230, 80).Caption(1, "[" + std::to_string(page) + "]");
    f.Component("bagbank_page" + std::to_string(page) + "b", 1).Pos(tx, kBagCellsY - 22).Size(36, 18)
        .Color(180, 180, 180).Caption(1, std::to_string(page));
  }
  int wy = kBagCellsY + 6 * 34 + 4;
  f.Component("bagbank_balancename", 2).Pos(kBagCellsX, wy).Size(40, 16).Color(gold[0], gold[1], gold[2]).Caption(0, "存款");
  f.Component("bagbank_balance", 2).Pos(kBagCellsX + 42, wy).Size(100, 16).Color(255, 255, 255).Caption(0, "0");
  for (auto [name, x, caption] : {std::tuple<const char*, int, const char*>{"deposit", 0, "存钱"},
                                  {"fetch", 48, "取钱"}, {"zhenglib", 96, "整理"}}) {
    auto& c = f.Component(std::string("bagbank_") + name, 1).Pos(kBagCellsX + x, wy + 20).Size(44, 20)
                  .Color(255, 255, 255).Caption(1, caption);
    if (sprites) c.Sprite(ButtonSprite(44, 20));
  }
  AddBagPanel(f, "bagbank", kBankPanelX + kBagCellsX, kBagCellsY, sprites);

  // The goods the server holds for the player, twelve a page.
  f.Form("takegoods", spr("TAKEGOODS_BG.spr")).Pos(200, 120);
  f.Component("takegoods_title", 2).Pos(10, 4).Size(160, 16).Color(gold[0], gold[1], gold[2]).Caption(0, "领取物品");
  for (int i = 1; i <= 12; ++i) {
    int gx = 12 + ((i - 1) % 4) * 70, gy = 30 + ((i - 1) / 4) * 56;
    f.Component("takegoods_good" + std::to_string(i), 3).Pos(gx, gy).Size(32, 32);
    f.Component("takegoods_take" + std::to_string(i), 1).Pos(gx - 4, gy + 34).Size(40, 16).Color(255, 255, 255)
        .Caption(1, "领取");
  }
  f.Component("takegoods_left", 1).Pos(70, 206).Size(24, 18).Color(255, 255, 255).Caption(1, "<");
  f.Component("takegoods_page", 2).Pos(100, 208).Size(60, 16).Color(255, 255, 255).Caption(1, "1/1");
  f.Component("takegoods_right", 1).Pos(166, 206).Size(24, 18).Color(255, 255, 255).Caption(1, ">");
  f.Component("takegoods_Close", 1).Pos(262, 4).Size(16, 16).Color(255, 255, 255).Caption(1, "x");

  // The plot storage: goods, building sheet and shop on the left, the bag panel on the right.
  f.Form("weihu", spr("BAGBANK_BG.spr")).Pos(kBankX, kBankY);
  for (int i = 1; i <= 12; ++i)
    f.Component("weihu_s" + std::to_string(i), 3).Pos(10 + ((i - 1) % 6) * 38, 30 + ((i - 1) / 6) * 38).Size(32, 32);
  f.Component("weihu_title1", 2).Pos(10, 4).Size(120, 16).Color(gold[0], gold[1], gold[2]).Caption(0, "建筑信息表");
  f.Component("weihu_msg", 3).Pos(10, 110).Size(230, 120);
  f.Component("weihu_addmoney", 1).Pos(10, 260).Size(60, 20).Color(255, 255, 255).Caption(1, "存钱");
  f.Component("weihu_price", 2).Pos(80, 262).Size(80, 16).Color(255, 255, 255).Caption(0, "0");
  f.Component("weihu_buy", 1).Pos(170, 260).Size(70, 20).Color(255, 255, 255).Caption(1, "购买商店");
  AddBagPanel(f, "weihu", kBankPanelX + kBagCellsX, kBagCellsY, sprites);
}

}  // namespace sampledata
