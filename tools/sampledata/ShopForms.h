// The shop and commerce windows as "Interface.IFP" sections: the NPC shop
// "shop1" (goods on the left, a bag panel on the right), the repair window
// "repair", the item mall "shangcheng" with its confirm box "scbox2" and
// count box "scbox3".
#pragma once
#include <string>
#include <tuple>

#include "tools/formats/ifp/IfpWriter.h"
#include "tools/sampledata/BagForms.h"
#include "tools/sampledata/ButtonSprites.h"

namespace sampledata {

constexpr int kShopX = 20, kShopY = 60;
// The mall stands at the top of the screen: the centre log's lines (a
// purchase's "恭喜你,购买道具成功!") come below its last row of buttons.
constexpr int kMallX = 20, kMallY = 0;
// The lucky wheel: where it opens, and the pitch of its cells (an icon and its
// reward's name under it).
constexpr int kWheelX = 150, kWheelY = 40, kWheelPitchX = 68, kWheelPitchY = 46;
constexpr int kWheelW = 20 + 7 * kWheelPitchX, kWheelH = 26 + 7 * kWheelPitchY + 32;
// The wheel's buttons' row.
constexpr int kWheelButtonsY = 26 + 7 * kWheelPitchY + 6;
// Cell n (1..25) of the wheel within its form: round the square from the
// top-left corner, the 25th inside beside the first.
constexpr int WheelCellColumn(int n) {
  return n - 1 < 7 ? n - 1 : n - 1 < 13 ? 6 : n - 1 < 19 ? 6 - (n - 1 - 12) : n - 1 < 24 ? 0 : 1;
}
constexpr int WheelCellRow(int n) {
  return n - 1 < 7 ? 0 : n - 1 < 13 ? n - 1 - 6 : n - 1 < 19 ? 6 : n - 1 < 24 ? 6 - (n - 1 - 18) : 1;
}
constexpr int WheelCellX(int n) { return 10 + WheelCellColumn(n) * kWheelPitchX + (kWheelPitchX - 32) / 2; }
constexpr int WheelCellY(int n) { return 26 + WheelCellRow(n) * kWheelPitchY; }

inline void AddShopForms(ifpwriter::File& f, bool sprites) {
  auto spr = [sprites](const char* name) { return sprites ? std::string(name) : std::string(); };
  auto button = [&](const std::string& name, int x, int y, int w, const char* caption) {
    auto& c = f.Component(name, 1).Pos(x, y).Size(w, 20).Color(255, 255, 255).Caption(1, caption);
    // Buttons of 80 pixels and wider wear a face of their size; narrower ones keep their caption only.
    if (sprites && w >= 80) c.Sprite(ButtonSprite(w, 20));
  };
  const int gold[3] = {219, 201, 141};

  // The shop: six tabs, twelve goods in two columns, the page row, the hint.
  f.Form("shop1", spr("BAGBANK_BG.spr")).Pos(kShopX, kShopY);
  f.Component("shop1_shopname", 2).Pos(10, 4).Size(200, 16).Color(gold[0], gold[1], gold[2]).Caption(1, "商店");
  for (int t = 1; t <= 6; ++t) {
    int tx = 10 + (t - 1) * 38;
    f.Component("shop1_page" + std::to_string(t) + "a", 1).Pos(tx, 24).Size(36, 18).Color(180, 180, 180)
        .Caption(1, std::to_string(t));
    f.Component("shop1_page" + std::to_string(t) + "b", 1).Pos(tx, 24).Size(36, 18).Color(255, 230, 80)
        .Caption(1, "[" + std::to_string(t) + "]");
  }
  for (int n = 1; n <= 12; ++n) {
    int gx = 10 + ((n - 1) % 2) * 120, gy = 48 + ((n - 1) / 2) * 36;
    f.Component("shop1_s" + std::to_string(n), 3).Pos(gx, gy).Size(32, 32);
    f.Component("shop1_N" + std::to_string(n), 3).Pos(gx + 34, gy).Size(84, 32);
  }
  button("shop1_prev", 10, 268, 24, "<");
  f.Component("shop1_shoppage", 2).Pos(40, 270).Size(60, 16).Color(255, 255, 255).Caption(1, "1/1");
  button("shop1_next", 104, 268, 24, ">");
  button("shop1_goumai", 140, 268, 44, "购买");
  button("shop1_chushou", 190, 268, 44, "出售");
  f.Component("shop1_shopmsg", 3).Pos(10, 292).Size(236, 40);
  AddBagPanel(f, "shop1", kBankPanelX + kBagCellsX, kBagCellsY, sprites);

  // Repair: the bag's 42 cells on four pages, the balances, the estimate and the buttons.
  f.Form("repair", spr("BAG_BG.spr")).Pos(260, 80);
  f.Component("repair_title", 2).Pos(10, 4).Size(120, 16).Color(gold[0], gold[1], gold[2]).Caption(0, "修理");
  for (int n = 1; n <= 42; ++n)
    f.Component("repair_" + std::to_string(n), 3).Pos(BagCellX(kBagCellsX, n), BagCellY(kBagCellsY, n)).Size(32, 32);
  for (int p = 1; p <= 4; ++p) {
    int tx = kBagCellsX + (p - 1) * 38;
    f.Component("repair_bpage" + std::to_string(p) + "a", 1).Pos(tx, kBagCellsY - 22).Size(36, 18).Color(180, 180, 180)
        .Caption(1, std::to_string(p));
    f.Component("repair_bpage" + std::to_string(p) + "b", 1).Pos(tx, kBagCellsY - 22).Size(36, 18).Color(255, 230, 80)
        .Caption(1, "[" + std::to_string(p) + "]");
  }
  int by = kBagCellsY + 6 * 34 + 4;
  f.Component("repair_moneyname", 2).Pos(kBagCellsX, by).Size(40, 16).Color(gold[0], gold[1], gold[2]).Caption(0, "金钱");
  f.Component("repair_money", 2).Pos(kBagCellsX + 42, by).Size(80, 16).Color(255, 255, 255).Caption(1, "0");
  f.Component("repair_DianQuan", 2).Pos(kBagCellsX + 124, by).Size(50, 16).Color(255, 230, 80).Caption(1, "0");
  f.Component("repair_DianQuan2", 2).Pos(kBagCellsX + 176, by).Size(50, 16).Color(200, 200, 255).Caption(1, "0");
  f.Component("repair_goldname", 2).Pos(kBagCellsX, by + 18).Size(40, 16).Color(gold[0], gold[1], gold[2]).Caption(0, "花费");
  f.Component("repair_gold", 2).Pos(kBagCellsX + 42, by + 18).Size(80, 16).Color(255, 255, 255).Caption(1, "0");
  button("repair_pmend", kBagCellsX, by + 38, 60, "修理");
  button("repair_Tmend", kBagCellsX, by + 38, 60, "特修");
  button("repair_Apmend", kBagCellsX + 66, by + 38, 60, "全部修理");
  button("repair_ATmend", kBagCellsX + 66, by + 38, 60, "全部特修");
  f.Component("repair_dasuo", 1).Pos(kBagCellsX + 140, by + 38).Size(20, 20);
  button("repair_close", 220, 4, 18, "x");

  // The mall: currency switch, nine tabs, fifteen goods in three columns.
  f.Form("shangcheng", spr("SHANGCHENG_BG.spr")).Pos(kMallX, kMallY);
  f.Component("shangcheng_title", 2).Pos(10, 4).Size(120, 16).Color(gold[0], gold[1], gold[2]).Caption(0, "商城");
  button("shangcheng_close", 596, 4, 18, "x");
  button("shangcheng_jin2", 10, 26, 60, "金元宝");
  button("shangcheng_yin2", 76, 26, 60, "银元宝");
  f.Component("shangcheng_eff1", 2).Pos(10, 48).Size(60, 4).Color(255, 230, 80).Caption(0, "");
  f.Component("shangcheng_eff2", 2).Pos(76, 48).Size(60, 4).Color(200, 200, 255).Caption(0, "");
  f.Component("shangcheng_jin", 2).Pos(150, 28).Size(90, 16).Color(255, 230, 80).Caption(1, "0");
  f.Component("shangcheng_yin", 2).Pos(246, 28).Size(90, 16).Color(200, 200, 255).Caption(1, "0");
  f.Component("shangcheng_money", 2).Pos(342, 28).Size(100, 16).Color(255, 255, 255).Caption(1, "0");
  f.Component("shangcheng_dasuo", 1).Pos(450, 26).Size(20, 20);
  button("shangcheng_chongzhi", 480, 26, 60, "充值");
  // Each tab: the chosen face, then the plain one over it. The window shows
  // one of the two once a tab is chosen; until then (the mall opens on the
  // goods of its eighth tab) every tab shows plain.
  static const char* const kTabs[9] = {"丹药", "冲装", "坐骑", "宠物", "空间", "便捷", "辅助", "符袋", "福利"};
  for (int t = 1; t <= 9; ++t) {
    int tx = 10 + (t - 1) * 52;
    auto& chosen = f.Component("shangcheng_btn" + std::to_string(t), 1).Pos(tx, 56).Size(50, 18).Color(255, 230, 80)
                       .Caption(1, std::string("[") + kTabs[t - 1] + "]");
    if (sprites) chosen.Sprite(ButtonSprite(50, 18));
    auto& plain = f.Component("shangcheng_btnc" + std::to_string(t), 1).Pos(tx, 56).Size(50, 18).Color(180, 180, 180)
                      .Caption(1, kTabs[t - 1]);
    if (sprites) plain.Sprite(ButtonSprite(50, 18));
  }
  for (int n = 1; n <= 15; ++n) {
    int gx = 10 + ((n - 1) % 3) * 200, gy = 80 + ((n - 1) / 3) * 56;
    const std::string s = std::to_string(n);
    f.Component("shangcheng_" + s, 3).Pos(gx, gy).Size(32, 32);
    f.Component("shangcheng_name" + s, 3).Pos(gx + 36, gy).Size(150, 16);
    f.Component("shangcheng_value" + s, 3).Pos(gx + 36, gy + 17).Size(150, 16);
    f.Component("shangcheng_xian" + s, 3).Pos(gx, gy + 34).Size(20, 16);
    button("shangcheng_buy" + s, gx + 36, gy + 34, 40, "购买");
    button("shangcheng_give" + s, gx + 80, gy + 34, 40, "赠送");
  }
  button("shangcheng_left", 220, 366, 24, "<");
  f.Component("shangcheng_page", 2).Pos(250, 368).Size(60, 16).Color(255, 255, 255).Caption(1, "0/0");
  button("shangcheng_right", 316, 366, 24, ">");
  button("shangcheng_exit", 540, 366, 60, "离开");
  // The advert's line in the title band, right of the title.
  f.Component("shangcheng_guanggao", 3).Pos(140, 3).Size(440, 18);
  // The try-on figure: a click on a goods' icon dresses it.
  f.Component("shangcheng_show", 3).Pos(630, 90).Size(120, 180);
  button("shangcheng_turnleft", 630, 276, 36, "<<");
  button("shangcheng_reset", 672, 276, 36, "还原");
  button("shangcheng_turnright", 714, 276, 36, ">>");

  f.Form("scbox2", spr("LOGIN_BOX_BG.spr")).Pos(250, 230);
  f.Component("scbox2_txt", 2).Pos(10, 40).Size(280, 16).Color(255, 255, 255).Caption(1, "");
  button("scbox2_ok", 60, 100, 80, "确定");
  button("scbox2_cancel", 160, 100, 80, "取消");
  button("scbox2_close", 270, 2, 24, "X");

  f.Form("scbox3", spr("LOGIN_BOX_BG.spr")).Pos(250, 230);
  f.Component("scbox3_txt", 3).Pos(10, 8).Size(280, 30);
  f.Component("scbox3_box", 0).Pos(10, 50).Size(280, 18).Color(255, 255, 255).Set("EditType", 2).Set(
      "CaptionMaxLength", 9);
  button("scbox3_ok", 60, 100, 80, "确定");
  button("scbox3_cancel", 160, 100, 80, "取消");
  button("scbox3_close", 270, 2, 24, "X");

  // Teleport records: ten rows, the scroll kinds and the buttons.
  f.Form("yinlu", spr("YINLU_BG.spr")).Pos(300, 100);
  f.Component("yinlu_title", 2).Pos(10, 4).Size(120, 16).Color(gold[0], gold[1], gold[2]).Caption(0, "传送记录");
  button("yinlu_close", 236, 4, 18, "x");
  for (int r = 1; r <= 10; ++r)
    f.Component("yinlu_y" + std::to_string(r), 1).Pos(10, 26 + (r - 1) * 26).Size(240, 24).Color(0, 0, 0).Caption(1, "");
  // The scroll kinds: two radios (their group draws the mark), each with its word beside it.
  f.Component("yinlu_yl1", 1).Pos(10, 292).Size(14, 14);
  f.Component("yinlu_yl1t", 2).Pos(28, 291).Size(60, 16).Color(255, 255, 255).Caption(0, "传送卷轴");
  f.Component("yinlu_yl2", 1).Pos(92, 292).Size(14, 14);
  f.Component("yinlu_yl2t", 2).Pos(110, 291).Size(96, 16).Color(255, 255, 255).Caption(0, "高级传送卷轴");
  f.Component("yinlu_ico", 3).Pos(210, 284).Size(32, 32);
  // The record buttons wear faces of their size.
  for (const auto& [name, x, caption] : {std::tuple{"yinlu_jilu", 10, "记录"}, std::tuple{"yinlu_bianji", 70, "编辑"},
                                         std::tuple{"yinlu_qingchu", 130, "清除"}, std::tuple{"yinlu_chuansong", 190, "传送"}}) {
    auto& c = f.Component(name, 1).Pos(x, 322).Size(56, 20).Color(255, 255, 255).Caption(1, caption);
    if (sprites) c.Sprite(ButtonSprite(56, 20));
  }

  // The lucky wheel: 25 cells round a 7 x 7 square (the last inside, next to
  // the first), each reward's name under its cell.
  f.Form("jiangli", spr("WHEEL_BG.spr")).Pos(kWheelX, kWheelY);
  f.Component("jiangli_title", 2).Pos(10, 4).Size(120, 16).Color(gold[0], gold[1], gold[2]).Caption(0, "幸运转盘");
  for (int n = 1; n <= 25; ++n) {
    const int x = WheelCellX(n), y = WheelCellY(n);
    f.Component("jiangli_" + std::to_string(n), 3).Pos(x, y).Size(32, 32);
    f.Component("jiangli_p" + std::to_string(n), 2).Pos(x - (kWheelPitchX - 32) / 2 + 1, y + 33)
        .Size(kWheelPitchX - 2, 12).Color(0, 255, 0).Caption(1, "");
  }
  const int wheelButtons = kWheelButtonsY;
  button("jiangli_start", 10, wheelButtons, 44, "开始");
  button("jiangli_yes", 10, wheelButtons, 44, "停止");
  button("jiangli_close", 60, wheelButtons, 44, "关闭");
  button("jiangli_quchu", 110, wheelButtons, 44, "去除");
  button("jiangli_chongzhi", 160, wheelButtons, 44, "重置");
  f.Component("jiangli_yuanbao", 2).Pos(210, wheelButtons + 2).Size(40, 16).Color(255, 230, 80).Caption(1, "0");

  // The dice: twelve reward cells and the roll.
  f.Form("xingyun", spr("YINLU_BG.spr")).Pos(300, 120);
  f.Component("xingyun_title", 2).Pos(10, 4).Size(120, 16).Color(gold[0], gold[1], gold[2]).Caption(0, "幸运骰子");
  for (int n = 21; n <= 32; ++n)
    f.Component("xingyun_" + std::to_string(n), 3).Pos(10 + ((n - 21) % 6) * 40, 30 + ((n - 21) / 6) * 40).Size(32, 32);
  button("xingyun_touzi", 10, 120, 44, "掷骰");
  button("xingyun_close", 236, 4, 18, "x");

  // The NPC search beside the big map: three tabs, 14 rows of two names, a scroll bar.
  f.Form("searchNPC", spr("YINLU_BG.spr")).Pos(560, 80);
  for (int k = 1; k <= 3; ++k) {
    static const char* const kTypes[3] = {"全部", "怪物", "NPC"};
    f.Component("searchNPC_type" + std::to_string(k), 1).Pos(10 + (k - 1) * 60, 4).Size(56, 18).Color(200, 200, 200)
        .Caption(1, kTypes[k - 1]);
    f.Component("searchNPC_type" + std::to_string(k) + "2", 2).Pos(10 + (k - 1) * 60, 22).Size(56, 3).Color(255, 230, 0)
        .Caption(1, "");
  }
  for (int n = 1; n <= 28; ++n)
    f.Component("searchNPC_" + std::to_string(n), 1).Pos(10 + ((n - 1) % 2) * 110, 30 + ((n - 1) / 2) * 20).Size(106, 18)
        .Color(255, 255, 255).Caption(1, "");
  f.Component("searchNPC_up", 1).Pos(236, 30).Size(12, 12);
  f.Component("searchNPC_area", 3).Pos(236, 42).Size(12, 256);
  f.Component("searchNPC_bar", 1).Pos(236, 42).Size(12, 12);
  f.Component("searchNPC_down", 1).Pos(236, 298).Size(12, 12);
  button("searchNPC_btgo", 10, 320, 44, "前往");
  button("searchNPC_close", 236, 4, 18, "x");
}

}  // namespace sampledata
