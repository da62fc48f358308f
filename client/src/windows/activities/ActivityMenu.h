// The activity calendar (form "activity"): the recurring activities of
// "Data\activity.ini" on six tabs (by the player's level, four plain lists,
// by weekday), each row with its NPC as a link that walks the hero there,
// the selected row's description, sorting by any column and the forum page.
// A child of the main HUD; it sends and takes no message.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct Component;
struct ComponentEvent;
struct Form;
struct ScrollBar;
class HyperTextBox;

struct ActivityRecord {
  int32_t id = 0;
  int32_t level = 0;  // needed level
  int32_t icon = 0;
  uint8_t team = 0;  // 1: a team is needed
  std::string name, npc, place, desc;
  HyperTextBox* link = nullptr;  // the NPC as a link; none without an NPC
};

struct ActivityGroup {
  int32_t key = 0;  // a level (tab 0) or a weekday 1..7 (tab 3)
  std::vector<int32_t> ids;
};

class ActivityMenu {
 public:
  static constexpr int kTabs = 6;
  static constexpr int kRows = 10;

  static ActivityMenu* Create();
  static void Destroy(ActivityMenu* w);
  static ActivityMenu* Instance();  // the HUD's
  // Closes the calendar when open, else shows the tab and opens it.
  static void Toggle(int tab = 4, int key = 0);
  void ShowTab(int tab, int key);
  // Reads the table (sections by position); the lists stay empty without it.
  void Load(const char* path);
  // Sorts the shown list by a header ("name", "npc", "adress", "needlvl",
  // "needteam") in the process-wide direction, which then turns over.
  void SortBy(const char* column);
  // A click on row component n (1..10) at (x, y) within the row.
  void ClickRow(int n, int x, int y);
  // The scroll range follows the shown rows (kept at every row draw).
  void SyncScrollRange();
  void Update(int = 0, int = 0) {}
  bool OnPacket(const uint8_t*) { return false; }
  const ActivityRecord* FindRecord(int32_t id) const;
  // Today's weekday 1 (Monday) .. 7 (Sunday): the server's time in local
  // time when the HUD holds one, else the computer's clock in UTC.
  static int Weekday();

  static int sortDirection;  // +1 or -1, shared by every column

  std::vector<int32_t> ids[kTabs];           // tabs 1, 2, 4, 5
  std::vector<ActivityGroup> groups[kTabs];  // tabs 0 and 3, by key
  std::vector<ActivityRecord*> records;      // by id
  std::string forum;                         // empty without a "Main" section
  bool hasForum = false;
  int tab = 0;
  int selected = 0;
  std::vector<ActivityRecord*> shown;
  Form* form = nullptr;
  ScrollBar* bar = nullptr;
  Component* nameColumn = nullptr;
  Component* npcColumn = nullptr;

 private:
  ActivityMenu() = default;
  void Clear();
  int ScrollPos() const;
  static void OnRow(ComponentEvent* e, void* user);
  static void DrawRow(Component* c, int formX, int formY, int alpha, void* user);
  static void OnTag(ComponentEvent* e, void* user);
  static void DrawTag(Component* c, int formX, int formY, int alpha, void* user);
  static void OnClose(ComponentEvent* e, void* user);
  static void DrawDesc(Component* c, int formX, int formY, int alpha, void* user);
  static void OnHeader(ComponentEvent* e, void* user);
  static void OnTalk(ComponentEvent* e, void* user);
};
