// Team loot: the pending decisions on items the team picked up (form
// "assign", three rows, two minutes each; need, greed, give up, or the
// leader's assignment to a nearby member) and the leader's loot rules on
// the member popup's form "pop2".
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

struct Form;
struct Component;
struct ProgressBar;

class LootSettingPanel {
 public:
  static LootSettingPanel* Create(Form* form);
  static void Destroy(LootSettingPanel* panel);
  static void SetVisible(LootSettingPanel* panel, bool show);
  static bool IsVisible(const LootSettingPanel* panel) { return panel && panel->shown; }
  // Values below 0 are left as they are; nothing is sent.
  static void SetValues(LootSettingPanel* panel, int quality, int pickup, int assign);
  static void SetEditable(bool editable);
  // The team window's panel, or null.
  static LootSettingPanel* Instance();
  // A click on a drop-down button or an option (what the hooks run).
  void OnClick(Component* c);

  Form* form = nullptr;
  int open = 0;  // 0 none, 1 quality, 2 pickup, 3 assignment
  bool shown = false;
  int quality = 2, pickup = 1, assign = 0;
};

struct LootRequest {
  uint32_t requestId = 0;
  uint32_t itemId = 0;
  uint8_t kind = 0;  // 0 leader assignment, 1 notice, 2 roll
  uint32_t start = 0;
  uint8_t answered = 0;
  uint32_t elapsed = 0;
  std::vector<uint32_t> candidates;
};

class LootRollMenu {
 public:
  static constexpr uint32_t kTimeLimitMs = 120000;
  static LootRollMenu* Create();
  static void Destroy(LootRollMenu* menu);
  void Init() {}
  void Update(int = 0, int = 0);
  bool OnPacket(const uint8_t* frame);
  // Frees every pending request (a map was loaded).
  void ClearAll();
  static LootRollMenu* Instance();

  // The answers, by request kind: slot 0 give up / mark / pass, 1 assign /
  // greed, 2 need.
  void Answer(LootRequest& r, int slot, uint32_t memberId = 0);
  void BindRows();
  void OpenAssignList(int row);
  void OnAssignEntry(int entry);
  void OnRowButton(Component* c);

  Form* form = nullptr;        // "assign"
  Form* assignForm = nullptr;  // "assignlistbox"
  std::vector<LootRequest> requests;
  bool dirty = true;
  int boundRequest[3] = {-1, -1, -1};  // index into requests, -1 none
  uint32_t remaining[3] = {};
  uint32_t barMax = kTimeLimitMs;
  ProgressBar* bars[3] = {};
  int assignOwner = -1;  // the row whose list is shown
  std::vector<uint32_t> assignIds;
};
