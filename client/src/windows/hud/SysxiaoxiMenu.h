// The system-messages window (form "sysxiaoxi"): four logs of texts the
// client showed the player, one per tab (0 level-up tips and play-time
// notices, 1 and 2 system messages, 3 friend notices); it owns the level-up
// tips window (form "lvluptishi"), whose tip for a new level comes from
// "LevelMsg.ini" and is announced by the icon "tishi1" of the map form.
#pragma once
#include <deque>
#include <string>
#include <vector>

#include "client/src/net/protocol.h"
#include "client/src/ui/interface.h"

class PageGroup;
class RichTextBox;
struct ScrollBar;

class LvluptishiMenu {
 public:
  static constexpr int kShownLines = 9;
  static LvluptishiMenu* Create();
  static void Destroy(LvluptishiMenu* w);
  // The tip of that level, when "LevelMsg.ini" has one: into the box and
  // list 0 of the system messages, the icon shown.
  void ShowTip(int level);
  void ShowIcon(bool shown);
  const std::string& tip() const { return tip_; }
  RichTextBox* box() const { return box_; }
  ScrollBar* scrollBar() const { return scroll_; }
  // The character's level-up: the tip of the HUD's window.
  static void OnLevelUp(int level);

 private:
  static void OnIcon(ComponentEvent* e, void* user);
  static void OnClose(ComponentEvent* e, void* user);
  static void DrawIcon(Component* c, int formX, int formY, int alpha, void* user);
  static void DrawText(Component* c, int formX, int formY, int alpha, void* user);
  static void UpdateForm(Form* f, int mouseX, int mouseY, void* user, InputEvent* mouse);
  Form* form_ = nullptr;
  ScrollBar* scroll_ = nullptr;
  RichTextBox* box_ = nullptr;
  int blink_[2] = {};  // the icons' draw counters
  std::string tip_;
};

class ReadmeMenu {
 public:
  static ReadmeMenu* Create();
  static void Destroy(ReadmeMenu* w);
  void Update(int = 0, int = 0) {}
  static void Toggle();  // the HUD's help button and its hot key

 private:
  static void OnButton(ComponentEvent* e, void* user);
  Form* form_ = nullptr;
};

class SysxiaoxiMenu {
 public:
  static constexpr int kLists = 4;
  static constexpr int kShownLines = 18;
  // Each list keeps at most this many texts: past it the oldest quarter goes.
  static constexpr size_t kKeptTexts = 200;
  static SysxiaoxiMenu* Create();
  static void Destroy(SysxiaoxiMenu* w);
  void Update(int = 0, int = 0) {}
  // Appends the text and a line break to list n (0..3); the shown list
  // follows to its end, another list keeps the view where it is.
  void AddLine(const char* text, int n);
  // Shows list n at its end, its tab chosen.
  void SelectList(int n);
  int shownList() const { return shown_; }
  // The first line shown of the shown list.
  int scroll() const;
  ScrollBar* scrollBar() const { return scroll_; }
  const std::deque<std::string>& list(int n) const { return lists_[n]; }
  LvluptishiMenu* tips() const { return tips_; }
  void Toggle();
  // Into the HUD's window when there is one.
  static void Post(const char* text, int n);

 private:
  static void DrawText(Component* c, int formX, int formY, int alpha, void* user);
  static void OnButton(ComponentEvent* e, void* user);
  static void OnTab(int page, void* user);
  static void UpdateForm(Form* f, int mouseX, int mouseY, void* user, InputEvent* mouse);
  Form* form_ = nullptr;
  LvluptishiMenu* tips_ = nullptr;
  PageGroup* tabs_ = nullptr;
  ScrollBar* scroll_ = nullptr;
  RichTextBox* boxes_[kLists] = {};  // one laid-out text per list
  int shown_ = 0;
  std::deque<std::string> lists_[kLists];  // the texts the boxes hold, each with its line break
};
