// The in-game menu (form "syetem") as the hot keys and the HUD reach it,
// and the safe-lock window. The menu opens the settings or the options,
// returns to the game, or chooses how to leave: the login screen, the
// character selection or the end of the program (the exit window counts
// the leaving down).
#pragma once

struct Form;
struct Component;
struct ComponentEvent;

class GameMenu {
 public:
  // Finds "syetem" and hooks its buttons; the game stage keeps the one menu.
  static GameMenu* Create();
  // Closes the form and frees the menu.
  static void Free();
  // The hot key's entry: toggles the one menu.
  static void Toggle();
  // Set by Create: the menu's working lives with the login windows, so the
  // hot keys reach it through this hook without linking them.
  static void (*toggleHook)();
  // Closes the form when it is open, else opens it; closes the newbie
  // reward window either way.
  void ToggleForm();
  bool IsOpen() const;
  Form* form() const { return form_; }

 private:
  static void OnEvent(ComponentEvent* e, void* user);
  Form* form_ = nullptr;
};
extern GameMenu* g_gameMenu;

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
