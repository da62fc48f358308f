// The bag window: 42 item cells on six pages over the character's bag, with
// tidy, split, drop, decompose and the other buttons. The HUD makes one on
// the form "bag"; warehouse, plot storage, shop and forge windows make one
// on their own form as an embedded bag panel (their forms carry the same
// component names) and read its pending item themselves.
#pragma once
#include <cstddef>
#include <cstdint>

#include "client/src/net/login/SafeLockWindows.h"

struct Form;
struct Component;
struct ComponentEvent;
class MsgBox;
class InputDialog;
class PageGroup;
class Item;
class ItemList;

using BagCloseHook = void (*)(uintptr_t owner);

class BagMenu {
 public:
  static constexpr int kCells = 42;
  static constexpr int kPages = 6;
  static constexpr uint32_t kDoubleClickMs = 500;
  static constexpr uint32_t kNone = 0xFFFFFFFFu;

  static BagMenu* Create(const char* formName, BagCloseHook closeHook);
  static void Destroy(BagMenu* bag);
  // Closes the form when open, else opens it on the current bag page.
  virtual void Toggle();
  virtual ~BagMenu() = default;
  static void Open(BagMenu* bag);
  // What "Close" does: the close hook with the owner value, else the form closes.
  static void Close(BagMenu* bag);
  static void Update(BagMenu* bag);
  // The split box alone: panels of other windows run it from their update.
  static void UpdateSplit(BagMenu* bag);
  // Main 89: every sub is taken (16: the item may not be decomposed).
  static bool OnPacket(BagMenu* bag, const uint8_t* frame, size_t size);
  // The shop's currency label: 0 money, 1 merit.
  static void SetPointKind(BagMenu* bag, int kind);
  bool PollDropConfirm(uint32_t serial);
  bool PollDecomposeConfirm(uint32_t serial);
  void OpenDropConfirm();
  // A bag item dragged out onto the map: the main bag asks the discard
  // question (false when it has no such item or already asks).
  static bool DropOnWorld(uint32_t serial, int listIndex);
  void OpenDecomposeConfirm();
  void OpenSplitDialog();
  bool ConfirmBindOnEquip(Item* item);
  // A dragged item let go over a cell (list index and slot of the cell).
  void DropOnCell(int listIndex, int slot);
  // Sorts the bag and merges its stacks.
  void Tidy();
  void MergeStacks();
  void ClearPending() { pendingSerial = kNone; }
  // fromWorld: the item was let go over the world (the in-use text differs).
  void AskDrop(Item* item, int listIndex, bool fromWorld = false);

  // The bag window the HUD made (null without a HUD) and the hot key's and
  // the script's calls on it.
  static BagMenu* Main();
  static void SetMain(BagMenu* bag);
  static void ToggleMain();
  static void OpenMain();
  // The "money" text of the bag window (the money label refreshes itself).
  // The page every bag window opens on (0..5).
  static int CurrentPage();
  // Called by each forging window when it is made, with its tab and form:
  // the main bag closes and the window of the last mode gives way.
  static void SetOperationMode(int tab, Form* newForm);

  uintptr_t owner = 0;
  // A forging window's panel: a double-clicked item waits in pendingSerial
  // for the window's slots and is never used from here.
  bool picksForOwner = false;
  uint32_t pickSerial = kNone;
  int32_t labelCache[4] = {-1, -1, -1, -1};  // gold, money, DianQuan, DianQuan2
  // The item double-clicked last: the main bag uses or drops it; the owner
  // of an embedded panel (trade, stall, forging) takes it as its pick.
  uint32_t pendingSerial = kNone;
  int32_t pendingIndex = -1;
  uint8_t pendingKind = 0;  // 0 use, 1 drop
  Form* form = nullptr;
  uint32_t deadline = 0;
  Component* cells[kCells] = {};
  MsgBox* dropConfirm = nullptr;
  MsgBox* decomposeConfirm = nullptr;
  MsgBox* bindConfirm = nullptr;
  InputDialog* splitDialog = nullptr;
  int32_t selectedCell = -1;
  int32_t pointCache = -1;
  uint8_t pointKind = 0;
  PageGroup* pages = nullptr;
  SafeLockIndicator lockIcon;
  BagCloseHook closeHook = nullptr;

  // The bag list and the slot a cell shows on the current page.
  static ItemList* List();
  static int SlotOfCell(int cell);
  int CellOf(const Component* c) const;

 private:
  static void OnCellEvent(ComponentEvent* e, void* user);
  static void DrawCell(Component* c, int formX, int formY, int alpha, void* user);
  static bool CellTip(Component* c, int rightX, int topY, int alpha, void* user);
  static void OnButton(ComponentEvent* e, void* user);
  static void DrawLabel(Component* c, int formX, int formY, int alpha, void* user);
  static void DrawPoint(Component* c, int formX, int formY, int alpha, void* user);
  void OnCellClick(int cell, int index);
  void SplitFromSelected();
};

// Draws the stack count of a cell ("%d" at (2, 2), outlined) and a text at
// any offset in the same style; the warehouse and storage windows share it.
void DrawCellText(int x, int y, const char* text);
// The texts over an item's cell: durability of worn kinds, the count shown
// when above one, the uses left.
void DrawCellTexts(const Item* item, int x, int y, int count);
// Takes the hooks whose user value is `user` off the form's components (a
// window freed before its form).
void ReleaseFormHooks(Form* form, const void* user);
// An empty cell beyond the usable slots shows the lock.
void DrawBagLock(int x, int y);
