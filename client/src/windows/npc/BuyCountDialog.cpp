/*
 * Two modal boxes built on forms of the interface: one asks for a text, the other shows a message
 * with up to three buttons. Create fills the form, hooks its components and locks the interface; a
 * button or the Enter key leads to Answer, which stores the result, unlocks and closes the form.
 * The object outlives its answer, so result stays readable until Destroy removes the hooks and
 * frees it. The two classes count differently: ok gives 1 in the count box but 0 in the confirm
 * box.
 */
#include "client/src/windows/npc/BuyCountDialog.h"

#include <new>

#include "client/src/core/InputDevice.h"
#include "client/src/core/TextInput.h"
#include "client/src/net/login/AccountWindows.h"
#include "client/src/ui/UiText.h"
#include "client/src/ui/interface.h"

namespace {
constexpr int kEnterKey = 47;
constexpr int kOkSound = 3, kCancelSound = 4;

InterfaceManager* Ui() { return InterfaceManager::Instance(); }
// Null for a missing form as well as a missing component; Hook and Unhook rely on this to skip
// parts a form does not have.
Component* Part(Form* f, const char* name) { return f ? f->GetComponent(name) : nullptr; }
void Hook(Form* f, const char* name, void (*fn)(ComponentEvent*, void*), void* user) {
  if (Component* c = Part(f, name)) c->SetEventCallback(fn, user);
}
void Unhook(Form* f, const char* name) {
  if (Component* c = Part(f, name)) c->SetEventCallback(nullptr, nullptr), c->SetDrawCallback(nullptr, nullptr);
}
}  // namespace

// ---- the count box

BuyCountDialog* BuyCountDialog::Create(const char* title, const char* text, int editMode) {
  auto* d = new (std::nothrow) BuyCountDialog();
  if (!d) return nullptr;
  // Stays -1 until Answer runs, which tells a pending box from a cancelled one (0).
  d->result = -1;
  d->title = title ? title : "";
  InterfaceManager* ui = Ui();
  Form* f = d->form = ui ? ui->GetForm("scbox3") : nullptr;
  Hook(f, "ok", OnOk, d);
  Hook(f, "cancel", OnCancel, d);
  Hook(f, "close", OnCancel, d);
  if (Component* t = Part(f, "txt")) t->SetDrawCallback(DrawTitle, d);
  if (Component* box = Part(f, "box")) {
    box->EditType = editMode;
    box->SetEventCallback(OnBox, d);
    box->SetCaption(text ? text : "", 1);
    if (ui) ui->SetFocus(box);
  }
  // The lock is lifted for the opening and taken again right after it; Answer or Destroy gives it
  // back.
  if (ui) ui->Unlock();
  if (f) f->Open(false);
  if (ui) ui->Lock();
  return d;
}

const char* BuyCountDialog::GetText(const BuyCountDialog* d) {
  if (!d) return nullptr;
  Component* box = Part(d->form, "box");
  // Null is returned only for a null dialog; a form without the field gives an empty text.
  return box ? box->Caption() : "";
}

void BuyCountDialog::SetText(BuyCountDialog* d, const char* text) {
  if (!d) return;
  Component* box = Part(d->form, "box");
  if (!box) return;
  // The caption is set directly only while no text input is running; otherwise the new text goes
  // to the input.
  if (TextInput_IsIdle())
    box->SetCaption(text ? text : "", box->alignment);
  else
    TextInput_SetText(text ? text : "");
}

void BuyCountDialog::Destroy(BuyCountDialog* d) {
  if (!d) return;
  // Must name every component that Create hooks, since those hooks hold d, which is deleted below.
  for (const char* name : {"ok", "cancel", "close", "txt", "box"}) Unhook(d->form, name);
  if (d->form) d->form->Close(true);
  if (InterfaceManager* ui = Ui()) ui->Unlock();
  delete d;
}

void BuyCountDialog::Answer(int value) {
  result = value;
  if (InterfaceManager* ui = Ui()) ui->Unlock();
  if (form) form->Close(true);
}

void BuyCountDialog::OnOk(ComponentEvent* e, void* user) {
  if (e->type == COMPONENT_EVENT_TYPE_CLICK) static_cast<BuyCountDialog*>(user)->Answer(1);
}
void BuyCountDialog::OnCancel(ComponentEvent* e, void* user) {
  if (e->type == COMPONENT_EVENT_TYPE_CLICK) static_cast<BuyCountDialog*>(user)->Answer(0);
}
void BuyCountDialog::OnBox(ComponentEvent* e, void* user) {
  // Enter in the edit field counts as ok.
  if (e->type == COMPONENT_EVENT_TYPE_ENTER) static_cast<BuyCountDialog*>(user)->Answer(1);
}

void BuyCountDialog::DrawTitle(Component* c, int formX, int formY, int alpha, void* user) {
  auto* d = static_cast<BuyCountDialog*>(user);
  UiTextStyle style;
  style.colour = c->captionColor;
  style.alpha = alpha;
  UiDrawText(formX + c->x, formY + c->y, c->width, d->title.c_str(), style, kUiFontDefault);
}

// ---- the confirm box

ConfirmBox* ConfirmBox::Create(const char* text, const char* formName, int style) {
  auto* b = new (std::nothrow) ConfirmBox();
  if (!b) return nullptr;
  InterfaceManager* ui = Ui();
  Form* f = b->form = ui ? ui->GetForm(formName) : nullptr;
  if (f) f->SetKeyHandler(OnKey, b);
  if (Component* t = Part(f, "txt")) t->SetCaption(text ? text : "", t->alignment);
  Component* ok = Part(f, "ok");
  Component* cancel = Part(f, "cancel");
  // Both buttons start hidden and without regard to the last use, because the form is fetched by
  // name and may still show the buttons of an earlier box.
  for (Component* c : {ok, cancel})
    if (c) c->SetVisible(false), c->SetEnable(true);
  if (ok) ok->SetVisible(true), ok->SetEventCallback(OnOk, b);
  // Style 1 shows ok alone, 2 adds cancel and 3 adds close. Cancel is tested with >= but close
  // with ==, so a style of 4 would have cancel and no close.
  if (cancel && style >= 2) cancel->SetVisible(true), cancel->SetEventCallback(OnCancel, b);
  if (Component* close = Part(f, "close")) {
    close->SetVisible(style == 3);
    if (style == 3) close->SetEventCallback(OnClose, b);
  }
  if (ui) {
    ui->Unlock();
    ui->ActivateForm(formName);
    ui->Lock();
  }
  return b;
}

void ConfirmBox::Destroy(ConfirmBox* b) {
  if (!b) return;
  if (InterfaceManager* ui = Ui()) ui->Unlock();
  if (Form* f = b->form) {
    // The key handler belongs to the form, not to a component, so Unhook does not cover it; it
    // also holds b and has to go before the delete.
    f->SetKeyHandler(nullptr, nullptr);
    for (const char* name : {"ok", "cancel", "close"}) Unhook(f, name);
    f->Close(true);
  }
  delete b;
}

void ConfirmBox::Answer(int value, int sound) {
  // A sound of 0 means silence.
  if (sound) PlayUiSound(sound);
  result = value;
  if (InterfaceManager* ui = Ui()) ui->Unlock();
  if (form) form->Close(true);
}

void ConfirmBox::OnOk(ComponentEvent* e, void* user) {
  if (e->type == COMPONENT_EVENT_TYPE_CLICK) static_cast<ConfirmBox*>(user)->Answer(0, kOkSound);
}
void ConfirmBox::OnCancel(ComponentEvent* e, void* user) {
  if (e->type == COMPONENT_EVENT_TYPE_CLICK) static_cast<ConfirmBox*>(user)->Answer(1, kCancelSound);
}
void ConfirmBox::OnClose(ComponentEvent* e, void* user) {
  if (e->type == COMPONENT_EVENT_TYPE_CLICK) static_cast<ConfirmBox*>(user)->Answer(0, 0);
}
bool ConfirmBox::OnKey(Form*, void* user, InputEvent* key) {
  // Only the press of Enter answers. Its release and other keys return false, as not handled here.
  if (!user || !key || key->key != kEnterKey || key->released) return false;
  static_cast<ConfirmBox*>(user)->Answer(0, kOkSound);
  return true;
}
