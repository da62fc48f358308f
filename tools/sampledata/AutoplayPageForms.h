// The advanced auto-play window's five pages "auto1".."auto5" as
// "Interface.IFP" sections: recovery, fighting, team and exit, items, and
// the advanced option, each with the tab row "page%da"/"page%db", "close"
// and "start", and every component the window binds.
#pragma once
#include <filesystem>
#include <string>

#include "tools/formats/ifp/IfpWriter.h"

namespace sampledata {

// Lays out five forms at one shared screen position, so that changing tabs does not move the
// window. A set of small helpers each writes one kind of control, and the pages are then built in
// turn from them. The helpers prefix component names with the page held in a shared string, which
// page() sets, so page(n) has to run before the controls of that page. Names such as "choose1" or
// "time1" can therefore recur on several pages without clashing.
constexpr int kAutoPageX = 380, kAutoPageY = 70;

// "BT3_CHOOSE1.spr" and the page background (autoplaypages.cpp), and
// "data\AutoAtkPlayerMap.txt" under the run folder.
bool WriteAutoplayPageFiles(const std::filesystem::path& root, const std::filesystem::path& ui);

// The sprites flag only decides whether the page background has a sprite name or an empty one;
// component names and positions are the same either way.
inline void AddAutoplayPageForms(ifpwriter::File& f, bool sprites) {
  // Read by name() at each call through a reference capture. A component added before the first
  // page() would get a name that starts with a bare "_".
  std::string form;
  auto name = [&](const std::string& n) { return form + "_" + n; };
  auto button = [&](const std::string& n, int x, int y, int w, const char* caption) {
    f.Component(name(n), 1).Pos(x, y).Size(w, 18).Color(219, 201, 141).Caption(1, caption);
  };
  auto box = [&](const std::string& n, int x, int y, const char* caption) {
    // The box itself carries no caption: its text stands beside it.
    f.Component(name(n), 1).Pos(x, y).Size(14, 14).Color(255, 255, 255);
    // An empty caption adds no text component, which the rows of bare radios on page 2 rely on.
    if (!*caption) return;
    // The width counts bytes, not characters: in UTF-8 a Chinese character takes three, so "药完停止"
    // is 12 bytes and gets 48 pixels.
    f.Component(name(n + "_t"), 2).Pos(x + 16, y).Size(static_cast<int>(std::string(caption).size()) * 4, 14)
        .Color(230, 230, 230).Caption(0, caption);
  };
  auto slot = [&](const std::string& n, int x, int y) { f.Component(name(n), 3).Pos(x, y).Size(32, 32); };
  auto label = [&](const std::string& n, int x, int y, int w, const char* caption) {
    f.Component(name(n), 2).Pos(x, y).Size(w, 16).Color(240, 240, 240).Caption(0, caption);
  };
  auto edit = [&](const std::string& n, int x, int y, int w, int type, int length) {
    f.Component(name(n), 0).Pos(x, y).Size(w, 16).Color(255, 255, 255).Set("EditType", type)
        .Set("CaptionMaxLength", length);
  };
  // The left arrow ends at 164 and the track runs from 166 to 286, which leaves two pixels before
  // each arrow. The track sits at y + 4 because it is 10 high and the thumb 18, so both share a
  // centre line.
  auto slider = [&](int n, int y) {
    const std::string s = std::to_string(n);
    button("zuo" + s, 150, y, 14, "<");
    f.Component(name("area" + s), 3).Pos(166, y + 4).Size(120, 10);
    f.Component(name("bar" + s), 1).Pos(166, y).Size(10, 18);
    button("you" + s, 288, y, 14, ">");
    label("per" + s, 306, y, 30, "50");
  };
  // A list of rows with a scroll bar at its right.
  auto rows = [&](const std::string& prefix, int count, int x, int y, int w, const std::string& up,
                  const std::string& down, const std::string& bar, const std::string& area) {
    for (int i = 1; i <= count; ++i) f.Component(name(prefix + std::to_string(i)), 2).Pos(x, y + 18 * (i - 1)).Size(w, 18)
        .Color(240, 240, 240);
    // An empty `up` means a list without a scroll bar; the other three names are then ignored.
    if (up.empty()) return;
    button(up, x + w, y, 12, "^");
    // The track fills what the two 18-pixel arrows leave: five rows are 90 high, so it gets 54.
    // The height is positive only from three rows upwards.
    f.Component(name(area), 3).Pos(x + w, y + 18).Size(12, 18 * count - 36);
    f.Component(name(bar), 1).Pos(x + w, y + 18).Size(12, 12);
    button(down, x + w, y + 18 * count - 18, 12, "v");
  };
  // A drop-down list: its caption, the opened panel with rows, the highlight.
  auto combo = [&](const std::string& caption, const std::string& list, const std::string& rowPrefix, int count,
                   const std::string& highlight, int x, int y, const std::string& barPrefix) {
    f.Component(name(caption), 1).Pos(x, y).Size(70, 18).Color(240, 240, 200);
    f.Component(name(list), 2).Pos(x, y + 18).Size(70, 18 * count);
    f.Component(name(highlight), 2).Pos(x, y + 18).Size(70, 18);
    // With no prefix, a four-row list gets a scroll bar under the plain names "up", "down", "bar"
    // and "area", so a page can hold only one such list before names repeat. Shorter ones fall to
    // the last branch and have no bar. Rows are 58 wide beside a bar, since 58 + 12 fills the
    // 70-pixel panel.
    if (barPrefix.empty() && count == 4)
      rows(rowPrefix, count, x, y + 18, 58, "up", "down", "bar", "area");
    else if (!barPrefix.empty())
      rows(rowPrefix, count, x, y + 18, 58, barPrefix + "up", barPrefix + "down", barPrefix + "bar", barPrefix + "area");
    else
      rows(rowPrefix, count, x, y + 18, 70, "", "", "", "");
  };
  const char* titles[5] = {"恢复", "战斗", "组队", "物品", "高级"};
  auto page = [&](int n) {
    form = "auto" + std::to_string(n);
    f.Form(form, sprites ? "AUTO_PAGE_BG.spr" : "").Pos(kAutoPageX, kAutoPageY);
    f.Component(name("bg"), 2).Pos(0, 0).Size(360, 440);
    // The fifth tab runs from 274 to 336, exactly where "close" begins, so wider tabs or steps
    // would overlap it.
    for (int t = 1; t <= 5; ++t) {
      // "a" is the tab shown as chosen, "b" the one that switches.
      f.Component(name("page" + std::to_string(t) + "a"), 2).Pos(10 + 66 * (t - 1), 24).Size(62, 18)
          .Color(255, 230, 120).Caption(1, titles[t - 1]);
      button("page" + std::to_string(t) + "b", 10 + 66 * (t - 1), 24, 62, titles[t - 1]);
    }
    button("close", 336, 4, 16, "x");
    button("start", 150, 412, 60, "开始");
  };

  page(1);
  // Each slot with its name above it, each slider with what it sets at its left.
  label("hp11_t", 20, 46, 34, "红药1"), label("hp12_t", 60, 46, 34, "红药2");
  label("mp11_t", 20, 94, 34, "蓝药1"), label("mp12_t", 60, 94, 34, "蓝药2");
  label("hp21_t", 20, 142, 34, "宠红"), label("mp21_t", 60, 142, 34, "宠蓝");
  label("zhuangbei_t", 20, 190, 74, "修理");
  slot("hp11", 20, 62), slot("hp12", 60, 62), slot("mp11", 20, 110), slot("mp12", 60, 110);
  slot("hp21", 20, 158), slot("mp21", 60, 158), slot("zhuangbei", 20, 206);
  const char* bars[7] = {"红药1", "红药2", "蓝药1", "蓝药2", "宠红", "宠蓝", "耐久"};
  for (int n = 1; n <= 7; ++n) {
    // The "_t" keeps this caption apart from the value label "per1" to "per7" that slider() adds.
    label("per" + std::to_string(n) + "_t", 106, 50 + 22 * (n - 1), 42, bars[n - 1]);
    slider(n, 50 + 22 * (n - 1));
  }
  box("choose1", 120, 216, "药完停止"), box("choose2", 220, 216, "召回宠物");
  box("choose3", 120, 240, "使用状态"), box("choose4", 220, 240, "限本地图");
  label("item_t", 20, 260, 240, "状态物品（分钟）");
  for (int n = 1; n <= 4; ++n) {
    slot("item" + std::to_string(n), 20 + 60 * (n - 1), 278);
    // The field starts four pixels below its slot: 278 + 32 + 4 = 314.
    edit("time" + std::to_string(n), 20 + 60 * (n - 1), 314, 32, 2, 3);
  }

  page(2);
  label("place", 20, 50, 200, "");
  button("btn1", 230, 48, 70, "设为中心");
  // The first digit is the radio group and the second the choice: "radio11" to "radio13" here,
  // then "radio21" and "radio22", then "radio31" to "radio35".
  for (int n = 1; n <= 3; ++n) box("radio1" + std::to_string(n), 20 + 40 * (n - 1), 72, "");
  box("choose11", 150, 72, "回起点"), box("choose13", 230, 72, "跟随队长");
  box("radio21", 20, 92, ""), box("radio22", 60, 92, "");
  for (int n = 1; n <= 4; ++n) box("choose2" + std::to_string(n), 100 + 30 * (n - 1), 92, "");
  box("choose31", 230, 92, "爆发");
  for (int n = 1; n <= 5; ++n) box("radio3" + std::to_string(n), 20 + 30 * (n - 1), 112, "");
  box("choose41", 180, 112, "复活宠物"), box("choose42", 260, 112, "召唤");
  box("choose51", 20, 132, "技能"), box("choose61", 100, 132, "群攻"), box("choose71", 180, 132, "爆发技"),
      box("fb", 260, 132, "阻挡");
  label("skill_t", 20, 152, 170, "技能（间隔秒）");
  label("skill6_t", 20, 222, 170, "技能（间隔秒）");
  for (int n = 1; n <= 10; ++n) {
    // Five slots to a row: n = 6 wraps to x = 20, y = 238, and n = 10 lands at x = 156. The
    // 70-pixel row step leaves room for the slot, its seconds field and the second heading at 222.
    const int x = 20 + 34 * ((n - 1) % 5), y = 168 + 70 * ((n - 1) / 5);
    slot("skill" + std::to_string(n), x, y);
    edit("time" + std::to_string(n), x, y + 34, 32, 2, 3);
  }
  label("fuhuo_t", 200, 156, 60, "复活秒数");
  edit("fuhuotime", 264, 156, 40, 2, 3);
  // Four rows and no prefix, so this list takes the plain scroll bar names; the three-row list
  // after it has no bar.
  combo("cw", "cwlist", "cw", 4, "listeff", 200, 180, "");
  combo("cwms", "cwmslist", "cwms", 3, "mslisteff", 280, 180, "");
  for (int k = 1; k <= 4; ++k) {
    const std::string m = "m" + std::to_string(k);
    // The caption is "m1" and its rows "m11" to "m14", so one-digit and two-digit names stay
    // distinct. The opened panel spans 328 to 400 and clears the "start" button at 412.
    combo(m, m + "list", m, 4, m + "listeff", 20 + 84 * (k - 1), 310, m);
  }

  page(3);
  button("add", 200, 50, 40, "添加");
  button("del", 250, 50, 40, "删除");
  edit("name", 20, 50, 170, 0, 16);
  // The rows become "name1" to "name5"; the bare "name" is the input field above them.
  rows("name", 5, 20, 72, 150, "up1", "down1", "bar1", "area1");
  box("choose1", 200, 76, "自动组队"), box("choose2", 200, 96, "邀请玩家"), box("choose3", 200, 116, "只邀名单");
  box("choose4", 200, 136, "自动分配");
  for (int n = 1; n <= 4; ++n) box("radio" + std::to_string(n), 20 + 40 * (n - 1), 170, "");
  box("choose5", 20, 196, "自动回复");
  edit("shuru", 120, 196, 200, 0, 60);
  box("choose6", 20, 220, "关键字退出");
  edit("shuru2", 120, 220, 200, 0, 30);
  box("choose7", 20, 244, "定时退出");
  edit("shuru3", 120, 244, 40, 2, 4);
  edit("shuru4", 180, 244, 40, 2, 4);
  box("choose8", 20, 268, "退出关机");

  page(4);
  box("renwu", 20, 50, "人物拾取");
  const char* colours[5] = {"白", "蓝", "绿", "黄", "紫"};
  // Yields "choose11" to "choose15", distinct from the "choose1" button below; the kinds likewise
  // become "choose21" to "choose26" beside the box "choose2".
  for (int n = 1; n <= 5; ++n) box("choose1" + std::to_string(n), 20 + 50 * (n - 1), 76, colours[n - 1]);
  const char* kinds[6] = {"钱", "材料", "原料", "宝石", "书", "其他"};
  for (int n = 1; n <= 6; ++n) box("choose2" + std::to_string(n), 20 + 50 * (n - 1), 100, kinds[n - 1]);
  button("choose1", 280, 124, 60, "应用");
  box("choose2", 20, 150, "自动丢弃");
  edit("name", 20, 172, 170, 0, 16);
  button("add", 200, 172, 40, "添加");
  button("del", 250, 172, 40, "删除");
  rows("item", 5, 20, 196, 150, "up", "down", "bar", "area");
  // The covers over the drop settings until pick-up is learned.
  f.Component(name("gai1"), 2).Pos(16, 146).Size(330, 24).Color(120, 120, 120);
  // Starts where the first cover ends, at 170, and reaches 290, just past the last item row at
  // 286. Controls added to the drop settings must stay within these bounds to be covered.
  f.Component(name("gai2"), 2).Pos(16, 170).Size(330, 120).Color(120, 120, 120);

  page(5);
  box("advance", 20, 52, "高级挂机");
  label("time1", 120, 52, 120, "");
  label("time2", 120, 72, 120, "");
  label("hp_t", 20, 84, 34, "队红"), label("fuhuo_t", 60, 84, 34, "复活");
  slot("hp", 20, 100), slot("fuhuo", 60, 100);
  // Placed by hand because slider() has fixed x positions and numbered names such as "zuo1", while
  // this one uses "left", "right" and "per".
  f.Component(name("area2"), 3).Pos(120, 112).Size(120, 10);
  f.Component(name("bar2"), 1).Pos(120, 108).Size(10, 18);
  button("left", 102, 108, 14, "<");
  button("right", 244, 108, 14, ">");
  label("per", 262, 108, 30, "50");
  box("choose16", 20, 148, "攻击玩家");
  box("choose12", 20, 172, "采集");
}

}  // namespace sampledata
