// The auto-play windows the main HUD owns: the settings window and the
// auto-play switch window. Records until the auto-play issue builds them.
#pragma once
#include "client/src/ui/InertWindow.h"

class AutoFightMenu {
  INERT_WINDOW(AutoFightMenu)
  INERT_TOGGLE(AutoFightMenu, "autofight")

 public:
  // The quick potions: template id and item serial, -1 for none.
  int mpPotionTemplate = -1, mpPotionSerial = -1;
  int hpPotionTemplate = -1, hpPotionSerial = -1;
};
class ActivateMenu {
  INERT_WINDOW(ActivateMenu)
  INERT_TOGGLE(ActivateMenu, "activate")

 public:
  static void SetMode(ActivateMenu*, int mode) { RecordServiceCall("ActivateMenu::SetMode %d", mode); }
};
