// The title windows as "Interface.IFP" sections: the title list "chenghao"
// (five rows with a scroll bar, the description box with its own bar, six
// attribute lines, the time left, the wear, hide, brotherhood and close
// buttons) and the sworn-brotherhood window "jieyi" (the worn title, the
// brotherhood's name, the personal title, two display choices). The sample
// data gives them panels; the tests use the same layout.
#pragma once
#include <string>

#include "tools/formats/ifp/IfpWriter.h"
#include "tools/sampledata/ButtonSprites.h"

namespace sampledata {

inline constexpr int kTitleListX = 440, kTitleListY = 60;
inline constexpr int kJieyiX = 200, kJieyiY = 120;

inline void AddTitleForms(ifpwriter::File& f, bool sprites) {
  auto spr = [sprites](const char* name) { return sprites ? std::string(name) : std::string(); };
  const int gold[3] = {219, 201, 141};
  auto button = [&](const std::string& name, int x, int y, int w, const char* caption) {
    auto& c = f.Component(name, 1).Pos(x, y).Size(w, 18).Color(gold[0], gold[1], gold[2]).Caption(1, caption);
    if (sprites) c.Sprite(ButtonSprite(w, 18));
  };
  auto text = [&](const std::string& name, int x, int y, int w) {
    f.Component(name, 2).Pos(x, y).Size(w, 16).Color(240, 240, 240);
  };
  auto scroll = [&](const std::string& form, const std::string& suffix, int x, int y, int length) {
    f.Component(form + "_up" + suffix, 1).Pos(x, y).Size(12, 12).Sprite(spr("UI_UP12.spr"));
    f.Component(form + "_area" + suffix, 3).Pos(x, y + 12).Size(12, length);
    f.Component(form + "_bar" + suffix, 1).Pos(x, y + 12).Size(12, 12).Sprite(spr("UI_THUMB12.spr"));
    f.Component(form + "_down" + suffix, 1).Pos(x, y + 12 + length).Size(12, 12).Sprite(spr("UI_DOWN12.spr"));
  };

  f.Form("chenghao", spr("TITLE_LIST_BG.spr")).Pos(kTitleListX, kTitleListY);
  f.Component("chenghao_caption", 2).Pos(10, 4).Size(100, 16).Color(gold[0], gold[1], gold[2]).Caption(0, "称号");
  button("chenghao_close", 234, 4, 16, "x");
  for (int n = 1; n <= 5; ++n)
    f.Component("chenghao_p" + std::to_string(n), 3).Pos(12, 28 + 24 * (n - 1)).Size(150, 20).Color(240, 240, 240);
  scroll("chenghao", "", 170, 28, 92);
  f.Component("chenghao_infor", 3).Pos(12, 150).Size(200, 60);
  scroll("chenghao", "2", 216, 150, 36);
  for (int n = 1; n <= 6; ++n) text("chenghao_s" + std::to_string(n), 12 + 110 * ((n - 1) % 2), 216 + 18 * ((n - 1) / 2), 104);
  text("chenghao_time", 12, 272, 120);
  button("chenghao_YES", 12, 296, 50, "佩戴");
  button("chenghao_hide", 70, 296, 50, "隐藏");
  button("chenghao_jieyi", 128, 296, 50, "结义");

  f.Form("jieyi", spr("TITLE_JIEYI_BG.spr")).Pos(kJieyiX, kJieyiY);
  f.Component("jieyi_caption", 2).Pos(10, 4).Size(100, 16).Color(gold[0], gold[1], gold[2]).Caption(0, "结义称号");
  button("jieyi_close", 194, 4, 16, "x");
  text("jieyi_ch", 12, 28, 196);
  text("jieyi_jy1", 12, 50, 90);
  f.Component("jieyi_jy2", 1).Pos(110, 50).Size(90, 18).Color(255, 255, 0);
  f.Component("jieyi_xs1", 1).Pos(12, 76).Size(14, 14);
  f.Component("jieyi_xs1t", 2).Pos(30, 76).Size(70, 16).Color(240, 240, 240).Caption(0, "显示称号");
  f.Component("jieyi_xs2", 1).Pos(110, 76).Size(14, 14);
  f.Component("jieyi_xs2t", 2).Pos(128, 76).Size(80, 16).Color(240, 240, 240).Caption(0, "显示结义");
  button("jieyi_start", 80, 104, 60, "确定");
}

}  // namespace sampledata
