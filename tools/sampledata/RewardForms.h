// The timed and item windows as "Interface.IFP" sections: the renewal pages
// "zuoqiyanshi" (mounts) and "shizhuangyanshi" (fashion), the dream-state
// panel "youhunzhuangtai", the recall window "zhaohui", the newbie reward
// window "xinshoujiangli" and the offline-experience window "lixianjingyan".
// The sample data gives them sprites; the tests use the same layout without.
#pragma once
#include <string>

#include "tools/formats/ifp/IfpWriter.h"
#include "tools/sampledata/ButtonSprites.h"

namespace sampledata {

// Adds the renewal, dream, recall, newbie and offline windows to an ifpwriter::File, each as a
// Form call followed by its components. The lambdas in AddRewardForms supply the common button,
// text and item slot, and the windows differ in how they place them. Several windows put two
// components on one spot for two states of the same control, so whoever shows the window has to
// pick one. With sprites off the form pictures get empty names and the buttons get none, while the
// layout stays the same.
constexpr int kRenewalX = 250, kRenewalY = 120;
constexpr int kOfflineX = 170, kOfflineY = 90;
constexpr int kDreamX = 130, kDreamY = 30;

inline void AddRewardForms(ifpwriter::File& f, bool sprites) {
  auto spr = [&](const char* name) { return sprites ? std::string(name) : std::string(); };
  auto button = [&](const std::string& name, int x, int y, int w, const char* caption) {
    auto& c = f.Component(name, 1).Pos(x, y).Size(w, 20).Color(255, 255, 255).Caption(1, caption);
    if (sprites) c.Sprite(ButtonSprite(w, 20));
  };
  auto text = [&](const std::string& name, int x, int y, int w, int h, const char* caption) {
    f.Component(name, 2).Pos(x, y).Size(w, h).Color(240, 230, 200).Caption(0, caption);
  };
  auto slot = [&](const std::string& name, int x, int y) { f.Component(name, 3).Pos(x, y).Size(32, 32); };

  // The two renewal pages share one layout; each names its own slot.
  for (int page = 0; page < 2; ++page) {
    // Both passes give the forms the same position and the same child suffixes. Apart from the
    // title, only the slot differs: zuoqiyanshi_zuoqi on the first pass and
    // shizhuangyanshi_shizhuang on the second.
    const std::string form = page == 0 ? "zuoqiyanshi" : "shizhuangyanshi";
    const std::string p = form + "_";
    f.Form(form, spr("RENEW_BG.spr")).Pos(kRenewalX, kRenewalY);
    text(p + "title", 10, 4, 200, 16, page == 0 ? "坐骑延时" : "时装延时");
    // A yellow text and a button share this corner: the text marks the current page, the button
    // leads to it. Both forms carry both pairs, so either page can lead to the other.
    f.Component(p + "zqyanshi1", 2).Pos(10, 26).Size(64, 18).Color(255, 255, 0).Caption(1, "坐骑");
    button(p + "zqyanshi2", 10, 26, 64, "坐骑");
    f.Component(p + "szyanshi1", 2).Pos(80, 26).Size(64, 18).Color(255, 255, 0).Caption(1, "时装");
    button(p + "szyanshi2", 80, 26, 64, "时装");
    slot(p + (page == 0 ? "zuoqi" : "shizhuang"), 124, 56);
    text(p + "xuyaoname", 20, 100, 80, 16, "需要光阴石");
    text(p + "xuyao", 110, 100, 40, 16, "0");
    text(p + "yongyouname", 160, 100, 80, 16, "拥有光阴石");
    text(p + "yongyou", 250, 100, 40, 16, "0");
    text(p + "time", 20, 126, 120, 18, "");
    button(p + "choose", 144, 126, 20, "v");
    // Opens directly under the 20 pixel high choose button, and its right edge at 20 + 144 = 164
    // meets that button's right edge.
    f.Component(p + "timelist", 3).Pos(20, 146).Size(144, 60);
    // The base is 128 because i starts at 1: the rows lie at 148, 168 and 188, and the last ends
    // at 206, the bottom of the list.
    for (int i = 1; i <= 3; ++i) f.Component(p + "time" + std::to_string(i), 3).Pos(22, 128 + 20 * i).Size(140, 18);
    f.Component(p + "bar", 3).Pos(20, 214).Size(240, 10);
    text(p + "timebar", 20, 226, 240, 14, "延时中...");
    button(p + "start", 190, 124, 70, "开始延时");
    button(p + "esc", 110, 246, 70, "取消");
    button(p + "close", 264, 4, 20, "x");
  }

  // Wide enough for the three lines of the dream's text in the middle font.
  f.Form("youhunzhuangtai", spr("DREAM_BG.spr")).Pos(kDreamX, kDreamY);
  f.Component("youhunzhuangtai_eff", 3).Pos(8, 8).Size(24, 24);
  // Takes exactly the place of youhunzhuangtai_eff, so moving one means moving the other.
  f.Component("youhunzhuangtai_eff1", 3).Pos(8, 8).Size(24, 24);
  text("youhunzhuangtai_daojishi", 40, 10, 100, 16, "");
  f.Component("youhunzhuangtai_tishi", 3).Pos(8, 34).Size(484, 76);
  button("youhunzhuangtai_button", 200, 116, 100, "从梦境中苏醒");
  // The minimise and restore buttons share one place, so the control stays put when the panel
  // changes its state.
  button("youhunzhuangtai_min", 470, 6, 20, "-");
  button("youhunzhuangtai_max", 470, 6, 20, "+");

  f.Form("zhaohui", spr("RECALL_BG.spr")).Pos(280, 160);
  text("zhaohui_title", 10, 4, 200, 16, "召回");
  // Here "a" is the yellow text and "b" the button under the same caption, where the renewal pages
  // use the suffixes 1 and 2.
  f.Component("zhaohui_page1a", 2).Pos(10, 26).Size(64, 18).Color(255, 255, 0).Caption(1, "一");
  button("zhaohui_page1b", 10, 26, 64, "一");
  f.Component("zhaohui_page2a", 2).Pos(80, 26).Size(64, 18).Color(255, 255, 0).Caption(1, "二");
  button("zhaohui_page2b", 80, 26, 64, "二");
  slot("zhaohui_item", 20, 56);
  f.Component("zhaohui_num", 0).Pos(70, 64).Size(80, 18).Color(255, 255, 255).Set("EditType", 2).Set(
      "CaptionMaxLength", 3);
  button("zhaohui_ok", 40, 100, 70, "确定");
  button("zhaohui_close", 200, 4, 20, "x");

  f.Form("xinshoujiangli", spr("GIFT_BG.spr")).Pos(260, 150);
  text("xinshoujiangli_title", 10, 4, 200, 16, "新手奖励");
  slot("xinshoujiangli_w1", 20, 34);
  // Sits 8 pixels below the slot's top, which centres 16 pixels of text on a 32 pixel icon; the
  // second pair repeats this 42 pixels lower.
  text("xinshoujiangli_s01", 60, 42, 160, 16, "");
  slot("xinshoujiangli_w2", 20, 76);
  text("xinshoujiangli_s02", 60, 84, 160, 16, "");
  button("xinshoujiangli_lingqu1", 30, 120, 70, "领取");
  // The names mix "01" and "1" (s01 and del01, but w1 and lingqu1), so they can't be built from
  // one numbering pattern.
  button("xinshoujiangli_del01", 130, 120, 70, "放弃");
  button("xinshoujiangli_close", 216, 4, 20, "x");

  const std::string o = "lixianjingyan_";
  // The lines as wide as the window's longest one; the list's columns as
  // wide as a pill's name and price, each count between its two arrows.
  f.Form("lixianjingyan", spr("OFFLINE_BG.spr")).Pos(kOfflineX, kOfflineY);
  text(o + "title", 10, 4, 200, 16, "离线经验");
  text(o + "msg", 14, 28, 432, 110, "");
  text(o + "lvlname", 14, 144, 40, 16, "等级");
  text(o + "lvl", 54, 144, 40, 16, "");
  text(o + "jinname", 120, 144, 40, 16, "元宝");
  text(o + "jin", 160, 144, 80, 16, "");
  const char* heads[5] = {"名称", "价格", "拥有", "使用", "购买"};
  // The last two entries place the headings and also the arrows in the rows below, so changing
  // them moves both.
  const int columnX[5] = {44, 150, 214, 262, 326};
  for (int i = 1; i <= 5; ++i) text(o + "title" + std::to_string(i), columnX[i - 1], 166, 48, 16, heads[i - 1]);
  for (int n = 1; n <= 4; ++n) {
    // Four rows, 44 apart, start at 186, 230, 274 and 318. The arrows reach y + 40, which leaves 4
    // pixels before the next row.
    int y = 186 + 44 * (n - 1);
    f.Component(o + "lxICON0" + std::to_string(n), 3).Pos(8, y).Size(32, 32);
    f.Component(o + "lx0" + std::to_string(n), 3).Pos(44, y + 2).Size(330, 16);
    // The arrows leave 22 pixels between them: with the column at 262, the left one covers 248 to
    // 262 and the right one starts at 284.
    button(o + "left" + std::to_string(n), columnX[3] - 14, y + 20, 14, "<");
    button(o + "right" + std::to_string(n), columnX[3] + 22, y + 20, 14, ">");
    // The buying column continues the numbering, so row 1 has left1 and right1 for use and left5
    // and right5 for buying, up to 8 in row 4.
    button(o + "left" + std::to_string(n + 4), columnX[4] - 14, y + 20, 14, "<");
    button(o + "right" + std::to_string(n + 4), columnX[4] + 22, y + 20, 14, ">");
    button(o + "use" + std::to_string(n), 384, y, 24, "用");
    button(o + "buy" + std::to_string(n), 412, y, 24, "买");
  }
  button(o + "close", 434, 4, 20, "x");
}

}  // namespace sampledata
