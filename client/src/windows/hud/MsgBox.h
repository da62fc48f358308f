// Message boxes of the game windows: a title, a text and up to two buttons
// on the form "msgbox" (made at first use when the interface file has none).
// The answer is read by polling: -1 while the box is open, otherwise the
// index of the button pressed (0 OK, 1 Cancel).
#pragma once
#include <cstdint>

struct Form;
struct Component;
struct ComponentEvent;

class MsgBox {
 public:
  // style 1: one OK button; style 2: OK and Cancel. timeoutMs 0: none.
  static MsgBox* Create(const char* title, const char* text, int style, int timeoutMs);
  static void Destroy(MsgBox* box);
  void SetPosition(int x, int y);
  void SetButtonCaption(int button, const char* caption);
  void EnableButton(int button, bool enabled);
  // The result a button gives (by default its index).
  void SetButtonResult(int button, int result);
  uint32_t userValue = 0;
  int GetResult() const { return result_; }
  void SetResult(int result) { result_ = result; }
  const char* title() const { return title_; }
  const char* text() const { return text_; }
  int style() const { return style_; }
  Form* form() const { return form_; }

  // The box shown last (the one on the form), for the windows' tests.
  static MsgBox* Current();

 private:
  MsgBox() = default;
  static void OnButton(ComponentEvent* e, void* user);
  char title_[64] = {};
  char text_[512] = {};
  int style_ = 1;
  int result_ = -1;
  int buttonResults_[2] = {0, 1};
  Form* form_ = nullptr;
};

// The box that tells the player the server connection is lost, at (281, 202).
MsgBox* CreateLostConnectionBox();

// Asks for one line of text: "ok"/"cancel" answer as with MsgBox; the text
// is read after the answer. mode 3 hides the text (password).
class InputDialog {
 public:
  static InputDialog* Create(const char* title, const char* initial, int mode);
  static void Destroy(InputDialog* dialog);
  int GetResult() const { return result_; }
  void SetResult(int result) { result_ = result; }
  const char* GetText() const;
  const char* title() const { return title_; }
  Form* form() const { return form_; }
  static InputDialog* Current();

 private:
  InputDialog() = default;
  static void OnButton(ComponentEvent* e, void* user);
  char title_[128] = {};
  int result_ = -1;
  Form* form_ = nullptr;
};
