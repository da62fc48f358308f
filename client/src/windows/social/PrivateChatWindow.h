// The private chat window as the ENTER key reaches it.
#pragma once
#include "client/src/ui/InertWindow.h"
#include <cstdint>

struct ChatLine;

class PrivateChatWindow {
  INERT_WINDOW(PrivateChatWindow)

 public:
  static bool IsOpen() { return false; }
  static void FocusEdit();
  // A whisper line for the conversation with `name`, which the window takes
  // (recorded and freed until the window exists).
  static void OnMessage(ChatLine* line, const char* name, int32_t addresseeId);
};
