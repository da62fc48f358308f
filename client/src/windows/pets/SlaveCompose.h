// The pet compose window ("cwchange"): two pets given up for one new level-1
// pet. The pets in the two slots are out of the pet list while they sit
// there and go back when the window is left without composing.
#pragma once
#include <cstdint>
#include <string>

struct Component;
struct ComponentEvent;
struct Form;
struct ProgressBar;
struct SlaveRecord;
class SlaveMenu;

class SlaveCompose {
 public:
  static SlaveCompose* Create();
  static void Destroy(SlaveCompose* w);
  static SlaveCompose* Instance();
  void Init() {}
  void Show();
  void Hide();
  static void Toggle();
  bool IsOpen() const;
  void Update(int = 0, int = 0);
  bool OnPacket(const uint8_t* frame);
  bool Evaluate();
  // A pet of the list (0-based index) into a slot.
  void PickIndex(int index);
  // A click on slot component 0 or 1.
  void ClickSlot(int slot);
  void ClickStart();
  void ClickEsc();
  void ClickClose();
  // Both slots' pets back to the end of the pet list.
  void ReturnPets();
  // The record of a pet sitting in a slot (out of the pet list), or none.
  SlaveRecord* Holding(uint32_t petId) const;

  SlaveMenu* list = nullptr;
  Form* form = nullptr;
  ProgressBar* bar = nullptr;
  uint32_t slotDeadline = 0;
  bool running = false;
  uint32_t startTime = 0, elapsed = 0, duration = 1;
  SlaveRecord* slots[2] = {};
  int lastFilled = -1;
  std::string verdict;

 private:
  void ReturnSlot(int i);
  void StopRunning();
  static void OnButton(ComponentEvent* e, void* user);
  static void OnSlot(ComponentEvent* e, void* user);
  static void DrawSlot(Component* c, int formX, int formY, int alpha, void* user);
  static void DrawVerdict(Component* c, int formX, int formY, int alpha, void* user);
};
