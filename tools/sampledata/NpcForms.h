// The NPC and quest windows as "Interface.IFP" sections, laid out from the
// names of their components: the NPC dialog "dialog", the quest dialog
// "taskchose", the quest list "mission2" and the two tracking panels
// "questtrack" and "activitytrack". A form is a list of rows; a row holds
// items left to right: captioned buttons, text lines, text areas, numbered
// grids of rows and vertical scroll bars (up, track, thumb, down).
#pragma once
#include <string>
#include <vector>

#include "tools/formats/ifp/IfpWriter.h"
#include "tools/formats/records/RecordWriter.h"
#include "tools/sampledata/ButtonSprites.h"
#include "tools/sampledata/ScreenAnchors.h"

namespace sampledata {

// The quests of the NPC "演示": main, side, timed and ring quests, and the
// special quests 950 and 951 (951 waits for 950). Quest 25 is the demo's.
std::vector<recordwriter::Quest> NpcQuests();

struct FormItem {
  enum Kind { kButton, kText, kArea, kBar, kGrid };
  Kind kind = kButton;
  std::string name;  // kBar: "up,down,thumb,track"; kGrid: the prefix of names 1..count
  int w = 60, h = 18;
  std::string caption;
  int count = 0;  // kGrid: rows, each w x h
};
using FormRow = std::vector<FormItem>;

struct FormLayout {
  std::string name;
  int x = 0, y = 0, width = 300;
  std::vector<FormRow> rows;
  std::string sprite;  // the panel, width x the height the rows take
};

// Lays out the rows: items 6 pixels apart, rows 4, the first row 26 pixels
// below the top. Calls put(name, type, x, y, w, h, caption) for every
// component; answers the form's height.
template <typename Put>
int LayoutRows(const FormLayout& form, Put put) {
  int y = 26;
  for (const FormRow& row : form.rows) {
    int x = 10, height = 0;
    for (const FormItem& item : row) {
      switch (item.kind) {
        case FormItem::kButton: put(item.name, 1, x, y, item.w, item.h, item.caption); break;
        case FormItem::kText: put(item.name, 2, x, y, item.w, item.h, item.caption); break;
        case FormItem::kArea: put(item.name, 3, x, y, item.w, item.h, item.caption); break;
        case FormItem::kBar: {
          std::string names[4];
          size_t at = 0;
          for (int i = 0; i < 4; ++i) {
            size_t comma = item.name.find(',', at);
            names[i] = item.name.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
            at = comma == std::string::npos ? item.name.size() : comma + 1;
          }
          // A bar without arrows leaves their names empty.
          if (!names[0].empty()) put(names[0], 1, x, y, 12, 12, "");
          put(names[3], 3, x, y + 12, 12, item.h - 24, "");
          put(names[2], 1, x, y + 12, 12, 12, "");
          if (!names[1].empty()) put(names[1], 1, x, y + item.h - 12, 12, 12, "");
          break;
        }
        case FormItem::kGrid:
          for (int n = 1; n <= item.count; ++n)
            put(item.name + std::to_string(n), 3, x, y + (n - 1) * item.h, item.w, item.h, "");
          break;
      }
      int h = item.kind == FormItem::kGrid ? item.h * item.count : item.h;
      height = height > h ? height : h;
      x += item.w + 6;
    }
    y += height + 4;
  }
  return y + 6;
}

inline FormItem Button(const std::string& name, const std::string& caption, int w = 48) {
  return {FormItem::kButton, name, w, 18, caption, 0};
}
inline FormItem Text(const std::string& name, int w, const std::string& caption = "") {
  return {FormItem::kText, name, w, 16, caption, 0};
}
inline FormItem Area(const std::string& name, int w, int h) { return {FormItem::kArea, name, w, h, "", 0}; }
inline FormItem Bar(const std::string& names, int h) { return {FormItem::kBar, names, 12, h, "", 0}; }
inline FormItem Grid(const std::string& prefix, int count, int w, int h) { return {FormItem::kGrid, prefix, w, h, "", count}; }

inline std::vector<FormLayout> NpcFormLayouts() {
  std::vector<FormLayout> out;
  out.push_back({"dialog", 150, 70, 320,
                 {{Text("name", 200), Button("close", "x", 18)},
                  {Area("dialogbox", 270, 230), Bar("up1,down1,bar1,bar1bak", 230)},
                  {Button("exit", "离开", 60)}},
                 "NPC_DIALOG_BG.spr"});
  out.push_back({"taskchose", 180, 60, 320,
                 {{Text("title", 240), Button("close", "x", 18)},
                  {Area("quyu", 270, 220), Bar("up,down,bar,barbak", 220)},
                  {Button("wancheng", "完成"), Button("queding", "确定"), Button("jieshou", "接受"), Button("guanbi", "关闭"),
                   Button("ok", "ok", 30)}},
                 "NPC_DIALOG_BG.spr"});
  out.push_back({"mission2", 60, 8, 640,
                 {{Button("btn1", "主线"), Button("btn2", "支线"), Button("btn3", "可接"), Button("btn4", "特殊"),
                   Button("btn5", "活动"), Text("title", 200), Button("close", "x", 18)},
                  {Grid("", 18, 200, 18), Grid("questenter", 18, 10, 18), Bar("up,down,bar,barbak", 324),
                   Area("dialog", 2, 2), Area("dialogbox", 300, 150), Bar("up1,down1,bar1,bar1bak", 150),
                   Button("close1", "x", 18)},
                  {Area("if", 300, 120), Bar("up2,down2,bar2,bar2bak", 120)},
                  {Button("exit", "放弃"), Button("action", "活动"), Button("follow", "追踪"), Button("nofollow", "取消追踪", 64)}},
                 "NPC_QUEST_BG.spr"});
  // The quest tracker keeps to the left edge, below a team of three and above
  // the chat, off the field round the hero.
  out.push_back({"questtrack", 2, 132, 168,
                 {{Button("up", "-", 18), Button("quest", "任务", 40), Button("lock", "锁", 24), Button("rwzhuizong", "追踪", 30),
                   Button("rwkejie", "可接", 30)},
                  {Area("db", 150, 136), Bar(",,bar1,bar1bak", 136)}},
                 ""});
  // Below the bar's side buttons, clear of the bar and the right edge. The
  // activity list has no title row of its own: the quest tracker's "- 任务 锁"
  // is the one tracking bar on the screen.
  out.push_back({"activitytrack", 620, 426, 168,
                 {{Area("db", 150, 80), Bar(",,bar1,bar1bak", 80)}},
                 ""});
  return out;
}

// The component's place inside its form; false when the form has no such component.
inline bool NpcComponentRect(const std::string& form, const std::string& component, int* x, int* y, int* w, int* h) {
  bool found = false;
  for (const FormLayout& l : NpcFormLayouts()) {
    if (l.name != form) continue;
    LayoutRows(l, [&](const std::string& name, int, int cx, int cy, int cw, int ch, const std::string&) {
      if (name != component || found) return;
      *x = cx, *y = cy, *w = cw, *h = ch;
      found = true;
    });
  }
  return found;
}

inline void AddNpcForms(ifpwriter::File& f, bool sprites) {
  for (const FormLayout& l : NpcFormLayouts()) {
    auto& form = f.Form(l.name, sprites ? l.sprite : std::string()).Pos(l.x, l.y);
    // The activity tracker keeps the bottom right corner in every layout.
    if (l.name == "activitytrack") Anchor(form, l.x, l.y, ScreenEdge::kBottomRight);
    LayoutRows(l, [&](const std::string& name, int type, int x, int y, int w, int h, const std::string& caption) {
      auto& c = f.Component(l.name + "_" + name, type).Pos(x, y).Size(w, h);
      if (!caption.empty()) c.Caption(1, caption).Color(240, 230, 200);
      // The quest list's tabs: frame 2 marks the current one.
      const bool tab = l.name == "mission2" && name.size() == 4 && name.compare(0, 3, "btn") == 0;
      if (sprites && type == 1) c.Sprite(tab ? std::string("NPC_QUEST_TAB.spr") : ButtonSprite(w, h));
    });
  }
}

}  // namespace sampledata
