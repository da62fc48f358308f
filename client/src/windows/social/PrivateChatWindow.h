// The private chat window as the ENTER key reaches it.
#pragma once
#include "client/src/ui/InertWindow.h"

class PrivateChatWindow {
  INERT_WINDOW(PrivateChatWindow)

 public:
  static bool IsOpen() { return false; }
  static void FocusEdit();
};
