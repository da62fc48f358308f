// The hot-key editor (form "gaijian"): nine of the hot-key manager's 52
// actions at a time with their key combinations. Pressing a combination
// starts a capture; the next key pressed, with the modifiers held, becomes
// the action's binding. Closing the window writes "config\hotkey.ini".
#pragma once
#include <string>

struct Form;
struct Component;
struct ComponentEvent;
struct InputEvent;
struct ScrollBar;

class GaijianMenu {
 public:
  static constexpr int kRows = 9;
  static constexpr int kLastFirst = 43;  // 52 actions, nine shown

  static GaijianMenu* Create();
  bool Init();
  static void Destroy(GaijianMenu* w);
  // The settings window's button: closes and saves when open, else opens.
  static void Toggle();
  void ToggleForm();
  void Open();
  void CloseAndSave();
  void Update(int mouseX, int mouseY);

  // The combination of the action shown in that row ("A+SHIFT"); empty
  // when unbound.
  std::string KeyText(int row) const;
  void BeginCapture(int row);
  void EndCapture();
  void Assign(int key);
  void Refresh();

  int capturedRow() const { return captured_; }
  int firstShown() const { return first_; }
  Form* form() const { return form_; }
  ScrollBar* scrollBar() const { return scrollBar_; }

 private:
  static bool OnKey(Form* f, void* user, InputEvent* key);
  static void OnKeyLabel(ComponentEvent* e, void* user);
  static void OnClose(ComponentEvent* e, void* user);
  static void OnRestore(ComponentEvent* e, void* user);

  Form* form_ = nullptr;
  ScrollBar* scrollBar_ = nullptr;
  Component* names_[kRows] = {};
  Component* keys_[kRows] = {};
  int captured_ = -1;
  int first_ = 0;
};
