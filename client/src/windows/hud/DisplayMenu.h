// The durability panel "display": one small picture per equipment slot whose
// frame tells how worn the item is. It opens by itself (with a warning
// sound) when a worn item is nearly broken and closes when none is.
#pragma once

struct Component;
struct Form;

class DisplayMenu {
 public:
  static constexpr int kSlots = 15;

  static DisplayMenu* Create();
  static void Destroy(DisplayMenu* panel);
  void Update() {}
  // Shows the slots that hold an item; opens the panel when one is at 15%
  // or less (or has no maximum), closes it when none is.
  void CheckDurability();
  void Show(bool open);
  // The HUD's panel checks, after the item lists changed.
  static void CheckWornEquipment();

  // The frame of a slot's picture for an item's percent (1..4, or the
  // percent itself above 100); maxDura 0 counts as worn.
  static int SlotFrame(int dura, int maxDura);

  Form* form = nullptr;
  Component* slots[kSlots] = {};

 private:
  static void DrawSlot(Component* c, int formX, int formY, int alpha, void* user);
};
