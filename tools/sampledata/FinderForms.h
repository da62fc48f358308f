// The finding-your-way windows as "Interface.IFP" sections: the activity
// calendar "activity" (seven tabs, five sort headers, ten rows, the
// description and the forum button), the boss refresh window
// "BOSSshuaxin" (three tabs, a 16-row map list, a 14-row result list with
// five columns, the search box) and the two locators "checkNPC" (two
// drop-down lists) and "checkmonster" (14 rows and the highlight). The
// meridian window "jingmai" lives with the skill window's forms.
#pragma once
#include <string>

#include "tools/formats/ifp/IfpWriter.h"
#include "tools/sampledata/ButtonSprites.h"

namespace sampledata {

inline constexpr int kActivityX = 150, kActivityY = 60;
inline constexpr int kActivityRowY = 78, kActivityRowH = 20;
inline constexpr int kBossX = 120, kBossY = 60;
inline constexpr int kBossRowY = 68, kBossRowH = 20;
inline constexpr int kCheckNpcX = 300, kCheckNpcY = 100;
inline constexpr int kCheckMonsterX = 320, kCheckMonsterY = 100;

inline void AddFinderForms(ifpwriter::File& f, bool sprites) {
  auto spr = [sprites](const char* name) { return sprites ? std::string(name) : std::string(); };
  auto button = [&](const std::string& name, int x, int y, int w, const char* caption) {
    auto& c = f.Component(name, 1).Pos(x, y).Size(w, 18).Color(255, 255, 255).Caption(1, caption);
    if (sprites) c.Sprite(ButtonSprite(w, 18));
  };
  auto row = [&](const std::string& name, int x, int y, int w, int h) {
    f.Component(name, 1).Pos(x, y).Size(w, h).Color(255, 255, 255).Caption(0, "");
  };
  auto text = [&](const std::string& name, int x, int y, int w) {
    f.Component(name, 2).Pos(x, y).Size(w, 16).Color(219, 201, 141).Caption(0, "");
  };
  auto scroll = [&](const std::string& form, const std::string& up, const std::string& down, const std::string& bar,
                    const std::string& track, int x, int y, int h) {
    f.Component(form + "_" + up, 1).Pos(x, y).Size(12, 12).Color(255, 255, 255).Caption(1, "^");
    f.Component(form + "_" + track, 3).Pos(x, y + 12).Size(12, h - 24);
    f.Component(form + "_" + bar, 1).Pos(x, y + 12).Size(12, 12).Color(200, 200, 200).Caption(1, "=");
    f.Component(form + "_" + down, 1).Pos(x, y + h - 12).Size(12, 12).Color(255, 255, 255).Caption(1, "v");
  };

  // The activity calendar: 500 x 384.
  f.Form("activity", spr("ACTIVITY_BG.spr")).Pos(kActivityX, kActivityY);
  static const char* const kTags[7] = {"等级", "日常", "每周", "今日", "任务", "节日", "顶部"};
  for (int n = 1; n <= 7; ++n) {
    button("activity_tag" + std::to_string(n), 10 + 66 * (n - 1), 28, 62, kTags[n - 1]);
    if (n <= 6) f.Component("activity_tag" + std::to_string(n) + "2", 3).Pos(10 + 66 * (n - 1), 47).Size(62, 3).Sprite(spr("MB_BOSSSHUAXIN.spr"));
  }
  static const struct {
    const char* name;
    const char* caption;
    int x, w;
  } kColumns[5] = {{"name", "名称", 14, 110}, {"npc", "NPC", 128, 90}, {"adress", "地点", 222, 100},
                   {"needlvl", "等级", 326, 50}, {"needteam", "组队", 380, 60}};
  for (const auto& c : kColumns)
    f.Component(std::string("activity_") + c.name, 1).Pos(c.x, 56).Size(c.w, kActivityRowH).Color(219, 201, 141).Caption(0, c.caption);
  for (int n = 1; n <= 10; ++n) row("activity_p" + std::to_string(n), 10, kActivityRowY + kActivityRowH * (n - 1), 440, kActivityRowH);
  scroll("activity", "up", "down", "bar", "barbak", 454, kActivityRowY, 10 * kActivityRowH);
  f.Component("activity_txt", 2).Pos(10, 286).Size(440, 60).Color(0, 255, 0).Caption(0, "");
  button("activity_talk", 10, 356, 60, "论坛");
  button("activity_close", 476, 4, 18, "x");

  // The boss refresh window: 560 x 392.
  f.Form("BOSSshuaxin", spr("BOSSSX_BG.spr")).Pos(kBossX, kBossY);
  static const char* const kTabs[3] = {"BOSS", "NPC", "怪物"};
  for (int n = 1; n <= 3; ++n) {
    button("BOSSshuaxin_xinxi0" + std::to_string(n) + "a", 10 + 70 * (n - 1), 4, 66, kTabs[n - 1]);
    f.Component("BOSSshuaxin_xinxi0" + std::to_string(n) + "b", 1).Pos(10 + 70 * (n - 1), 4).Size(66, 18).Color(255, 230, 0)
        .Caption(1, kTabs[n - 1]);
  }
  text("BOSSshuaxin_chaxunxinxi", 10, 28, 200);
  f.Component("BOSSshuaxin_dituname", 1).Pos(10, 48).Size(120, 18).Color(219, 201, 141).Caption(0, "");
  for (int n = 1; n <= 16; ++n) row("BOSSshuaxin_ditu" + std::to_string(n), 10, 68 + 18 * (n - 1), 120, 18);
  scroll("BOSSshuaxin", "up2", "down2", "bar2", "area2", 132, 68, 16 * 18);
  static const int kTitleX[5] = {150, 252, 294, 386, 458}, kTitleW[5] = {100, 40, 90, 70, 86};
  for (int n = 1; n <= 5; ++n)
    f.Component("BOSSshuaxin_title" + std::to_string(n), 1).Pos(kTitleX[n - 1], 48).Size(kTitleW[n - 1], 18).Color(219, 201, 141)
        .Caption(0, "");
  for (int n = 1; n <= 14; ++n) row("BOSSshuaxin_x" + std::to_string(n), 150, kBossRowY + kBossRowH * (n - 1), 394, kBossRowH);
  scroll("BOSSshuaxin", "up", "down", "bar", "area", 546, kBossRowY, 14 * kBossRowH);
  f.Component("BOSSshuaxin_tiaojian", 0).Pos(150, 362).Size(120, 16).Color(255, 255, 255).Set("EditType", 2)
      .Set("CaptionMaxLength", 20);
  button("BOSSshuaxin_sousuo", 276, 360, 50, "搜索");
  button("BOSSshuaxin_zoudaocichu", 332, 360, 70, "走到此处");
  button("BOSSshuaxin_close", 536, 4, 18, "x");

  // The NPC locator: 260 x 260, a map and an NPC picked from drop-down lists.
  f.Form("checkNPC", spr("YINLU_BG.spr")).Pos(kCheckNpcX, kCheckNpcY);
  text("checkNPC_mapname", 10, 30, 150);
  // The "v" buttons right of the lists they open, clear of the lists' scroll bars.
  button("checkNPC_menu1", 186, 30, 20, "v");
  text("checkNPC_npcname", 10, 56, 150);
  button("checkNPC_menu2", 186, 56, 20, "v");
  for (int list = 2; list >= 1; --list) {
    const std::string rows = list == 2 ? "mapname" : "npcname";
    const int y = list == 2 ? 48 : 74;
    const std::string n = std::to_string(list);
    f.Component("checkNPC_mapdi" + n, 3).Pos(10, y).Size(172, 7 * 18).Sprite(spr("CHECKNPC_DI.spr"));
    f.Component("checkNPC_mapxuanzhong" + n, 3).Pos(12, y).Size(150, 18).Sprite(spr("MB_MAP_XUANZHONG.spr"));
    for (int r = 1; r <= 7; ++r) row("checkNPC_" + rows + std::to_string(r), 12, y + 18 * (r - 1), 150, 18);
    scroll("checkNPC", "up" + n, "down" + n, "bar" + n, "barbak" + n, 166, y, 7 * 18);
  }
  button("checkNPC_xunlu", 10, 230, 60, "寻路");
  button("checkNPC_close", 236, 4, 18, "x");

  // The monster locator: 240 x 340.
  f.Form("checkmonster", spr("YINLU_BG.spr")).Pos(kCheckMonsterX, kCheckMonsterY);
  for (int r = 1; r <= 14; ++r) row("checkmonster_" + std::to_string(r) + "x", 10, 30 + 20 * (r - 1), 200, 20);
  // The highlight lies over the rows: a second click on it walks.
  f.Component("checkmonster_xuanzhong", 1).Pos(10, 30).Size(118, 16).Sprite(spr("MB_MAP_XUANZHONG.spr")).Caption(0, "");
  scroll("checkmonster", "up", "down", "bar", "barbak", 214, 30, 14 * 20);
  button("checkmonster_xunlu", 10, 316, 60, "寻路");
  button("checkmonster_close", 216, 4, 18, "x");
}

}  // namespace sampledata
