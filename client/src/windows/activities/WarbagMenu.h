// The battle bag ("warbag"): the 12-slot item list the character carries in
// a battle (bag mode 1). Double click uses an item, Shift+click links it
// into the chat, dragging moves or merges stacks (73/36), a double right
// click asks to discard or destroy it (73/10); "gold" shows the normal
// bag's money.
#pragma once
#include <cstdint>

class Item;
class ItemList;
class MsgBox;
struct Component;
struct ComponentEvent;
struct Form;

class WarbagMenu {
 public:
  static constexpr int kSlots = 12;
  static constexpr uint32_t kDoubleClickMs = 500;

  static WarbagMenu* Create();
  static void Destroy(WarbagMenu* w);
  static WarbagMenu* Instance() { return s_instance; }
  void Init();
  // Opens the battle bag of the HUD, or closes it when open.
  static void Toggle();
  // 73/45 changed the bag mode: the battle bag closes.
  static void CloseCurrent();
  void Update(int = 0, int = 0);
  bool OnPacket(const uint8_t*) { return false; }

  // The item of slot component N (1..12), or null.
  static Item* ItemOfSlot(int n);
  // The slot events as the components deliver them (N from 1).
  void OnSlotEvent(int n, uint8_t type);
  void ShowDiscardPrompt();

  Form* form = nullptr;
  int32_t shownMoney = 0;
  int32_t selected = -1;
  int64_t pendingSerial = -1;
  uint32_t deadline = 0;
  bool pendingDiscard = false;
  MsgBox* discardBox = nullptr;
  int32_t dragSource = 0;

 private:
  static void OnEvent(ComponentEvent* e, void* user);
  static void DrawSlot(Component* c, int formX, int formY, int alpha, void* user);
  static bool SlotTip(Component* c, int rightX, int topY, int alpha, void* user);
  static void DrawGold(Component* c, int formX, int formY, int alpha, void* user);
  static WarbagMenu* s_instance;
};
