// The shortcut bar: ten slots along the bottom of the HUD and an optional
// second row of ten above them, holding items and skills that a click or a
// hot key uses, and the traffic light of the network latency. The server
// keeps the twenty shortcuts: it sends them all (64/21) and is told every
// change of a slot (64/34).
#pragma once
#include <cstddef>
#include <cstdint>

struct Form;
struct Component;
struct ComponentEvent;

enum ShortcutKind : uint8_t { kShortcutNone = 0, kShortcutTemplate = 1, kShortcutSkill = 2, kShortcutSerial = 3 };

struct ShortcutEntry {
  uint32_t id = 0xFFFF;  // 0xFFFF: empty
  uint8_t kind = 0;
};

class ShortCutMenu {
 public:
  static constexpr int kSlots = 20;
  static constexpr uint32_t kEmpty = 0xFFFF;
  static constexpr size_t kListSize = 100;  // 64/21: twenty {u32 id, u8 kind}

  static ShortCutMenu* Create();
  static void Destroy(ShortCutMenu* bar);

  // Stores (id, kind) in slot 0..9 of a row and tells the server (64/34);
  // a skill also becomes the current skill.
  void UseShortcut(int slot, uint32_t id, uint8_t kind, int secondRow);
  // Uses the shortcut of slot 0..9 of a row; casts a skill when useNow.
  void Activate(int slot, int useNow, int secondRow);
  // The server's twenty shortcuts (64/21 payload); a short list is ignored.
  void SetAll(const uint8_t* list, size_t size);
  void ReplaceId(uint32_t oldId, uint8_t kind, uint32_t newId, uint8_t newKind);
  void ClearAll();
  // The server forgot the learned skills (77/3): the skill slots empty; it
  // keeps its own list, so nothing is sent.
  void ResetSkills();
  ShortcutEntry* GetEntry(int slot, int secondRow);
  void SetPage(int page);
  // Shows the second row unless hide; remembered in the settings.
  void ShowSecondRow(bool hide);

  // The HUD's bar, null outside the game; the hot keys, scripts and the
  // character's handlers reach it through these.
  static ShortCutMenu* Current();
  static void UseSlot(int slot, int useNow, int secondRow);
  static void UseShortcut(int slot, int id, int kind);
  static void OnPacket(const uint8_t* payload, size_t size);
  // A drag from the bar dropped outside every form: the source slot empties.
  static void DropOnWorld();

  // The chat's two movable parts follow the second row (the chat sets it).
  static void (*moveChatParts)(int dy);
  int chatShift = 0;  // what the bar has moved the chat by, in total

  // Drag source codes: the bag's and the bar's own.
  static constexpr uint8_t kBagSource = 1, kDragSource = 4;
  // A left press on a filled slot starts a drag; a release on a slot takes
  // what is dragged (a drag from another slot swaps the two).
  void BeginDrag(int index);
  void Drop(int index);
  // The drag source slot (0..19), -1 when none.
  int dragSource = -1;
  int lastUsed = -1;
  int rowState = 0;
  int page = 0;
  Form* form = nullptr;
  ShortcutEntry entries[kSlots];

  // The component hooks.
  static void DrawSlot(Component* c, int formX, int formY, int alpha, void* user);
  static bool DrawSlotTip(Component* c, int x, int y, int alpha, void* user);
  static void OnSlotEvent(ComponentEvent* e, void* user);
  static void OnUpClick(ComponentEvent* e, void* user);
  static void OnDownClick(ComponentEvent* e, void* user);
  static void DrawLatencyLight(Component* c, int formX, int formY, int alpha, void* user);
  static bool DrawLatencyTip(Component* c, int x, int y, int alpha, void* user);

 private:
  void Send(int index);
  int SlotIndex(const Component* c) const;
  int baseY_ = 0;  // "dbmainzs" and "round" as the interface file places them
  int baseRoundY_ = 0;
};

// Latency light shown for a latency: 0 green, 1 yellow, 2 red.
int LatencyLightIndex(int32_t ms);
