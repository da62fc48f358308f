// The forms of the second forging set that are not tabs of the forging
// row: the stone exchange, engraving, recast, random exchange and secret-book
// forms (each with a bag panel where the window has one), and the treasure
// forms with their refining window.
#pragma once
#include <string>

#include "tools/formats/ifp/IfpWriter.h"
#include "tools/sampledata/BagForms.h"
#include "tools/sampledata/ForgeForms.h"
#include "tools/sampledata/sampledata.h"

namespace sampledata {

inline constexpr int kForgeTwoX = 120, kForgeTwoY = 90;

inline void AddForgeTwoForms(ifpwriter::File& f, bool sprites) {
  const std::string bg = sprites ? "FORGE_BG.spr" : "";
  auto text = [&](const std::string& n, int x, int y, int w, int h = 14, const char* caption = "") {
    f.Component(n, 2).Pos(x, y).Size(w, h).Color(255, 255, 255).Caption(0, caption);
  };
  auto button = [&](const std::string& n, int x, int y, int w, const char* caption) {
    auto& c = f.Component(n, 1).Pos(x, y).Size(w, 18).Color(255, 255, 255).Caption(1, caption);
    if (sprites) c.Sprite("UI_BTN.spr");
  };
  auto number = [&](const std::string& n, int x, int y, int w) {
    f.Component(n, 0).Pos(x, y).Size(w, 16).Color(255, 255, 255).Set("EditType", 1).Set("CaptionMaxLength", 6);
  };
  const int gold[3] = {219, 201, 141};
  auto title = [&](const std::string& form, const char* caption) {
    f.Component(form + "_title", 2).Pos(10, 6).Size(200, 16).Color(gold[0], gold[1], gold[2]).Caption(0, caption);
  };

  // Stone exchange: 240 x 150, no bag panel.
  f.Form("stone", bg).Pos(kForgeTwoX, kForgeTwoY);
  title("stone", "灵石换时");
  text("stone_bagnum", 20, 36, 80);
  number("stone_changenum", 110, 36, 60);
  text("stone_time", 20, 64, 160);
  button("stone_start", 20, 100, 60, "兑换");
  button("stone_close", 100, 100, 60, "关闭");

  // The windows with a bag panel: a work area on the left, the panel on the right.
  auto box = [&](const std::string& n, int x, int y, int w, int h) { f.Component(n, 3).Pos(x, y).Size(w, h); };
  auto work = [&](const std::string& form, const char* caption) {
    f.Form(form, bg).Pos(kForgeTwoX, kForgeTwoY);
    title(form, caption);
    text(form + "_upmsg", 20, 40, 220, 60);
    box(form + "_timebar", 20, 292, 200, 10);
    box(form + "_bar", 20, 292, 200, 10);
    AddBagPanel(f, form, kForgeBagX, kBagCellsY, sprites);
  };
  auto strip = [&](const std::string& form) {
    box(form + "_sc11", 20, 226, 32, 32);
    text(form + "_sc21", 20, 258, 60, 12);
    button(form + "_sc31", 20, 270, 34, "购买");
  };

  work("mingke", "刻铭");
  box("mingke_mingke", 104, 104, 32, 32);
  text("mingke_item1", 20, 150, 100);
  text("mingke_item2", 130, 150, 100);
  strip("mingke");
  button("mingke_start", 20, 310, 60, "开始");
  button("mingke_quxiaomingke", 100, 310, 60, "停止");

  work("remake", "重铸");
  box("remake_mainbit", 104, 104, 32, 32);
  text("remake_item1", 20, 140, 100, 28);
  text("remake_item2", 130, 140, 100, 28);
  text("remake_num1", 20, 172, 100);
  text("remake_num2", 130, 172, 100);
  button("remake_start", 20, 310, 60, "开始");
  button("remake_esc", 100, 310, 60, "停止");
}

}  // namespace sampledata
