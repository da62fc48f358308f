#include "client/src/windows/hud/MsgBox.h"

#include <cstdio>
#include <cstring>

#include "client/src/core/AppState.h"
#include "client/src/ui/interface.h"

namespace {

MsgBox* g_current = nullptr;
InputDialog* g_currentInput = nullptr;

Component* Add(Form* f, const char* name, int type, int x, int y, int w, int h) {
  Component* c = Component::Create(name, type, nullptr);
  c->x = c->homeX = x;
  c->y = c->homeY = y;
  c->width = w;
  c->height = h;
  f->AddComponent(c);
  return c;
}

// The form of the interface file, or one made here with the same names.
Form* BoxForm(const char* name, bool withEdit) {
  InterfaceManager* ui = InterfaceManager::Instance();
  if (!ui) return nullptr;
  if (Form* f = ui->GetForm(name)) return f;
  Form* f = Form::Create(name, nullptr);
  f->x = (g_screenWidth - 300) / 2;
  f->y = (g_screenHeight - 140) / 2;
  Add(f, "title", kComponentStatic, 10, 6, 280, 16);
  Add(f, "text", kComponentStatic, 10, 28, 280, 60);
  if (withEdit) Add(f, "edit", kComponentEdit, 10, 70, 280, 18);
  Add(f, "ok", kComponentButton, 60, 100, 80, 24)->SetCaption("确定", 1);
  Add(f, "cancel", kComponentButton, 160, 100, 80, 24)->SetCaption("取消", 1);
  ui->AddForm(f);
  return f;
}

void Caption(Form* f, const char* name, const char* text) {
  if (Component* c = f ? f->GetComponent(name) : nullptr) c->SetCaption(text, -1);
}

}  // namespace

MsgBox* MsgBox::Create(const char* title, const char* text, int style, int) {
  auto* box = new MsgBox();
  std::snprintf(box->title_, sizeof box->title_, "%s", title ? title : "");
  std::snprintf(box->text_, sizeof box->text_, "%s", text ? text : "");
  box->style_ = style;
  box->form_ = BoxForm("msgbox", false);
  if (Form* f = box->form_) {
    Caption(f, "title", box->title_);
    Caption(f, "text", box->text_);
    if (Component* ok = f->GetComponent("ok")) {
      ok->SetEventCallback(OnButton, box);
      ok->SetCaption("确定", -1);
      ok->SetEnable(true);
    }
    if (Component* cancel = f->GetComponent("cancel")) {
      cancel->SetEventCallback(OnButton, box);
      cancel->SetVisible(style == 2 || style == 4);
      cancel->SetEnable(true);
    }
    f->Open(true);
  }
  g_current = box;
  return box;
}

void MsgBox::Destroy(MsgBox* box) {
  if (!box) return;
  if (g_current == box) {
    g_current = nullptr;
    if (box->form_) {
      for (const char* n : {"ok", "cancel"})
        if (Component* c = box->form_->GetComponent(n)) c->SetEventCallback(nullptr, nullptr);
      box->form_->Close(true);
    }
  }
  delete box;
}

MsgBox* MsgBox::Current() { return g_current; }

void MsgBox::SetPosition(int x, int y) {
  if (form_ && g_current == this) form_->SetPosition(x, y);
}

void MsgBox::SetButtonCaption(int button, const char* caption) {
  if (Component* c = form_ ? form_->GetComponent(button == 0 ? "ok" : "cancel") : nullptr) c->SetCaption(caption, -1);
}

void MsgBox::SetButtonResult(int button, int result) {
  if (button == 0 || button == 1) buttonResults_[button] = result;
}

void MsgBox::EnableButton(int button, bool enabled) {
  if (Component* c = form_ ? form_->GetComponent(button == 0 ? "ok" : "cancel") : nullptr) c->SetEnable(enabled);
}

void MsgBox::OnButton(ComponentEvent* e, void* user) {
  if (e->type != COMPONENT_EVENT_TYPE_CLICK) return;
  auto* box = static_cast<MsgBox*>(user);
  if (box != g_current || !e->component->enabled) return;
  box->result_ = box->buttonResults_[std::strcmp(e->component->name, "ok") == 0 ? 0 : 1];
  if (box->form_) box->form_->Close(true);
}

InputDialog* InputDialog::Create(const char* title, const char* initial, int mode) {
  auto* d = new InputDialog();
  std::snprintf(d->title_, sizeof d->title_, "%s", title ? title : "");
  d->form_ = BoxForm("inputbox", true);
  if (Form* f = d->form_) {
    Caption(f, "title", d->title_);
    if (Component* edit = f->GetComponent("edit")) {
      edit->EditType = mode;
      edit->SetCaption(initial ? initial : "", -1);
      if (f->manager) f->manager->SetFocus(edit);
    }
    for (const char* n : {"ok", "cancel"})
      if (Component* c = f->GetComponent(n)) c->SetEventCallback(OnButton, d);
    f->Open(true);
  }
  g_currentInput = d;
  return d;
}

void InputDialog::Destroy(InputDialog* d) {
  if (!d) return;
  if (g_currentInput == d) {
    g_currentInput = nullptr;
    if (d->form_) {
      for (const char* n : {"ok", "cancel"})
        if (Component* c = d->form_->GetComponent(n)) c->SetEventCallback(nullptr, nullptr);
      if (Component* edit = d->form_->GetComponent("edit")) edit->SetCaption("", -1);
      d->form_->Close(true);
    }
  }
  delete d;
}

InputDialog* InputDialog::Current() { return g_currentInput; }

const char* InputDialog::GetText() const {
  Component* edit = form_ ? form_->GetComponent("edit") : nullptr;
  return edit ? edit->Caption() : "";
}

void InputDialog::OnButton(ComponentEvent* e, void* user) {
  if (e->type != COMPONENT_EVENT_TYPE_CLICK) return;
  auto* d = static_cast<InputDialog*>(user);
  if (d != g_currentInput) return;
  d->result_ = std::strcmp(e->component->name, "ok") == 0 ? 0 : 1;
  if (d->form_) d->form_->Close(true);
}

MsgBox* CreateLostConnectionBox() {
  MsgBox* box = MsgBox::Create("错误发生",
                               "你已经与服务器失去连接.引起该错误的原因:\n1.该帐号在其他地方登陆;\n2.网络故障(查服务器"
                               "列表ping值);\n3.客户端问题(联系客服);",
                               1, 0);
  box->SetPosition(281, 202);
  return box;
}
