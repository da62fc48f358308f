// The auto-play windows the main HUD owns: the basic settings window
// (forms "auto" and "autocw") and the status window (form "guaji").
#pragma once
#include <cstdint>

#include "client/src/render/sprCache.h"

struct Form;
struct Component;
struct ScrollBar;

class AutoFightMenu {
 public:
  static AutoFightMenu* Create();
  static void Destroy(AutoFightMenu* menu);
  void Init() {}
  void Update(int = 0, int = 0) {}
  bool OnPacket(const uint8_t*) { return false; }
  // The HUD's window (null without a HUD).
  static AutoFightMenu* Instance();
  static void Toggle();  // the HUD's button: the window of the HUD

  // Page 1 "auto", any other but 0 "autocw", 0 the current page.
  void Open(int page);
  void Close();
  void ToggleOpen();
  bool IsOpen() const;
  // Writes the working copy, the delays, the pet values and the reply text
  // back and sends the pick-up filters (64/72).
  void Apply();
  // The character's settings, read when its file is (the HUD is made
  // before the character's id is known): the sliders, the recovery items,
  // the delays, the reply text and the combination.
  void TakeSettings();
  int HpSlider() const;
  int MpSlider() const;
  int PetHpSlider() const;
  int PetMpSlider() const;

  // The working copy of the basic settings: rest pill, Auto0..Auto3, rest,
  // double experience, range, call pet at start, revive pet, pick-up
  // filters 1..5, pet care, pet mode.
  uint8_t working[17] = {};
  Component* replyEdit = nullptr;
  SpriteHandle checkMark;
  Form* petForm = nullptr;     // "autocw"
  uint8_t page = 1;
  Form* playerForm = nullptr;  // "auto"
  // The recovery items: template id and the bag serial of a potion container, -1 for none.
  int hpPotionSerial = -1, mpPotionSerial = -1;
  int mpPotionTemplate = -1, hpPotionTemplate = -1;
  int petHpSerial = -1, petHpTemplate = -1;
  int petMpSerial = -1, petMpTemplate = -1;
  ScrollBar* mpBar = nullptr;
  ScrollBar* hpBar = nullptr;
  ScrollBar* petHpBar = nullptr;
  ScrollBar* petMpBar = nullptr;
  uint8_t shownContainer[2] = {};  // 0 HP slot, 1 MP slot
  // Draws of the HP and MP slots without their item, shared by every window.
  static int missingDraws[2];
};

class ActivateMenu {
 public:
  static ActivateMenu* Create();
  static void Destroy(ActivateMenu* menu);
  static void Free(ActivateMenu* menu) { Destroy(menu); }
  void Init() {}
  void Update(int = 0, int = 0) {}
  bool OnPacket(const uint8_t*) { return false; }
  static void Toggle();

  // Mode 0 auto-play, 1 following: shows its title and opens the form.
  void SetMode(int mode);
  static void SetMode(ActivateMenu* menu, int mode) {
    if (menu) menu->SetMode(mode);
  }
  // Closes the form when the mode is the shown one.
  void Close(int mode);

  Form* form = nullptr;  // "guaji"
  Component* exitButton = nullptr;
  Component* title = nullptr;
  Component* title2 = nullptr;
  uint8_t mode = 0;
  // The title animation, shared by every instance.
  static int frame;
  static uint32_t frameTime;
};
