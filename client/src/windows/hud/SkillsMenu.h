// The skill window "Skills": the class's skills on five tabs, 24 slots a
// view laid out as a tree, activation and upgrades for skill points after a
// question, the spent and the free points, and learned skills dragged to the
// shortcut bar. Tab 3 is the cultivation window, tab 2 the meridian window;
// this window owns both. It also keeps the offered and learned skills that
// the shortcut bar and auto-play look up.
#pragma once
#include <cstdint>
#include <vector>

struct Component;
struct ComponentEvent;
struct Form;
struct Sprite;
struct SkillRecord;
struct LearnedSkill;
class MsgBox;
class XiulianMenu;
class JingmaiMenu;

// One skill of a tab, as the server's records carry it (17 bytes packed).
struct LearnedSkillEntry {
  uint8_t number = 0;  // the player's slot number of the skill
  uint16_t id = 0;
  uint16_t usesLeft = 0;
  uint32_t expiry = 0;
  uint32_t proficiency = 0;  // the cultivation level of a cultivation skill
  int32_t treasure = -1;     // -1: not a treasure's skill
};

class SkillsMenu {
 public:
  static constexpr int kSlots = 24;
  static constexpr int kTabs = 5;

  static SkillsMenu* Create();
  static void Destroy(SkillsMenu* w);
  void Update(int = 0, int = 0);
  bool OnPacket(const uint8_t*) { return false; }

  // The HUD's window, as the hot keys, the scripts and the character's
  // handlers reach it (nothing without a HUD).
  static void Toggle();
  static void ShowPage(int tab, int flag);
  // Rebuilds the offered skills of the class (keep 1: adds a new class's
  // skills to what is there).
  static void Refresh(int keep = 0);
  static void AddSkill(const LearnedSkill* learned, int flag);
  static void RemoveSkill(uint16_t skillId);
  static void SetPoints(int points);  // the free skill points (64/73)
  static void AddPoints(int points);  // a level that grants points (77/9)
  static LearnedSkillEntry* FindSkillById(uint32_t key);
  static LearnedSkillEntry* FindSkillBySlot(int number);
  static SkillsMenu* Instance();

  void ToggleOpen();
  void Open();
  void Close();
  void Show(int tab, int flag);
  void Rebuild(int keep);
  void Add(const LearnedSkillEntry* entry, int flag);
  void Remove(const LearnedSkillEntry* entry);
  int AvailablePoints() const;
  // The slot's add button was clicked: refusals or the question.
  void ConfirmUpgrade(int index);
  // Computes a slot's flags and its add button as drawing does.
  void LayOutSlot(int index);

  Form* form = nullptr;
  int viewOffset = 0;
  Component* slots[kSlots] = {};
  Component* addButtons[kSlots] = {};
  Component* points = nullptr;
  std::vector<LearnedSkillEntry*>* current = nullptr;
  std::vector<LearnedSkillEntry*> tabs[kTabs];  // owned copies; null: an empty slot
  std::vector<int> arrows;      // per slot: 0 none, 1 short, 2 long
  std::vector<int> thresholds;  // skill points per row
  Sprite* arrowSprites[2] = {};
  XiulianMenu* xiulian = nullptr;
  JingmaiMenu* jingmai = nullptr;
  MsgBox* box = nullptr;
  uint32_t spent = 0;
  uint8_t grey = 0;
  uint8_t learned[kSlots] = {};
  uint8_t learnable[kSlots] = {};
  uint8_t arrowLit[20] = {};
  uint8_t tab = 0;
  uint8_t tier = 0;

 private:
  void MergeLearned(const LearnedSkillEntry* entry);
  void SendRequest(int index);
  LearnedSkillEntry* EntryAt(int index) const;
  int Threshold(int row) const;
  int ArrowAt(int index) const;
  static void DrawSlot(Component* c, int formX, int formY, int alpha, void* user);
  static bool DrawSlotTip(Component* c, int x, int y, int alpha, void* user);
  static void OnSlotEvent(ComponentEvent* e, void* user);
  static void OnAddClick(ComponentEvent* e, void* user);
  static void OnTabClick(ComponentEvent* e, void* user);
  static void OnClose(ComponentEvent* e, void* user);
  static void DrawUsedPoints(Component* c, int formX, int formY, int alpha, void* user);
};

