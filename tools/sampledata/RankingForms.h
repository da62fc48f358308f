// The ranking windows as "Interface.IFP" sections: the ranking lists
// "order" (seventeen list buttons, five category tabs, thirteen rows with
// their query buttons, three scroll bars, the own rank line), the popularity
// board "renqibang", the equipment ranking "zhuangbeipaihang" and its
// registration "zbdenglu", and the contest windows "order2", "show2" and
// "enterbox2". The sample data gives them panels; the tests use the same
// layout.
#pragma once
#include <filesystem>
#include <string>

#include "tools/formats/ifp/IfpWriter.h"
#include "tools/sampledata/ButtonSprites.h"

namespace sampledata {

// Writes the ranking windows into an ifpwriter::File, one f.Form call per window followed by the
// components that belong to it. AddRankingForms first builds small lambdas for the pieces the
// windows share (button, text, edit box, scroll bar, tab strip) and then calls them with
// coordinates that count from the form's own corner. The constant pairs hold where each form sits
// on the screen. Component names start with their form's name, and repeated parts are numbered
// from 1. The sprites flag changes pictures and leaves names, positions, sizes and captions alike,
// so both variants share one layout.
inline constexpr int kRankX = 120, kRankY = 40;
inline constexpr int kRenqiX = 200, kRenqiY = 60;
inline constexpr int kZhuangbeiX = 140, kZhuangbeiY = 50;
inline constexpr int kZbdengluX = 300, kZbdengluY = 200;
inline constexpr int kOrder2X = 60, kOrder2Y = 50;
inline constexpr int kShow2X = 250, kShow2Y = 120;
inline constexpr int kEnterbox2X = 280, kEnterbox2Y = 240;

inline void AddRankingForms(ifpwriter::File& f, bool sprites) {
  // Gives an empty name when sprites is off, so the chained Form and Sprite calls below need no
  // branch of their own.
  auto spr = [sprites](const char* name) { return sprites ? std::string(name) : std::string(); };
  const int gold[3] = {219, 201, 141};
  // The height is fixed at 18, and ButtonSprite is asked for the same width and height as Size, so
  // the two must be changed together. A button of another height has to be built by hand, as
  // order2_look is.
  auto button = [&](const std::string& name, int x, int y, int w, const char* caption) {
    auto& c = f.Component(name, 1).Pos(x, y).Size(w, 18).Color(gold[0], gold[1], gold[2]).Caption(1, caption);
    if (sprites) c.Sprite(ButtonSprite(w, 18));
  };
  auto text = [&](const std::string& name, int x, int y, int w, const char* caption = "") {
    f.Component(name, 2).Pos(x, y).Size(w, 16).Color(240, 240, 240).Caption(1, caption);
  };
  // Both edit boxes share these limits: the 60 pixel high show2_show and the single 18 pixel line
  // of enterbox2_bar.
  auto edit = [&](const std::string& name, int x, int y, int w, int h) {
    f.Component(name, 0).Pos(x, y).Size(w, h).Color(255, 255, 255).Set("EditType", 1).Set("CaptionMaxLength", 250);
  };
  // Stacks the parts downwards from y: a 12 pixel up button, the track of the given length, then
  // the down button. The thumb starts at the top of the track. The whole bar is length + 24 high,
  // so pass the height of the list beside it less 24.
  auto scroll = [&](const std::string& form, const std::string& up, const std::string& down, const std::string& thumb,
                    const std::string& track, int x, int y, int length) {
    f.Component(form + "_" + up, 1).Pos(x, y).Size(12, 12).Sprite(spr("UI_UP12.spr"));
    f.Component(form + "_" + track, 3).Pos(x, y + 12).Size(12, length);
    f.Component(form + "_" + thumb, 1).Pos(x, y + 12).Size(12, 12).Sprite(spr("UI_THUMB12.spr"));
    f.Component(form + "_" + down, 1).Pos(x, y + 12 + length).Size(12, 12).Sprite(spr("UI_DOWN12.spr"));
  };
  // Adds two buttons on the same spot for each tab: "a" with the plain button face and "b" in
  // white with the lit face. The pitch is 64 for a width of 60, so five tabs from x = 128 end at
  // 444. The names array must hold at least count entries.
  auto tabs = [&](const std::string& form, const std::string& prefix, int count, int x, int y, const char* const* names) {
    for (int d = 1; d <= count; ++d) {
      button(form + "_" + prefix + std::to_string(d) + "a", x + 64 * (d - 1), y, 60, names[d - 1]);
      auto& c = f.Component(form + "_" + prefix + std::to_string(d) + "b", 1).Pos(x + 64 * (d - 1), y).Size(60, 18)
                    .Color(255, 255, 255).Caption(1, names[d - 1]);
      if (sprites) c.Sprite("RANK_TAB_ON.spr");
    }
  };
  const char* const countries[5] = {"全服", "天瑞", "万梁", "大乾", "周武"};

  // The ranking lists: list names on the left, the table on the right.
  f.Form("order", spr("RANK_ORDER_BG.spr")).Pos(kRankX, kRankY);
  f.Component("order_caption", 2).Pos(10, 4).Size(100, 16).Color(gold[0], gold[1], gold[2]).Caption(0, "排行榜");
  button("order_close", 534, 4, 16, "x");
  // The captions stay empty here. The last button starts at 30 + 22 * 16 = 382 and ends at 400,
  // which is also where the scroll bar beside it ends (30 + 24 + 346).
  for (int d = 1; d <= 17; ++d) button("order_order" + std::to_string(d), 10, 30 + 22 * (d - 1), 95, "");
  scroll("order", "up1", "down1", "bar1", "area1", 108, 30, 346);
  scroll("order", "up2", "down2", "bar2", "area2", 540, 30, 40);
  tabs("order", "page", 5, 128, 28, countries);
  // This heading has no number in its name, which keeps it apart from the list buttons
  // order_order1 to order_order17.
  text("order_order", 130, 52, 40, "名次");
  text("order_name", 180, 52, 120, "名字");
  text("order_attribute", 310, 52, 90, "等级");
  text("order_attribute2", 410, 52, 60, "通穴");
  for (int d = 1; d <= 13; ++d) {
    f.Component("order_p" + std::to_string(d), 3).Pos(128, 72 + 24 * (d - 1)).Size(400, 22);
    // The button lies inside its row: x from 480 to 520 within 128 to 528, and 2 pixels below the
    // row's top. It has to use the same step of 24 as the rows to stay aligned.
    button("order_b" + std::to_string(d), 480, 74 + 24 * (d - 1), 40, "查询");
  }
  // Spans the thirteen rows exactly: they run from 72 to 72 + 24 * 12 + 22 = 382, and the bar is
  // 286 + 24 = 310 high.
  scroll("order", "up3", "down3", "bar3", "area3", 530, 72, 286);
  text("order_show", 128, 392, 400);

  // The popularity board.
  f.Form("renqibang", spr("RANK_RENQI_BG.spr")).Pos(kRenqiX, kRenqiY);
  f.Component("renqibang_caption", 2).Pos(10, 4).Size(100, 16).Color(gold[0], gold[1], gold[2]).Caption(0, "人气榜");
  button("renqibang_close", 334, 4, 16, "x");
  text("renqibang_mingci", 14, 28, 50, "名次");
  text("renqibang_mingzi", 70, 28, 150, "名字");
  text("renqibang_renqi", 226, 28, 90, "人气");
  for (int d = 1; d <= 12; ++d) f.Component("renqibang_t" + std::to_string(d), 3).Pos(14, 48 + 20 * (d - 1)).Size(302, 18);
  // Twelve rows at a step of 20 take 240 pixels, which is the track's 216 plus the two 12 pixel
  // buttons.
  scroll("renqibang", "up", "down", "move", "area", 322, 48, 216);
  text("renqibang_mytext", 14, 300, 90, "我的人气");
  text("renqibang_myrenqi", 110, 300, 90);

  // The equipment ranking: list tabs, category tabs, ten rows with icons.
  f.Form("zhuangbeipaihang", spr("RANK_ZB_BG.spr")).Pos(kZhuangbeiX, kZhuangbeiY);
  f.Component("zhuangbeipaihang_caption", 2).Pos(10, 4).Size(100, 16).Color(gold[0], gold[1], gold[2])
      .Caption(0, "装备排行");
  button("zhuangbeipaihang_close", 494, 4, 16, "x");
  const char* const lists[2] = {"武器", "防具"};
  // The prefixes "apage" and "page" keep the two strips' names apart, as in
  // zhuangbeipaihang_apage1a and zhuangbeipaihang_page1a. The first strip ends at x = 136, before
  // the second begins at 160.
  tabs("zhuangbeipaihang", "apage", 2, 12, 26, lists);
  tabs("zhuangbeipaihang", "page", 5, 160, 26, countries);
  // titles, columnX and columnW are read with one index, so a column must be changed in all three.
  // The second title is empty because that column, 36 wide from x = 60, holds the 32 pixel icons
  // placed at x = 62.
  const char* const titles[5] = {"名次", "", "装备", "评分", "拥有者"};
  const int columnX[5] = {12, 60, 100, 260, 360};
  const int columnW[5] = {44, 36, 156, 96, 130};
  for (int d = 1; d <= 5; ++d) text("zhuangbeipaihang_title" + std::to_string(d), columnX[d - 1], 50, columnW[d - 1], titles[d - 1]);
  for (int d = 1; d <= 10; ++d) {
    f.Component("zhuangbeipaihang_zb" + std::to_string(d), 3).Pos(12, 70 + 36 * (d - 1)).Size(478, 34);
    f.Component("zhuangbeipaihang_ico" + std::to_string(d), 3).Pos(62, 71 + 36 * (d - 1)).Size(32, 32);
  }
  button("zhuangbeipaihang_left", 150, 434, 30, "<");
  text("zhuangbeipaihang_num", 186, 435, 60);
  button("zhuangbeipaihang_right", 250, 434, 30, ">");
  button("zhuangbeipaihang_gengxin", 320, 434, 60, "更新");
  button("zhuangbeipaihang_denglu", 400, 434, 60, "登录");

  f.Form("zbdenglu", spr("RANK_ZBDL_BG.spr")).Pos(kZbdengluX, kZbdengluY);
  f.Component("zbdenglu_caption", 2).Pos(10, 4).Size(120, 16).Color(gold[0], gold[1], gold[2]).Caption(0, "装备登录");
  button("zbdenglu_close", 174, 4, 16, "x");
  f.Component("zbdenglu_icon", 3).Pos(80, 34).Size(32, 32).Sprite(spr("RANK_SLOT.spr"));
  button("zbdenglu_start", 66, 80, 60, "登录");

  // The contest list: two tabs, nine pages, twelve rows of nine columns.
  f.Form("order2", spr("RANK_ORDER2_BG.spr")).Pos(kOrder2X, kOrder2Y);
  f.Component("order2_caption", 2).Pos(10, 4).Size(100, 16).Color(gold[0], gold[1], gold[2]).Caption(0, "魅力排行");
  button("order2_close", 654, 4, 16, "x");
  for (int d = 1; d <= 2; ++d) {
    const char* name = d == 1 ? "英雄榜" : "美人榜";
    // The name ends in the tab number and then the state, so tab 2 has order2_btn21 (lit) and
    // order2_btn22 (plain) on one spot. This is a different scheme from the "a" and "b" of the
    // tabs lambda, and here the lit one is added first.
    f.Component("order2_btn" + std::to_string(d) + "1", 1).Pos(12 + 90 * (d - 1), 26).Size(84, 18).Color(255, 255, 255)
        .Caption(1, name).Sprite(spr("RANK_TAB_WIDE_ON.spr"));
    button("order2_btn" + std::to_string(d) + "2", 12 + 90 * (d - 1), 26, 84, name);
    // Both captions share one place, one for each tab, so showing them together would print one
    // over the other.
    f.Component("order2_eff" + std::to_string(d), 2).Pos(200, 26).Size(100, 16).Color(255, 220, 120)
        .Caption(0, d == 1 ? "英雄令投票" : "美人花投票");
  }
  const char* const columns[9] = {"名次", "名字", "主页", "职业", "等级", "国家", "家族", "人气", "宣言"};
  const int cx[9] = {12, 52, 152, 192, 232, 272, 322, 412, 472};
  const int cw[9] = {36, 96, 36, 36, 36, 46, 86, 56, 190};
  // These suffixes run parallel to columns, cx and cw: index 7, for example, gives order2_effort
  // at x = 412, 56 wide, headed "人气".
  const char* const columnNames[9] = {"order", "name", "head", "job", "lvl", "country", "family", "effort", "show"};
  for (int i = 0; i < 9; ++i) text(std::string("order2_") + columnNames[i], cx[i], 50, cw[i], columns[i]);
  for (int d = 1; d <= 12; ++d) f.Component("order2_p" + std::to_string(d), 3).Pos(12, 70 + 24 * (d - 1)).Size(650, 22);
  // There is a single look button for the twelve rows, and it starts at the right end of the
  // first. Its height of 20 is why it doesn't go through the button lambda.
  f.Component("order2_look", 1).Pos(620, 70).Size(40, 20).Color(gold[0], gold[1], gold[2]).Caption(1, "查看")
      .Sprite(sprites ? ButtonSprite(40, 20) : std::string());
  // The temporary string behind c_str() lives until the end of the full expression, so the pointer
  // stays valid throughout the call.
  for (int d = 1; d <= 9; ++d) button("order2_page" + std::to_string(d), 12 + 34 * (d - 1), 366, 30, std::to_string(d).c_str());
  // Starts under page button 1: that button covers x 12 to 42 and ends at y = 384, so the 28 pixel
  // mark is centred 2 pixels below it. Other pages lie 34 pixels apart.
  f.Component("order2_pagesign", 2).Pos(13, 386).Size(28, 4).Color(255, 220, 120).Sprite(spr("RANK_PAGESIGN.spr"));
  button("order2_btn3", 420, 366, 60, "查找");
  button("order2_btn4", 490, 366, 60, "投票");

  // The entry view.
  f.Form("show2", spr("RANK_SHOW2_BG.spr")).Pos(kShow2X, kShow2Y);
  f.Component("show2_caption", 2).Pos(10, 4).Size(100, 16).Color(gold[0], gold[1], gold[2]).Caption(0, "个人主页");
  button("show2_close", 274, 4, 16, "x");
  const char* const labels[7] = {"名次", "名字", "职业", "等级", "国家", "家族", "人气"};
  // Each suffix names two components: "show2_l" plus the suffix is the label, and "show2_" plus
  // the suffix is the value beside it. For "pm" these are show2_lpm and show2_pm.
  const char* const fields[7] = {"pm", "name", "zy", "lvl", "gj", "jz", "cj"};
  for (int i = 0; i < 7; ++i) {
    f.Component(std::string("show2_l") + fields[i], 2).Pos(12, 28 + 20 * i).Size(40, 16).Color(gold[0], gold[1], gold[2])
        .Caption(0, labels[i]);
    text(std::string("show2_") + fields[i], 60, 28 + 20 * i, 200);
  }
  edit("show2_show", 12, 172, 266, 60);
  button("show2_toupiao", 12, 244, 60, "投票");
  button("show2_bianji", 80, 244, 60, "保存");
  button("show2_chakan", 148, 244, 60, "主页");

  // The search-or-vote box.
  f.Form("enterbox2", spr("RANK_BOX_BG.spr")).Pos(kEnterbox2X, kEnterbox2Y);
  f.Component("enterbox2_title", 3).Pos(10, 4).Size(100, 18);
  button("enterbox2_close", 214, 4, 16, "x");
  edit("enterbox2_bar", 20, 32, 196, 18);
  // The find and vote buttons share one place because the box serves either purpose, while the
  // cancel button stays apart from both.
  button("enterbox2_chazhao", 30, 62, 60, "查找");
  button("enterbox2_yes", 30, 62, 60, "投票");
  button("enterbox2_no", 140, 62, 60, "取消");
}

// Their panels, tabs and titles (rankingforms.cpp).
bool WriteRankingSprites(const std::filesystem::path& ui);
// The item templates they use: the two vote items, a 30-day equipment piece.
std::string RankingItemTemplates();

}  // namespace sampledata
