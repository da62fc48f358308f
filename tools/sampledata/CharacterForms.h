// The character windows as "Interface.IFP" sections: the skill window
// "Skills" (24 slots in rows of four with add buttons, five tabs), the
// cultivation window "xiulian", a least meridian window "jingmai", the
// attribute window "information", the
// revive window "siwangmsg" and the level-cap notice "dengjifengding".
// The sample data gives them panels; the tests use the same layout.
#pragma once
#include <string>

#include "tools/formats/ifp/IfpWriter.h"

namespace sampledata {

// The skill window stands left of the auto-play window: skills are dragged from one into the other.
constexpr int kSkillsX = 60, kSkillsY = 60;
// The death box stands left of the middle: the team invitation, the message
// box (the revive price question) and the game menu open in the middle.
constexpr int kReviveX = 8, kReviveY = 184;
constexpr int kLevelCapX = 300, kLevelCapY = 120;
constexpr int kInformationX = 40, kInformationY = 60;

// Each form is added first and its components after it, and a component's name is the form's name,
// an underscore and its own part. The flag only decides whether forms get background names, so the
// layout is the same with and without sprites.
inline void AddCharacterForms(ifpwriter::File& f, bool sprites) {
  // With sprites off this gives an empty string in place of the name, so the form calls below need
  // no branch of their own.
  auto spr = [sprites](const char* name) { return sprites ? std::string(name) : std::string(); };
  const int gold[3] = {219, 201, 141};
  // Height is fixed at 18 here, so callers stacking buttons must step by at least that; the
  // attribute rows step by 20.
  auto button = [&](const std::string& name, int x, int y, int w, const char* caption) {
    f.Component(name, 1).Pos(x, y).Size(w, 18).Color(gold[0], gold[1], gold[2]).Caption(1, caption);
  };
  // No caption is set: these fields hold values, while label below carries fixed words in gold.
  auto text = [&](const std::string& name, int x, int y, int w) {
    f.Component(name, 2).Pos(x, y).Size(w, 16).Color(240, 240, 240);
  };
  auto label = [&](const std::string& name, int x, int y, int w, const char* caption) {
    f.Component(name, 2).Pos(x, y).Size(w, 16).Color(gold[0], gold[1], gold[2]).Caption(0, caption);
  };
  static const char* const kTabs[5] = {"技能", "辅助", "经脉", "修炼", "其他"};
  // Tabs step by 52 and are 48 wide, leaving a gap of 4; the fifth runs from 216 to 264. A mark is
  // a strip of height 3 directly under its button (24 + 18 = 42). Its name adds a "2" to the
  // button's, so tab 1 has "Skills_btn1" and "Skills_btn12"; a twelfth tab would collide with that
  // mark.
  auto tabs = [&](const std::string& form, bool marks) {
    for (int n = 1; n <= 5; ++n) {
      button(form + "_btn" + std::to_string(n), 8 + 52 * (n - 1), 24, 48, kTabs[n - 1]);
      if (marks) f.Component(form + "_btn" + std::to_string(n) + "2", 2).Pos(8 + 52 * (n - 1), 42).Size(48, 3);
    }
  };

  f.Form("Skills", spr("CHAR_SKILLS_BG.spr")).Pos(kSkillsX, kSkillsY);
  tabs("Skills", true);
  for (int i = 0; i < 24; ++i) {
    // Column is i % 4 and row is i / 4: i = 5 gives x = 82, y = 106. The last row starts at 306
    // and ends at 338, clear of the point texts at 362.
    const int x = 20 + 62 * (i % 4), y = 56 + 50 * (i / 4);
    f.Component("Skills_Iok" + std::to_string(i + 1), 3).Pos(x, y).Size(32, 32);
    // The add button begins 4 past the 32 wide slot and ends at x + 50, leaving 12 before the next
    // slot. It has the slot's number, counted from 1.
    button("Skills_add" + std::to_string(i + 1), x + 36, y + 8, 14, "+");
  }
  text("Skills_point", 60, 362, 50);
  text("Skills_usepoint", 180, 362, 50);
  button("Skills_close", 240, 4, 16, "x");

  // Same corner, background and tab positions as "Skills", so changing from one of these windows
  // to another leaves the tabs in place. "jingmai" below does the same.
  f.Form("xiulian", spr("CHAR_SKILLS_BG.spr")).Pos(kSkillsX, kSkillsY);
  tabs("xiulian", false);
  // The name already ends in 1 before n is added, so the six are "skill11" to "skill16".
  for (int n = 1; n <= 6; ++n)
    f.Component("xiulian_skill1" + std::to_string(n), 3).Pos(20 + 40 * (n - 1), 60).Size(32, 32);
  text("xiulian_skillname", 20, 120, 120);
  text("xiulian_gold", 20, 150, 120);
  text("xiulian_exp", 20, 170, 120);
  text("xiulian_gongxian", 20, 190, 120);
  button("xiulian_lvlup", 20, 220, 60, "升级");
  f.Component("xiulian_jingjie", 3).Pos(160, 120).Size(80, 80);
  button("xiulian_close", 240, 4, 16, "x");

  f.Form("jingmai", spr("CHAR_SKILLS_BG.spr")).Pos(kSkillsX, kSkillsY);
  tabs("jingmai", false);
  button("jingmai_close", 240, 4, 16, "x");
  // Eight meridian tabs, the figure and sixteen acupoints laid over it.
  for (int n = 1; n <= 8; ++n) {
    const std::string m = "jingmai_m" + std::to_string(n);
    // Eight tabs must fit the width: steps of 31 put the last at 225 and end it at 254. The "b"
    // component lies on the same spot with the same number in yellow, so the two overlap if both
    // are shown.
    button(m + "a", 8 + 31 * (n - 1), 48, 29, std::to_string(n).c_str());
    f.Component(m + "b", 1).Pos(8 + 31 * (n - 1), 48).Size(29, 16).Color(255, 230, 0).Caption(1, std::to_string(n).c_str());
  }
  f.Component("jingmai_jingmaitu", 3).Pos(20, 76).Size(220, 270);
  // All sixteen get the figure's own top left corner; this layout holds no separate place for each
  // point.
  for (int n = 1; n <= 16; ++n) f.Component("jingmai_x" + std::to_string(n), 3).Pos(20, 76).Size(12, 12);

  // The attribute window: worn items down the left, the sheet on the right.
  f.Form("information", spr("CHAR_INFO_BG.spr")).Pos(kInformationX, kInformationY);
  // The order sets the place in a grid of three columns and five rows: "weapon", index 4, lands at
  // (48, 76). Inserting a name shifts those after it.
  static const char* const kWorn[15] = {"head",   "body",   "hand", "shoes",     "weapon", "ammo",   "neck", "ring",
                                        "bangle", "mantle", "ride", "shizhuang", "fabao1", "fabao2", "fly"};
  for (int i = 0; i < 15; ++i)
    f.Component(std::string("information_") + kWorn[i], 3).Pos(12 + 36 * (i % 3), 40 + 36 * (i / 3)).Size(32, 32);
  text("information_name", 130, 24, 100);
  text("information_zy", 240, 24, 40);
  text("information_lv", 290, 24, 30);
  static const char* const kBase[5] = {"str", "con", "ing", "wis", "dex"};
  static const char* const kBaseNames[5] = {"力量", "体质", "悟性", "精神", "敏捷"};
  // Values are named by attribute but the buttons by number, so "information_add3" belongs to
  // "ing". Reordering kBase would break that pairing.
  for (int k = 0; k < 5; ++k) {
    // Label, value and add button touch: 130 + 28 = 158, and 158 + 26 = 184.
    label(std::string("information_l") + kBase[k], 130, 50 + 20 * k, 28, kBaseNames[k]);
    text(std::string("information_") + kBase[k], 158, 50 + 20 * k, 26);
    button("information_add" + std::to_string(k + 1), 184, 50 + 20 * k, 16, "+");
    button("information_sub" + std::to_string(k + 1), 204, 50 + 20 * k, 16, "-");
  }
  label("information_lpoint", 130, 152, 28, "点数");
  text("information_point", 158, 152, 26);
  button("information_auto", 184, 152, 40, "自动");
  button("information_yes", 130, 176, 50, "确定");
  button("information_no", 190, 176, 50, "取消");
  // Names come in pairs, one pair to a row. Index 5, "apn", goes to the right column at (312, 90),
  // on the row of kCombatNames[2], whose label is named after the pair's first entry,
  // "information_lapw".
  static const char* const kCombat[10] = {"atkw", "atkn", "defw", "defn", "apw", "apn", "dpw", "dpn", "ppw", "ppn"};
  static const char* const kCombatNames[5] = {"攻击", "防御", "命中", "闪避", "穿透"};
  for (int k = 0; k < 5; ++k) label(std::string("information_l") + kCombat[2 * k], 240, 50 + 20 * k, 28, kCombatNames[k]);
  for (int k = 0; k < 10; ++k) text(std::string("information_") + kCombat[k], 272 + 40 * (k % 2), 50 + 20 * (k / 2), 36);
  f.Component("information_hp", 3).Pos(12, 230).Size(150, 8);
  f.Component("information_mp", 3).Pos(12, 242).Size(150, 8);
  f.Component("information_exp", 3).Pos(12, 254).Size(150, 8);
  text("information_time", 170, 230, 140);
  for (int n = 1; n <= 3; ++n) button("information_dengjizhu" + std::to_string(n), 170 + 24 * (n - 1), 250, 20, "珠");
  button("information_close", 340, 4, 16, "x");
  // The class picture lies under the head icon's glow, which is drawn over it.
  f.Component("information_infor", 3).Pos(130, 200).Size(40, 24);
  f.Component("information_headico", 3).Pos(280, 176).Size(40, 40);
  f.Component("information_vip", 3).Pos(254, 180).Size(20, 20);
  button("information_chenghaoB", 180, 204, 50, "称号");
  f.Component("information_dasuo", 1).Pos(250, 152).Size(20, 20).Color(255, 200, 60).Caption(1, "锁");
  f.Component("information_yincang", 1).Pos(240, 204).Size(16, 16);
  // The rest of the sheet under the bars: a label before every value.
  label("information_tzy", 240, 6, 40, "职业");
  label("information_tlv", 290, 6, 40, "等级");
  static const char* const kElements[5] = {"jin", "mu", "shui", "huo", "tu"};
  static const char* const kElementNames[5] = {"金", "木", "水", "火", "土"};
  for (int k = 0; k < 5; ++k) {
    // Labels from here down take a "t" before the value's name, where the attribute and combat
    // labels above take an "l".
    label(std::string("information_t") + kElements[k], 12 + 68 * k, 276, 16, kElementNames[k]);
    text(std::string("information_") + kElements[k], 30 + 68 * k, 276, 44);
  }
  label("information_tyyatk", 12, 296, 48, "阴阳攻");
  text("information_yyatk", 62, 296, 40);
  f.Component("information_yyatk0", 3).Pos(102, 296).Size(16, 16);
  label("information_tyydef", 124, 296, 48, "阴阳防");
  text("information_yydef", 174, 296, 40);
  f.Component("information_yydef0", 3).Pos(214, 296).Size(16, 16);
  label("information_twuxing", 240, 296, 32, "五行");
  text("information_wuxing", 274, 296, 30);
  // Both words occupy one rectangle and would print over each other if shown together.
  f.Component("information_maninfor", 2).Pos(306, 296).Size(40, 16).Color(120, 180, 255).Caption(0, "男");
  f.Component("information_womaninfor", 2).Pos(306, 296).Size(40, 16).Color(255, 140, 200).Caption(0, "女");
  // The arrays arrive as plain pointers, so their length is not checked; each must hold three
  // entries. The third pair has its label at 244 and its value from 278 to 358.
  auto row = [&](int y, const char* const names[3], const char* const words[3]) {
    for (int k = 0; k < 3; ++k) {
      label(std::string("information_t") + names[k], 12 + 116 * k, y, 32, words[k]);
      text(std::string("information_") + names[k], 46 + 116 * k, y, 80);
    }
  };
  static const char* const kRow1[3] = {"id2", "youhao", "po"};
  static const char* const kRow1Words[3] = {"编号", "友好", "配偶"};
  static const char* const kRow2[3] = {"country", "jy", "bp"};
  static const char* const kRow2Words[3] = {"国家", "爵位", "家族"};
  static const char* const kRow3[3] = {"gx", "PK", "vigor"};
  static const char* const kRow3Words[3] = {"贡献", "PK值", "精力"};
  row(316, kRow1, kRow1Words);
  row(336, kRow2, kRow2Words);
  row(356, kRow3, kRow3Words);
  label("information_tchenghao", 12, 376, 32, "称号");
  text("information_chenghao", 46, 376, 120);
  button("information_gexing", 180, 376, 50, "个性");
  button("information_lixianexp", 240, 376, 70, "离线经验");

  f.Form("siwangmsg", spr("CHAR_REVIVE_BG.spr")).Pos(kReviveX, kReviveY);
  text("siwangmsg_text", 12, 12, 216);
  f.Component("siwangmsg_times", 3).Pos(12, 40).Size(216, 10);
  button("siwangmsg_bt1", 20, 64, 90, "回城复活");
  button("siwangmsg_bt2", 130, 64, 90, "原地复活");

  f.Form("dengjifengding", spr("CHAR_REVIVE_BG.spr")).Pos(kLevelCapX, kLevelCapY);
  // "等级上限 [lvl] 级", and under it "解除时间 [year]年[month]月[day]日[hour]时":
  // the window writes only the numbers.
  label("dengjifengding_tlvl", 12, 12, 60, "等级上限");
  // The number fits between its words: the label ends at 72 and the unit starts at 108.
  text("dengjifengding_lvl", 72, 12, 36);
  label("dengjifengding_tji", 108, 12, 16, "级");
  label("dengjifengding_ttime", 12, 38, 60, "解除时间");
  const char* const kUnits[4] = {"年", "月", "日", "时"};
  // Each start leaves room for the number and its unit of width 14: the year ends at 12 + 36 + 14
  // = 62, before the month at 66. Widening a field means moving those after it.
  const int timeX[4] = {12, 66, 104, 142}, timeW[4] = {36, 22, 22, 22};
  for (int n = 1; n <= 4; ++n) {
    text("dengjifengding_time" + std::to_string(n), timeX[n - 1], 62, timeW[n - 1]);
    label("dengjifengding_unit" + std::to_string(n), timeX[n - 1] + timeW[n - 1], 62, 14, kUnits[n - 1]);
  }
  button("dengjifengding_close", 220, 4, 16, "x");
}

}  // namespace sampledata
