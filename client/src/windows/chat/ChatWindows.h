// The chat-family windows the main HUD owns: equipment inspection and the
// shout window. Records until the chat and team issue builds them.
#pragma once
#include "client/src/ui/InertWindow.h"

class ViewEquipMenu {
  INERT_WINDOW(ViewEquipMenu)
  INERT_TOGGLE(ViewEquipMenu, "viewequip")
};
// The shout symbols by item template ("xuanyan.ini"); empty until the chat
// issue reads it.
struct ChatEffect {
  int id = 0;
};
class ChatEffectTable {
 public:
  static const ChatEffect* Find(int id) { return nullptr; }
};

class BLChatInput {
  INERT_WINDOW(BLChatInput)
  INERT_TOGGLE(BLChatInput, "blchat")

 public:
  // Opens the shout window for a symbol row with the item that pays for it.
  static void Open(const ChatEffect* row, uint32_t serial) {
    RecordServiceCall("BLChatInput::Open %d,%u", row ? row->id : 0, serial);
  }
};

