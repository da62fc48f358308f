// The in-game menu and the safe-lock window as the hot keys reach them.
#pragma once

struct Form;
struct Component;
struct ComponentEvent;

class GameMenu {
 public:
  static void Toggle();
};

// The safe-lock window ("anquansuo"): five lock rows with a check box each
// and the buttons lock, unlock and change password. Its working lives with
// the account windows (client/src/net/login); Toggle reaches it through the
// hook they set, so the hot keys need not link them.
class SafeLockMenu {
 public:
  static void Toggle();
  static void (*toggleHook)();

  static SafeLockMenu* Instance();
  void Init();
  void Free();
  void OpenModal();
  void Close();
  void RefreshCaptions();
  bool IsOpen() const;
  Form* form() const { return form_; }

 private:
  static void OnEvent(ComponentEvent* e, void* user);
  static void OnDraw(Component* c, int formX, int formY, int alpha, void* user);
  void ToggleOpen();
  Form* form_ = nullptr;
  bool initialised_ = false;
};
