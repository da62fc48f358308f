// The team's and the social windows' forms as "Interface.IFP" sections: the
// team form "team" (six member slots with their pet rows and state icons,
// the own pets' panel, the rage and hostility stars), the member popup
// "pop2" with the loot rules, the family page "family" with its member
// popup "familyMenu", announcement editor "edit", join lists "joinfamily"
// and "joinfamilylist" and relations "familylist", the pet modes "SlaveMenu", the loot rows
// "assign" and their member list "assignlistbox", and the master and
// apprentice window "master". The PK mode button and chooser live on
// "Main1" (AddTeamMain1Components, right after Main1's own components).
#pragma once
#include <string>

#include "tools/formats/ifp/IfpWriter.h"
#include "tools/sampledata/PetForms.h"
#include "tools/sampledata/ButtonSprites.h"

namespace sampledata {

inline constexpr int kTeamFormX = 0, kTeamFormY = 0;
// Member slot s (1..6): its top edge within "team".
inline constexpr int TeamSlotTop(int s) { return s == 1 ? 0 : 46 + 38 * (s - 2); }
inline constexpr int kPop2X = 430, kPop2Y = 60;
// The loot rules' panel on "pop2", right of the menu's column.
inline constexpr int kLootPanelX = 66;
inline constexpr int kSlaveMenuX = 430, kSlaveMenuY = 260;
inline constexpr int kAssignX = 430, kAssignY = 330;
inline constexpr int kMasterX = 420, kMasterY = 160;
// The family page and its lists share the social window's place.
inline constexpr int kFamilyX = 420, kFamilyY = 140;

// The panels of the popups and windows below, as large as what they hold.
struct TeamPanel {
  const char* name;
  int w, h;
};
inline constexpr TeamPanel kTeamPanels[] = {
    {"TEAM_POP_BG.spr", 68, 142},     {"TEAM_LOOT_BG.spr", 252, 80},    {"SLAVE_MENU_BG.spr", 88, 78},
    {"MASTER_BG.spr", 362, 248},
    {"FAMILY_BG.spr", 364, 260},      {"FAMILY_MENU_BG.spr", 68, 110},  {"FAMILY_EDIT_BG.spr", 208, 92},
    {"FAMILY_LIST_BG.spr", 314, 242}, {"FAMILY_REL_BG.spr", 268, 270},
};

inline void AddTeamMain1Components(ifpwriter::File& f, bool sprites) {
  auto spr = [sprites](const char* name) { return sprites ? std::string(name) : std::string(); };
  f.Component("Main1_pkmode", 1).Pos(140, 24).Size(28, 28).Sprite(spr("BT_MODE_COUNTRY.spr"));
  f.Component("Main1_db1", 3).Pos(20, -110).Size(90, 76).Sprite(spr("CHAT_MENU_BG.spr"));
  const char* modes[3] = {"全体", "家族", "国家"};
  for (int i = 0; i < 3; ++i)
    f.Component("Main1_btn" + std::to_string(i + 3), 1).Pos(25, -105 + 22 * i).Size(80, 20).Color(255, 255, 255)
        .Caption(1, modes[i]);
}

inline void AddTeamForms(ifpwriter::File& f, bool sprites) {
  auto spr = [sprites](const char* name) { return sprites ? std::string(name) : std::string(); };
  auto text = [&](const std::string& name, int x, int y, int w, const char* caption) {
    f.Component(name, 2).Pos(x, y).Size(w, 12).Color(255, 255, 255).Caption(0, caption);
  };
  auto button = [&](const std::string& name, int x, int y, int w, const char* caption) {
    auto& c = f.Component(name, 1).Pos(x, y).Size(w, 16).Color(255, 255, 255).Caption(1, caption);
    if (sprites) c.Sprite(ButtonSprite(w, 16));
  };
  auto box = [&](const std::string& name, int x, int y, int w, int h) { f.Component(name, 3).Pos(x, y).Size(w, h); };

  f.Form("team").Pos(kTeamFormX, kTeamFormY);
  for (int s = 1; s <= 6; ++s) {
    std::string n = std::to_string(s);
    int y = TeamSlotTop(s);
    box("team_team" + n, 0, y, 168, 36);
    box("team_headico" + n, 2, y + 2, 32, 32);
    box("team_head" + n, 36, y + 2, 12, 12);
    text("team_name" + n, 50, y + 2, 90, "");
    text("team_f" + n, 142, y + 2, 24, "");
    box("team_header" + n, 36, y + 16, 12, 12);
    // The own bars carry their "value/maximum" digits, one line each, so
    // they are a text line tall and a line apart; the buffs go below them.
    const int hpY = s == 1 ? 14 : 16, mpY = s == 1 ? 28 : 24, barH = s == 1 ? 12 : 6, buffY = s == 1 ? 41 : 31;
    box("team_hp" + n, 50, y + hpY, 110, barH);
    box("team_mp" + n, 50, y + mpY, 110, barH);
    if (s >= 2) box("team_head" + n + "job1", 22, y + 22, 12, 12);
    for (int i = 1; i <= 12; ++i) box("team_b" + n + std::to_string(i), 50 + 9 * (i - 1), y + buffY, 8, 5);
    for (int r = 1; r <= 2 && s >= 2; ++r) {
      std::string rr = std::to_string(r);
      int x = 170 + 40 * (r - 1);
      box("team_t" + n + "bk" + rr, x, y + 2, 18, 16);
      box("team_xue" + n + "-" + rr, x, y + 19, 16, 16);
      box("team_" + n + "sc" + rr + "hp", x + 20, y + 2, 4, 32);
      box("team_" + n + "sc" + rr + "mp", x + 26, y + 2, 4, 32);
    }
  }
  // The own pets: two rows, their command strip and the mode buttons.
  text("team_KSZH", 260, 2, 80, "无召唤兽");
  for (int r = 1; r <= 2; ++r) {
    std::string rr = std::to_string(r);
    int y = 2 + 22 * (r - 1);
    box("team_t1bk" + rr, 260, y, 18, 18);
    box("team_xue1-" + rr, 280, y, 18, 18);
    box("team_1sc" + rr + "hp", 300, y + 2, 60, 6);
    box("team_1sc" + rr + "mp", 300, y + 10, 60, 6);
    button("team_sc" + rr + "js", 362, y, 16, "收");
    button("team_cwbtn" + rr + "0", 380, y, 18, "令");
  }
  const char* strip[7] = {"攻", "反", "随", "击", "?", "-", "技"};
  for (int i = 1; i <= 7; ++i) button("team_cwbtn1" + std::to_string(i), 260 + 20 * (i - 1), 48, 18, strip[i - 1]);
  button("team_CK", 402, 2, 18, "宠");
  button("team_btcw", 402, 22, 18, "宠");
  // Rage and hostility.
  box("team_sptiao", 260, 70, 120, 6);
  for (int i = 1; i <= 5; ++i) box("team_spxing" + std::to_string(i), 260 + 14 * (i - 1), 78, 12, 12);
  for (int i = 1; i <= 3; ++i) box("team_lgxing" + std::to_string(i), 340 + 14 * (i - 1), 78, 12, 12);
  box("team_ligui", 384, 76, 16, 16);
  box("team_icoexp", 404, 76, 16, 16);

  // The member popup, as wide as its column of entries, and the loot rules
  // beside it: their panel is "up2", which the rules show and hide with
  // their buttons (a picture that takes no clicks, under the buttons).
  AddPetSkillIcons(f, sprites);
  f.Form("pop2", spr("TEAM_POP_BG.spr")).Pos(kPop2X, kPop2Y);
  const char* items[8][2] = {{"leave", "离开队伍"}, {"my", "密语"},    {"trade", "交易"},    {"kick", "踢出队伍"},
                             {"frider", "加为好友"}, {"exit", "关闭"},  {"assign", "拾取设置"}, {"leader", "提升队长"}};
  for (int i = 0; i < 8; ++i) button(std::string("pop2_") + items[i][0], 4, 4 + 17 * i, 60, items[i][1]);
  f.Component("pop2_up2", 2).Pos(kLootPanelX, 0).Size(252, 80).Sprite(spr("TEAM_LOOT_BG.spr"));
  button("pop2_line", 70, 4, 60, "品质");
  button("pop2_above", 70, 22, 60, "拾取");
  button("pop2_under", 70, 40, 60, "分配");
  box("pop2_down2", 132, 60, 4, 4);
  const char* colours[4] = {"黄色", "绿色", "蓝色", "紫色"};
  // The three choosers side by side: qualities, pick-up rules, assignment rules.
  for (int i = 1; i <= 4; ++i) button("pop2_color" + std::to_string(i), 140, 4 + 17 * (i - 1), 50, colours[i - 1]);
  box("pop2_up3", 192, 4, 4, 4);
  box("pop2_down3", 192, 70, 4, 4);
  button("pop2_freedom", 200, 22, 50, "自由");
  button("pop2_onebyone", 200, 39, 50, "轮流");
  box("pop2_up4", 252, 22, 4, 4);
  box("pop2_down4", 252, 52, 4, 4);
  button("pop2_appoint", 260, 40, 50, "队长");
  button("pop2_require", 260, 57, 50, "队伍");
  box("pop2_up5", 312, 40, 4, 4);
  box("pop2_down5", 312, 70, 4, 4);

  f.Form("SlaveMenu", spr("SLAVE_MENU_BG.spr")).Pos(kSlaveMenuX, kSlaveMenuY);
  const char* modes[4] = {"主动攻击", "被动反击", "被动跟随", "特殊"};
  for (int i = 1; i <= 4; ++i) button("SlaveMenu_Mode" + std::to_string(i), 4, 4 + 18 * (i - 1), 80, modes[i - 1]);

  // Three loot rows and the assignment list.
  f.Form("assign").Pos(kAssignX, kAssignY);
  for (int r = 1; r <= 3; ++r) {
    std::string rr = std::to_string(r);
    int y = 60 * (r - 1);
    box("assign_db" + rr, 0, y, 200, 56);
    box("assign_icon" + rr, 4, y + 4, 32, 32);
    text("assign_name" + rr, 40, y + 4, 150, "");
    button("assign_giveup" + rr, 40, y + 22, 36, "放弃");
    button("assign_masterassign" + rr, 80, y + 22, 36, "分配");
    button("assign_want" + rr, 120, y + 22, 36, "贪婪");
    button("assign_need" + rr, 160, y + 22, 36, "需求");
    box("assign_bar" + rr, 40, y + 42, 150, 6);
  }
  // No panel of its own: the empty list stays open at the top left, over the team.
  f.Form("assignlistbox").Pos(0, 0);
  for (int i = 1; i <= 6; ++i) button("assignlistbox_list" + std::to_string(i), 2, 2 + 17 * (i - 1), 80, "");

  // Master and apprentices.
  f.Form("master", spr("MASTER_BG.spr")).Pos(kMasterX, kMasterY);
  button("master_page1b", 10, 4, 40, "家族");
  button("master_page3b", 54, 4, 40, "好友");
  button("master_close", 340, 4, 16, "x");
  button("master_name2", 10, 22, 60, "名字");
  button("master_lvl2", 80, 22, 36, "等级");
  button("master_zy2", 120, 22, 36, "职业");
  button("master_relation", 160, 22, 56, "出师");
  for (int n = 1; n <= 11; ++n) box("master_p" + std::to_string(n), 10, 40 + 18 * (n - 1), 220, 17);
  button("master_up", 232, 40, 8, "");
  box("master_area", 232, 48, 8, 180);
  button("master_bar", 232, 48, 8, "");
  button("master_down", 232, 228, 8, "");
  const char* actions[8][2] = {{"private1", "密语"}, {"team1", "组队"}, {"defection", "叛离"}, {"private2", "密语"},
                               {"team2", "组队"},    {"leave", "驱徒"}, {"out", "出师"},       {"prize", "兑换"}};
  for (int i = 0; i < 8; ++i) button(std::string("master_") + actions[i][0], 244, 40 + 18 * i, 40, actions[i][1]);
  text("master_prentice", 244, 190, 60, "");
  text("master_DianQuan", 244, 206, 60, "");
  const char* captions[6] = {"name", "id", "lv", "bp", "zy", "jy"};
  for (int i = 0; i < 6; ++i) text(std::string("master_") + captions[i], 290, 40 + 16 * i, 60, "");

  // The family page.
  f.Form("family", spr("FAMILY_BG.spr")).Pos(kFamilyX, kFamilyY);
  const char* top[] = {"name", "lvl", "money", "intro", "num", "ziyuan", "strongLvl"};
  const int topX[] = {10, 94, 128, 192, 226, 270, 304};
  for (int i = 0; i < 7; ++i) text(std::string("family_") + top[i], topX[i], 4, 32, "");
  const char* second[] = {"fanrongdu", "vigor", "tangkoushu", "shengming", "moli", "gongji", "fangyu"};
  for (int i = 0; i < 7; ++i) text(std::string("family_") + second[i], 10 + 40 * i, 20, 38, "");
  const char* heads[7][2] = {{"pName", "名字"}, {"pLvl", "级"}, {"pWork", "职"}, {"pValue", "贡献"},
                             {"pDuty", "职务"}, {"pTime", "上线"}, {"tangkou", "堂口"}};
  const int headX[7] = {10, 62, 92, 122, 174, 216, 262}, headW[7] = {50, 28, 28, 50, 40, 44, 46};
  for (int i = 0; i < 7; ++i) button(std::string("family_") + heads[i][0], headX[i], 40, headW[i], heads[i][1]);
  box("family_show", 10, 58, 298, 140);
  button("family_up2", 310, 58, 6, "");
  box("family_area2", 310, 64, 6, 128);
  button("family_bar2", 310, 64, 6, "");
  button("family_down2", 310, 192, 6, "");
  // The announcement: two lines, scrolled by its own bar when it is longer.
  f.Component("family_explain", 2).Pos(10, 204).Size(298, 32).Color(255, 255, 255).Caption(0, "");
  button("family_up1", 310, 204, 6, "");
  box("family_area1", 310, 210, 6, 20);
  button("family_bar1", 310, 210, 6, "");
  button("family_down1", 310, 230, 6, "");
  const char* actions2[13][2] = {{"Add", "添加"},         {"Leave", "离开"},     {"private", "密语"},
                                 {"team", "组队"},        {"dimission", "辞职"}, {"putOutExplain", "公告"},
                                 {"lvlUp", "升级"},       {"introduceSelf", "自荐"}, {"joinlist", "申请"},
                                 {"sourceup", "资源"},    {"strongup", "强度"},  {"guanxi", "关系"},
                                 {"jiesantangkou", "解散"}};
  for (int i = 0; i < 13; ++i) button(std::string("family_") + actions2[i][0], 320, 4 + 17 * i, 40, actions2[i][1]);
  for (int i = 1; i <= 4; ++i) button("family_s" + std::to_string(i), 10 + 36 * (i - 1), 240, 34, "+");
  button("family_page2b", 160, 240, 40, "师徒");
  button("family_page3b", 204, 240, 40, "好友");
  button("family_close", 340, 240, 16, "x");

  f.Form("familyMenu", spr("FAMILY_MENU_BG.spr")).Pos(240, 200);
  const char* ranks[6][2] = {{"master", "族长"}, {"sideMaster", "副族长"}, {"oldMan", "元老"},
                             {"member", "族员"}, {"driveAway", "驱除"},    {"close", "关闭"}};
  for (int i = 0; i < 6; ++i) button(std::string("familyMenu_") + ranks[i][0], 4, 4 + 17 * i, 60, ranks[i][1]);

  f.Form("edit", spr("FAMILY_EDIT_BG.spr")).Pos(200, 100);
  f.Component("edit_edit", 0).Pos(4, 4).Size(200, 60).Color(255, 255, 255);
  button("edit_upData", 4, 70, 40, "发布");
  button("edit_close", 50, 70, 40, "取消");

  // The join list and the applicants: rows "p%d", columns "x%d".
  auto list = [&](const char* form, int rows, int columns) {
    std::string p = std::string(form) + "_";
    f.Form(form, spr("FAMILY_LIST_BG.spr")).Pos(kFamilyX, kFamilyY);
    const int colX[5] = {10, 52, 154, 186, 238}, colW[5] = {40, 100, 30, 50, 40};
    for (int i = 1; i <= columns; ++i) text(p + "x" + std::to_string(i), colX[i - 1], 8, colW[i - 1], "");
    for (int n = 1; n <= rows; ++n) box(p + "p" + std::to_string(n), 10, 24 + 16 * (n - 1), 290, 15);
    button(p + "up", 302, 24, 8, "");
    box(p + "area", 302, 32, 8, 170);
    button(p + "bar", 302, 32, 8, "");
    button(p + "down", 302, 202, 8, "");
    button(p + "ok", 10, 222, 40, "确定");
    button(p + "cancel", 60, 222, 40, "取消");
    button(p + "close", 110, 222, 40, "关闭");
  };
  list("joinfamily", 12, 5);
  list("joinfamilylist", 11, 4);

  f.Form("familylist", spr("FAMILY_REL_BG.spr")).Pos(kFamilyX, kFamilyY);
  button("familylist_page1b", 10, 4, 40, "同盟");
  button("familylist_page2b", 54, 4, 40, "敌对");
  box("familylist_page1a", 10, 18, 40, 2);
  box("familylist_page2a", 54, 18, 40, 2);
  for (int n = 1; n <= 17; ++n) box("familylist_friend" + std::to_string(n), 10, 22 + 14 * (n - 1), 200, 13);
  button("familylist_up", 212, 22, 8, "");
  box("familylist_area", 212, 30, 8, 220);
  button("familylist_bar", 212, 30, 8, "");
  button("familylist_down", 212, 250, 8, "");
  button("familylist_add", 224, 22, 40, "申请");
  button("familylist_driveAway", 224, 42, 40, "解除");
  button("familylist_close", 224, 62, 40, "关闭");
}

}  // namespace sampledata
