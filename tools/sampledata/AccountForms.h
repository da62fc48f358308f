// The account windows as "Interface.IFP" sections: the character creation
// ("playerbuild"), the country choice ("xuanguojia"), the soft keyboard
// ("RJP"), the matrix card ("mibao"), the safe lock ("anquansuo") and the
// password change ("bankpassword1"). The sample data gives them sprites;
// the tests use the same layout without.
#pragma once
#include <string>

#include "tools/formats/ifp/IfpWriter.h"
#include "tools/sampledata/ButtonSprites.h"

namespace sampledata {

// Positions, sizes and names are the same with or without sprites; the flag only decides whether
// pictures are named. Numbered components count from 1, except the matrix card's digits, which go
// by their own value 0 to 9.
inline void AddAccountForms(ifpwriter::File& f, bool sprites) {
  // Without sprites a form gets an empty background name.
  auto spr = [sprites](const char* name) { return sprites ? std::string(name) : std::string(); };
  auto button = [&](const std::string& name, int x, int y, int w, const char* caption) {
    auto& c = f.Component(name, 1).Pos(x, y).Size(w, 24).Color(255, 255, 255).Caption(1, caption);
    // The picture is chosen by the button's size, so a changed width also asks for a different
    // sprite.
    if (sprites) c.Sprite(ButtonSprite(w, 24));
    return &c;
  };
  auto label = [&](const std::string& name, int x, int y, int w, const char* caption) {
    f.Component(name, 2).Pos(x, y).Size(w, 16).Color(219, 201, 141).Caption(0, caption);
  };
  // Shared by the creation and country forms, so button i stands for the same country in both.
  const char* countries[4] = {"魏", "蜀", "吴", "晋"};

  f.Form("playerbuild", spr("LOGIN_BUILD_BG.spr")).Pos(200, 70);
  label("playerbuild_title", 12, 6, 200, "创建角色");
  for (int i = 1; i <= 4; ++i) {
    auto& c = f.Component("playerbuild_country" + std::to_string(i), 1).Pos(12 + 60 * (i - 1), 30).Size(52, 24)
                  .Color(255, 255, 255).Caption(1, countries[i - 1]);
    if (sprites) c.Sprite("BT_COUNTRY.spr");
  }
  // The position in this array fixes which caption goes with playerbuild_job1 to playerbuild_job5.
  const char* jobs[5] = {"将", "侠", "道", "药", "弓"};
  for (int i = 1; i <= 5; ++i) {
    std::string n = std::to_string(i);
    auto& job = f.Component("playerbuild_job" + n, 1).Pos(12 + 52 * (i - 1), 64).Size(46, 24).Color(255, 255, 255)
                    .Caption(1, jobs[i - 1]);
    if (sprites) job.Sprite("BT_JOB.spr");
    // Both pictures share the x of their job button, one column per job: the first spans y 96 to
    // 142, the second starts at 148.
    f.Component("playerbuild_man" + n, 3).Pos(12 + 52 * (i - 1), 96).Size(46, 46);
    f.Component("playerbuild_woman" + n, 3).Pos(12 + 52 * (i - 1), 148).Size(46, 46);
  }
  // Starts at x 280, clear of the fifth job column, which ends at 12 + 52 * 4 + 46 = 266.
  f.Component("playerbuild_bigshow", 3).Pos(280, 30).Size(108, 164);
  label("playerbuild_namelabel", 12, 210, 60, "角色名");
  f.Component("playerbuild_name", 0).Pos(76, 208).Size(160, 18).Color(255, 255, 255).Set("EditType", 0)
      .Set("TabStop", 1).Set("CaptionMaxLength", 16);
  button("playerbuild_build", 200, 240, 80, "创建");
  button("playerbuild_exit", 300, 240, 80, "返回");

  f.Form("xuanguojia", spr("LOGIN_BAR_BG.spr")).Pos(280, 240);
  label("xuanguojia_title", 12, 6, 200, "请选择国家");
  for (int i = 1; i <= 4; ++i) {
    auto& c = f.Component("xuanguojia_country" + std::to_string(i), 1).Pos(12 + 56 * (i - 1), 30).Size(52, 24)
                  .Color(255, 255, 255).Caption(1, countries[i - 1]);
    if (sprites) c.Sprite("BT_COUNTRY.spr");
  }
  button("xuanguojia_ok", 150, 62, 80, "确定");

  // The soft keyboard: 36 keys in rows of 10, 10, 10 and 6.
  f.Form("RJP", spr("LOGIN_RJP_BG.spr")).Pos(200, 330);
  for (int k = 1; k <= 36; ++k) {
    // k counts from 1, so it is lowered before dividing: key 36 gives 35, row 3, column 5, at
    // (160, 100).
    int row = (k - 1) / 10, col = (k - 1) % 10;
    f.Component("RJP_" + std::to_string(k), 1).Pos(10 + 30 * col, 10 + 30 * row).Size(26, 26);
  }
  // The fourth row's keys end at x 186, which leaves room for these three beside them. Enter and
  // the button below it stand right of the tenth column, which ends at 306.
  button("RJP_caps", 190, 100, 40, "Caps");
  button("RJP_shift", 234, 100, 40, "Shift");
  button("RJP_tuige", 278, 100, 36, "<-");
  button("RJP_enter", 318, 40, 40, "Enter");
  button("RJP_reset", 318, 70, 40, "重排");

  // The matrix card: the rulers of rows A..G and columns 1..7, the answer
  // field and ten digit buttons that circle round the rectangle they start in.
  f.Form("mibao", spr("LOGIN_MIBAO_BG.spr")).Pos(230, 120);
  f.Component("mibao_xy", 2).Pos(14, 8).Size(60, 16).Color(255, 220, 120);
  // The 140-pixel square is seven cells of 20 pixels, the same step the rulers below use; changing
  // one means changing the other.
  f.Component("mibao_area", 3).Pos(30, 30).Size(140, 140);
  for (int i = 1; i <= 7; ++i) {
    std::string n = std::to_string(i);
    // i = 1 gives "A" and i = 7 gives "G", at y 30 and 150, in line with the cell rows.
    f.Component("mibao_s" + n, 2).Pos(12, 30 + 20 * (i - 1)).Size(16, 18).Color(240, 240, 240)
        .Caption(0, std::string(1, static_cast<char>('A' + i - 1)));
    f.Component("mibao_h" + n, 2).Pos(30 + 20 * (i - 1), 174).Size(18, 16).Color(240, 240, 240).Caption(0, n);
  }
  f.Component("mibao_number", 0).Pos(190, 30).Size(120, 18).Color(255, 255, 255).Set("EditType", 1)
      .Set("CaptionMaxLength", 7);
  for (int d = 0; d <= 9; ++d) {
    // Digits 0 to 4 fill the upper row and 5 to 9 the lower: 7 lands at x 190 + 26 * 2 = 242, y
    // 120.
    int x = d < 5 ? 190 + 26 * d : 190 + 26 * (d - 5), y = d < 5 ? 64 : 120;
    auto& c = f.Component("mibao_n" + std::to_string(d), 1).Pos(x, y).Size(22, 22).Color(255, 255, 255)
                  .Caption(1, std::to_string(d));
    if (sprites) c.Sprite("BT_MIBAO_KEY.spr");
  }
  button("mibao_ok", 190, 196, 40, "确定");
  button("mibao_cancel", 236, 196, 40, "退格");
  button("mibao_back", 282, 196, 40, "返回");

  f.Form("anquansuo", spr("LOGIN_BOX_BG.spr")).Pos(250, 200);
  // Two rows carry the same caption, so only the number in the component name tells them apart.
  const char* rows[5] = {"包裹", "包裹", "元宝", "仓库", "宠物"};
  for (int i = 1; i <= 5; ++i) {
    std::string n = std::to_string(i);
    // The numbered anquansuo_lock1 to anquansuo_lock5 are the rows' boxes; anquansuo_lock without
    // a number is the button further down. Here Sprite is called in both cases, with an empty name
    // when there are no sprites.
    f.Component("anquansuo_lock" + n, 1).Pos(12, 8 + 18 * (i - 1)).Size(14, 14).Sprite(sprites ? "UI_CHECK.spr" : "");
    label("anquansuo_name" + n, 32, 8 + 18 * (i - 1), 50, rows[i - 1]);
    f.Component("anquansuo_slock" + n, 2).Pos(90, 8 + 18 * (i - 1)).Size(120, 16).Color(240, 240, 240);
  }
  // The fifth row starts at y 80 and its text ends at 96, just above this button row.
  button("anquansuo_lock", 12, 100, 60, "加锁");
  button("anquansuo_key", 78, 100, 60, "解锁");
  button("anquansuo_xiugai", 144, 100, 70, "改密码");
  button("anquansuo_close", 220, 100, 60, "关闭");

  f.Form("bankpassword1", spr("LOGIN_BOX_BG.spr")).Pos(250, 230);
  const char* passLabels[3] = {"原密码", "新密码", "确认密码"};
  const char* passNames[3] = {"pass", "pass1", "pass2"};
  for (int i = 0; i < 3; ++i) {
    // The label's name has an extra "l" before the field's: bankpassword1_lpass1 labels
    // bankpassword1_pass1.
    label(std::string("bankpassword1_l") + passNames[i], 12, 10 + 26 * i, 70, passLabels[i]);
    // TabStop runs 1, 2, 3 from top to bottom, in the order of passNames.
    f.Component(std::string("bankpassword1_") + passNames[i], 0).Pos(90, 8 + 26 * i).Size(150, 18)
        .Color(255, 255, 255).Set("EditType", 3).Set("TabStop", i + 1).Set("CaptionMaxLength", 20);
  }
  button("bankpassword1_ok", 60, 96, 80, "确定");
  button("bankpassword1_cannel", 160, 96, 80, "取消");
}

}  // namespace sampledata
