// The fifteen forging forms as "Interface.IFP" sections: each has the row of
// tabs down its left side ("page%da" the highlighted tab, "page%db" the
// button, 1..15), a work area and room on the right for its bag panel. The
// sample data gives them a sprite; the tests use the same layout without.
#pragma once
#include <string>

#include "tools/formats/ifp/IfpWriter.h"
#include "tools/sampledata/BagForms.h"
#include "tools/sampledata/sampledata.h"
#include "tools/sampledata/ButtonSprites.h"

namespace sampledata {

// Form names in tab order, and the tab captions.
inline constexpr const char* kForgeFormNames[15] = {
    "itemup",        "mohua",        "itemstrength2", "freebind",          "bind",    "cancelFB",
    "judge",         "zhuangbeidakong", "baoshixiangqian", "baoshizhaichu", "moveAttribute", "itemup2",
    "baoshitihuan",  "zbqianchuibailian", "zbtilian"};
inline constexpr const char* kForgeTabCaptions[15] = {"升星", "魔化", "强化", "解绑", "绑定", "取消解绑", "鉴定", "打孔",
                                                      "镶嵌", "摘除", "属性转移", "升阳", "宝石替换", "千锤百炼", "提炼"};
// Where the forms open, and the tab strip in a form.
inline constexpr int kForgeFormX = 10, kForgeFormY = 90;
// The bag panel's first cell within a forging form: right of the hint,
// whose lines (up to some 280 pixels) run across the work area.
inline constexpr int kForgeBagX = 380;
inline constexpr int kForgeHintWidth = kForgeBagX - 100;
inline constexpr int kForgeTabX = 6, kForgeTabY = 30, kForgeTabW = 74, kForgeTabH = 18, kForgeTabStep = 19;

// The work area of a forging form (x 90..256): its slots, texts, mall strip,
// progress bar and buttons.
inline void AddForgeWorkArea(ifpwriter::File& f, const std::string& name, int form, bool sprites) {
  const std::string p = name + "_";
  auto text = [&](const std::string& n, int x, int y, int w, int h = 14, const char* caption = "") {
    f.Component(p + n, 2).Pos(x, y).Size(w, h).Color(255, 255, 255).Caption(0, caption);
  };
  auto button = [&](const std::string& n, int x, int y, int w, const char* caption) {
    auto& c = f.Component(p + n, 1).Pos(x, y).Size(w, 18).Color(255, 255, 255).Caption(1, caption);
    if (sprites) c.Sprite(ButtonSprite(w, 18));
  };
  auto box = [&](const std::string& n, int x, int y, int w, int h) { f.Component(p + n, 3).Pos(x, y).Size(w, h); };
  // A number the player types (EditType 2: digits only, up to nine).
  auto number = [&](const std::string& n, int x, int y, int w) {
    f.Component(p + n, 0).Pos(x, y).Size(w, 16).Color(255, 255, 255).Set("EditType", 2).Set("CaptionMaxLength", 10)
        .Caption(0, "");
  };
  auto strip = [&](int places) {
    for (int i = 1; i <= places; ++i) {
      const std::string k = std::to_string(i);
      box("sc1" + k, 90 + 42 * (i - 1), 226, 32, 32);
      text("sc2" + k, 90 + 42 * (i - 1), 258, 40, 12);
      button("sc3" + k, 90 + 42 * (i - 1), 270, 34, "购买");
    }
  };
  auto timed = [&] {
    box("timebar", 90, 292, 160, 10);
    box("bar", 90, 292, 160, 10);
    button("start", 90, 310, 60, "开始");
    button("esc", 160, 310, 60, "取消");  // the bag panel's "Close" closes the window
  };
  if (form == 0 || form == 11) {  // star and sun upgrade
    box("up", 154, 104, 32, 32);
    for (int i = 1; i <= 3; ++i) box("up" + std::to_string(i), 100 + 40 * (i - 1), 140, 32, 32);
    if (form == 0)
      for (int i = 1; i <= 4; ++i) box("save" + std::to_string(i), 92 + 40 * (i - 1), 176, 32, 32);
    box("eff", 150, 100, 40, 40);
    number("lvdest", 90, 212, 40);  // the target the player types
    box("combo", 140, 212, 14, 14);
    button("quxiaoshengji", 170, 208, 60, "停止");
    strip(form == 0 ? 4 : 1);
    timed();
  }
  if (form == 7 || form == 8 || form == 9 || form == 12) {  // punching, inlay, removal, replacement
    box("zhuangbei", 154, 104, 32, 32);
    box(form == 7 || form == 9 ? "gongju" : "baoshi", 110, 146, 32, 32);
    if (form != 9) box("xingyun", 200, 146, 32, 32);
    for (int i = 1; i <= 5; ++i) {
      box("open" + std::to_string(i), 90 + 34 * (i - 1), 186, 32, 32);
      text("close" + std::to_string(i), 90 + 34 * (i - 1), 196, 32, 14, "X");
    }
    if (form == 8 || form == 12) strip(4);
    if (form == 9) strip(2);
    timed();
  }
  if (form == 2) {  // quality upgrade
    box("up1", 110, 104, 32, 32);
    box("up2", 200, 104, 32, 32);
    box("UpWnd", 90, 100, 60, 40);
    strip(3);
    timed();
  }
  if (form == 1) {  // demonize
    box("mainbit", 110, 104, 32, 32);
    box("upmainbit", 200, 104, 32, 32);
    box("boxprotect", 154, 146, 32, 32);
    number("lvdest", 90, 186, 40);
    box("autoprotect", 140, 186, 14, 14);
    box("advstone", 200, 186, 14, 14);
    strip(2);
    timed();
  }
  if (form == 13) {  // growth
    box("item2", 110, 104, 32, 32);  // equipment
    box("item1", 200, 104, 32, 32);  // tool
    text("lvl", 90, 146, 40);
    text("tisheng", 140, 146, 50);
    number("num", 200, 146, 40);
    box("choose", 90, 166, 14, 14);
    box("show", 90, 186, 160, 36);
    box("qctiao", 90, 292, 160, 10);
    text("define", 90, 276, 160, 14, "千锤百炼中");
    button("start", 90, 310, 60, "开始");
    button("end", 160, 310, 60, "取消");
  }
  if (form == 14) {  // refine
    box("item1", 110, 104, 32, 32);
    box("item2", 200, 104, 32, 32);
    box("show", 90, 146, 160, 36);
    button("stat", 90, 310, 60, "提炼");
  }
  if (form == 6) {  // identify
    box("mainbit", 154, 104, 32, 32);
    text("item1", 90, 140, 130, 14);
    text("item2", 230, 140, 130, 14);
    for (int i = 1; i <= 5; ++i) number("sx" + std::to_string(i), 90 + 32 * (i - 1), 160, 30);
    strip(1);
    timed();
  }
  if (form == 10) {  // attribute transfer
    box("mainbit", 110, 104, 32, 32);
    box("target", 200, 104, 32, 32);
    text("shizhuang", 150, 110, 40, 14, "时装");
    text("item1", 90, 140, 130, 28);
    text("item2", 230, 140, 130, 28);
    text("num1", 90, 170, 130);
    text("num2", 230, 170, 130);
    strip(1);
    timed();
  }
  if (form >= 3 && form <= 5) {  // unbind, soul bind, cancel unbinding
    box("mainbit", 154, 104, 32, 32);
    if (form != 5) {
      text("item1", 90, 140, 130, 28);
      text("item2", 230, 140, 130, 28);
      text("num1", 90, 170, 130);
      text("num2", 230, 170, 130);
      strip(1);
    }
    timed();
    if (form == 4) {
      text("time", 90, 188, 130);
      button("timechoose", 222, 186, 18, "v");
      box("timelist", 90, 204, 160, 64);
      // The list's rows take clicks (a static text would not).
      for (int i = 1; i <= 4; ++i)
        f.Component(p + "time" + std::to_string(i), 1).Pos(92, 204 + 15 * (i - 1)).Size(156, 14).Color(255, 255, 255);
    }
  }
}

inline void AddForgeForms(ifpwriter::File& f, bool sprites) {
  const int gold[3] = {219, 201, 141};
  for (int form = 0; form < 15; ++form) {
    std::string name = kForgeFormNames[form];
    f.Form(name, sprites ? "FORGE_BG.spr" : "").Pos(kForgeFormX, kForgeFormY);
    f.Component(name + "_title", 2).Pos(90, 6).Size(200, 16).Color(gold[0], gold[1], gold[2])
        .Caption(0, kForgeTabCaptions[form]);
    for (int tab = 0; tab < 15; ++tab) {
      std::string n = std::to_string(tab + 1);
      int y = kForgeTabY + kForgeTabStep * tab;
      f.Component(name + "_page" + n + "a", 2).Pos(kForgeTabX, y).Size(kForgeTabW, kForgeTabH).Color(255, 230, 80)
          .Caption(1, kForgeTabCaptions[tab]);
      f.Component(name + "_page" + n + "b", 1).Pos(kForgeTabX, y).Size(kForgeTabW, kForgeTabH).Color(200, 200, 200)
          .Caption(1, kForgeTabCaptions[tab]);
    }
    // The star, sun, demonize and quality windows draw their message in
    // dark grey: a light plate under it keeps it readable on the dark panel.
    if (sprites && (form <= 2 || form == 11))
      f.Component(name + "_notebg", 2).Pos(88, 38).Size(kForgeHintWidth + 4, 64).Sprite("FORGE_NOTE_BG.spr");
    // The hint: each window writes its own (as the caption or by a draw hook
    // over it), so the form carries none that would show under a drawn one.
    f.Component(name + "_upmsg", 2).Pos(90, 40).Size(kForgeHintWidth, 60).Color(255, 255, 255).Caption(0, "");
    AddForgeWorkArea(f, name, form, sprites);
    AddBagPanel(f, name, kForgeBagX, kBagCellsY, sprites);
  }
}

}  // namespace sampledata
