// The pet windows' forms as "Interface.IFP" sections: the pet window
// "suicong" (the list, the buttons and, right of "close", the attribute
// panel), the info panel "cwshow", the chooser "cwlist", the equipment
// window "cwzhuangbei", the skill bar "cwskill" and the nine pet skill icons
// "CWJN0".."CWJN8" of the team form (AddPetSkillIcons, called while "team"
// is the current form).
#pragma once
#include <string>

#include "tools/formats/ifp/IfpWriter.h"
#include "tools/sampledata/ButtonSprites.h"

namespace sampledata {

inline constexpr int kSuicongX = 120, kSuicongY = 60;
// The five pet pages as their tabs name them: the pet window, blood fusion,
// strengthening, advancement, rebirth.
inline constexpr const char* kPetPageNames[5] = {"宠物", "融血", "强化", "进阶", "重生"};
// The pet window's picture, and the attribute panel's beside it.
inline constexpr int kSuicongWidth = 290, kSuicongHeight = 420, kPetAttributesWidth = 290;
// The attribute panel's point buttons: "add%d" and "sub%d" (n = 1..5) in a
// column, "pointyes" under them.
inline constexpr int kPetPointsX = kSuicongWidth + 110;
inline constexpr int PetAddButtonY(int n) { return 198 + 20 * (n - 1); }
inline constexpr int kPetAddButtonX = kPetPointsX + 72, kPetPointYesY = 318;
inline constexpr int kCwshowX = 520, kCwshowY = 60;
inline constexpr int kCwlistX = 300, kCwlistY = 120;
inline constexpr int kCwskillX = 250, kCwskillY = 440;
// List entry n (1..14) of "suicong": two rows of seven 32-pixel cells.
inline constexpr int SuicongEntryX(int n) { return 10 + 36 * ((n - 1) % 7); }
inline constexpr int SuicongEntryY(int n) { return 30 + 36 * ((n - 1) / 7); }
// The team form's pet skill icons: three rows of three right of the pet panel.
inline constexpr int kPetSkillIconsX = 424, kPetSkillIconsY = 2;

inline void AddPetSkillIcons(ifpwriter::File& f, bool) {
  for (int i = 0; i < 9; ++i)
    f.Component("team_CWJN" + std::to_string(i), 3).Pos(kPetSkillIconsX + 26 * (i % 3), kPetSkillIconsY + 26 * (i / 3))
        .Size(24, 24);
}

inline void AddPetForms(ifpwriter::File& f, bool sprites) {
  auto spr = [sprites](const char* name) { return sprites ? std::string(name) : std::string(); };
  std::string p;
  auto text = [&](const std::string& name, int x, int y, int w, const char* caption = "") {
    f.Component(p + name, 2).Pos(x, y).Size(w, 14).Color(255, 255, 255).Caption(0, caption);
  };
  auto button = [&](const std::string& name, int x, int y, int w, const char* caption) {
    auto& c = f.Component(p + name, 1).Pos(x, y).Size(w, 18).Color(255, 255, 255).Caption(1, caption);
    if (sprites) c.Sprite(ButtonSprite(w, 18));
  };
  auto box = [&](const std::string& name, int x, int y, int w, int h) { f.Component(p + name, 3).Pos(x, y).Size(w, h); };

  // Names of the numbers, in the window's gold.
  auto label = [&](const std::string& name, int x, int y, int w, const char* caption) {
    f.Component(p + name, 2).Pos(x, y).Size(w, 14).Color(219, 201, 141).Caption(0, caption);
  };

  // The pet window: 290 pixels of list and buttons; the attribute panel
  // (its own picture, right of "close") opens beside it.
  f.Form("suicong", spr("PET_SUICONG_BG.spr")).Pos(kSuicongX, kSuicongY);
  p = "suicong_";
  text("title", 10, 8, 120);
  for (int n = 1; n <= 14; ++n) box("name" + std::to_string(n), SuicongEntryX(n), SuicongEntryY(n), 32, 32);
  text("name", 10, 106, 110);
  label("lxiedailvl", 122, 106, 24, "携带");
  text("xiedailvl", 150, 106, 36);
  box("petshow", 190, 100, 90, 80);
  box("cwbangding", 10, 124, 16, 16);
  label("llvl", 10, 144, 24, "等级");
  text("lvl", 38, 144, 58);
  label("lchange", 100, 144, 24, "阶段");
  text("change", 128, 144, 30);
  label("lhp", 10, 160, 24, "生命");
  text("hp", 38, 160, 110);
  label("lmp", 10, 176, 24, "精神");
  text("mp", 38, 176, 110);
  box("cwexptiao", 10, 194, 180, 8);
  for (int i = 1; i <= 9; ++i) box("Skill" + std::to_string(i), 10 + 30 * (i - 1), 210, 28, 28);
  const char* buttons[6][2] = {{"canzhan", "参战"}, {"xiuxi", "休息"}, {"fangsheng", "放生"},
                               {"fuhuo", "复活"},   {"rename", "改名"}, {"pack", "封印"}};
  for (int i = 0; i < 6; ++i) button(buttons[i][0], 10 + 46 * i, 246, 44, buttons[i][1]);
  button("shuxing", 10, 270, 60, "属性");
  button("cwitem", 74, 270, 60, "装备");
  button("gua", 138, 270, 60, "卦象");
  label("ljiacheng", 10, 294, 24, "加成");
  text("jiacheng", 38, 294, 60);
  for (int i = 1; i <= 5; ++i) button("page" + std::to_string(i) + "b", 10 + 50 * (i - 1), 312, 48, kPetPageNames[i - 1]);
  box("dasuo", 260, 294, 16, 16);
  // The food of the later generations: the window puts it at 400 (out of sight for the first).
  label("lshiwu", 10, 400, 24, "食物");
  text("shiwu", 38, 400, 60);
  f.Component("suicong_close", 1).Pos(kSuicongWidth - 16, 4).Size(14, 14).Color(240, 220, 150).Caption(1, "x");
  // The attribute panel: its picture first, so everything of the panel is drawn on it.
  const int ax = kSuicongWidth + 10;
  f.Component("suicong_attributes", 2).Pos(kSuicongWidth, 0).Size(kPetAttributesWidth, kSuicongHeight)
      .Sprite(spr("PET_ATTR_BG.spr"));
  // The combat values and the pet's nature, one a line with its name.
  const char* captions[18][2] = {{"atkw", "物攻"},       {"atkn", "法攻"},     {"defw", "物防"},       {"defn", "法防"},
                                 {"apn", "命中"},        {"dwp", "闪避"},      {"wsgj", "破防"},       {"yyatk", "阴阳攻"},
                                 {"yydef", "阴阳防"},    {"chengzhang", "成长"}, {"age", "寿命"},        {"xuemai", "血脉"},
                                 {"guaxiang", "卦象"},   {"baby", "类别"},     {"evolutiontime", "代数"}, {"fushentype", "附身"},
                                 {"fushenpow", "附身力"}, {"fushenzhi", "附身值"}};
  int y = 8;
  for (const auto& c : captions) {
    label(std::string("l") + c[0], ax, y, 36, c[1]);
    text(c[0], ax + 42, y, 52);
    y += 16;
  }
  // The aptitudes: a row for each, its bar, its phase bonus and its strengthening under their headings.
  const int bx = kPetPointsX;
  label("lzz", bx + 30, 8, 72, "资质");
  label("ljj", bx + 106, 8, 30, "进阶");
  label("lqh", bx + 140, 8, 30, "强化");
  const char* aptitudes[8][2] = {{"tz", "生命"}, {"js", "精神"}, {"wg", "物攻"}, {"fg", "法攻"},
                                 {"hj", "物防"}, {"fk", "法防"}, {"mz", "命中"}, {"sb", "闪避"}};
  for (int i = 0; i < 8; ++i) {
    const std::string a = aptitudes[i][0];
    const int ry = 26 + 18 * i;
    label("l" + a, bx, ry, 24, aptitudes[i][1]);
    text(a + "zz", bx + 30, ry, 72);
    text(a + "jj", bx + 106, ry, 30);
    text(a + "qh", bx + 140, ry, 30);
    box("top" + std::to_string(i + 1), bx + 28 + 14 * i, 174, 12, 8);
  }
  box("zhuzizhi", bx + 28, 184, 12, 8);
  const char* attributes[5][2] = {{"str", "膂力"}, {"wis", "灵性"}, {"ing", "悟性"}, {"dex", "身法"}, {"con", "根骨"}};
  for (int i = 0; i < 5; ++i) {
    const int ay = PetAddButtonY(i + 1);
    label(std::string("l") + attributes[i][0], bx, ay, 24, attributes[i][1]);
    text(attributes[i][0], bx + 28, ay, 40);
    button("add" + std::to_string(i + 1), kPetAddButtonX, ay, 18, "+");
    button("sub" + std::to_string(i + 1), bx + 94, ay, 18, "-");
  }
  label("lpoint", bx, 298, 24, "潜能");
  text("point", bx + 28, 298, 40);
  button("pointyes", bx, kPetPointYesY, 44, "确定");
  button("pointno", bx + 48, kPetPointYesY, 44, "取消");
  button("auto", bx + 96, kPetPointYesY, 44, "自动");
  box("gbshuxing", ax, 308, 80, 12);
  label("lzhongchengdu", ax, 356, 36, "忠诚");
  box("zhongchengdu", ax + 42, 360, 120, 8);

  // The info panel: a pet window without buttons.
  f.Form("cwshow", spr("PET_SHOW_BG.spr")).Pos(kCwshowX, kCwshowY);
  p = "cwshow_";
  text("name", 10, 8, 120);
  text("lvl", 10, 26, 80);
  text("hp", 10, 42, 120);
  text("mp", 10, 58, 120);
  text("xuemai", 10, 74, 80);
  text("evolutiontime", 10, 90, 80);
  f.Component("cwshow_close", 1).Pos(180, 4).Size(14, 14).Color(240, 220, 150).Caption(1, "x");

  // The chooser.
  f.Form("cwlist", spr("PET_LIST_BG.spr")).Pos(kCwlistX, kCwlistY);
  p = "cwlist_";
  for (int n = 1; n <= 14; ++n) box("name" + std::to_string(n), 10 + 36 * ((n - 1) % 7), 10 + 36 * ((n - 1) / 7), 32, 32);
  box("tx", 10, 90, 32, 32);
  box("dasuo", 60, 90, 16, 16);
  button("yes", 100, 100, 50, "确定");
  button("no", 160, 100, 50, "取消");

  // The equipment window.
  f.Form("cwzhuangbei", spr("PET_EQUIP_BG.spr")).Pos(kSuicongX + 304, kSuicongY + 6);
  p = "cwzhuangbei_";
  for (int i = 1; i <= 4; ++i) box("ico" + std::to_string(i), 10 + 40 * (i - 1), 10, 32, 32);
  box("ico5", 10, 60, 32, 32);
  box("ico6", 60, 60, 32, 32);
  f.Component("cwzhuangbei_num", 0).Pos(100, 66).Size(30, 16).Color(255, 255, 255);
  button("shengxing", 140, 64, 50, "升星");
  button("stop", 140, 64, 50, "停止");
  box("timebar", 10, 100, 160, 10);
  box("bar", 10, 100, 160, 10);

  // The skill bar.
  f.Form("cwskill").Pos(kCwskillX, kCwskillY);
  p = "cwskill_";
  box("cwskill1", 0, 0, 40, 40);
  box("cwskill2", 0, 0, 40, 80);
  box("look1", 4, 4, 32, 32);
  box("look2", 4, 4, 32, 32);
  box("look3", 4, 44, 32, 32);
  box("hide", 40, 0, 8, 8);
  box("hide1", 40, 10, 8, 8);
  for (int i = 1; i <= 9; ++i) {
    box("a" + std::to_string(i), 50 + 26 * (i - 1), 4, 24, 24);
    box("x" + std::to_string(i), 50 + 26 * (i - 1), 30, 24, 6);
  }
  box("right", 50, 4, 6, 30);
}

}  // namespace sampledata
