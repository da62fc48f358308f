// The forms of the login flow as "Interface.IFP" sections: the line
// selection, the account panel, the wait bar, the character selection, the
// queue and the message and input boxes. The sample data gives them
// sprites; the tests use the same layout without.
#pragma once
#include <string>

#include "tools/formats/ifp/IfpWriter.h"
#include "tools/sampledata/ButtonSprites.h"

namespace sampledata {

// Adds the login flow's eight forms to the file one after another, each followed by its components
// at places relative to that form's corner. Positions and sizes are the same whether sprites is
// set or not; the flag only decides whether pictures are named. Every component name starts with
// its form's name and an underscore, so renaming a form means renaming its components too. The
// type numbers are 0 for edit fields, 1 for things that are pressed, 2 for text and 3 for areas.
inline void AddLoginForms(ifpwriter::File& f, bool sprites) {
  auto spr = [sprites](const char* name) { return sprites ? std::string(name) : std::string(); };
  // All captioned push buttons share the height 24, so only the width varies, and the picture is
  // asked for at exactly that size. Smaller ones such as the 16-pixel arrows are added directly
  // instead.
  auto button = [&](const std::string& name, int x, int y, int w, const char* caption) {
    auto& c = f.Component(name, 1).Pos(x, y).Size(w, 24).Color(255, 255, 255).Caption(1, caption);
    if (sprites) c.Sprite(ButtonSprite(w, 24));
  };
  const int gold[3] = {219, 201, 141};

  f.Form("fwq", spr("LOGIN_FWQ_BG.spr")).Pos(40, 60);
  f.Component("fwq_qu", 2).Pos(12, 8).Size(200, 16).Color(gold[0], gold[1], gold[2]);
  // Sixteen rows 18 apart: the last starts at 32 + 18 * 15 = 302 and ends at 318, ten pixels above
  // the buttons at 328.
  for (int i = 1; i <= 16; ++i)
    f.Component("fwq_f" + std::to_string(i), 3).Pos(12, 32 + 18 * (i - 1)).Size(180, 16).Color(240, 240, 240);
  // The two headings meet at x 322 and together span 110 + 100 = 210 pixels, the width of the line
  // rows below them.
  f.Component("fwq_xian", 1).Pos(212, 10).Size(110, 16).Color(gold[0], gold[1], gold[2]).Caption(0, "线路");
  f.Component("fwq_zhuangtai", 1).Pos(322, 10).Size(100, 16).Color(gold[0], gold[1], gold[2]).Caption(0, "状态");
  // The number stands before the suffix here, as in "fwq_1xa", unlike the rows "fwq_f1" to
  // "fwq_f16" on the left.
  for (int i = 1; i <= 12; ++i)
    f.Component("fwq_" + std::to_string(i) + "xa", 3).Pos(212, 32 + 18 * (i - 1)).Size(210, 16).Color(240, 240, 240);
  // Starts at 190, clear of the exit button, which ends at 100 + 80 = 180.
  f.Component("fwq_last", 3).Pos(190, 332).Size(230, 16);
  button("fwq_start", 12, 328, 80, "开始");
  button("fwq_exit", 100, 328, 80, "退出");

  f.Form("land", spr("LOGIN_LAND_BG.spr")).Pos(20, 440);
  f.Component("land_idlabel", 2).Pos(12, 12).Size(44, 16).Color(gold[0], gold[1], gold[2]).Caption(0, "帐号");
  f.Component("land_id", 0).Pos(60, 10).Size(150, 18).Color(255, 255, 255).Set("EditType", 0).Set("TabStop", 1)
      .Set("CaptionMaxLength", 31);
  f.Component("land_pwdlabel", 2).Pos(12, 36).Size(44, 16).Color(gold[0], gold[1], gold[2]).Caption(0, "密码");
  // Differs from the account field in its edit type, 3 instead of 0, and in its shorter limit of
  // 19; "enterbox_bar" uses the same two values.
  f.Component("land_pwd", 0).Pos(60, 34).Size(150, 18).Color(255, 255, 255).Set("EditType", 3).Set("TabStop", 2)
      .Set("CaptionMaxLength", 19);
  button("land_dl", 222, 10, 70, "登录");
  button("land_exit", 222, 36, 70, "返回");
  // Shares x 60 and width 120 with the rows of the line list, so the list opens in the same
  // column; the drop button follows at 184.
  f.Component("land_xian", 2).Pos(60, 62).Size(120, 16).Color(0, 255, 0);
  f.Component("land_xiala", 1).Pos(184, 62).Size(16, 16).Color(gold[0], gold[1], gold[2]).Caption(1, "v");
  f.Component("land_choose", 1).Pos(12, 62).Size(14, 14);
  f.Component("land_key", 1).Pos(222, 62).Size(70, 16).Color(gold[0], gold[1], gold[2]).Caption(1, "软键盘");
  // The line list opens upwards over the panel: the panel stands at the screen's bottom.
  for (int i = 1; i <= 10; ++i)
    f.Component("land_" + std::to_string(i) + "x", 1).Pos(60, -16 * (11 - i)).Size(120, 16);

  f.Form("jingdubar", spr("LOGIN_BAR_BG.spr")).Pos(280, 300);
  f.Component("jingdubar_bar", 3).Pos(10, 10).Size(200, 10);
  f.Component("jingdubar_exit", 1).Pos(214, 6).Size(16, 16).Color(255, 255, 255).Caption(1, "x");
  f.Component("jingdubar_time", 2).Pos(10, 30).Size(220, 16).Color(240, 240, 240);

  f.Form("chooseCharacter", spr("LOGIN_CHAR_BG.spr")).Pos(120, 60);
  f.Component("chooseCharacter_name", 2).Pos(12, 6).Size(200, 16).Color(gold[0], gold[1], gold[2]);
  for (int i = 1; i <= 4; ++i) {
    // Rows are 58 high and 62 apart, starting at 28, 90, 152 and 214. The fourth ends at 272,
    // above the buttons at 284; a fifth would run over them.
    int y = 28 + 62 * (i - 1);
    std::string n = std::to_string(i);
    // The row frame and the portrait are buttons: their frame index (1 for the chosen row) is drawn.
    f.Component("chooseCharacter_choose" + n, 1).Pos(8, y).Size(380, 58).Sprite(spr("LOGIN_CHAR_ROW.spr"));
    f.Component("chooseCharacter_cha" + n, 1).Pos(12, y + 4).Size(50, 50);
    f.Component("chooseCharacter_lvl" + n, 2).Pos(72, y + 6).Size(120, 16).Color(240, 240, 240);
    f.Component("chooseCharacter_name" + n, 2).Pos(72, y + 30).Size(120, 16).Color(gold[0], gold[1], gold[2]);
    f.Component("chooseCharacter_country" + n, 3).Pos(200, y + 8).Size(32, 32);
    f.Component("chooseCharacter_number" + n, 3).Pos(240, y + 8).Size(20, 16);
    f.Component("chooseCharacter_zhuanyi" + n, 2).Pos(270, y + 8).Size(40, 16).Color(255, 80, 80).Caption(0, "转移");
  }
  // Five buttons 76 apart, 70 wide with gaps of 6; the last ends at 382, inside the row frames'
  // right edge at 388.
  button("chooseCharacter_start", 8, 284, 70, "进入");
  button("chooseCharacter_new", 84, 284, 70, "新建");
  button("chooseCharacter_del", 160, 284, 70, "删除");
  button("chooseCharacter_return", 236, 284, 70, "返回");
  button("chooseCharacter_exit", 312, 284, 70, "退出");
  button("chooseCharacter_left", 8, 312, 30, "<");
  button("chooseCharacter_right", 44, 312, 30, ">");
  f.Component("chooseCharacter_shengming", 2).Pos(84, 314).Size(200, 16).Color(255, 255, 255).Caption(0, "新建角色?");
  button("chooseCharacter_yes", 240, 312, 60, "是");
  button("chooseCharacter_no", 308, 312, 60, "否");

  f.Form("waitface", spr("LOGIN_BAR_BG.spr")).Pos(280, 240);
  // The three lines start at 6, 24 and 42 and end by 58, just above the button at 62.
  for (int i = 1; i <= 3; ++i)
    f.Component("waitface_text" + std::to_string(i), 2).Pos(10, 6 + 18 * (i - 1)).Size(220, 16).Color(240, 240, 240);
  button("waitface_back", 160, 62, 70, "返回");

  // The message box, the input box and the HUD's timed notice.
  // The message box's lines are as wide as the lost connection's first
  // ("你已经与服务器失去连接.引起该错误的原因:" unbroken), so its four lines
  // stand above the buttons.
  f.Form("messagebox", spr("LOGIN_MSGBOX_BG.spr")).Pos(250, 230);
  f.Component("messagebox_title", 2).Pos(10, 6).Size(280, 16).Color(gold[0], gold[1], gold[2]);
  f.Component("messagebox_time", 2).Pos(270, 6).Size(40, 16).Color(255, 255, 255);
  // Four lines of 16 pixels fill the height of 64, ending at 92, above the buttons at 100.
  f.Component("messagebox_messages", 2).Pos(10, 28).Size(300, 64).Color(240, 240, 240);
  button("messagebox_queding", 110, 100, 80, "确定");
  button("messagebox_quxiao", 191, 100, 80, "取消");
  button("messagebox_close", 290, 2, 24, "X");
  f.Form("enterbox", spr("LOGIN_BOX_BG.spr")).Pos(250, 230);
  f.Component("enterbox_title", 2).Pos(10, 6).Size(280, 16).Color(gold[0], gold[1], gold[2]);
  f.Component("enterbox_bar", 0).Pos(10, 50).Size(280, 18).Color(255, 255, 255).Set("EditType", 3).Set(
      "CaptionMaxLength", 19);
  button("enterbox_yes", 60, 100, 80, "确定");
  button("enterbox_no", 160, 100, 80, "取消");
  button("enterbox_close", 270, 2, 24, "X");
  // Same x as the other two boxes but 110 pixels higher, so its title does not fall on theirs.
  f.Form("messagebox2", spr("LOGIN_BOX_BG.spr")).Pos(250, 120);
  f.Component("messagebox2_title", 2).Pos(10, 6).Size(240, 16).Color(gold[0], gold[1], gold[2]);
  f.Component("messagebox2_time", 2).Pos(250, 6).Size(40, 16).Color(255, 255, 255);
  f.Component("messagebox2_messages", 2).Pos(10, 28).Size(280, 60).Color(240, 240, 240);
  button("messagebox2_back", 60, 100, 80, "前往");
  button("messagebox2_exit", 160, 100, 80, "稍后");
  button("messagebox2_close", 270, 2, 24, "X");
}

}  // namespace sampledata
