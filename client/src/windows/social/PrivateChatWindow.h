// The private chat window as the ENTER key reaches it.
#pragma once
#include "client/src/ui/InertWindow.h"
#include <cstdint>

class PrivateChatWindow {
  INERT_WINDOW(PrivateChatWindow)

 public:
  static bool IsOpen() { return false; }
  static void FocusEdit();
  // A whisper line for the conversation with `name` (recorded until the
  // window exists).
  static void OnMessage(const char* name, int32_t addresseeId, int32_t senderId, const char* text) {
    RecordServiceCall("PrivateChatWindow::OnMessage %s,%d,%d,%s", name, addresseeId, senderId, text);
  }
};
