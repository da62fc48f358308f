// The windows around the safe lock: the lock icon other windows place
// (SafeLockIndicator), the warehouse password prompt and the password
// change window ("bankpassword1") in its two variants, in the game (145/1)
// and at login after a refusal (1/9). The safe-lock window itself is
// SafeLockMenu (client/src/net/GameMenu.h). Passwords are wiped once sent.
#pragma once
#include <cstdint>

struct Component;
struct ComponentEvent;
struct Form;
class InputDialog;
class MsgBox;

// The five rows of the safe-lock window show these lock kinds.
inline constexpr int kSafeLockSlotKinds[5] = {0, 0, 3, 1, 2};

// 5 to 19 bytes, each a digit, an ASCII letter, '-' or '_'.
bool SafeLockPasswordRule(const char* text);

class SafeLockIndicator {
 public:
  void Init(int kind, Component* component);
  // True when the shown state changed.
  bool Refresh();
  bool shown() const { return shown_ != 0; }

 private:
  static void OnEvent(ComponentEvent* e, void* user);
  Component* component_ = nullptr;
  int kind_ = 0;
  uint8_t shown_ = 0;
};

class WarehousePasswordPrompt {
 public:
  static WarehousePasswordPrompt* Instance();
  void Init() { active_ = 1; }
  void Open();
  // True once the box is answered: 145/0 is sent (empty on Cancel).
  bool Update();
  void Free();
  InputDialog* box() const { return box_; }

 private:
  InputDialog* box_ = nullptr;
  uint8_t done_ = 0, active_ = 0;
};

class SafeLockPassMenu {
 public:
  // The in-game variant and the login variant.
  static SafeLockPassMenu* InGame();
  static SafeLockPassMenu* Login();
  void Init(const char* formName);
  void Open();
  void Close();
  void Free();
  void Finish(int result);
  // Sends the change when one was confirmed; true when the window is done.
  virtual bool Commit();
  bool closed() const { return closed_ != 0; }
  int result() const { return result_; }
  MsgBox* messageBox() const { return msgBox_; }
  Form* form() const { return form_; }
  void SetAccount(const char* account);
  // Drops the refusal box once it is answered.
  void DropAnsweredMessage();

 protected:
  SafeLockPassMenu() = default;
  virtual ~SafeLockPassMenu();
  void WipeTexts();
  Form* form_ = nullptr;
  char old_[20] = {}, new_[20] = {}, confirm_[20] = {};
  char account_[32] = {};
  uint8_t closed_ = 1, finished_ = 0, initialised_ = 0;
  int result_ = 0;
  MsgBox* msgBox_ = nullptr;

 private:
  static void OnEvent(ComponentEvent* e, void* user);
  void OnOk();
  void Refuse(Component* edit, const char* text);
};

// The login stage's account windows: made on entry, stepped every update,
// freed on exit (the matrix card and the login password change).
void CreateLoginAccountWindows();
void UpdateLoginAccountWindows();
void FreeLoginAccountWindows();
// The game's: the safe-lock window, the warehouse password prompt and the
// in-game password change, stepped every frame (74/1 follows each answer).
void InitGameAccountWindows();
void UpdateGameAccountWindows();
void FreeGameAccountWindows();
