// The NPC-service activity windows as "Interface.IFP" sections: the arena
// "tournament" (nine rows, page arrows, sign-up and betting buttons), its
// betting window "leitai" and the dice table "gamble" (cups, twelve die
// faces, the big and small marks), the fishing scene "diaoyu" and the
// farm "zhongzhi" of "data\\CropInstead.Txt", the country window "guowang"
// with its appointment panel "baiguan" and the decree "wangzhi". The sample
// gives them the battlefield windows' panels; the tests use the same layout.
#pragma once
#include <string>

#include "tools/formats/ifp/IfpWriter.h"
#include "tools/sampledata/ButtonSprites.h"

namespace sampledata {

inline constexpr int kArenaX = 200, kArenaY = 80;
inline constexpr int kArenaBetX = 240, kArenaBetY = 140;
inline constexpr int kGambleX = 200, kGambleY = 100;
inline constexpr int kFishingX = 120, kFishingY = 60;
inline constexpr int kFarmX = 220, kFarmY = 120;
inline constexpr int kCountryX = 180, kCountryY = 60;

inline void AddActivityForms(ifpwriter::File& f, bool sprites) {
  auto spr = [sprites](const char* name) { return sprites ? std::string(name) : std::string(); };
  auto button = [&](const std::string& name, int x, int y, int w, const char* caption) {
    auto& c = f.Component(name, 1).Pos(x, y).Size(w, 20).Color(255, 255, 255).Caption(1, caption);
    if (sprites) c.Sprite(ButtonSprite(w, 20));
  };
  auto text = [&](const std::string& name, int x, int y, int w, const char* caption = "") {
    f.Component(name, 2).Pos(x, y).Size(w, 16).Color(240, 240, 240).Caption(1, caption);
  };
  auto edit = [&](const std::string& name, int x, int y, int w) {
    f.Component(name, 0).Pos(x, y).Size(w, 16).Color(255, 255, 255).Set("EditType", 2).Set("CaptionMaxLength", 10);
  };

  // The arena: 228 x 350.
  f.Form("tournament", spr("WAR_LIST_BG.spr")).Pos(kArenaX, kArenaY);
  text("tournament_title", 10, 6, 160);
  button("tournament_close", 204, 4, 18, "x");
  for (int n = 0; n < 9; ++n) f.Component("tournament_name" + std::to_string(n), 3).Pos(14, 34 + 26 * n).Size(200, 22);
  button("tournament_left", 20, 276, 40, "<");
  button("tournament_right", 168, 276, 40, ">");
  button("tournament_sign", 20, 310, 80, "报名");
  button("tournament_yazhu", 128, 310, 80, "押注");

  // The betting window: 308 x 184, the two contestants side by side.
  f.Form("leitai", spr("WAR_CHAT_BG.spr")).Pos(kArenaBetX, kArenaBetY);
  text("leitai_caption", 10, 6, 200, "擂台押注");
  button("leitai_close", 284, 4, 18, "x");
  for (int side = 0; side < 2; ++side) {
    const std::string s = side ? "1" : "";
    const int x = side ? 160 : 14;
    text("leitai_showname" + s, x, 30, 130);
    text("leitai_showlevel" + s, x, 50, 130);
    text("leitai_showjifen" + s, x, 70, 130);
    text("leitai_showtotal" + s, x, 90, 130);
    edit("leitai_showmoney" + s, x, 116, 130);
    button(side ? "leitai_sv" : "leitai_hv", x + 25, 146, 80, "押注");
  }

  // The dice table: 408 x 390.
  f.Form("gamble", spr("WAR_EXPLAIN_BG.spr")).Pos(kGambleX, kGambleY);
  text("gamble_title", 10, 6, 200, "骰子");
  button("gamble_close", 384, 4, 18, "x");
  text("gamble_maxgold", 20, 30, 180);
  text("gamble_goldbig", 20, 52, 120);
  text("gamble_goldsmall", 220, 52, 120);
  text("gamble_message", 20, 74, 120);
  text("gamble_showmsg", 20, 96, 360);
  f.Component("gamble_gai1", 2).Pos(150, 130).Size(100, 60).Color(200, 160, 60).Caption(1, "[盖]");
  f.Component("gamble_gai", 2).Pos(150, 124).Size(100, 14).Color(200, 160, 60).Caption(1, "开");
  for (int i = 1; i <= 6; ++i) {
    f.Component("gamble_shaizi" + std::to_string(i), 2).Pos(150, 150).Size(40, 40).Color(255, 255, 255).Caption(
        1, std::to_string(i));
    f.Component("gamble_saizi" + std::to_string(i), 2).Pos(210, 150).Size(40, 40).Color(255, 255, 255).Caption(
        1, std::to_string(i));
  }
  f.Component("gamble_isda", 2).Pos(280, 160).Size(40, 20).Color(255, 80, 80).Caption(1, "大");
  f.Component("gamble_isxiao", 2).Pos(280, 160).Size(40, 20).Color(80, 160, 255).Caption(1, "小");
  edit("gamble_gold", 20, 220, 160);
  button("gamble_start", 200, 218, 80, "坐庄");
  button("gamble_bonbig", 40, 260, 80, "押大");
  button("gamble_bonsmall", 200, 260, 80, "押小");

  // The fishing game (form type 1): the water scene, the countdown and
  // "back"; the fish are laid out by the window over the scene.
  f.Form("diaoyu", spr("FISH_BG.spr")).Pos(kFishingX, kFishingY);
  text("diaoyu_title", 10, 4, 200, "钓鱼");
  text("diaoyu_time", 480, 4, 60);
  const int water[7][2] = {{60, 300}, {150, 330}, {300, 310}, {420, 340}, {250, 200}, {80, 350}, {380, 355}};
  for (int i = 0; i < 7; ++i)
    f.Component("diaoyu_shuipao" + std::to_string(i + 1), 3).Pos(water[i][0], water[i][1]).Size(30, 30);
  button("diaoyu_back", 480, 350, 60, "返回");
  // The farm (form type 2): eight plots in two rows.
  f.Form("zhongzhi", spr("FARM_BG.spr")).Pos(kFarmX, kFarmY);
  text("zhongzhi_title", 10, 4, 200, "农场");
  text("zhongzhi_time", 290, 4, 60);
  for (int p = 1; p <= 8; ++p)
    f.Component("zhongzhi_Plant" + std::to_string(p), 1).Pos(30 + 80 * ((p - 1) % 4), 60 + 90 * ((p - 1) / 4)).Size(32, 32);

  // The country window: the date, treasury and strength, the lineage text
  // and eight rows, the king's buttons.
  f.Form("guowang", spr("WAR_EXPLAIN_BG.spr")).Pos(kCountryX, kCountryY);
  text("guowang_title", 10, 4, 200, "国家");
  button("guowang_close", 384, 4, 18, "x");
  f.Component("guowang_time", 2).Pos(20, 30).Size(240, 16).Color(240, 220, 160).Caption(0, "");
  text("guowang_gold", 20, 52, 160);
  text("guowang_guoli", 220, 52, 160);
  f.Component("guowang_msg", 3).Pos(20, 78).Size(360, 60);
  for (int r = 1; r <= 8; ++r)
    f.Component("guowang_name" + std::to_string(r), 2).Pos(20, 140 + 20 * (r - 1)).Size(340, 18).Color(240, 240, 240).Caption(0, "");
  // The lineage list's scroll bar, right of the rows.
  button("guowang_up", 364, 140, 12, "");
  f.Component("guowang_area", 3).Pos(364, 152).Size(12, 136);
  f.Component("guowang_bar", 1).Pos(364, 152).Size(12, 20).Color(200, 200, 200);
  button("guowang_down", 364, 288, 12, "");
  button("guowang_banbu", 20, 350, 80, "颁布王旨");
  button("guowang_renming", 110, 350, 80, "任命官职");
  button("guowang_zhengshui", 200, 350, 80, "征税");
  button("guowang_chongzi", 290, 350, 80, "充资入库");
  // The appointment panel: one picture per office.
  f.Form("baiguan", spr("WAR_CHAT_BG.spr")).Pos(kCountryX + 60, kCountryY + 60);
  text("baiguan_title", 10, 4, 200, "百官");
  button("baiguan_close", 284, 4, 18, "x");
  f.Component("baiguan_guowang", 1).Pos(124, 30).Size(60, 60);
  f.Component("baiguan_chengxiang1", 1).Pos(30, 100).Size(60, 60);
  f.Component("baiguan_chengxiang2", 1).Pos(124, 100).Size(60, 60);
  f.Component("baiguan_jiangjun", 1).Pos(218, 100).Size(60, 60);
  text("baiguan_num", 10, 164, 100);
  // The decree: the text and "颁布".
  f.Form("wangzhi", spr("WAR_CHAT_BG.spr")).Pos(kCountryX + 40, kCountryY + 100);
  text("wangzhi_title", 10, 4, 200, "王旨");
  button("wangzhi_close", 284, 4, 18, "x");
  f.Component("wangzhi_msg", 0).Pos(14, 30).Size(280, 110).Color(255, 255, 255).Set("EditType", 0).Set("CaptionMaxLength", 256);
  button("wangzhi_yes", 114, 150, 80, "颁布");
  // The husbandry window: five statistics and the meat stock.
  f.Form("skillquanyang", spr("WAR_CHAT_BG.spr")).Pos(kCountryX + 20, kCountryY + 40);
  text("skillquanyang_title", 10, 4, 200, "圈养");
  button("skillquanyang_close", 284, 4, 18, "x");
  for (int i = 1; i <= 5; ++i) text("skillquanyang_t" + std::to_string(i), 20, 30 + 20 * (i - 1), 100);
  f.Component("skillquanyang_meat", 1).Pos(200, 60).Size(32, 32).Color(255, 255, 255);
}

}  // namespace sampledata
