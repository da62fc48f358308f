// The chat-family windows the main HUD owns: equipment inspection and the
// shout window.
#pragma once
#include "client/src/net/protocol.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/chat/BLChatInput.h"
#include "client/src/windows/chat/ViewEquipMenu.h"
