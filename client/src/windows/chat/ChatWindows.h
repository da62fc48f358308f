// The chat-family windows the main HUD owns: equipment inspection and the
// shout window.
#pragma once
#include "client/src/ui/InertWindow.h"
#include "client/src/windows/chat/BLChatInput.h"

class ViewEquipMenu {
  INERT_WINDOW(ViewEquipMenu)
  INERT_TOGGLE(ViewEquipMenu, "viewequip")
};
