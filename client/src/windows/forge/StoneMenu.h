// The stone exchange window ("stone", main 124): stones of template 37028
// handed in for time, 8 minutes each. The player types the count into
// "changenum"; the window keeps it between 0 and the stones in the bag.
#pragma once
#include <cstddef>
#include <cstdint>

#include "client/src/windows/npc/HolderWindow.h"

struct Form;
struct Component;
struct ComponentEvent;

class StoneMenu : public HolderWindow {
 public:
  static constexpr uint32_t kStone = 37028;
  static constexpr int kMinutesPerStone = 8;

  StoneMenu() : HolderWindow("StoneMenu") {}
  ~StoneMenu() override;
  static StoneMenu* Create();
  bool Update() override { return Step(), true; }
  bool Take(const uint8_t* frame, size_t size) override;
  // Opens the form with fading, or closes it at once, unlocks the interface
  // and tells the server (124/3).
  void Show(bool open);
  void Destroy() { Show(false); }
  void Step();
  void OnStartClick();

  Form* form = nullptr;
  Component* time = nullptr;
  // The request carries the count in one byte: the window counts up to 255
  // stones.
  uint8_t chosen = 0;
  uint8_t inBag = 0;
  bool shown = false;

 private:
  static void OnButton(ComponentEvent* e, void* user);
  void SetTime();
};
