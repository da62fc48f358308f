// The small modal boxes of the item mall: the count box "scbox3" in which
// the player types how many pieces to buy, and the two-button confirm box
// on a named form ("scbox2"). Both are polled, never waited on: the owner
// creates one, reads its result each frame and destroys it.
#pragma once
#include <string>

struct Form;
struct ComponentEvent;
struct Component;
struct InputEvent;

class BuyCountDialog {
 public:
  // Null when the record cannot be made.
  static BuyCountDialog* Create(const char* title, const char* text, int editMode);
  // The typed text; null for a null dialog.
  static const char* GetText(const BuyCountDialog* d);
  // Shows the corrected count, also while the player is typing.
  static void SetText(BuyCountDialog* d, const char* text);
  static void Destroy(BuyCountDialog* d);

  Form* form = nullptr;
  int result = -1;  // -1 pending, 0 cancelled, 1 confirmed; the owner may write 0
  std::string title;

 private:
  void Answer(int value);
  static void OnOk(ComponentEvent* e, void* user);
  static void OnCancel(ComponentEvent* e, void* user);
  static void OnBox(ComponentEvent* e, void* user);
  static void DrawTitle(Component* c, int formX, int formY, int alpha, void* user);
};

class ConfirmBox {
 public:
  // style 1 OK only, 2 OK and Cancel, 3 both and the close button.
  static ConfirmBox* Create(const char* text, const char* formName, int style);
  static void Destroy(ConfirmBox* box);

  Form* form = nullptr;
  int result = -1;  // -1 pending, 0 OK (and close), 1 cancel

 private:
  void Answer(int value, int sound);
  static void OnOk(ComponentEvent* e, void* user);
  static void OnCancel(ComponentEvent* e, void* user);
  static void OnClose(ComponentEvent* e, void* user);
  static bool OnKey(Form* f, void* user, InputEvent* key);
};
