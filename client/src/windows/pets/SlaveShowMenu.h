// The pet info panel "cwshow" that the improvement windows show beside
// themselves: a pet window without buttons.
#pragma once
#include <cstdint>

class SlaveMenu;
struct SlaveRecord;
struct Form;

class SlaveShowMenu {
 public:
  static SlaveShowMenu* Create();
  static void Destroy(SlaveShowMenu* w);
  void Update(int = 0, int = 0) {}
  bool OnPacket(const uint8_t*) { return false; }
  void Show(const SlaveRecord* record);
  void Hide();
  bool IsOpen() const;
  static SlaveShowMenu* Instance();
  // The improvement pages' "cwshow" button: the panel for the pet, or hidden when open.
  static void ToggleFor(uint32_t petId);
  SlaveMenu* inner() const { return inner_; }

 private:
  SlaveMenu* inner_ = nullptr;
  Form* form_ = nullptr;
};
