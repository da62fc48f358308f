/*
 * Runs the safe-lock window, the lock icon, the warehouse password prompt and the two
 * password-change windows. A password answer is recorded by the click or the dialog and picked up
 * later by the stage's update function, which sends the frame and closes the window. The lock
 * state itself belongs to the character, while the windows are file-level singletons holding forms
 * borrowed from the interface manager. A stage therefore calls its Create or Init function before
 * updating and its Free function on leaving. Password text passes through zeroed frames and
 * 20-byte buffers that are overwritten after use.
 */
#include "client/src/net/login/SafeLockWindows.h"

#include <cstdio>
#include <cstring>

#include "client/src/net/GameMenu.h"
#include "client/src/net/INetClientMgr.h"
#include "client/src/net/login/AccountWindows.h"
#include "client/src/net/login/SoftKeyboard.h"
#include "client/src/net/login/loginMenu.h"
#include "client/src/net/protocol.h"
#include "client/src/player/Character.h"
#include "client/src/ui/UiAdapter.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/hud/MsgBox.h"

namespace {

// Writing through a volatile pointer keeps the compiler from dropping the stores as dead when the
// buffer is about to go out of scope.
void Wipe(void* p, size_t n) {
  volatile uint8_t* v = static_cast<volatile uint8_t*>(p);
  for (size_t i = 0; i < n; ++i) v[i] = 0;
}

// Sends a frame built in a zeroed buffer, then wipes the buffer.
void SendWiped(uint8_t* frame) {
  // The frame must be a full kSendBufferSize bytes, because the wipe below covers that much
  // whatever length the header gives. Without a client nothing is sent, but the wipe still
  // happens.
  if (g_tcpClient) g_tcpClient->sendPacket(frame, true, true);
  Wipe(frame, kSendBufferSize);
}

// Null until a character exists, so callers test the result before using it.
SafeLock* Lock() { return g_character ? &g_character->safeLock : nullptr; }

void SendHudAck() {
  uint8_t frame[kSendBufferSize] = {};
  // The arguments after the buffer are the body length and the two message numbers, here one zero
  // byte under 74/1.
  WriteFrameHeader(frame, 1, 74, 1);
  if (g_tcpClient) g_tcpClient->sendPacket(frame, true, true);
}

// Returns 1 to 5 for the prefix followed by exactly one such digit, otherwise 0. With the prefix
// "lock", "lock3" gives 3, while "lock" and "lock12" give 0, which keeps the plain "lock" button
// apart from the rows.
int RowNumber(const char* name, const char* prefix) {
  size_t n = std::strlen(prefix);
  if (std::strncmp(name, prefix, n) != 0 || name[n] < '1' || name[n] > '5' || name[n + 1]) return 0;
  return name[n] - '0';
}

// The body is 40 bytes, the old password at offset 0 and the new one at 20, each at most 19 bytes
// so that its field ends in a zero. Commit does not look at result_: a cancel has already wiped
// the texts, so it goes out as two zero fields.
class GamePassMenu : public SafeLockPassMenu {
 public:
  bool Commit() override {
    if (closed_ || !finished_) return false;
    uint8_t frame[kSendBufferSize] = {};
    WriteFrameHeader(frame, 40, 145, 1);
    std::memcpy(FrameBody(frame), old_, strnlen(old_, 19));
    std::memcpy(FrameBody(frame) + 20, new_, strnlen(new_, 19));
    SendWiped(frame);
    WipeTexts();
    PlayUiSound(kUiOkSound);
    // Clearing the answer keeps the next update from sending the same change again.
    finished_ = 0;
    result_ = 0;
    return true;
  }
};

// The body is 60 bytes: account at 0, old password at 20, new password at 40. Unlike the in-game
// variant, a cancel sends nothing but still returns true so that the window gets closed.
class LoginPassMenu : public SafeLockPassMenu {
 public:
  bool Commit() override {
    if (closed_ || !finished_) return false;
    if (result_ == 1) {
      uint8_t frame[kSendBufferSize] = {};
      WriteFrameHeader(frame, 60, 1, 9);
      std::memcpy(FrameBody(frame), account_, strnlen(account_, 19));
      std::memcpy(FrameBody(frame) + 20, old_, strnlen(old_, 19));
      std::memcpy(FrameBody(frame) + 40, new_, strnlen(new_, 19));
      SendWiped(frame);
      WipeTexts();
      PlayUiSound(kUiOkSound);
    }
    // result_ is left standing, because UpdateLoginAccountWindows reads it after this call to tell
    // a change from a cancel.
    finished_ = 0;
    return true;
  }
};

GamePassMenu g_gamePassMenu;
LoginPassMenu g_loginPassMenu;
SafeLockMenu g_safeLockMenu;
WarehousePasswordPrompt g_warehousePrompt;

}  // namespace

// The upper bound of 19 leaves room for the terminator in the 20-byte buffers and frame fields. An
// empty or missing entry fails on length.
bool SafeLockPasswordRule(const char* text) {
  size_t n = std::strlen(text);
  if (n < 5 || n > 19) return false;
  for (size_t i = 0; i < n; ++i) {
    char c = text[i];
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '_'))
      return false;
  }
  return true;
}

// ------------------------------------------------------------ the safe-lock window

SafeLockMenu* SafeLockMenu::Instance() { return &g_safeLockMenu; }

void SafeLockMenu::Init() {
  // Set before the early return, so a repeated Init still installs the hook that Free clears.
  toggleHook = [] { g_safeLockMenu.ToggleOpen(); };
  if (initialised_) return;
  InterfaceManager* ui = InterfaceManager::Instance();
  form_ = ui ? ui->GetForm("anquansuo") : nullptr;
  if (form_) {
    for (int row = 1; row <= 5; ++row) {
      char name[8];
      std::snprintf(name, sizeof name, "lock%d", row);
      if (Component* c = form_->GetComponent(name)) c->SetEventCallback(OnEvent, this), c->SetDrawCallback(OnDraw, this);
    }
    for (const char* n : {"lock", "key", "xiugai", "close"})
      if (Component* c = form_->GetComponent(n)) c->SetEventCallback(OnEvent, this);
  }
  RefreshCaptions();
  initialised_ = true;
}

// Closes while form_ is still set, then removes just the callbacks that carry this object, leaving
// handlers bound by another owner in place. Resetting initialised_ lets a later Init bind the form
// again.
void SafeLockMenu::Free() {
  if (!initialised_) return;
  Close();
  if (form_)
    for (int i = 0; i < form_->ComponentCount(); ++i) {
      Component* c = form_->ComponentAt(i);
      if (c->eventUser == this) c->SetEventCallback(nullptr, nullptr);
      if (c->drawUser == this) c->SetDrawCallback(nullptr, nullptr);
    }
  form_ = nullptr;
  initialised_ = false;
  toggleHook = nullptr;
}

bool SafeLockMenu::IsOpen() const { return form_ && form_->open; }

void SafeLockMenu::ToggleOpen() {
  if (!form_) return;
  if (form_->open) {
    form_->Close(true);
  } else {
    // The flags are reset before the form opens, so choices left from an earlier visit are dealt
    // with before the rows are drawn.
    if (SafeLock* lock = Lock()) lock->ResetFlags();
    form_->Open(true);
  }
}

// Opens the window with the interface locked, as the lock icon wants it. The order is Unlock,
// Open, Lock, and Close gives the lock back; ToggleOpen takes no lock. An already open window is
// left as it is.
void SafeLockMenu::OpenModal() {
  if (!form_ || form_->open) return;
  if (SafeLock* lock = Lock()) lock->ResetFlags();
  InterfaceManager* ui = form_->manager;
  if (ui) ui->Unlock();
  form_->Open(true);
  if (ui) ui->Lock();
}

void SafeLockMenu::Close() {
  if (!form_ || !form_->open) return;
  if (form_->manager) form_->manager->Unlock();
  form_->Close(true);
}

// Captions show the state the lock reports, not the player's pending choice. Without a character
// the five rows read as unlocked. It runs at Init and again through the lockStateChanged hook.
void SafeLockMenu::RefreshCaptions() {
  if (!form_) return;
  SafeLock* lock = Lock();
  for (int row = 1; row <= 5; ++row) {
    char name[8];
    std::snprintf(name, sizeof name, "slock%d", row);
    if (Component* c = form_->GetComponent(name))
      c->SetCaption(lock && lock->IsLocked(kSafeLockSlotKinds[row - 1]) ? "已锁定，需解锁" : "未锁定", -1);
  }
}

void SafeLockMenu::OnEvent(ComponentEvent* e, void* user) {
  if (e->type != COMPONENT_EVENT_TYPE_CLICK) return;
  auto* self = static_cast<SafeLockMenu*>(user);
  const char* n = e->component->name;
  SafeLock* lock = Lock();
  // The rows are tested first. A click flips the wanted flag and sends nothing; the changes go out
  // when the plain "lock" button is pressed. Rows 1 and 2 both map to kind 0, so a click on either
  // changes the mark on both.
  if (int row = RowNumber(n, "lock")) {
    int kind = kSafeLockSlotKinds[row - 1];
    if (lock) lock->SetWanted(kind, lock->IsWanted(kind) ? 0 : 1);
  } else if (!std::strcmp(n, "lock")) {
    if (lock) lock->SendChanges();
    self->Close();
  } else if (!std::strcmp(n, "key")) {
    if (!lock || !lock->AnyLocked()) {
      ui::SystemMessage(5, false, "当前已无需解锁");
    } else {
      g_warehousePrompt.Open();
    }
  } else if (!std::strcmp(n, "xiugai")) {
    // Changing the password is allowed while nothing is locked; otherwise the player is told to
    // unlock first.
    if (!lock || !lock->AnyLocked()) {
      SafeLockPassMenu::InGame()->Open();
    } else {
      ui::SystemMessage(5, false, "请先解开安全锁");
    }
  } else if (!std::strcmp(n, "close")) {
    self->Close();
  }
}

void SafeLockMenu::OnDraw(Component* c, int formX, int formY, int, void*) {
  int row = RowNumber(c->name, "lock");
  SafeLock* lock = Lock();
  // The check mark follows the wanted flag, so a clicked row can be marked while its caption still
  // says unlocked.
  if (row && lock && lock->IsWanted(kSafeLockSlotKinds[row - 1])) DrawCheckMark(formX, formY, c, true);
}

// ------------------------------------------------------------ the lock icon

void SafeLockIndicator::Init(int kind, Component* component) {
  kind_ = kind;
  component_ = component;
  SafeLock* lock = Lock();
  // Taken before the component test, so shown() is right even when there is no icon to display.
  shown_ = lock && lock->IsLocked(kind) ? 1 : 0;
  if (!component_) return;
  component_->SetVisible(shown_ != 0);
  component_->SetEventCallback(OnEvent, this);
}

// Compares the current state with the last one shown and returns true just on a change, so the
// owner can poll it and redo its layout when needed.
bool SafeLockIndicator::Refresh() {
  SafeLock* lock = Lock();
  uint8_t now = lock && lock->IsLocked(kind_) ? 1 : 0;
  if (now == shown_) return false;
  shown_ = now;
  if (component_) component_->SetVisible(now != 0);
  return true;
}

void SafeLockIndicator::OnEvent(ComponentEvent* e, void*) {
  if (e->type == COMPONENT_EVENT_TYPE_CLICK) g_safeLockMenu.OpenModal();
}

// ------------------------------------------------------------ the warehouse password

WarehousePasswordPrompt* WarehousePasswordPrompt::Instance() { return &g_warehousePrompt; }

void WarehousePasswordPrompt::Open() {
  // An earlier box is replaced, so one prompt exists at a time; clearing done_ makes Update watch
  // the new one.
  InputDialog::Destroy(box_);
  box_ = InputDialog::Create("请输入仓库密码", "", 3);
  done_ = 0;
}

bool WarehousePasswordPrompt::Update() {
  if (done_ || !box_) return false;
  int answer = box_->GetResult();
  if (answer == -1) return false;
  // An answer other than 1 counts as a cancel and sends an empty text. The text belongs to the
  // box, so it has to be copied into the frame before the box is destroyed.
  const char* text = answer == 1 ? box_->GetText() : "";
  size_t length = strnlen(text, 19);
  uint8_t frame[kSendBufferSize] = {};
  // The body length is 20 plus the text length: 25 for a five-character password, 20 for a cancel.
  // The bytes after the text are zero from the buffer's initialisation.
  WriteFrameHeader(frame, static_cast<uint16_t>(20 + length), 145, 0);
  std::memcpy(FrameBody(frame), text, length);
  SendWiped(frame);
  if (box_->form())
    if (Component* edit = box_->form()->GetComponent("bar")) WipeEdit(edit);
  done_ = 1;
  InputDialog::Destroy(box_);
  box_ = nullptr;
  return true;
}

void WarehousePasswordPrompt::Free() {
  // An answered box has already been destroyed by Update, so this is for a prompt still open when
  // the stage ends.
  if (active_ && !done_ && box_) {
    InputDialog::Destroy(box_);
    box_ = nullptr;
  }
}

// ------------------------------------------------------------ the password change

SafeLockPassMenu* SafeLockPassMenu::InGame() { return &g_gamePassMenu; }
SafeLockPassMenu* SafeLockPassMenu::Login() { return &g_loginPassMenu; }

SafeLockPassMenu::~SafeLockPassMenu() { WipeTexts(); }

bool SafeLockPassMenu::Commit() { return false; }

void SafeLockPassMenu::SetAccount(const char* account) {
  // Clearing the whole buffer first leaves no tail of a longer earlier name and guarantees the
  // terminator, as at most 31 bytes are copied.
  Wipe(account_, sizeof account_);
  std::memcpy(account_, account, strnlen(account, sizeof account_ - 1));
}

void SafeLockPassMenu::WipeTexts() {
  Wipe(old_, sizeof old_);
  Wipe(new_, sizeof new_);
  Wipe(confirm_, sizeof confirm_);
}

// Both variants are given the same form name, so the buttons report to whichever variant was
// initialised last. The window starts closed with no answer pending.
void SafeLockPassMenu::Init(const char* formName) {
  if (initialised_) return;
  InterfaceManager* ui = InterfaceManager::Instance();
  form_ = ui ? ui->GetForm(formName) : nullptr;
  if (form_)
    for (const char* n : {"ok", "cannel"})
      if (Component* c = form_->GetComponent(n)) c->SetEventCallback(OnEvent, this);
  finished_ = 0;
  result_ = 0;
  closed_ = 1;
  initialised_ = 1;
}

void SafeLockPassMenu::Open() {
  if (!form_ || form_->open) return;
  form_->Open(true);
  if (InterfaceManager* ui = form_->manager) {
    ui->SetFocus(form_->GetComponent("pass"));
    ui->Lock();
  }
  // closed_ gates both the button events and Commit, so neither acts before the form is open.
  closed_ = 0;
}

// The edit boxes are wiped while the form is still at hand, and the interface lock is released
// before the form closes. A second call does nothing.
void SafeLockPassMenu::Close() {
  if (closed_) return;
  MsgBox::Destroy(msgBox_);
  msgBox_ = nullptr;
  if (form_) {
    for (const char* n : {"pass", "pass1", "pass2"}) WipeEdit(form_->GetComponent(n));
    if (form_->manager) form_->manager->Unlock();
    form_->Close(true);
  }
  WipeTexts();
  closed_ = 1;
}

void SafeLockPassMenu::Free() {
  if (!initialised_) return;
  Close();
  // The owner test matters because the other variant may already have bound the shared form.
  if (form_)
    for (const char* n : {"ok", "cannel"})
      if (Component* c = form_->GetComponent(n); c && c->eventUser == this) c->SetEventCallback(nullptr, nullptr);
  form_ = nullptr;
  initialised_ = 0;
}

void SafeLockPassMenu::DropAnsweredMessage() {
  if (msgBox_ && msgBox_->GetResult() != -1) {
    MsgBox::Destroy(msgBox_);
    msgBox_ = nullptr;
  }
}

// The first answer stands until Commit clears finished_; later calls are ignored.
void SafeLockPassMenu::Finish(int result) {
  if (finished_) return;
  finished_ = 1;
  result_ = result;
}

// Clears the offending field, releases the interface lock and replaces an earlier refusal box. The
// window stays open for another try, and DropAnsweredMessage removes the box later.
void SafeLockPassMenu::Refuse(Component* edit, const char* text) {
  WipeEdit(edit);
  if (form_ && form_->manager) form_->manager->Unlock();
  MsgBox::Destroy(msgBox_);
  msgBox_ = MsgBox::Create("错误发生", text, 1, 0);
}

// Reached through a button of the form, so form_ is set. The three fields are copied first and
// then checked in order, so the first bad one is reported. A missing edit box leaves its text
// empty and fails the rule.
void SafeLockPassMenu::OnOk() {
  Component* edits[3] = {form_->GetComponent("pass"), form_->GetComponent("pass1"), form_->GetComponent("pass2")};
  char* texts[3] = {old_, new_, confirm_};
  for (int i = 0; i < 3; ++i) {
    Wipe(texts[i], 20);
    if (edits[i]) std::memcpy(texts[i], edits[i]->Caption(), strnlen(edits[i]->Caption(), 19));
  }
  const char* refusals[3] = {"原密码输入有误,请重填写", "新密码输入有误,请重填写", "确认密码输入有误,请重填写"};
  for (int i = 0; i < 3; ++i)
    if (!SafeLockPasswordRule(texts[i])) {
      Refuse(edits[i], refusals[i]);
      WipeTexts();
      return;
    }
  // On a mismatch both new entries are cleared, while the old password stays in its edit box.
  if (std::strcmp(new_, confirm_) != 0) {
    Refuse(edits[1], "两次密码输入不同,请重填写");
    WipeEdit(edits[2]);
    WipeTexts();
    return;
  }
  Finish(1);
}

void SafeLockPassMenu::OnEvent(ComponentEvent* e, void* user) {
  auto* self = static_cast<SafeLockPassMenu*>(user);
  if (e->type != COMPONENT_EVENT_TYPE_CLICK || self->closed_) return;
  if (!std::strcmp(e->component->name, "ok")) {
    self->OnOk();
  } else if (!std::strcmp(e->component->name, "cannel")) {
    for (const char* n : {"pass", "pass1", "pass2"}) WipeEdit(self->form_->GetComponent(n));
    self->WipeTexts();
    if (self->form_->manager) self->form_->manager->Unlock();
    // Records a cancel for the next Commit, which closes the window from the update function and
    // not from inside its own button event.
    self->Finish(0);
  }
}

// ------------------------------------------------------------ stage hooks

namespace {
bool SoftKeyboardAttached() { return SoftKeyboard::IsAttached(); }
void ShowSoftKeyboard(Component* edit) { SoftKeyboard::Show(edit); }

// Both stages call this. The hooks refer to the global windows, which outlive the stages.
void InstallHooks() {
  InterfaceManager::softKeyboardAttached = SoftKeyboardAttached;
  InterfaceManager::showSoftKeyboard = ShowSoftKeyboard;
  SafeLock::Hooks hooks;
  hooks.askPassword = [] { g_warehousePrompt.Open(); };
  hooks.askPasswordChange = [] { g_gamePassMenu.Open(); };
  hooks.lockStateChanged = [] { g_safeLockMenu.RefreshCaptions(); };
  SafeLock::SetHooks(hooks);
}
}  // namespace

void CreateLoginAccountWindows() {
  InstallHooks();
  g_loginPassMenu.Init("bankpassword1");
  if (g_loginMenu && !g_matrixCardMenu) g_matrixCardMenu = new MatrixCardMenu(g_loginMenu);
}

void UpdateLoginAccountWindows() {
  // The login screen may be made late (when the interface came later).
  if (g_loginMenu && !g_matrixCardMenu) g_matrixCardMenu = new MatrixCardMenu(g_loginMenu);
  // True for a change and for a cancel. A cancel returns to the account panel in state 0; after a
  // change the login state is left for the server's reply to decide.
  if (g_loginPassMenu.Commit()) {
    g_loginPassMenu.Close();
    if (g_loginPassMenu.result() != 1 && g_loginMenu) {
      g_loginMenu->loginState = 0;
      g_loginMenu->panel()->Open();
    }
  }
  g_loginPassMenu.DropAnsweredMessage();
  if (g_matrixCardMenu) g_matrixCardMenu->Update();
}

void FreeLoginAccountWindows() {
  g_loginPassMenu.Free();
  delete g_matrixCardMenu;
  g_matrixCardMenu = nullptr;
}

void InitGameAccountWindows() {
  InstallHooks();
  g_warehousePrompt.Init();
  g_gamePassMenu.Init("bankpassword1");
  g_safeLockMenu.Init();
}

void UpdateGameAccountWindows() {
  // A refusal box answered since the last update is removed before a new answer is handled.
  g_gamePassMenu.DropAnsweredMessage();
  if (g_warehousePrompt.Update()) SendHudAck();
  if (g_gamePassMenu.Commit()) {
    SendHudAck();
    g_gamePassMenu.Close();
  }
}

void FreeGameAccountWindows() {
  g_warehousePrompt.Free();
  g_gamePassMenu.Free();
  g_safeLockMenu.Free();
}
