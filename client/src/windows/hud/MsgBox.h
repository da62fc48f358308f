// The message box of the client (form "messagebox"): a title, a text, up to
// three buttons and an optional countdown. It never blocks: the owner polls
// the result (-1 while unanswered) and destroys the box, or hands it a
// callback and forgets it. All boxes share the one form, so only the newest
// can be answered.
//
// MsgBox2 is the HUD's timed notice (form "messagebox2") that can be
// minimised to a lamp button on the HUD form "map".
//
// InputDialog asks for one line of text on the form "enterbox".
#pragma once
#include <cstdint>
#include <string>

struct Form;
struct Component;
struct ComponentEvent;
struct InputEvent;

using MsgBoxCallback = void (*)(int32_t result, int32_t user);

class MsgBox {
 public:
  // style 1 OK; 2 OK and Cancel; 3 OK, Cancel and close; 4 as 2 without the
  // lock; 5 OK, unlocked, at (200, 200); any other no button (only the owner
  // removes it). autoCloseMs 0: no countdown; at its end the box answers
  // with the Cancel value.
  static MsgBox* Create(const char* title, const char* text, int style, int autoCloseMs);
  static void Destroy(MsgBox* box);
  void SetPosition(int x, int y);
  // 0 OK, 1 Cancel, 2 close; the image follows a known caption.
  void SetButtonCaption(int index, const char* caption);
  void SetButtonEnabled(int index, bool enabled);
  void SetButtonResult(int index, int value);
  // After the answer: callback(result, user), then the box frees itself.
  void SetCallback(MsgBoxCallback callback, int32_t user);

  int result = -1;  // -1 while unanswered
  uint32_t userValue = 0;  // the owner's own value
  int GetResult() const { return result; }
  void SetResult(int value) { result = value; }
  const char* title() const { return title_.c_str(); }
  const char* text() const { return text_.c_str(); }
  int style() const { return style_; }
  Form* form() const { return form_; }
  uint32_t deadline() const { return deadline_; }

  // The newest box (the one the form shows), null when it was destroyed.
  static MsgBox* Current();

 private:
  MsgBox() = default;
  static void OnOk(ComponentEvent* e, void* user);
  static void OnCancel(ComponentEvent* e, void* user);
  static void OnClose(ComponentEvent* e, void* user);
  static bool OnKey(Form* f, void* user, InputEvent* key);
  static void DrawMessage(Component* c, int formX, int formY, int alpha, void* user);
  // Plays the sound slot (0 none), sets the result, closes the form and completes.
  void Answer(int value, int soundSlot);
  // True when the countdown answered the box and it freed itself.
  bool TickAutoClose();
  // Calls the callback and frees the box when one is set; true when freed.
  bool Complete();
  void ShowCloseButton();
  static void Free(MsgBox* box);

  Form* form_ = nullptr;
  Component* okButton_ = nullptr;
  Component* cancelButton_ = nullptr;
  Component* messageComponent_ = nullptr;
  Component* timeComponent_ = nullptr;
  Component* buttons_[3] = {};
  std::string title_;
  std::string text_;
  std::string okCaption_;
  std::string cancelCaption_;
  int buttonResult_[3] = {0, 1, 2};
  uint32_t deadline_ = 0;
  MsgBoxCallback callback_ = nullptr;
  int32_t user_ = 0;
  int style_ = 1;
};

// The box that tells the player the server connection is lost, at (281, 202).
MsgBox* CreateLostConnectionBox();

class MsgBox2 {
 public:
  // Binds the record to "messagebox2" and to the lamp "actminbtn" of "map".
  static void Create(MsgBox2* record);
  // seconds until it expires; a title null or "" leaves the last one.
  static void Show(MsgBox2* record, const char* title, const char* text, int seconds, MsgBoxCallback callback,
                   int32_t user);
  // Every frame: the countdown, and at its end callback(0) and the lamp hidden.
  static void Update(MsgBox2* record);
  static void Finish(MsgBox2* record, int result);

  Form* form = nullptr;
  Component* lampButton = nullptr;
  Component* messageComponent = nullptr;
  Component* titleComponent = nullptr;
  Component* timeComponent = nullptr;
  uint32_t deadline = 0;
  MsgBoxCallback callback = nullptr;
  int32_t user = 0;

 private:
  static void OnBack(ComponentEvent* e, void* user);
  static void OnExit(ComponentEvent* e, void* user);
  static void OnRestore(ComponentEvent* e, void* user);
  static void DrawLamp(Component* c, int formX, int formY, int alpha, void* user);
  // Calls and forgets the callback, closes the form at once.
  void Answer(int value);
};

// Asks for one line of text or a number on "enterbox"; result 1 confirmed
// (yes, Enter), 0 cancelled (no, close), -1 while open. editType: 0 text,
// 2 and 5 digits, 3 hidden characters.
class InputDialog {
 public:
  static InputDialog* Create(const char* title, const char* text, int editType);
  // As Create, but "yes" calls the caller's handler with the dialog as user
  // and sets no result; the edit bar starts empty.
  static InputDialog* CreateWithHandler(const char* title, const char* text, int editType,
                                        void (*handler)(ComponentEvent* e, void* user));
  static void Destroy(InputDialog* dialog);
  // The edit bar's text (valid until it changes); null for a null dialog.
  static const char* GetText(const InputDialog* dialog);
  const char* GetText() const { return GetText(this); }
  void SetText(const char* text);
  void SetPosition(int x, int y);
  void SetButtonCaption(int index, const char* caption);
  void SetTitle(const char* title);

  int result = -1;
  int GetResult() const { return result; }
  void SetResult(int value) { result = value; }
  const char* title() const { return title_.c_str(); }
  Form* form() const { return form_; }
  static InputDialog* Current();

 private:
  InputDialog() = default;
  static InputDialog* Open(const char* title, const char* text, int editType,
                           void (*handler)(ComponentEvent* e, void* user));
  static void OnYes(ComponentEvent* e, void* user);
  static void OnNo(ComponentEvent* e, void* user);
  static void OnEditEnter(ComponentEvent* e, void* user);
  static void DrawTitle(Component* c, int formX, int formY, int alpha, void* user);
  void Answer(int value);

  Form* form_ = nullptr;
  std::string title_;
  std::string yesCaption_;
  std::string noCaption_;
};
