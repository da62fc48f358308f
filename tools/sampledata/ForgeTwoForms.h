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
#include "tools/sampledata/ButtonSprites.h"

namespace sampledata {

// Places eight windows by pixel coordinates, adding their forms and components to the writer that
// the caller passes in. AddForgeTwoForms first defines small helpers, then writes each form ahead
// of its components, whose names carry the form's name as a prefix. Five windows begin with the
// work helper, which supplies the frame, title, hint, bars and bag panel; each then adds its own
// slots, texts and buttons to the left part. The stone and treasure windows are written without it
// and bring their own close buttons.
inline constexpr int kForgeTwoX = 10, kForgeTwoY = 90;
// The treasure windows write no hint over a bag grid: they keep to the right,
// so the chat panes' text stays in sight left of them.
inline constexpr int kTreasureX = 120, kTreasureY = kForgeTwoY;

inline void AddForgeTwoForms(ifpwriter::File& f, bool sprites) {
  const std::string bg = sprites ? "FORGE_BG.spr" : "";
  // These helpers take the full component name, prefix included, unlike those in AddForgeWorkArea,
  // which add the prefix themselves.
  auto text = [&](const std::string& n, int x, int y, int w, int h = 14, const char* caption = "") {
    f.Component(n, 2).Pos(x, y).Size(w, h).Color(255, 255, 255).Caption(0, caption);
  };
  auto button = [&](const std::string& n, int x, int y, int w, const char* caption) {
    auto& c = f.Component(n, 1).Pos(x, y).Size(w, 18).Color(255, 255, 255).Caption(1, caption);
    if (sprites) c.Sprite(ButtonSprite(w, 18));
  };
  // EditType 1 and a length of 6 differ from the number fields of AddForgeWorkArea (EditType 2,
  // length 10), so the two helpers are not interchangeable.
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
  // Writes the form itself, so call it before adding the window's other components. The hint is
  // 380 - 30 = 350 wide and starts at x 20, so it ends at 370, ten pixels short of the bag cells.
  auto work = [&](const std::string& form, const char* caption) {
    f.Form(form, bg).Pos(kForgeTwoX, kForgeTwoY);
    title(form, caption);
    text(form + "_upmsg", 20, 40, kForgeBagX - 30, 60);
    // Both bars share one rectangle, so move or resize them together. They end at y 302, which
    // leaves eight pixels above the buttons at 310.
    box(form + "_timebar", 20, 292, 200, 10);
    box(form + "_bar", 20, 292, 200, 10);
    AddBagPanel(f, form, kForgeBagX, kBagCellsY, sprites);
  };
  // A single place of the strip in AddForgeWorkArea, under the same naming: "sc1", "sc2" and "sc3"
  // followed by the place number 1. The button ends at y 288, just above the bars at 292.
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

  // The treasure forms: tabs "page1a".."page3b", the treasure page with its
  // bars, skills, services and statistics; the special-item page.
  auto tabs = [&](const std::string& form) {
    static const char* const kTabs[3] = {"法宝一", "法宝二", "宝物"};
    for (int t = 1; t <= 3; ++t) {
      const std::string n = std::to_string(t);
      // The "b" button and the "a" text cover the same rectangle, so a change to one tab's place
      // or size must be made to both.
      f.Component(form + "_page" + n + "b", 1).Pos(10 + 70 * (t - 1), 26).Size(66, 18).Color(200, 200, 200)
          .Caption(1, kTabs[t - 1]);
      f.Component(form + "_page" + n + "a", 2).Pos(10 + 70 * (t - 1), 26).Size(66, 18).Color(255, 230, 80)
          .Caption(1, kTabs[t - 1]);
    }
  };
  f.Form("fabao", bg).Pos(kTreasureX, kTreasureY);
  title("fabao", "法宝");
  tabs("fabao");
  button("fabao_close", 380, 4, 18, "x");
  box("fabao_tuxiang", 10, 50, 92, 92);
  text("fabao_name", 110, 50, 120);
  text("fabao_xing", 110, 66, 120);
  text("fabao_pinzhi", 110, 82, 60);
  text("fabao_lvl", 180, 82, 40);
  text("fabao_jinengdian", 230, 82, 40);
  box("fabao_shuoming", 110, 100, 160, 40);
  box("fabao_yuanlingzhi", 10, 150, 160, 8);
  box("fabao_jinghuazhi", 10, 162, 160, 8);
  box("fabao_jindu", 10, 174, 160, 8);
  for (int i = 1; i <= 5; ++i) box("fabao_skill" + std::to_string(i), 10 + 36 * (i - 1), 190, 32, 32);
  // Each pair is the component's name after "fabao_" and then its caption.
  static const char* const kServices[5][2] = {
      {"cuilian", "淬炼"}, {"ninglian", "凝炼"}, {"lianbao", "炼宝"}, {"tongbao", "通宝"}, {"rongbao", "融宝"}};
  for (int i = 0; i < 5; ++i) button(std::string("fabao_") + kServices[i][0], 10 + 52 * i, 230, 48, kServices[i][1]);
  // Fills two columns, 17 lines in the first and 16 in the second. Integer division picks the
  // column and the remainder the row: i = 17 gives x 280, y 306, and i = 18 starts again at x 340,
  // y 50.
  for (int i = 1; i <= 33; ++i) text("fabao_fb" + std::to_string(i), 280 + 60 * ((i - 1) / 17), 50 + 16 * ((i - 1) % 17), 58);

  f.Form("baowu", bg).Pos(kTreasureX, kTreasureY);
  title("baowu", "宝物");
  tabs("baowu");
  button("baowu_close", 380, 4, 18, "x");
  for (int r = 1; r <= 5; ++r) {
    box("baowu_itm" + std::to_string(r), 10, 50 + 36 * (r - 1), 32, 32);
    text("baowu_txt" + std::to_string(r), 48, 50 + 36 * (r - 1), 300, 32);
  }
  button("baowu_up", 360, 50, 14, "");
  // The track runs from y 64 to 204, where the down button begins; a change of its height has to
  // move that button too.
  box("baowu_area", 360, 64, 14, 140);
  f.Component("baowu_bar", 1).Pos(360, 64).Size(14, 20).Color(200, 200, 200);
  button("baowu_down", 360, 204, 14, "");
  text("baowu_show", 10, 240, 300);
  button("baowu_shengji", 320, 236, 60, "升级");

  work("fabaocuilian", "淬炼");
  for (int i = 1; i <= 3; ++i) box("fabaocuilian_item" + std::to_string(i), 20 + 60 * (i - 1), 104, 32, 32);
  box("fabaocuilian_combo1", 20, 146, 14, 14);
  box("fabaocuilian_combo2", 120, 146, 14, 14);
  text("fabaocuilian_jinhuazhi", 20, 170, 100);
  box("fabaocuilian_smg", 20, 190, 220, 30);
  button("fabaocuilian_start", 20, 310, 60, "开始");
  button("fabaocuilian_quxiao", 100, 310, 60, "取消");

  work("changebook", "秘笈变换");
  box("changebook_up", 104, 104, 32, 32);
  // The three slots stand at x 44, 104 and 164, so the middle one is directly below
  // "changebook_up".
  for (int i = 1; i <= 3; ++i) box("changebook_up" + std::to_string(i), 44 + 60 * (i - 1), 150, 32, 32);
  button("changebook_start", 20, 310, 60, "开始");
  button("changebook_esc", 100, 310, 60, "停止");

  work("panduola", "潘多拉");
  box("panduola_mainbit", 104, 104, 32, 32);
  button("panduola_start", 20, 310, 60, "确定");
  button("panduola_esc", 100, 310, 60, "停止");

  work("remake", "重铸");
  box("remake_mainbit", 104, 104, 32, 32);
  // Twice the default text height of 14, ending at y 168, just above the "num" lines at 172.
  text("remake_item1", 20, 140, 100, 28);
  text("remake_item2", 130, 140, 100, 28);
  text("remake_num1", 20, 172, 100);
  text("remake_num2", 130, 172, 100);
  button("remake_start", 20, 310, 60, "开始");
  button("remake_esc", 100, 310, 60, "停止");
}

}  // namespace sampledata
