// The title list "chenghao": the titles the player owns (64/66..68), the
// selected one's description, attributes and time left, wearing (64/69) or
// hiding a title; and the sworn-brotherhood window "jieyi" it opens, where
// the display of the brotherhood title and a personal title of two Chinese
// characters are chosen (65/102).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct Form;
struct Component;
struct ComponentEvent;
struct ScrollBar;
struct TextArea;
struct TitleRecord;
class RadioGroup;
class InputDialog;
class MsgBox;
class SpriteHandle;

class JieyiMenu {
 public:
  // The personal title: exactly two Chinese characters.
  static constexpr size_t kPersonalTitleBytes = 4;

  static JieyiMenu* Create();
  static void Destroy(JieyiMenu* m);
  // Takes the hero's choice and personal title, opens the form.
  void Open();
  // Each frame while the title list is open: the captions and the answer
  // of the pending input box.
  void Update();
  // The text is accepted as a personal title (a name the forbidden list
  // allows, of exactly four bytes).
  static bool IsPersonalTitleValid(const char* text);

  Form* form = nullptr;
  RadioGroup* choice = nullptr;  // "xs1", "xs2"
  Component* nameEdit = nullptr;  // "jy2"
  InputDialog* pendingInput = nullptr;
  MsgBox* pendingBox = nullptr;

 private:
  void Refuse();
  static void OnEvent(ComponentEvent* e, void* user);
};

struct TitleEntry {
  const TitleRecord* title = nullptr;
  char* prefix = nullptr;  // null: none
  int32_t expires = 0;     // server-clock seconds; 0 never
};

class TitleListMenu {
 public:
  static constexpr int kRows = 5;
  static constexpr size_t kListHeader = 3;  // count, current id
  static constexpr size_t kListEntry = 6;   // id, seconds left

  static TitleListMenu* Create();
  static void Destroy(TitleListMenu* m);
  void Update(int mouseX, int mouseY);

  // The character's chain hands the server's messages to the HUD's window
  // (nothing without one): 64/66 the whole list, 64/67 one title more,
  // 64/68 one title less.
  static void TakeList(const uint8_t* payload, size_t size);
  static void TakeTitle(uint16_t id, int32_t seconds);
  static void DropTitle(uint16_t id);
  // The hero now wears this title (-1 none).
  static void SelectWorn(int titleId);
  // Opens the HUD's list, or closes it when open (the attribute window's button).
  static void Toggle();

  void SetTitles(const uint8_t* payload, size_t size);
  void AddTitle(uint16_t id, int32_t seconds);
  void RemoveTitle(uint16_t id);
  void SetCurrent(int id);
  // The worn title as the name plate shows it; empty when none is worn.
  std::string GetCurrentText() const;
  // The six attribute lines of an entry ("s1".."s6"); null empties them.
  void ShowInfo(const TitleEntry* entry);
  // The text of a row: the prefix and the name, or the name.
  static std::string EntryText(const TitleEntry* entry);
  // The remaining time of the selected entry ("%d:%02d:%02d", "已过期"); empty without one.
  std::string TimeText() const;
  int Count() const { return static_cast<int>(titles.size()); }

  Form* form = nullptr;
  ScrollBar* listScroll = nullptr;
  SpriteHandle* selectionBar = nullptr;  // "MB_TASK_LINE.spr"
  JieyiMenu* jieyi = nullptr;
  std::vector<TitleEntry*> titles;  // in arrival order
  int selected = -1;
  int current = -1;
  TextArea* info = nullptr;  // on "infor", scrolled by "up2", "down2", "bar2", "area2"
  Component* infoComponent = nullptr;

 private:
  void UpdateScrollMaximum();
  void Select(int index);
  static void OnEvent(ComponentEvent* e, void* user);
  static void DrawRow(Component* c, int formX, int formY, int alpha, void* user);
  static void DrawTime(Component* c, int formX, int formY, int alpha, void* user);
};
