// The three-slot item-operation window: a form with an embedded bag panel,
// slots "item1".."item3", the hint "smg", "start" and "quxiao", a confirm box
// and a progress bar. A derived window says which slot an item goes to, what
// the start click checks and what it sends when the bar is full.
#pragma once
#include <cstdint>

#include "client/src/windows/forge/ForgeShape.h"

struct Form;
struct Component;
struct ComponentEvent;
class BagMenu;
class Item;
class MsgBox;

class ItemCtrlMenu {
 public:
  ItemCtrlMenu(const char* formName, uint32_t durationMs);
  virtual ~ItemCtrlMenu();
  virtual void Close();
  virtual void Open();
  virtual void Update();
  // Checks the slots: the question (true) or the refusal (false) goes into
  // the zeroed 512-byte text.
  virtual bool CheckStart(char* text) = 0;
  // The bar is full: the request.
  virtual void Execute() = 0;
  // 0, 1, 2: the slot the item goes to; 3: not usable here; other: ignored.
  virtual uint8_t ClassifyItem(Item* item) = 0;

  // Gives back the slot's item (active list) and takes the new one out.
  void SetSlot(int slot, Item* item);
  void ClearSlots(bool withSlot1);
  void SetHint(const char* text) { hint.Set(text); }
  // Slot 1 holds an item the caller still owns: never taken out, given back
  // or replaced.
  void PresetItem(Item* item);
  void StartClick();
  void SlotClick(int slot);
  void CancelClick();

  BagMenu* bag = nullptr;
  Form* form = nullptr;
  Item* slots[3] = {};
  forge::ProgressTimer progress;
  forge::Hint hint;
  bool confirmPending = false;
  bool slot1Fixed = false;
  MsgBox* confirm = nullptr;

 private:
  static void OnBagClose(uintptr_t owner);
  static void OnButton(ComponentEvent* e, void* user);
  static void OnSlot(ComponentEvent* e, void* user);
  static void DrawSlot(Component* c, int formX, int formY, int alpha, void* user);
  static bool SlotTip(Component* c, int rightX, int topY, int alpha, void* user);
  static void DrawHint(Component* c, int formX, int formY, int alpha, void* user);
  int SlotOf(const Component* c) const;
};
