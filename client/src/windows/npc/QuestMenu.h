// The quest book and the quest windows: the player's quests (done, accepted,
// available, special), the quest list window "mission2", the two tracking
// panels "questtrack" and "activitytrack", and the item mall as the hot
// keys reach it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "client/src/net/protocol.h"
#include "client/src/ui/interface.h"

struct QuestRecord;
struct ScrollBar;
class HyperTextBox;
class MsgBox;
class MapObj_NPC;

class QuestMenu {
 public:
  static void Open();
};

struct QuestObjective {
  char key[9] = {};     // "LevelUp" for the level goal
  char text[50] = {};   // a format with two "%d": current, target
  int32_t current = 0, target = 0, failValue = 0;
  // Tab, then the text filled with current and target.
  void DisplayText(char* out, size_t size) const;
};

struct Quest {
  QuestRecord* record = nullptr;  // not owned
  std::vector<QuestObjective*> objectives;
  uint32_t state = 0;     // special lists: 0 not taken, 1 accepted, 2 done; timed quests: accept time
  uint8_t announced = 0;  // completion announced
  uint8_t tracked = 0;    // on a tracking page

  ~Quest();
  int GetProgress() const;  // 0 in progress, 1 ready, 2 failed
  int CheckComplete(bool silent);
  void AddObjective(QuestObjective* o);
  void AddLevelObjective();
  void UpdateLevelObjective();
  bool AddToObjective(const char* key, int delta);
  bool SetObjective(const char* key, int value);
  void FreeObjectives();
  // Title lines of kind 0..3 into out (100 bytes); false without a name.
  bool GetTitle(int kind, char* out, size_t size) const;
};

// Fills a quest objective format: two "%d" take the numbers, "%%" gives one
// percent sign, every other "%" is copied as it stands.
void FormatObjective(char* out, size_t size, const char* format, int current, int target);

namespace QuestText {
void Description(const QuestRecord* q, char* out, size_t size);
void StartNpcLine(const QuestRecord* q, char* out, size_t size);
bool Objectives(const Quest* q, char* out, size_t size);
bool TrackLine(const Quest* q, char* out, size_t size);
bool AvailableTrackLine(const Quest* q, char* out, size_t size);
void AppendCategoryLabel(const QuestRecord* q, char* out, size_t size);
}  // namespace QuestText

struct TrackedActivity;

// A tracking panel: "questtrack" (kind 0, two pages) or "activitytrack" (kind 1).
class QuestTrackPanel {
 public:
  static QuestTrackPanel* Create(int maxLines, int kind, int pageCount);
  static void Destroy(QuestTrackPanel* p);
  void Refresh(int page);
  void SelectPage(int page);
  void PushQuest(Quest* q, int page);
  void PopQuest(Quest* q, int page);
  void UpdateActivities();
  void Collapse();
  void Expand();

  // The quest panel of the HUD's quest window, as the hot keys and the
  // character reach it.
  static void SetPage(int page);
  static void Refresh255();
  static int page;       // the quest panel's page
  static int pageCount;  // its page count

  int kind = 0;
  int maxLines = 5;
  int pages = 1;
  int current = 0;
  uint8_t collapsed = 0;
  uint8_t locked = 0;
  struct Form* form = nullptr;
  ScrollBar* bar = nullptr;
  HyperTextBox* box = nullptr;
  std::vector<Quest*> lists[2];
  std::vector<const TrackedActivity*> activities;
  char text[2048] = {};  // the text shown

 private:
  static void OnButton(struct ComponentEvent* e, void* user);
  static void OnText(struct ComponentEvent* e, void* user);
  static void DrawLock(Component* c, int formX, int formY, int alpha, void* user);
  static void DrawText(struct Component* c, int formX, int formY, int alpha, void* user);
};

class NewQuestListMenu {
 public:
  static constexpr int kRows = 18;
  static constexpr int kDoneSlots = 2048;

  static NewQuestListMenu* Create();
  static void Destroy(NewQuestListMenu* w);
  // The HUD's window; null without a HUD.
  static NewQuestListMenu* Instance();
  void Update(int mouseX = 0, int mouseY = 0);
  static void Toggle();
  static void Open();
  void SelectTab(int tab);
  void Select(int position);
  void ShowDetail();
  void OnQuestChanged(Quest* q);
  // The quest mark of an NPC (0 none, 1..6).
  static int UpdateNpcMarks(void* npc, const char* name);
  int NpcMark(const char* name) const;

  // The quest book.
  static int IsSpecialQuest(uint32_t id);  // 1, 2, 3 by id range, else 0
  int QuestState(uint32_t id) const;       // 1 done, 2 accepted, 0 neither
  Quest* FindEntry(uint32_t id) const;
  bool CanAccept(const QuestRecord* q) const;
  bool PrerequisitesMet(const QuestRecord* q, int list) const;
  void SplitPending(bool split, int list);
  void RebuildAvailable();
  void RebuildSpecialLists();
  void ClearAccepted();
  void AddQuest(uint32_t id, bool announce, bool complete);
  void RemoveQuest(uint32_t id, int result);
  void SetDoneList(const uint16_t* ids, uint32_t count);
  bool NeedsGatherItem(uint32_t key) const;
  // A bag change of items of this template: the gathering goals that count
  // them are written to the quest log, their quests refreshed and tracked.
  void CountGatherItem(uint32_t templateId);
  // Every NPC of the current map takes its mark anew (after a level change).
  static void RefreshAllNpcMarks();
  // 64/75..81 as the character's main-64 handler hands them over.
  void OnQuestMessage(int sub, const uint8_t* payload, size_t size);
  void RefreshMarks(const QuestRecord* q);

  std::vector<Quest*> acceptedMain, acceptedOther, available;
  std::vector<Quest*> special[3], pending[3];
  uint8_t splitDone = 0;
  uint16_t done[kDoneSlots] = {};
  std::vector<QuestRecord*> gather;

  // The window.
  std::vector<Quest*>* currentList = nullptr;
  static int currentTab;
  int selected = -2;
  uint8_t open = 0;
  uint32_t lastRowClick = 0;
  struct Form* form = nullptr;
  ScrollBar* listBar = nullptr;
  ScrollBar* descBar = nullptr;
  ScrollBar* goalBar = nullptr;
  HyperTextBox* descBox = nullptr;
  HyperTextBox* goalBox = nullptr;
  MsgBox* abandonBox = nullptr;
  uint32_t abandonQuest = 0;  // the quest the open abandon box asks about
  QuestTrackPanel* questPanel = nullptr;
  QuestTrackPanel* activityPanel = nullptr;

  std::vector<Quest*>* ListOfTab(int tab);
  Quest* SelectedEntry() const;
  void SendAbandon(uint32_t questId);
  void WalkToNpc(const char* name);
  void ToggleWindow();
  void OpenWindow();

 private:
  void SyncDetailButtons(Quest* e);
  static void OnButton(struct ComponentEvent* e, void* user);
  static void OnRow(struct ComponentEvent* e, void* user);
  static void OnBoxClick(struct ComponentEvent* e, void* user);
  // The detail group ("dialog", the two boxes with their bars, "close1").
  void ShowDetailGroup(bool shown);
  static void DrawRow(struct Component* c, int formX, int formY, int alpha, void* user);
  // The current tab's button lays frame 2 of its own picture over itself.
  static void DrawTab(struct Component* c, int formX, int formY, int alpha, void* user);
  static void DrawBox(struct Component* c, int formX, int formY, int alpha, void* user);
};

