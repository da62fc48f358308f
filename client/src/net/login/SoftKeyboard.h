// The soft keyboard ("RJP"): 36 keys for the digits and letters, caps and
// shift, Enter, backspace and a "reset" key that shuffles which character
// each key types. It types into the running text input of the one edit box
// it is attached to.
#pragma once
#include <cstdint>

struct Form;
struct Component;
struct ComponentEvent;
struct Sprite;

// Whether the soft keyboard may appear at all: on at start, off once the
// account panel is built; its "key" button switches it.
extern uint8_t g_softKeyboardEnabled;

class SoftKeyboard {
 public:
  // Makes the keyboard on first use (none when the form is missing). With
  // the switch on: an edit attaches it and opens the form; none detaches
  // and closes it.
  static SoftKeyboard* Show(Component* edit);
  static SoftKeyboard* Instance();
  static bool IsAttached();
  static void Destroy();
  // The character the key of a slot types under the caps and shift modes.
  char KeyChar(int slot) const;
  void Shuffle();
  int SlotOf(int key) const { return key >= 1 && key <= 36 ? slots_[key - 1] : -1; }
  bool caps() const { return caps_ != 0; }
  bool shift() const { return shift_ != 0; }
  Component* attached() const { return attached_; }
  Form* form() const { return form_; }

 private:
  SoftKeyboard() = default;
  ~SoftKeyboard();
  bool Bind();
  static void OnEvent(ComponentEvent* e, void* user);
  static void OnDraw(Component* c, int formX, int formY, int alpha, void* user);
  void Type(unsigned character);
  Form* form_ = nullptr;
  Component* keys_[36] = {};
  int slots_[36] = {};
  Component* attached_ = nullptr;
  uint8_t caps_ = 0, shift_ = 0;
  Sprite* faces_ = nullptr;
};
