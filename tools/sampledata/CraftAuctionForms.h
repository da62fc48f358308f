// The crafting window "compound2" (four tabs, nine recipe rows with their
// scroll bar, seven material and seven product slots, the vigor texts, the
// bar of a make, the make buttons and the five category buttons) and the
// auction's two pages: the sell page "paimai" (the sell slot, the sale kind
// and the price money, the prices and the fee, a bag panel on the right)
// and the bid page "jingpai". The sample gives them the battlefield and
// warehouse panels; the tests use the same layout.
#pragma once
#include <string>

#include "tools/formats/ifp/IfpWriter.h"
#include "tools/sampledata/BagForms.h"
#include "tools/sampledata/ButtonSprites.h"

namespace sampledata {

inline constexpr int kCraftX = 160, kCraftY = 60;
inline constexpr int kAuctionX = 40, kAuctionY = 60;

inline void AddCraftAuctionForms(ifpwriter::File& f, bool sprites) {
  auto spr = [sprites](const char* name) { return sprites ? std::string(name) : std::string(); };
  auto button = [&](const std::string& name, int x, int y, int w, const char* caption) {
    auto& c = f.Component(name, 1).Pos(x, y).Size(w, 20).Color(255, 255, 255).Caption(1, caption);
    if (sprites && w >= 80) c.Sprite(ButtonSprite(w, 20));
  };
  auto text = [&](const std::string& name, int x, int y, int w, const char* caption = "") {
    f.Component(name, 2).Pos(x, y).Size(w, 16).Color(240, 240, 240).Caption(0, caption);
  };
  auto edit = [&](const std::string& name, int x, int y, int w) {
    f.Component(name, 0).Pos(x, y).Size(w, 16).Color(255, 255, 255).Set("EditType", 2).Set("CaptionMaxLength", 10);
  };
  auto slot = [&](const std::string& name, int x, int y) { f.Component(name, 3).Pos(x, y).Size(32, 32); };

  // Crafting: 408 x 390.
  f.Form("compound2", spr("WAR_EXPLAIN_BG.spr")).Pos(kCraftX, kCraftY);
  text("compound2_title", 10, 4, 200, "合成");
  button("compound2_close", 384, 4, 18, "x");
  static const char* const kTabNames[4] = {"初级", "中级", "高级", "大师"};
  for (int t = 1; t <= 4; ++t) {
    const int x = 10 + (t - 1) * 50;
    f.Component("compound2_tab" + std::to_string(t) + "b", 1).Pos(x, 24).Size(48, 18).Color(180, 180, 180)
        .Caption(1, kTabNames[t - 1]);
    f.Component("compound2_tab" + std::to_string(t) + "a", 1).Pos(x, 24).Size(48, 18).Color(255, 230, 80)
        .Caption(1, std::string("[") + kTabNames[t - 1] + "]");
  }
  for (int r = 1; r <= 9; ++r) f.Component("compound2_p" + std::to_string(r), 3).Pos(16, 48 + 22 * (r - 1)).Size(176, 20);
  button("compound2_up", 196, 46, 12, "");
  f.Component("compound2_area", 3).Pos(196, 58).Size(12, 174);
  f.Component("compound2_bar", 1).Pos(196, 58).Size(12, 20).Color(200, 200, 200);
  button("compound2_down", 196, 232, 12, "");
  for (int k = 1; k <= 7; ++k) {
    slot("compound2_c" + std::to_string(k), 220 + ((k - 1) % 4) * 44, 48 + ((k - 1) / 4) * 46);
    slot("compound2_d" + std::to_string(k), 220 + ((k - 1) % 4) * 44, 150 + ((k - 1) / 4) * 46);
  }
  text("compound2_cailiao", 220, 30, 100, "材料");
  text("compound2_chanpin", 220, 132, 100, "产品");
  button("compound2_left", 16, 254, 24, "<");
  f.Component("compound2_page", 2).Pos(60, 256).Size(60, 16).Color(255, 255, 255).Caption(1, "1/1");
  button("compound2_right", 140, 254, 24, ">");
  text("compound2_sxhlname", 220, 246, 80, "所需活力");
  text("compound2_sxhl", 300, 246, 80);
  text("compound2_xyhlname", 220, 264, 80, "现有活力");
  text("compound2_xyhl", 300, 264, 80);
  f.Component("compound2_gouxuan", 1).Pos(16, 280).Size(200, 16).Color(255, 255, 255).Caption(0, "");
  f.Component("compound2_timebar", 3).Pos(16, 302).Size(376, 10);
  button("compound2_button", 16, 320, 80, "合成");
  button("compound2_allbutton", 104, 320, 80, "全部合成");
  button("compound2_stopbutton", 104, 320, 80, "停止");
  button("compound2_guize2", 304, 320, 80, "合成规则");
  f.Component("compound2_hechengguize", 2).Pos(16, 48).Size(376, 190).Color(240, 240, 240)
      .Caption(0, "选好配方，备齐材料后合成。");
  static const char* const kCategories[5][2] = {
      {"baoshi2", "宝石"}, {"cailiao2", "材料"}, {"zhizuo2", "制作"}, {"fabao2", "法宝"}, {"taozhuang2", "套装"}};
  for (int i = 0; i < 5; ++i) button(std::string("compound2_") + kCategories[i][0], 8 + 80 * i, 356, 78, kCategories[i][1]);

  // The sell page: 520 wide, the bag panel at the warehouse's place.
  f.Form("paimai", spr("BAGBANK_BG.spr")).Pos(kAuctionX, kAuctionY);
  text("paimai_title", 10, 4, 200, "拍卖");
  // Its "x" is the bag panel's "Close" (names match without regard to case).
  slot("paimai_goods", 20, 40);
  text("paimai_goodsname", 60, 48, 160, "拖入要拍卖的物品");
  f.Component("paimai_radio0", 1).Pos(20, 84).Size(16, 16);
  text("paimai_radio0name", 40, 84, 70, "拍卖元宝");
  f.Component("paimai_radio1", 1).Pos(120, 84).Size(16, 16);
  text("paimai_radio1name", 140, 84, 70, "拍卖物品");
  text("paimai_numname", 20, 108, 60, "元宝数");
  edit("paimai_num", 90, 108, 120);
  f.Component("paimai_mode1", 1).Pos(20, 132).Size(16, 16);
  text("paimai_mode1name", 40, 132, 70, "元宝标价");
  f.Component("paimai_mode0", 1).Pos(120, 132).Size(16, 16);
  text("paimai_mode0name", 140, 132, 70, "金币标价");
  text("paimai_msg1name", 20, 158, 60, "起拍价");
  edit("paimai_msg1", 90, 158, 120);
  text("paimai_msg3name", 20, 182, 60, "一口价");
  edit("paimai_msg3", 90, 182, 120);
  text("paimai_msg2name", 20, 206, 60, "手续费");
  text("paimai_msg2", 90, 206, 150);
  button("paimai_yes", 20, 236, 80, "拍卖");
  button("paimai_no", 120, 236, 80, "取消");
  button("paimai_page2b", 20, 266, 80, "竞拍");
  AddBagPanel(f, "paimai", kBankPanelX + kBagCellsX, kBagCellsY, sprites);

  // The bid page: 308 x 184.
  f.Form("jingpai", spr("WAR_CHAT_BG.spr")).Pos(kAuctionX, kAuctionY);
  text("jingpai_title", 10, 4, 200, "竞拍");
  button("jingpai_close", 284, 4, 18, "x");
  slot("jingpai_goods", 14, 30);
  static const char* const kLabels[6] = {"物主", "出价者", "起拍价", "当前价", "", "一口价"};
  for (int i = 1; i <= 6; ++i) {
    const int y = 26 + 18 * (i - 1);
    if (*kLabels[i - 1]) text("jingpai_msg" + std::to_string(i) + "name", 56, y, 50, kLabels[i - 1]);
    text("jingpai_msg" + std::to_string(i), i == 5 ? 56 : 110, y, 190);
  }
  button("jingpai_yes", 14, 150, 80, "竞拍");
  button("jingpai_once", 104, 150, 80, "一口价");
  button("jingpai_page1b", 194, 150, 80, "拍卖");
  button("jingpai_no", 250, 4, 30, "取消");
}

}  // namespace sampledata
