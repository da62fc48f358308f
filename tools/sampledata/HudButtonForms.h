// The main bar's buttons: the eleven tip buttons and the bar's own buttons
// in two columns at the top left, the hidden make, social, mount and
// indicator buttons above it, the vital bars; the side forms of the reward
// countdown "takegoosTime", the newbie gift "xinshoujiangdb" and the two
// adverts "cwguanggao" and "shangchengguanggao".
#pragma once
#include <string>

#include "tools/formats/ifp/IfpWriter.h"
#include "tools/sampledata/ButtonSprites.h"
#include "tools/sampledata/ScreenAnchors.h"

namespace sampledata {

// The place of the gift countdown and the gift row at 800x600.
inline constexpr int kGiftRowX = 500, kGiftRowY = 296;

// The tip buttons: component, sprite, hint.
inline constexpr const char* kTipButtonSamples[11][3] = {
    {"static", "bt_ren2wu.spr", "人物(C)"},  {"bag", "BT_BAOGUO.spr", "包裹(B)"},
    {"skill", "BT_SKILL.spr", "技能(S)"},    {"mission", "BT_REN4WU.spr", "任务(Q)"},
    {"cw", "bt_cw.spr", "宠物(X)"},          {"make", "BT_MAIN1_MAKE.spr", "制造"},
    {"bang", "BT_BANGHUI.spr", "社交"},      {"Shice", "BT_SHICE.spr", "时辰"},
    {"system", "BT_SYSTEM.spr", "系统(Esc)"}, {"help", "BT_HELP.spr", "帮助"},
    {"fabao", "BT_FABAO.spr", "法宝"}};
inline constexpr int kTipButtonWidth = 46, kTipButtonHeight = 14;

inline void AddMain1ButtonComponents(ifpwriter::File& f, bool sprites) {
  auto spr = [sprites](const std::string& name) { return sprites ? name : std::string(); };
  const int gold[3] = {219, 201, 141};
  // Two columns at the right edge, below the mini-map and its tips, clear of the world's middle.
  auto place = [](int i, int* x, int* y) {
    *x = 604 + 48 * (i % 2);
    *y = -236 + 16 * (i / 2);
  };
  int i = 0, x = 0, y = 0;
  for (const auto& b : kTipButtonSamples) {
    place(i++, &x, &y);
    f.Component(std::string("Main1_") + b[0], 1).Pos(x, y).Size(kTipButtonWidth, kTipButtonHeight).Sprite(spr(b[1]))
        .Color(255, 255, 255).Set("Hint", b[2]);
  }
  // The notes button comes last, in the left column with nothing right of
  // it: its own text ("领取奖励" or the reward countdown) runs past its
  // right edge and would leave the screen from the right column. It has no
  // caption: that text is drawn over it whenever it shows.
  const char* const own[][2] = {{"auto", "挂机"}, {"country", "国战"}, {"jishou", "寄售"}, {"takegoods2", ""}};
  for (const auto& b : own) {
    place(i++, &x, &y);
    auto& c = f.Component(std::string("Main1_") + b[0], 1).Pos(x, y).Size(kTipButtonWidth, kTipButtonHeight)
        .Sprite(sprites ? ButtonSprite(kTipButtonWidth, kTipButtonHeight) : std::string())
        .Color(gold[0], gold[1], gold[2]);
    if (*b[1]) c.Caption(1, b[1]);
  }
  // Hidden until asked for: above the bar's left end.
  const char* const hidden[][2] = {{"gem", "宝石"},    {"cailiao", "材料"}, {"zhizuo", "生产"}, {"fabao1", "法宝"},
                                   {"family", "家族"}, {"master", "师徒"},  {"friend", "好友"}, {"ride1", "上马"},
                                   {"ride", "下马"},   {"takegoods", "提货"}, {"baitanshow", "摊位"},
                                   {"wangzhi", "王旨"}, {"frindup", "好友!"}};
  i = 0;
  for (const auto& b : hidden) {
    // Above the second row and right of the attribute-point choices.
    f.Component(std::string("Main1_") + b[0], 1).Pos(186 + 42 * (i % 9), -72 - 18 * (i / 9)).Size(40, 16)
        .Sprite(sprites ? ButtonSprite(40, 16) : std::string()).Color(gold[0], gold[1], gold[2]).Caption(1, b[1]);
    ++i;
  }
  // The attribute-point choices over their background.
  f.Component("Main1_db2", 3).Pos(120, -84).Size(64, 58).Sprite(spr("HUD_TIMEBAR_BG.spr"));
  const char* const choices[3] = {"属性", "技能", "宠物"};
  for (int n = 1; n <= 3; ++n)
    f.Component("Main1_add" + std::to_string(n), 1).Pos(124, -82 + 18 * (n - 1)).Size(56, 16).Color(255, 255, 255)
        .Caption(1, choices[n - 1]);
  // The vital bars (their fills are not drawn).
  f.Component("Main1_hp", 3).Pos(12, 58).Size(50, 4);
  f.Component("Main1_tili", 3).Pos(64, 58).Size(50, 4);
  f.Component("Main1_mp", 3).Pos(116, 58).Size(50, 4);
}

inline void AddMain1SideForms(ifpwriter::File& f, bool sprites) {
  auto spr = [sprites](const char* name) { return sprites ? std::string(name) : std::string(); };
  const int gold[3] = {219, 201, 141};
  // The newbie gift's countdown and, once it is due, its reward row take
  // turns at one place: under the map's buttons, left of the bar's side
  // buttons, keeping the right edge.
  Anchor(f.Form("takegoosTime", spr("HUD_TIMEBAR_BG.spr")).Pos(kGiftRowX, kGiftRowY), kGiftRowX, kGiftRowY,
         ScreenEdge::kTopRight);
  f.Component("takegoosTime_time", 2).Pos(4, 8).Size(170, 14).Color(gold[0], gold[1], gold[2]).Caption(1, "");
  f.Component("takegoosTime_close", 1).Pos(182, 8).Size(14, 14).Color(255, 255, 255).Caption(1, "x");

  Anchor(f.Form("xinshoujiangdb", spr("HUD_TIMEBAR_BG.spr")).Pos(kGiftRowX, kGiftRowY), kGiftRowX, kGiftRowY,
         ScreenEdge::kTopRight);
  f.Component("xinshoujiangdb_xinshoujiang", 3).Pos(2, 2).Size(26, 26);
  f.Component("xinshoujiangdb_xinshoujianginfo", 2).Pos(30, 8).Size(168, 14).Color(255, 230, 80).Caption(0, "");

  f.Form("cwguanggao", spr("HUD_SYSXIAOXI_BG.spr")).Pos(250, 150);
  f.Component("cwguanggao_title", 2).Pos(12, 6).Size(200, 16).Color(gold[0], gold[1], gold[2]).Caption(0, "宠物装备");
  f.Component("cwguanggao_close", 1).Pos(282, 6).Size(14, 14).Color(255, 255, 255).Caption(1, "x");

  f.Form("shangchengguanggao", spr("HUD_SYSXIAOXI_BG.spr")).Pos(250, 150);
  f.Component("shangchengguanggao_guanggao", 3).Pos(12, 30).Size(276, 180);
  f.Component("shangchengguanggao_close", 1).Pos(282, 6).Size(14, 14).Color(255, 255, 255).Caption(1, "x");
}

}  // namespace sampledata
