// The windows of trading between players as "Interface.IFP" sections: the
// trade window "Trade" (both offers on the left, a bag panel on the right).
#pragma once
#include <string>

#include "tools/formats/ifp/IfpWriter.h"
#include "tools/sampledata/BagForms.h"
#include "tools/sampledata/ButtonSprites.h"

namespace sampledata {

// Appends the trade, stall, consignment and auction windows to an interface description, one form
// after another. Each Form call opens a section and the Component calls after it land in that
// section, so the order of statements decides which window owns a control. Small lambdas hold the
// repeated shapes, and AddBagPanel supplies the bag part where a window has one. With `sprites`
// false the picture names stay empty, while the controls written here keep their names, positions
// and captions. Component positions count from the corner of their form.
constexpr int kTradeX = 20, kTradeY = 40;
// The trade window's and the stalls' pictures.
constexpr int kTradeWidth = 520, kTradeHeight = 400;

inline void AddTradeForms(ifpwriter::File& f, bool sprites) {
  auto spr = [sprites](const char* name) { return sprites ? std::string(name) : std::string(); };
  const int gold[3] = {219, 201, 141};
  auto button = [&](const std::string& name, int x, int y, int w, const char* caption) {
    auto& c = f.Component(name, 1).Pos(x, y).Size(w, 20).Color(255, 255, 255).Caption(1, caption);
    // Only widths from 80 up get a button picture; a narrower one, such as the 60-pixel
    // Trade_cancel, gets none. In this function that leaves baitan_startstop, mysell_goldsell,
    // mysell_yuanbaosell and paimaihang_woyaopaimai, all exactly 80 wide.
    if (sprites && w >= 80) c.Sprite(ButtonSprite(w, 20));
  };
  auto label = [&](const std::string& name, int x, int y, int w, const char* caption) {
    f.Component(name, 2).Pos(x, y).Size(w, 16).Color(gold[0], gold[1], gold[2]).Caption(1, caption);
  };

  // Trade: my offer above, the partner's below, each with its item and pet tabs.
  f.Form("Trade", spr("TRADE_BG.spr")).Pos(kTradeX, kTradeY);
  // Both offers share one arrangement, the second shifted down by 172 pixels (24 to 196). The
  // names do not follow one scheme: my half has the suffix "" for the player's name and number 1
  // for the money, but its lock mark is Trade_mask2, and the partner's half has Trade_mask1.
  for (int side = 0; side < 2; ++side) {
    const int top = side == 0 ? 24 : 196;
    const std::string who = side == 0 ? "" : "2";
    f.Component("Trade_pname" + who, 2).Pos(10, top).Size(110, 16).Color(255, 255, 255).Caption(1, "");
    for (int t = 0; t < 2; ++t) {
      // The tabs are numbered through both halves: 1 and 2 are my items and pets, 3 and 4 the
      // partner's. The "a" text and the "b" button of a tab share one rectangle, so they must move
      // together.
      int n = side * 2 + t + 1, tx = 124 + t * 56;
      label("Trade_type" + std::to_string(n) + "a", tx, top, 40, t == 0 ? "物品" : "宠物");
      f.Component("Trade_type" + std::to_string(n) + "b", 1).Pos(tx, top).Size(40, 16).Color(255, 230, 80)
          .Caption(1, t == 0 ? "[物品]" : "[宠物]");
      label("Trade_shu" + std::to_string(n), tx + 40, top, 14, "0");
    }
    for (int n = 1; n <= 12; ++n) {
      int gx = 10 + ((n - 1) % 6) * 36, gy = top + 20 + ((n - 1) / 6) * 36;
      // The partner's cells are numbered from 21, which keeps them apart from mine at 1 to 12; 13
      // to 20 stay free. For example, n = 8 on side 1 is Trade_t28 in the second column and second
      // row, at 46, 252.
      f.Component("Trade_t" + std::to_string(n + side * 20), 3).Pos(gx, gy).Size(32, 32);
    }
    // Right of the money, never over its digits.
    f.Component(side == 0 ? "Trade_mask2" : "Trade_mask1", 2).Pos(180, top + 94).Size(50, 16)
        .Color(255, 230, 80).Caption(1, "已锁定");
    label("Trade_money" + std::to_string(side + 1), 10, top + 94, 40, "金钱");
  }
  // The heights 118 and 290 are the two `top` values plus 94, level with the money labels. They
  // are written out here, so moving an offer in the loop means changing them too. My amount is an
  // edit field, the partner's a plain text.
  f.Component("Trade_fig1", 0).Pos(52, 118).Size(120, 18).Color(255, 255, 255).Set("EditType", 2).Caption(2, "0");
  f.Component("Trade_fig2", 2).Pos(52, 290).Size(120, 16).Color(255, 255, 255).Caption(2, "0");
  // This row uses the gap between my money line, which ends at 136, and the partner's offer, which
  // begins at 196.
  button("Trade_cancel", 10, 140, 60, "锁定");
  button("Trade_btrade", 80, 140, 60, "交易");
  button("Trade_sc", 150, 140, 60, "宠物");
  button("Trade_close", kTradeWidth - 22, 4, 18, "x");
  // My pets, fourteen heads under the partner's offer.
  for (int n = 1; n <= 14; ++n)
    f.Component("Trade_name" + std::to_string(n), 3).Pos(10 + ((n - 1) % 7) * 34, 316 + ((n - 1) / 7) * 34)
        .Size(32, 32);
  // The window's "x" cancels the trade: the bag panel brings none of its own.
  AddBagPanel(f, "Trade", kBankPanelX + kBagCellsX, kBagCellsY, sprites, false);

  // The own stall "baitan" and another player's stall "kanbaitan": twelve
  // goods with their names and prices, three goods pages and the pet page.
  auto stall = [&](const std::string& form, const char* background) {
    // The prefix keeps the two stalls apart: the same suffixes appear once under baitan_ and once
    // under kanbaitan_.
    const std::string p = form + "_";
    f.Form(form, spr(background)).Pos(kTradeX, kTradeY);
    f.Component(p + "titletxt1", 2).Pos(10, 4).Size(200, 16).Color(gold[0], gold[1], gold[2]).Caption(1, "摊位");
    for (int t = 1; t <= 4; ++t) {
      int tx = 10 + (t - 1) * 52;
      // The fourth tab is the pet page; the first three carry the Chinese numerals one to three.
      const char* caption = t == 4 ? "宠物" : t == 1 ? "一" : t == 2 ? "二" : "三";
      f.Component(p + "page" + std::to_string(t) + "a", 1).Pos(tx, 24).Size(50, 18).Color(255, 230, 80)
          .Caption(1, std::string("[") + caption + "]");
      f.Component(p + "page" + std::to_string(t) + "b", 1).Pos(tx, 24).Size(50, 18).Color(180, 180, 180)
          .Caption(1, caption);
    }
    for (int n = 1; n <= 12; ++n) {
      // Two columns of six, filled row by row: n = 12 lands at 130, 228 and ends at 260, ten
      // pixels above the message box.
      int gx = 10 + ((n - 1) % 2) * 120, gy = 48 + ((n - 1) / 2) * 36;
      f.Component(p + "s" + std::to_string(n), 3).Pos(gx, gy).Size(32, 32);
      f.Component(p + "N" + std::to_string(n), 3).Pos(gx + 34, gy).Size(84, 32);
    }
    f.Component(p + "msg", 3).Pos(10, 270).Size(236, 34);
    AddBagPanel(f, form, kBankPanelX + kBagCellsX, kBagCellsY, sprites);
  };
  // The owner's controls below must stay between the two stall calls. After the second call they
  // would be added to "kanbaitan", whatever their names say.
  stall("baitan", "BAITAN_BG.spr");
  button("baitan_prev", 10, 308, 24, "<");
  button("baitan_next", 40, 308, 24, ">");
  button("baitan_startstop", 70, 308, 80, "");
  button("baitan_hide", 156, 308, 60, "隐藏");
  // Two rows of seven: the second starts at 368 and ends at 400, exactly kTradeHeight, so there is
  // no room for a third.
  for (int n = 1; n <= 14; ++n)
    f.Component("baitan_name" + std::to_string(n), 3).Pos(10 + ((n - 1) % 7) * 34, 334 + ((n - 1) / 7) * 34)
        .Size(32, 32);
  stall("kanbaitan", "BAITAN_BG.spr");

  // The consignment market: "sell" (the two markets), "mysell", "mybuy",
  // each with the four tabs, thirteen rows and the page row; "sellbag".
  const char* const market[3] = {"sell", "mysell", "mybuy"};
  const char* const tabNames[4] = {"金元宝区", "金币区", "我的寄售", "我的购买"};
  // The three markets differ only in their prefix, in the `top` of their table and in the buttons
  // of the branches at the end of the loop.
  for (int m = 0; m < 3; ++m) {
    const std::string p = std::string(market[m]) + "_";
    f.Form(market[m], spr("JISHOU_BG.spr")).Pos(kTradeX + 40, kTradeY);
    for (int t = 1; t <= 4; ++t) {
      int tx = 10 + (t - 1) * 70;
      f.Component(p + "tag" + std::to_string(t), 1).Pos(tx, 4).Size(66, 18).Color(180, 180, 180)
          .Caption(1, tabNames[t - 1]);
      // A 3-pixel strip right under its tab. The "2" is a suffix after the tab's number, so the
      // strip of tab 1 is sell_tag12.
      f.Component(p + "tag" + std::to_string(t) + "2", 2).Pos(tx, 22).Size(66, 3).Color(255, 230, 80).Caption(1, "");
    }
    // Only "sell" has the category buttons at height 30, so its table starts 26 pixels lower than
    // the other two.
    int top = m == 0 ? 56 : 30;
    label(p + "name", 10, top, 150, "物品");
    label(p + "price", 170, top, 90, "价格");
    label(p + "host", 270, top, 90, "卖家");
    label(p + "zhuangtai", 370, top, 60, "状态");
    for (int n = 1; n <= 13; ++n)
      f.Component(p + "p" + std::to_string(n), 3).Pos(8, top + 18 + (n - 1) * 18).Size(440, 18);
    // The page row follows the thirteen rows with a gap of 4: 312 for "sell", 286 for the others.
    // The buttons in the branches below use a fixed 318 and do not follow a change of the row
    // count.
    int by = top + 18 + 13 * 18 + 4;
    button(p + "left", 10, by, 24, "<");
    f.Component(p + "page", 2).Pos(40, by + 2).Size(60, 16).Color(255, 255, 255).Caption(1, "1/1");
    button(p + "right", 104, by, 24, ">");
    label(p + "money", 140, by + 2, 90, "0");
    label(p + "DianQuan", 240, by + 2, 90, "0");
    button(p + "close", 454, 4, 18, "x");
    // Each market's own buttons come right after its form's other components (a
    // component belongs to the form read last).
    if (m == 0) {
      // Each pair is a name suffix and its caption. Twelve buttons at steps of 38 end at 464, so a
      // further one would need narrower steps.
      const char* const categories[12][2] = {{"weapon", "武器"}, {"head", "头盔"}, {"body", "衣服"}, {"hand", "护手"},
                                             {"ammo", "暗器"},   {"shoes", "鞋子"}, {"neck", "项链"}, {"ring", "戒指"},
                                             {"bangle", "手镯"}, {"mantle", "披风"}, {"stone", "宝石"}, {"other", "其他"}};
      for (int i = 0; i < 12; ++i)
        button(std::string("sell_") + categories[i][0], 10 + i * 38, 30, 36, categories[i][1]);
      button("sell_buy", 400, 318, 60, "购买");
    } else if (m == 1) {
      button("mysell_goldsell", 200, 318, 80, "金币寄售");
      button("mysell_yuanbaosell", 290, 318, 80, "元宝寄售");
      button("mysell_takegoods", 380, 318, 44, "取钱");
      button("mysell_stop", 428, 318, 44, "撤出");
    } else {
      button("mybuy_take", 400, 318, 60, "领取");
    }
  }
  f.Form("sellbag", spr("BAG_BG.spr")).Pos(kTradeX + 500, kTradeY);
  // The bag panel is the whole window here, so its cells start at kBagCellsX without the
  // kBankPanelX shift used for the trade window and the stalls.
  AddBagPanel(f, "sellbag", kBagCellsX, kBagCellsY, sprites);

  // The auction house: the search row, the three tabs, ten lines of seven
  // columns with their icons and hawk buttons, the page row and the buttons.
  const std::string h = "paimaihang_";
  f.Form("paimaihang", spr("PAIMAIHANG_BG.spr")).Pos(kTradeX + 60, kTradeY);
  for (int t = 1; t <= 3; ++t) {
    const char* caption = t == 1 ? "搜索" : t == 2 ? "关注" : "我的拍卖";
    int tx = 10 + (t - 1) * 80;
    f.Component(h + "page" + std::to_string(t) + "a", 1).Pos(tx, 4).Size(76, 18).Color(255, 230, 80)
        .Caption(1, std::string("[") + caption + "]");
    f.Component(h + "page" + std::to_string(t) + "b", 1).Pos(tx, 4).Size(76, 18).Color(180, 180, 180)
        .Caption(1, caption);
  }
  f.Component(h + "wupinleixing", 2).Pos(10, 28).Size(60, 16).Color(255, 255, 255).Caption(1, "武器");
  button(h + "pmzkai", 72, 28, 16, "v");
  f.Component(h + "pmlist", 3).Pos(10, 44).Size(78, 72);
  // Four lines of 18 fill the 72 pixels of the list box. They are 62 wide and end at 72, which
  // leaves the column from 74 to the scroll parts.
  for (int n = 1; n <= 4; ++n) f.Component(h + "pmlx" + std::to_string(n), 3).Pos(10, 44 + (n - 1) * 18).Size(62, 18);
  button(h + "pmup", 74, 44, 14, "^");
  button(h + "pmdown", 74, 100, 14, "v");
  f.Component(h + "bar", 1).Pos(74, 60).Size(14, 10);
  f.Component(h + "area", 3).Pos(74, 58).Size(14, 40);
  f.Component(h + "dengji1", 0).Pos(96, 28).Size(30, 16).Color(255, 255, 255).Set("EditType", 2);
  f.Component(h + "dengji2", 0).Pos(132, 28).Size(30, 16).Color(255, 255, 255).Set("EditType", 2);
  f.Component(h + "sousuoshuru", 0).Pos(170, 28).Size(140, 16).Color(255, 255, 255).Set("EditType", 0);
  f.Component(h + "sousuotiaojian", 2).Pos(318, 28).Size(40, 16).Color(255, 255, 255).Caption(1, "不限");
  button(h + "sskai", 360, 28, 16, "v");
  f.Component(h + "sslist", 3).Pos(318, 44).Size(60, 72);
  for (int n = 1; n <= 4; ++n) f.Component(h + "pmss" + std::to_string(n), 3).Pos(318, 44 + (n - 1) * 18).Size(44, 18);
  button(h + "pmup1", 364, 44, 14, "^");
  button(h + "pmdown1", 364, 100, 14, "v");
  f.Component(h + "bar1", 1).Pos(364, 60).Size(14, 10);
  f.Component(h + "area1", 3).Pos(364, 58).Size(14, 40);
  button(h + "sousuo", 390, 26, 60, "搜索");
  const char* const titles[8] = {"物品", "等级", "当前价", "一口价", "卖家", "竞价者", "剩余", ""};
  const int titleX[8] = {44, 150, 196, 286, 376, 446, 516, 580};
  // A header reaches to 2 pixels before the next one: the first is 150 - 44 - 2 = 104 wide. The
  // eighth has no successor, so the test on n also keeps titleX[8] from being read past the end.
  for (int n = 1; n <= 8; ++n)
    f.Component(h + "title" + std::to_string(n), 1).Pos(titleX[n - 1], 56).Size(n == 8 ? 4 : titleX[n] - titleX[n - 1] - 2, 16)
        .Color(gold[0], gold[1], gold[2]).Caption(1, titles[n - 1]);
  for (int n = 1; n <= 10; ++n) {
    // Ten lines at steps of 30 end at 374, ten pixels above the page row at 384.
    int y = 76 + (n - 1) * 30;
    f.Component(h + "ic" + std::to_string(n), 3).Pos(8, y).Size(28, 28);
    f.Component(h + "pm" + std::to_string(n), 3).Pos(40, y).Size(540, 28);
    f.Component(h + "jiaomai" + std::to_string(n), 1).Pos(584, y + 4).Size(30, 18).Color(255, 230, 80).Caption(1, "叫卖");
  }
  button(h + "left", 10, 384, 24, "<");
  f.Component(h + "dangqianyeshu", 2).Pos(40, 386).Size(60, 16).Color(255, 255, 255).Caption(1, "1/0");
  button(h + "right", 104, 384, 24, ">");
  label(h + "jinyuanbao", 140, 386, 80, "0");
  label(h + "jinbi", 224, 386, 100, "0");
  button(h + "jingjia", 330, 384, 60, "竞价");
  button(h + "yikoujia", 396, 384, 60, "一口价");
  button(h + "woyaopaimai", 462, 384, 80, "我要拍卖");
  // Occupies the same rectangle as the jingjia button above, so moving one means moving the other.
  button(h + "quchuwupin", 330, 384, 60, "取出");
  button(h + "close", 596, 4, 18, "x");

  // The hawking dialog: five templates and the text.
  f.Form("pmhjiaomai", spr("JISHOU_BG.spr")).Pos(kTradeX + 160, kTradeY + 80);
  // Each template has two buttons on one rectangle, a bright bracketed "a" and a grey "b". The
  // fifth pair ends at 286, within the width of the text box below.
  for (int t = 1; t <= 5; ++t) {
    f.Component("pmhjiaomai_muban" + std::to_string(t) + "a", 1).Pos(10 + (t - 1) * 56, 8).Size(52, 18)
        .Color(255, 230, 80).Caption(1, "[模板" + std::to_string(t) + "]");
    f.Component("pmhjiaomai_muban" + std::to_string(t) + "b", 1).Pos(10 + (t - 1) * 56, 8).Size(52, 18)
        .Color(180, 180, 180).Caption(1, "模板" + std::to_string(t));
  }
  f.Component("pmhjiaomai_wenzi", 3).Pos(10, 34).Size(280, 120);
  button("pmhjiaomai_yes", 60, 170, 60, "叫卖");
  button("pmhjiaomai_close", 160, 170, 60, "关闭");
}

}  // namespace sampledata
