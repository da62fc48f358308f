// The chat-family windows the main HUD owns: equipment inspection and the
// shout window. Records until the chat and team issue builds them.
#pragma once
#include "client/src/ui/InertWindow.h"

class ViewEquipMenu {
  INERT_WINDOW(ViewEquipMenu)
  INERT_TOGGLE(ViewEquipMenu, "viewequip")
};
class BLChatInput {
  INERT_WINDOW(BLChatInput)
  INERT_TOGGLE(BLChatInput, "blchat")
};
