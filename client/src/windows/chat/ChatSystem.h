// The chat as the interface toolkit sees it: its input edit box and the
// operation that hides its input forms. Only that much exists so far.
#pragma once

struct Component;

class ChatSystem {
 public:
  // The chat's input edit box, null while the chat has none.
  static Component* InputBox();
  static void SetInputBox(Component* box);
  // Shows or hides the chat forms; false closes the input forms at once.
  static void Show(bool flag);
  // How often Show(false) was asked (the input forms do not exist yet).
  static int HideRequests();
};
