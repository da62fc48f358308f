// The fifteen one-item forging windows as records: each opens its form with
// an embedded bag panel and lives in its own slot of the character's
// NPC-service slots. Their own work (slots, confirmations, progress, the
// requests) grows in place.
#pragma once
#include <cstddef>
#include <cstdint>

struct Form;
class BagMenu;

class ForgeWindow {
 public:
  int tab = -1;
  Form* form = nullptr;     // the window's form, none when the interface lacks it
  BagMenu* bag = nullptr;   // the embedded bag panel
  bool closed = false;      // the panel's "Close" was clicked
  // Set while the holder closes all its windows: a window that tells the
  // server of its end does so then too (not when another window replaces it).
  static inline bool freeingAll = false;
  // Gives the held item back to the bag; false when the window keeps it.
  virtual bool ReturnItem();
  // The panel's "Close": the form closes, the record stays in its slot until
  // the holder (for the windows it watches) or the next forging window frees it.
  virtual void Close();
  // Another forging window takes this one's place: closed without telling
  // the server.
  virtual void Dismiss() {}
  // The holder's poll, per frame: true while the window stays.
  virtual bool Update() { return !closed; }
  // The messages of the window's main command the holder passes on.
  virtual bool OnPacket(const uint8_t* frame, size_t size) { return false; }
  // The window's own components, hooked once the bag panel is made.
  virtual void Build() {}
  virtual ~ForgeWindow() = default;  // freed through FreeForgeWindow

 protected:
  explicit ForgeWindow(int ownTab) : tab(ownTab) {}
};

// What the windows of a tab are: form, holder slot, class name and the
// header-only request that asks the server to open it.
struct ForgeTabInfo {
  const char* form;
  int slot;
  const char* name;
  uint8_t requestMain, requestSub;
};
// Tab 0..14; none outside.
const ForgeTabInfo* ForgeTabOf(int tab);

// The window of a tab in the character's slots, or none.
ForgeWindow* ForgeWindowAt(int tab);
// Makes the window of a tab (bag panel, operation mode, open form) and
// stores it in its slot; none for a tab outside 0..14 or without a character.
ForgeWindow* CreateForgeWindow(int tab);
// Closes and frees a window (no close message); its slot is cleared.
void FreeForgeWindow(ForgeWindow* window);
// The holder's close-all: every forging window in these slots is freed and
// its slot cleared.
void FreeForgeWindows(void* slots[]);
// The holder's poll of one slot: a forging window there that was closed is
// freed and its slot cleared; true when that happened (the holder then tells
// the server).
bool FreeClosedForgeWindow(void* slots[], int slot);
// Items dragged out of a forging window's slot: the identify (20) and
// engrave (22) windows, recast (9), attribute transfer (10, slot 0 or 1),
// secret-book transform (15) and random exchange (14). Dropped on bag cell
// `cell`, the window gives the item back into that cell; false (the item
// stays in the window) when the window runs, lacks the item or the source
// is none of these.
bool IsForgeSlotDrag(int source);
bool ReturnDraggedForgeItem(int source, uint32_t serial, int slotNumber, int cell);
// The character's per-frame step: the four gem windows' updates.
void UpdateGemWindows();
// Messages by which the server opens a forging window (the answers to the
// openers' requests): the window is made in its slot, or the opener runs.
// True when the message is one of them; `consumed` is what the holder answers.
bool ForgeWindowsOnPacket(const uint8_t* frame, size_t size, bool* consumed);
