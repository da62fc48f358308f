// The settings forms as "Interface.IFP" sections: the system settings
// "systems", the colour chooser "color", the option switches "option", the
// screen mask "mengban" and the battlefield sign-up "war". The sample data
// gives them sprites; the tests use the same layout without.
#pragma once
#include <string>

#include "tools/formats/ifp/IfpWriter.h"
#include "tools/sampledata/WarForms.h"
#include "tools/sampledata/ButtonSprites.h"

namespace sampledata {

// Writes the settings forms into an ifpwriter::File, from the system settings through the colour
// chooser and options to the screen mask, and leaves the battlefield form to AddWarSignUpForm. The
// lambdas in AddSettingsForms build captioned buttons, tick boxes with their labels, and gold
// headings. Rows and grids come from loops whose index gives both the component's name and its
// place, so renumbering a part also moves it. The width constants also position the close buttons,
// 6 pixels in from the right edge.
inline constexpr int kSettingsX = 200, kSettingsY = 60, kSettingsWidth = 400, kSettingsHeight = 430;
inline constexpr int kOptionWidth = 360, kOptionHeight = 330;

inline void AddSettingsForms(ifpwriter::File& f, bool sprites) {
  auto spr = [sprites](const char* name) { return sprites ? std::string(name) : std::string(); };
  const int gold[3] = {219, 201, 141};
  auto button = [&](const std::string& name, int x, int y, int w, const char* caption) {
    auto& c = f.Component(name, 1).Pos(x, y).Size(w, 24).Color(255, 255, 255).Caption(1, caption);
    if (sprites) c.Sprite(ButtonSprite(w, 24));
  };
  // Adds two components: the 14 pixel box under the given name, and its text under that name plus
  // "label", 4 pixels to the right. The suffix is thus taken for each tick box.
  auto check = [&](const std::string& name, int x, int y, const char* label) {
    auto& c = f.Component(name, 1).Pos(x, y).Size(14, 14);
    if (sprites) c.Sprite("UI_CHECK.spr");
    f.Component(name + "label", 2).Pos(x + 18, y).Size(90, 14).Color(240, 240, 240).Caption(0, label);
  };
  auto label = [&](const std::string& name, int x, int y, int w, const char* text) {
    f.Component(name, 2).Pos(x, y).Size(w, 14).Color(gold[0], gold[1], gold[2]).Caption(0, text);
  };

  f.Form("systems", spr("SETTINGS_BG.spr")).Pos(kSettingsX, kSettingsY);
  label("systems_title", 12, 6, 200, "系统设置");
  f.Component("systems_close", 1).Pos(kSettingsWidth - 22, 6).Size(16, 16).Color(255, 255, 255).Caption(1, "x");
  // The four sliders: minus, track, thumb, plus.
  const char* barNames[4] = {"音效", "音乐", "界面透明", "地图透明"};
  for (int i = 1; i <= 4; ++i) {
    std::string n = std::to_string(i);
    // The rows start at 34, 60, 86 and 112. The track's offset of 3 and the thumb's of -1 give
    // both the same middle line, y + 7, despite their heights of 8 and 16.
    int y = 34 + 26 * (i - 1);
    label("systems_barlabel" + n, 16, y, 70, barNames[i - 1]);
    f.Component("systems_z" + n, 1).Pos(90, y - 1).Size(16, 16).Color(255, 255, 255).Caption(1, "-");
    auto& track = f.Component("systems_barlong" + n, 1).Pos(110, y + 3).Size(200, 8);
    if (sprites) track.Sprite("SETTINGS_TRACK.spr");
    // Starts at the left end of the track, sharing its x of 110.
    auto& thumb = f.Component("systems_glide" + n, 1).Pos(110, y - 1).Size(10, 16);
    if (sprites) thumb.Sprite("SETTINGS_THUMB.spr");
    f.Component("systems_y" + n, 1).Pos(314, y - 1).Size(16, 16).Color(255, 255, 255).Caption(1, "+");
  }
  label("systems_colorlabel", 16, 142, 100, "聊天颜色");
  for (int i = 1; i <= 6; ++i) f.Component("systems_c" + std::to_string(i), 3).Pos(110 + 34 * (i - 1), 142).Size(28, 14);
  label("systems_fontlabel", 16, 166, 100, "文字显示");
  const char* fonts[6] = {"名字", "家族", "国家", "称号", "物品", "怪物"};
  for (int i = 1; i <= 6; ++i) check("systems_font" + std::to_string(i), 16 + 62 * (i - 1), 186, fonts[i - 1]);
  label("systems_modelabel", 16, 212, 100, "显示方式");
  check("systems_Mode0", 110, 212, "窗口");
  check("systems_Mode1", 210, 212, "全屏");
  label("systems_sizelabel", 16, 236, 100, "分辨率");
  check("systems_Size0", 110, 236, "800x600");
  check("systems_Size1", 210, 236, "1024x768");
  label("systems_ratelabel", 16, 260, 100, "刷新率");
  check("systems_shuaxin1", 110, 260, "50帧");
  check("systems_shuaxin2", 210, 260, "25帧");
  label("systems_weatherlabel", 16, 284, 100, "天气效果");
  // The number in the name is the state, 1 for shown and 0 for off, so the pair runs 1, 0 from
  // left to right, unlike Mode and Size.
  check("systems_weather1", 110, 284, "显示");
  check("systems_weather0", 210, 284, "关闭");
  button("systems_gaijian", 16, 320, 90, "快捷键");
  button("systems_default", 160, 390, 80, "默认");
  button("systems_complete", 300, 390, 80, "确定");

  f.Form("color", spr("COLOR_BG.spr")).Pos(250, 260);
  label("color_title", 12, 6, 150, "选择颜色");
  f.Component("color_close", 1).Pos(182, 6).Size(16, 16).Color(255, 255, 255).Caption(1, "x");
  // Seven columns by four rows, filled row by row: cell 8 has column 7 % 7 = 0 and row 7 / 7 = 1,
  // which puts it at (12, 56). The last row ends at 132, just above the button.
  for (int n = 1; n <= 28; ++n)
    f.Component("color_" + std::to_string(n), 3).Pos(12 + 26 * ((n - 1) % 7), 30 + 26 * ((n - 1) / 7)).Size(24, 24);
  button("color_ok", 60, 138, 80, "确定");

  f.Form("option", spr("OPTION_BG.spr")).Pos(220, 120);
  label("option_title", 12, 6, 200, "游戏选项");
  f.Component("option_close", 1).Pos(kOptionWidth - 22, 6).Size(16, 16).Color(255, 255, 255).Caption(1, "x");
  // An entry's position decides its tick: entry n - 1 labels option_tick n, so inserting one in
  // the middle shifts the labels after it. Removing one without lowering the 29 still compiles and
  // leaves a null pointer at the end.
  static const char* const kOptions[29] = {
      "显示玩家名字", "显示家族", "显示国家", "显示物品名", "显示怪物名", "拒绝交易", "拒绝组队", "拒绝收徒",
      "拒绝好友", "拒绝邀请", "显示称号", "显示宠物名", "技能连发", "隐藏玩家", "允许查看装备", "回车保持输入",
      "隐藏怪物", "隐藏血条", "隐藏宠物", "隐藏队友", "隐藏家族", "隐藏同阵营", "隐藏同国", "显示伤害",
      "屏蔽中央提示", "拒绝私聊", "拒绝切磋", "自动拾取", "世界发言确认"};
  // Fifteen ticks fill the left column and fourteen the right; tick 16 starts the right one at
  // (186, 30). The fifteenth row ends at 296, and a sixteenth would begin at 300, on top of the
  // buttons.
  for (int n = 1; n <= 29; ++n)
    check("option_tick" + std::to_string(n), 16 + 170 * ((n - 1) / 15), 30 + 18 * ((n - 1) % 15), kOptions[n - 1]);
  button("option_bt1", 90, 300, 80, "确定");
  button("option_bt2", 190, 300, 80, "取消");

  // The mask's "ok" takes the whole screen when the window is made.
  f.Form("mengban").Pos(0, 0);
  f.Component("mengban_ok", 3).Pos(0, 0).Size(800, 600);

  AddWarSignUpForm(f, sprites);
}

}  // namespace sampledata
