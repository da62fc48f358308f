// The private chat window as the ENTER key reaches it.
#pragma once

class PrivateChatWindow {
 public:
  static bool IsOpen() { return false; }
  static void FocusEdit();
};
