// The main HUD's forms as "Interface.IFP" sections: the bar "Main1" along
// the bottom (the corners of the map stay in view), the map frame "map" at the top right (the quest, system and
// war logs lie over the middle of the screen), the item log "Itemlog", the
// casting bar "timebar" and the system-messages window "sysxiaoxi". The
// sample data gives them sprites; the tests use the same layout without.
#pragma once
#include <string>

#include "tools/formats/ifp/IfpWriter.h"
#include "tools/sampledata/TeamForms.h"
#include "tools/sampledata/HudBarForms.h"
#include "tools/sampledata/MapForms.h"
#include "tools/sampledata/ScreenAnchors.h"

namespace sampledata {

// The item log: above the chat's system pane.
inline constexpr int kItemLogX = 10, kItemLogY = 240;

// A text window's scroll bar right of its text ("up", "barlong", "bar", "down").
inline void AddTextScrollBar(ifpwriter::File& f, const std::string& form, int top, int height, bool sprites) {
  auto spr = [sprites](const char* name) { return sprites ? std::string(name) : std::string(); };
  // The arrows as large as their 16-pixel pictures, the thumb as its 14-pixel one.
  f.Component(form + "_up", 1).Pos(282, top).Size(16, 16).Sprite(spr("UI_UP.spr"));
  f.Component(form + "_barlong", 3).Pos(282, top + 16).Size(16, height - 32);
  f.Component(form + "_bar", 1).Pos(283, top + 16).Size(14, 14).Sprite(spr("UI_THUMB.spr"));
  f.Component(form + "_down", 1).Pos(282, top + height - 16).Size(16, 16).Sprite(spr("UI_DOWN.spr"));
}

inline void AddHudForms(ifpwriter::File& f, bool sprites) {
  auto spr = [sprites](const char* name) { return sprites ? std::string(name) : std::string(); };
  const int gold[3] = {219, 201, 141};

  Anchor(f.Form("Main1", spr("HUD_MAIN1_BG.spr")).Pos(100, 536), 100, 536, ScreenEdge::kBottomCentre);
  f.Component("Main1_EXP", 3).Pos(8, 4).Size(584, 6);
  f.Component("Main1_bp", 2).Pos(12, 14).Size(160, 14).Color(gold[0], gold[1], gold[2]).Caption(0, "主界面");
  f.Component("Main1_sysmsg", 3).Pos(100, -150).Size(400, 40);
  AddMain1BarComponents(f, sprites);
  AddTeamMain1Components(f, sprites);

  Anchor(f.Form("map", spr("HUD_MAP_BG.spr")).Pos(kMiniMapX, kMiniMapY), kMiniMapX, kMiniMapY, ScreenEdge::kTopRight);
  // The round mini-map and its zoom buttons.
  f.Component("map_view", 3).Pos(5, 5).Size(140, 140);
  f.Component("map_add", 1).Pos(120, 130).Size(14, 14).Color(255, 255, 255).Caption(1, "+");
  f.Component("map_minus", 1).Pos(16, 130).Size(14, 14).Color(255, 255, 255).Caption(1, "-");
  // The mail icon beside the map frame, clear of the mini-map view (which takes the clicks over it).
  f.Component("map_mail", 1).Pos(-22, 60).Size(20, 16).Sprite(spr("MAIL_ICON.spr")).Set("Hint", "邮件");
  f.Component("map_time", 2).Pos(8, 144).Size(144, 14).Color(gold[0], gold[1], gold[2]).Caption(1, "地图");
  f.Component("map_systemlog", 3).Pos(-440, 110).Size(400, 60);
  f.Component("map_questlog", 3).Pos(-440, 180).Size(400, 90);
  f.Component("map_warlog", 3).Pos(-440, 280).Size(400, 40);
  // The level-up tip icons under the map.
  f.Component("map_tishi1", 1).Pos(8, 166).Size(60, 18).Sprite(spr("HUD_TISHI.spr")).Color(255, 230, 80)
      .Caption(1, "升级提示");
  f.Component("map_tishi2", 1).Pos(70, 166).Size(60, 18).Sprite(spr("HUD_TISHI.spr")).Color(255, 230, 80)
      .Caption(1, "提示");
  // The lamp of a minimised timed notice.
  f.Component("map_actminbtn", 1).Pos(134, 164).Size(20, 22);
  // The hero's state icons left of the map: timed states "1".."20", lasting ones "21".."30".
  for (int n = 1; n <= 30; ++n)
    f.Component(std::to_string(n), 3).Pos(n <= 20 ? -26 * n : -26 * (n - 20), n <= 20 ? 4 : 32).Size(24, 24);
  AddMapButtonComponents(f, sprites);

  f.Form("lvluptishi", spr("HUD_SYSXIAOXI_BG.spr")).Pos(250, 150);
  f.Component("lvluptishi_title", 2).Pos(12, 6).Size(200, 16).Color(gold[0], gold[1], gold[2]).Caption(0, "升级提示");
  f.Component("lvluptishi_show", 2).Pos(12, 30).Size(268, 180).Color(255, 255, 255);
  f.Component("lvluptishi_close", 1).Pos(282, 6).Size(14, 14).Color(255, 255, 255).Caption(1, "x");
  AddTextScrollBar(f, "lvluptishi", 30, 180, sprites);

  f.Form("readme", spr("HUD_TIMEBAR_BG.spr")).Pos(300, 200);
  for (int i = 1; i <= 3; ++i)
    f.Component("readme_bt" + std::to_string(i), 1).Pos(4 + 58 * (i - 1), 6).Size(56, 18).Color(255, 255, 255)
        .Caption(1, i == 1 ? "游戏帮助" : i == 2 ? "系统消息" : "NPC查询");
  f.Component("readme_close", 1).Pos(182, 8).Size(14, 14).Color(255, 255, 255).Caption(1, "x");

  // Above the chat's system pane, so its lines never lie on the chat's rows.
  Anchor(f.Form("Itemlog").Pos(kItemLogX, kItemLogY), kItemLogX, kItemLogY, ScreenEdge::kBottomLeft);
  f.Component("Itemlog_log", 3).Pos(0, 0).Size(260, 100);

  f.Form("timebar", spr("HUD_TIMEBAR_BG.spr")).Pos(300, 440);
  f.Component("timebar_name", 2).Pos(0, 2).Size(200, 14).Color(255, 255, 255);
  f.Component("timebar_bar", 3).Pos(2, 18).Size(196, 10).Sprite(spr("HUD_TIMEBAR_FILL.spr"));
  f.Component("timebar_bar1", 3).Pos(2, 18).Size(196, 10).Sprite(spr("HUD_TIMEBAR_EMPTY.spr"));

  f.Form("sysxiaoxi", spr("HUD_SYSXIAOXI_BG.spr")).Pos(250, 150);
  f.Component("sysxiaoxi_title", 2).Pos(12, 6).Size(200, 16).Color(gold[0], gold[1], gold[2]).Caption(0, "系统消息");
  // The tabs: the plain one, and the chosen one in gold over the same place.
  for (int i = 1; i <= 4; ++i) {
    // The four logs: tips, system messages, the item log's messages, friends.
    const char* caption = i == 1 ? "提示" : i == 2 ? "系统" : i == 3 ? "物品" : "好友";
    f.Component("sysxiaoxi_page" + std::to_string(i) + "b", 1).Pos(12 + 60 * (i - 1), 28).Size(56, 18)
        .Color(255, 255, 255).Caption(1, caption);
    f.Component("sysxiaoxi_page" + std::to_string(i) + "a", 3).Pos(12 + 60 * (i - 1), 28).Size(56, 18)
        .Sprite(spr("HUD_TAB_CHOSEN.spr")).Color(gold[0], gold[1], gold[2]).Caption(1, caption);
  }
  f.Component("sysxiaoxi_txt", 3).Pos(12, 50).Size(276, 160);
  AddTextScrollBar(f, "sysxiaoxi", 50, 160, sprites);
  f.Component("sysxiaoxi_close", 1).Pos(282, 6).Size(14, 14).Color(255, 255, 255).Caption(1, "x");
  AddTargetForms(f, sprites);
  AddMain1SideForms(f, sprites);
}

}  // namespace sampledata
