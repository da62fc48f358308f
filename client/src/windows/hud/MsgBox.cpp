/*
 * Puts up message boxes, a countdown box that can shrink to a lamp, and a text-entry dialog, all
 * on forms looked up by name and reused from one box to the next. Each opening hooks its object
 * into the form's components, and events come back through the static On... handlers to an Answer
 * method. MsgBox then either calls its callback and deletes itself or keeps the result for its
 * owner to read. InputDialog always waits for its owner to call Destroy, while MsgBox2 works on a
 * record the caller supplies. The interface manager's lock and the two current pointers are shared
 * state that every closing path has to put right.
 */
#include "client/src/windows/hud/MsgBox.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "client/src/core/AppState.h"
#include "client/src/core/InputDevice.h"
#include "client/src/core/TextInput.h"
#include "client/src/media/SoundManager.h"
#include "client/src/render/SpriteResource.h"
#include "client/src/render/sprCache.h"
#include "client/src/ui/UiText.h"
#include "client/src/ui/interface.h"
#include "platform/sys/clock.h"

namespace {

constexpr int kEnterKey = 47;  // the ENTER entry of the key table
constexpr int kOkSound = 3, kCancelSound = 4;

MsgBox* g_current = nullptr;
InputDialog* g_currentInput = nullptr;

uint32_t MsgBoxNow() { return plat::TimeGetTime(); }

// Slot 0 means silence, as the close button uses it; slots out of range or without an entry are
// silent as well.
void PlayListSound(int slot) {
  if (slot > 0 && slot < kSoundListSlots && g_soundList[slot])
    SoundManager::GetInstance()->PlaySound(g_soundList[slot], 255, 0, 0, 0);
}

void Unlock() {
  if (InterfaceManager* ui = InterfaceManager::Instance()) ui->Unlock();
}

void CloseNow(Form* f) {
  if (f) f->Close(true);
}

// Sets the home position along with the current one, and returns the component so that a caption
// can be set in the same statement.
Component* Add(Form* f, const char* name, int type, int x, int y, int w, int h) {
  Component* c = Component::Create(name, type, nullptr);
  c->x = c->homeX = x;
  c->y = c->homeY = y;
  c->width = w;
  c->height = h;
  f->AddComponent(c);
  return c;
}

// The form of the interface file, or a plain one made here with the same
// component names when the file has none.
Form* SharedForm(const char* name) {
  InterfaceManager* ui = InterfaceManager::Instance();
  if (!ui) return nullptr;
  if (Form* f = ui->GetForm(name)) return f;
  Form* f = Form::Create(name, nullptr);
  // The fallback form is laid out as 300 by 140 and centred: on a screen 1024 wide x becomes 362.
  f->x = (g_screenWidth - 300) / 2;
  f->y = (g_screenHeight - 140) / 2;
  Add(f, "title", kComponentStatic, 10, 6, 280, 16);
  if (!std::strcmp(name, "enterbox")) {
    Add(f, "bar", kComponentEdit, 10, 40, 280, 18);
    Add(f, "yes", kComponentButton, 51, 100, 80, 24)->SetCaption("确定", 1);
    Add(f, "no", kComponentButton, 171, 100, 80, 24)->SetCaption("取消", 1);
  } else {
    Add(f, "messages", kComponentStatic, 10, 28, 280, 60);
    Add(f, "time", kComponentStatic, 250, 6, 40, 16);
    Add(f, "queding", kComponentButton, 110, 100, 80, 24)->SetCaption("确定", 1);
    Add(f, "quxiao", kComponentButton, 191, 100, 80, 24)->SetCaption("取消", 1);
  }
  Add(f, "close", kComponentButton, 276, 2, 20, 20);
  // Registered under its name because MsgBox::Create activates "messagebox" through the manager by
  // name, not by pointer.
  ui->AddForm(f);
  return f;
}

Component* MsgBoxPart(Form* f, const char* name) { return f ? f->GetComponent(name) : nullptr; }

void SetCaption(Component* c, const char* text, int alignment) {
  if (c) c->SetCaption(text, alignment);
}

void SetHook(Component* c, ComponentEventFn fn, void* user) {
  if (c) c->SetEventCallback(fn, user);
}

// Removes a hook only while it still serves this owner.
void ClearHook(Component* c, void* owner) {
  if (c && c->eventUser == owner) c->SetEventCallback(nullptr, nullptr);
}
void ClearDrawHook(Component* c, void* owner) {
  if (c && c->drawUser == owner) c->SetDrawCallback(nullptr, nullptr);
}

// Draws a text block in the interface font inside a component, wrapped at its width.
void DrawBlock(Component* c, int formX, int formY, int alpha, const char* text) {
  UiTextStyle style;
  style.colour = c->captionColor;
  style.alpha = alpha;
  UiDrawText(formX + c->x, formY + c->y, c->width, text, style, kUiFontDefault);
}

}  // namespace

// ---- MsgBox

MsgBox* MsgBox::Create(const char* title, const char* text, int style, int autoCloseMs) {
  auto* box = new (std::nothrow) MsgBox();
  if (!box) return nullptr;
  // -1 means unanswered, and an owner without a callback polls for another value. Buttons answer 0
  // for OK, 1 for cancel and 2 for close unless SetButtonResult changes that.
  box->result = -1;
  box->text_ = text ? text : "";
  box->title_ = title ? title : "";
  box->style_ = style;
  Form* f = box->form_ = SharedForm("messagebox");
  if (f) f->SetKeyHandler(OnKey, box);
  SetCaption(MsgBoxPart(f, "title"), box->title_.c_str(), 1);
  box->messageComponent_ = MsgBoxPart(f, "messages");
  if (box->messageComponent_) box->messageComponent_->SetDrawCallback(DrawMessage, box);
  box->okButton_ = MsgBoxPart(f, "queding");
  box->cancelButton_ = MsgBoxPart(f, "quxiao");
  SetHook(box->okButton_, OnOk, box);
  SetHook(box->cancelButton_, OnCancel, box);
  // The captions are remembered because the form is shared; Destroy writes them back for the next
  // user.
  if (box->okButton_) box->okCaption_ = box->okButton_->Caption();
  if (box->cancelButton_) box->cancelCaption_ = box->cancelButton_->Caption();
  box->buttons_[0] = box->okButton_;
  box->buttons_[1] = box->cancelButton_;
  box->buttons_[2] = MsgBoxPart(f, "close");
  box->timeComponent_ = MsgBoxPart(f, "time");
  SetCaption(box->timeComponent_, "", -1);
  for (int i = 0; i < 3; ++i) {
    if (Component* b = box->buttons_[i]) {
      // Visibility and enabling may be left over from the previous box, so all three buttons start
      // hidden and enabled, and the style below shows the ones it needs.
      b->SetVisible(false);
      b->SetEnable(true);
    }
    box->buttonResult_[i] = i;
  }
  Component* ok = box->okButton_;
  Component* cancel = box->cancelButton_;
  bool locked = true;
  // Styles 1 and 5 show OK alone; 2, 3 and 4 show OK and cancel, with 3 adding the close button.
  // Styles 4 and 5 leave the rest of the interface unlocked.
  switch (style) {
    case 1:
    case 5:
      if (ok) ok->SetVisible(true), ok->x = 110;
      if (style == 5) {
        locked = false;
        if (f) f->SetPosition(200, 200);
      }
      break;
    case 2:
    case 3:
    case 4:
      if (ok) ok->SetVisible(true), ok->x = 51, ok->SetEnable(true);
      if (cancel) {
        cancel->SetVisible(true);
        cancel->SetEnable(true);
        // With OK at 51 and 80 wide, cancel goes to 191. Style 3 leaves cancel where the form has
        // it.
        if (style != 3 && ok) cancel->x = ok->x + ok->width + 60;
      }
      if (style == 3) box->ShowCloseButton();
      locked = style != 4;
      break;
    default:
      break;  // no button: only the owner removes the box
  }
  if (InterfaceManager* ui = InterfaceManager::Instance()) {
    // Any earlier lock is released before the form is activated, and a new one is taken only for
    // the locking styles.
    ui->Unlock();
    ui->ActivateForm("messagebox");
    if (locked) ui->Lock();
  }
  // A deadline of 0 stands for no automatic closing.
  box->deadline_ = autoCloseMs ? MsgBoxNow() + static_cast<uint32_t>(autoCloseMs) : 0;
  g_current = box;
  return box;
}

void MsgBox::ShowCloseButton() {
  if (Component* close = buttons_[2]) {
    close->SetVisible(true);
    close->SetEventCallback(OnClose, this);
  }
}

// Releases only the object and its hooks. Closing the form and unlocking the interface are left to
// the caller, which must do both beforehand.
void MsgBox::Free(MsgBox* box) {
  if (g_current == box) g_current = nullptr;
  // The shared form keeps no hook into a freed box.
  if (Form* f = box->form_) {
    if (f->keyUser == box) f->SetKeyHandler(nullptr, nullptr);
    for (Component* b : box->buttons_) ClearHook(b, box);
    ClearDrawHook(box->messageComponent_, box);
  }
  delete box;
}

// For the owner of a box: closes it without running the callback. A box that has completed through
// a callback is already deleted and must not be passed here.
void MsgBox::Destroy(MsgBox* box) {
  if (!box) return;
  SetCaption(box->okButton_, box->okCaption_.c_str(), 1);
  SetCaption(box->cancelButton_, box->cancelCaption_.c_str(), 1);
  Unlock();
  CloseNow(box->form_);
  Free(box);
}

MsgBox* MsgBox::Current() { return g_current; }

void MsgBox::SetPosition(int x, int y) {
  if (form_) form_->SetPosition(x, y);
}

// Changes the button's sprite, not its text: the known captions each have a picture carrying the
// word. Another caption keeps the present sprite.
void MsgBox::SetButtonCaption(int index, const char* caption) {
  if (index < 0 || index > 2 || !buttons_[index] || !caption) return;
  static const struct {
    const char* caption;
    const char* sprite;
  } kImages[] = {{"确定", "BT_queding.spr"},
                 {"取消", "BT_quxiao.spr"},
                 {"保释", "BT_baoshi.spr"},
                 {"接受", "BT_jieshou.spr"},
                 {"加码", "BT_jiama.spr"}};
  Component* b = buttons_[index];
  std::string image = b->SprName ? b->SprName : "";
  for (const auto& k : kImages)
    if (std::memcmp(caption, k.caption, 5) == 0) image = k.sprite;
  if (!image.empty()) b->SetSprite(image.c_str());
}

// Disabling button 0 also stops the ENTER key, because OnKey checks the same flag.
void MsgBox::SetButtonEnabled(int index, bool enabled) {
  if (index >= 0 && index <= 2 && buttons_[index]) buttons_[index]->SetEnable(enabled);
}

// The value at index 1 is also what an expired countdown reports, even in a style that shows no
// cancel button.
void MsgBox::SetButtonResult(int index, int value) {
  if (index >= 0 && index <= 2) buttonResult_[index] = value;
}

// Setting a callback hands over ownership: the box deletes itself after the answer, so the caller
// must not keep the pointer beyond that.
void MsgBox::SetCallback(MsgBoxCallback callback, int32_t user) {
  callback_ = callback;
  user_ = user;
}

// Returns true when the box has been deleted, after which no member may be touched. Without a
// callback the box lives on with its result for the owner to read and Destroy.
bool MsgBox::Complete() {
  if (!callback_) return false;
  // The box is still alive during the callback and is freed right after it, so the callback must
  // not destroy it. If the callback creates another box, Free sees that g_current and the hooks
  // belong to the new one and leaves them.
  callback_(result, user_);
  Free(this);
  return true;
}

void MsgBox::Answer(int value, int soundSlot) {
  PlayListSound(soundSlot);
  result = value;
  Unlock();
  // Unlocking and closing come before the callback, so that a new box opened from it on the same
  // form is neither closed nor unlocked by this one.
  CloseNow(form_);
  Complete();
}

void MsgBox::OnOk(ComponentEvent* e, void* user) {
  if (e->type == COMPONENT_EVENT_TYPE_CLICK) {
    auto* box = static_cast<MsgBox*>(user);
    box->Answer(box->buttonResult_[0], kOkSound);
  }
}

void MsgBox::OnCancel(ComponentEvent* e, void* user) {
  if (e->type == COMPONENT_EVENT_TYPE_CLICK) {
    auto* box = static_cast<MsgBox*>(user);
    box->Answer(box->buttonResult_[1], kCancelSound);
  }
}

void MsgBox::OnClose(ComponentEvent* e, void* user) {
  if (e->type == COMPONENT_EVENT_TYPE_CLICK) {
    auto* box = static_cast<MsgBox*>(user);
    box->Answer(box->buttonResult_[2], 0);
  }
}

bool MsgBox::OnKey(Form*, void* user, InputEvent* key) {
  auto* box = static_cast<MsgBox*>(user);
  // Reacts when ENTER is released, not when it is pressed. Returning false leaves the key
  // unhandled.
  if (!box || key->key != kEnterKey || key->released != 1) return false;
  if (!box->okButton_ || !box->okButton_->enabled) return false;
  box->Answer(box->buttonResult_[0], kOkSound);
  return true;
}

bool MsgBox::TickAutoClose() {
  if (!deadline_) return false;
  uint32_t now = MsgBoxNow();
  // The signed difference survives the wrap of the 32-bit clock: with now at 0xFFFFFFF0 and the
  // deadline at 0x10 it is -32, so 32 ms remain. Time limits must stay below 2^31 ms for this to
  // hold.
  if (static_cast<int32_t>(now - deadline_) > 0) {
    result = buttonResult_[1];
    deadline_ = 0;
    Unlock();
    CloseNow(form_);
    // True only if a callback ran and the box is gone; DrawMessage relies on this to stop before
    // using it again.
    return Complete();
  }
  // Whole seconds, rounded down: 4500 ms left shows 4.
  if (timeComponent_) timeComponent_->SetCaptionF(-1, "%d", static_cast<int>((deadline_ - now) / 1000));
  return false;
}

void MsgBox::DrawMessage(Component* c, int formX, int formY, int alpha, void* user) {
  auto* box = static_cast<MsgBox*>(user);
  if (box->text_.empty()) return;
  // The countdown advances from drawing, so it needs no separate timer call. The text pointer is
  // taken only afterwards, since the box may have been deleted here.
  if (box->TickAutoClose()) return;
  const char* text = box->text_.c_str();
  // Text narrower than the component becomes its caption. Wider text is drawn here with wrapping,
  // and the caption is emptied so that it does not show as well.
  if (UiTextWidth(text, kUiFontDefault) < c->width) {
    c->SetCaption(text, 1);
    return;
  }
  c->SetCaption("", -1);
  DrawBlock(c, formX, formY, alpha, text);
}

MsgBox* CreateLostConnectionBox() {
  // Style 1 with no time limit: a single OK button, with the interface locked until it is
  // answered.
  MsgBox* box = MsgBox::Create("错误发生",
                               "你已经与服务器失去连接.引起该错误的原因:\n1.该帐号在其他地方登陆;\n2.网络故障(查服务器"
                               "列表ping值);\n3.客户端问题(联系客服);",
                               1, 0);
  if (box) box->SetPosition(281, 202);
  return box;
}

// ---- MsgBox2

void MsgBox2::Create(MsgBox2* r) {
  // Fills a record owned by the caller. The hooks keep its address, so it must stay in place for
  // as long as the components can send events. A missing form or component leaves a null member,
  // which the other methods test for.
  InterfaceManager* ui = InterfaceManager::Instance();
  r->form = ui ? ui->GetForm("messagebox2") : nullptr;
  r->messageComponent = MsgBoxPart(r->form, "messages");
  r->timeComponent = MsgBoxPart(r->form, "time");
  r->titleComponent = MsgBoxPart(r->form, "title");
  r->lampButton = MsgBoxPart(ui ? ui->GetForm("map") : nullptr, "actminbtn");
  if (r->lampButton) {
    r->lampButton->SetEventCallback(OnRestore, r);
    r->lampButton->SetDrawCallback(DrawLamp, r);
  }
  r->callback = nullptr;
  SetHook(MsgBoxPart(r->form, "back"), OnBack, r);
  SetHook(MsgBoxPart(r->form, "exit"), OnExit, r);
  SetHook(MsgBoxPart(r->form, "close"), OnExit, r);
}

// Replaces any pending callback without calling it. An empty title keeps the one shown before.
void MsgBox2::Show(MsgBox2* r, const char* title, const char* text, int seconds, MsgBoxCallback callback,
                   int32_t user) {
  SetCaption(r->messageComponent, text ? text : "", 3);
  if (title && *title) SetCaption(r->titleComponent, title, 1);
  r->callback = callback;
  r->user = user;
  r->deadline = MsgBoxNow() + static_cast<uint32_t>(seconds) * 1000u;
  if (r->form) r->form->Open(false);
}

void MsgBox2::Answer(int value) {
  MsgBoxCallback cb = callback;
  // Cleared before the call, so a second answer, such as the countdown running out after OnExit,
  // calls nothing and just closes the form.
  callback = nullptr;  // used once
  if (cb) cb(value, user);
  CloseNow(form);
}

void MsgBox2::Update(MsgBox2* r) {
  bool open = r->form && r->form->open;
  bool lamp = r->lampButton && r->lampButton->visible;
  // With the form closed and the lamp hidden there is nothing to count down, so an old deadline
  // cannot trigger another answer.
  if (!open && !lamp) return;
  // Signed, so that a passed deadline comes out negative even across a wrap of the clock. 2999 ms
  // left shows 2; at 0 or below the answer is 0.
  int32_t left = static_cast<int32_t>(r->deadline - MsgBoxNow());
  if (left > 0) {
    if (r->timeComponent) r->timeComponent->SetCaptionF(-1, "%d", left / 1000);
    return;
  }
  r->Answer(0);
  if (r->lampButton) r->lampButton->SetVisible(false);
}

void MsgBox2::Finish(MsgBox2* r, int result) { r->Answer(result); }

void MsgBox2::OnBack(ComponentEvent* e, void* user) {
  if (e->type == COMPONENT_EVENT_TYPE_CLICK) static_cast<MsgBox2*>(user)->Answer(1);
}

void MsgBox2::OnExit(ComponentEvent* e, void* user) {
  if (e->type != COMPONENT_EVENT_TYPE_CLICK) return;
  auto* r = static_cast<MsgBox2*>(user);
  r->Answer(0);
  if (r->lampButton) r->lampButton->SetVisible(true);  // minimised: the countdown goes on
}

void MsgBox2::OnRestore(ComponentEvent* e, void* user) {
  if (e->type != COMPONENT_EVENT_TYPE_CLICK) return;
  auto* r = static_cast<MsgBox2*>(user);
  if (r->form) r->form->Open(false);
  // Opening the form again leaves the deadline untouched, so the time shown continues from where
  // the countdown stands.
  if (r->lampButton) r->lampButton->SetVisible(false);
}

void MsgBox2::DrawLamp(Component* c, int formX, int formY, int, void*) {
  static SpriteHandle lamp;
  lamp.Load("DENGPAO.spr", true);
  SpriteResource* s = lamp.Get();
  int frames = s ? s->GetFrameCount() : 0;
  if (frames <= 0) return;  // not loaded yet
  // A new frame every 200 ms: at clock 1000 with four frames, 5 % 4 picks frame 1. The frame count
  // was checked above because a modulus by 0 is undefined.
  s->DrawFrame(static_cast<int>((MsgBoxNow() / 200) % static_cast<uint32_t>(frames)), formX + c->x, formY + c->y, 256, 0);
}

// ---- InputDialog

InputDialog* InputDialog::Open(const char* title, const char* text, int editType,
                               void (*handler)(ComponentEvent* e, void* user)) {
  auto* d = new (std::nothrow) InputDialog();
  if (!d) return nullptr;
  d->result = -1;
  d->title_ = title ? title : "";
  Form* f = d->form_ = SharedForm("enterbox");
  Component* yes = MsgBoxPart(f, "yes");
  Component* no = MsgBoxPart(f, "no");
  // A caller's handler takes over the yes click completely and gets the dialog as its user
  // pointer, so OnYes does not set the result then. ENTER in the edit field still goes to
  // OnEditEnter and answers 1.
  SetHook(yes, handler ? handler : OnYes, d);
  if (yes) d->yesCaption_ = yes->Caption();
  SetHook(no, OnNo, d);
  if (no) d->noCaption_ = no->Caption();
  SetHook(MsgBoxPart(f, "close"), OnNo, d);
  if (Component* t = MsgBoxPart(f, "title")) {
    // A title that fits becomes the caption, and any draw callback left from an earlier dialog is
    // removed. A wider one is drawn wrapped by DrawTitle over an emptied caption.
    if (UiTextWidth(d->title_.c_str(), kUiFontDefault) < t->width) {
      t->SetCaption(d->title_.c_str(), 1);
      t->SetDrawCallback(nullptr, nullptr);
    } else {
      t->SetCaption("", -1);
      t->SetDrawCallback(DrawTitle, d);
    }
  }
  if (Component* bar = MsgBoxPart(f, "bar")) {
    bar->SetEventCallback(OnEditEnter, d);
    bar->EditType = editType;
    if (handler) {
      if (bar->editBuffer) bar->editBuffer[0] = 0;  // starts empty whatever the text
      if (bar->caption && bar->Type == kComponentEdit) bar->caption[0] = 0;
    } else {
      bar->SetCaption(text ? text : "", 0);
    }
    // Gives the edit field the focus so that typing goes there without a click first.
    if (f->manager) f->manager->SetFocus(bar);
  }
  InterfaceManager* ui = InterfaceManager::Instance();
  if (ui && !handler) ui->Unlock();
  if (f) f->Open(false);
  if (ui) ui->Lock();
  g_currentInput = d;
  return d;
}

InputDialog* InputDialog::Create(const char* title, const char* text, int editType) {
  return Open(title, text, editType, nullptr);
}

// The text argument is ignored: with a handler the edit field starts out empty.
InputDialog* InputDialog::CreateWithHandler(const char* title, const char*, int editType,
                                            void (*handler)(ComponentEvent* e, void* user)) {
  return Open(title, nullptr, editType, handler);
}

// Puts the shared form back as it was found: captions restored, the edit field emptied, and hooks
// removed where they still belong to this dialog. Read the entered text through GetText before
// calling this.
void InputDialog::Destroy(InputDialog* d) {
  if (!d) return;
  Form* f = d->form_;
  Component* yes = MsgBoxPart(f, "yes");
  Component* no = MsgBoxPart(f, "no");
  SetCaption(yes, d->yesCaption_.c_str(), 1);
  SetCaption(no, d->noCaption_.c_str(), 1);
  ClearHook(yes, d);
  ClearHook(no, d);
  ClearHook(MsgBoxPart(f, "close"), d);
  ClearDrawHook(MsgBoxPart(f, "title"), d);
  if (Component* bar = MsgBoxPart(f, "bar")) {
    bar->SetCaption("", 1);
    ClearHook(bar, d);
  }
  CloseNow(f);
  Unlock();
  if (g_currentInput == d) g_currentInput = nullptr;
  delete d;
}

InputDialog* InputDialog::Current() { return g_currentInput; }

// Null for no dialog, but an empty string when the form has no edit field, so callers can tell the
// two apart.
const char* InputDialog::GetText(const InputDialog* d) {
  if (!d) return nullptr;
  Component* bar = MsgBoxPart(d->form_, "bar");
  return bar ? bar->Caption() : "";
}

void InputDialog::SetText(const char* text) {
  Component* bar = MsgBoxPart(form_, "bar");
  if (!bar) return;
  // While text input is active the new text goes to the input itself; only when it is idle is the
  // caption written directly.
  if (TextInput_IsIdle())
    bar->SetCaption(text ? text : "", -1);
  else
    TextInput_SetText(text ? text : "");
}

void InputDialog::SetPosition(int x, int y) {
  if (form_) form_->x = x, form_->y = y;
}

// Unlike MsgBox, this changes the caption text itself: index 0 is yes, 1 is no, and others are
// ignored. Destroy restores the earlier captions.
void InputDialog::SetButtonCaption(int index, const char* caption) {
  if (index == 0 || index == 1) SetCaption(MsgBoxPart(form_, index == 0 ? "yes" : "no"), caption, 1);
}

void InputDialog::SetTitle(const char* title) { title_ = title ? title : ""; }

// Records the answer and closes the form but does not delete the dialog. The owner sees the result
// change from -1, to 1 for yes or ENTER and 0 for no or close, and then calls Destroy.
void InputDialog::Answer(int value) {
  result = value;
  Unlock();
  CloseNow(form_);
}

void InputDialog::OnYes(ComponentEvent* e, void* user) {
  if (e->type == COMPONENT_EVENT_TYPE_CLICK) static_cast<InputDialog*>(user)->Answer(1);
}

void InputDialog::OnNo(ComponentEvent* e, void* user) {
  if (e->type == COMPONENT_EVENT_TYPE_CLICK) static_cast<InputDialog*>(user)->Answer(0);
}

void InputDialog::OnEditEnter(ComponentEvent* e, void* user) {
  if (e->type == COMPONENT_EVENT_TYPE_ENTER) static_cast<InputDialog*>(user)->Answer(1);
}

void InputDialog::DrawTitle(Component* c, int formX, int formY, int alpha, void* user) {
  DrawBlock(c, formX, formY, alpha, static_cast<InputDialog*>(user)->title_.c_str());
}
