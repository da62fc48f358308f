/*
 * Lists hot-key actions in nine rows and lets the player rebind them. The scroll bar's position is
 * the action shown in the first row, so a row plus first_ gives the action index everywhere.
 * Pressing a key label starts a capture, the form's key handler passes the next suitable key to
 * Assign, and the hot-key manager stores it. Bindings change in memory at once, and the file is
 * written when CloseAndSave runs.
 */
#include "client/src/windows/hud/GaijianMenu.h"

#include <cstdio>
#include <cstring>

#include "client/src/core/InputDevice.h"
#include "client/src/ui/ScrollBar.h"
#include "client/src/ui/hotkey.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/hud/MainMenu.h"

namespace {
constexpr const char* kHotKeyFile = "config\\hotkey.ini";
constexpr int kGaijianCentred = 1;

// Without a keyboard device, every key counts as not held.
bool Held(int key) { return g_keyboardDevice && g_keyboardDevice->IsDown(key); }
}  // namespace

GaijianMenu* GaijianMenu::Create() {
  return new GaijianMenu();
}

bool GaijianMenu::Init() {
  InterfaceManager* ui = InterfaceManager::Instance();
  form_ = ui ? ui->GetForm("gaijian") : nullptr;
  if (!form_) return false;
  // The range ends at 43, where the nine rows show actions 43 to 51, the last of the 52.
  scrollBar_ = CreateScrollBar(form_, "up", "down", "bar", "area", true, 0, kLastFirst);
  if (!scrollBar_) return false;
  form_->SetKeyHandler(OnKey, this);
  for (int n = 1; n <= kRows; ++n) {
    char name[16];
    // Component names count from 1 and the arrays from 0, so "gn1" and "kjj1" belong to row 0. A
    // component missing from the form leaves a null entry, which the caption code checks for.
    std::snprintf(name, sizeof name, "gn%d", n);
    if (Component* c = form_->GetComponent(name)) {
      names_[n - 1] = c;
      c->SetWheelTarget(scrollBar_);
    }
    std::snprintf(name, sizeof name, "kjj%d", n);
    if (Component* c = form_->GetComponent(name)) {
      keys_[n - 1] = c;
      c->SetEventCallback(OnKeyLabel, this);
      c->SetWheelTarget(scrollBar_);
    }
  }
  Refresh();
  for (const char* n : {"close", "xiugai"})
    if (Component* c = form_->GetComponent(n)) c->SetEventCallback(OnClose, this);
  if (Component* c = form_->GetComponent("huifu")) c->SetEventCallback(OnRestore, this);
  return true;
}

void GaijianMenu::Destroy(GaijianMenu* w) {
  if (!w) return;
  if (Form* f = w->form_) {
    // The handler is removed only while it still belongs to this window, so one set later by
    // another owner survives.
    if (f->keyUser == w) f->SetKeyHandler(nullptr, nullptr);
    for (int i = 0; i < f->ComponentCount(); ++i)
      if (f->ComponentAt(i)->eventUser == w) f->ComponentAt(i)->SetEventCallback(nullptr, nullptr);
  }
  if (w->scrollBar_) w->scrollBar_->Free();
  delete w;
}

void GaijianMenu::Toggle() {
  if (g_mainMenu && g_mainMenu->gaijianMenu) g_mainMenu->gaijianMenu->ToggleForm();
}

void GaijianMenu::ToggleForm() {
  if (form_ && form_->open)
    CloseAndSave();
  else
    Open();
}

void GaijianMenu::Open() {
  if (form_ && !form_->open) form_->Open(false);
}

void GaijianMenu::CloseAndSave() {
  if (!form_ || !form_->open) return;
  form_->Close(true);
  // An unfinished capture is dropped, so the prompt is gone and no row is waiting when the window
  // opens again.
  EndCapture();
  if (g_hotKeyManager) g_hotKeyManager->Save(kHotKeyFile);
}

std::string GaijianMenu::KeyText(int row) const {
  int key = 0, shift = 0, ctrl = 0, alt = 0;
  // With first_ at 10, row 2 reads action 12.
  if (!g_hotKeyManager || !g_hotKeyManager->GetKey(first_ + row, &key, &shift, &ctrl, &alt)) return "";
  std::string text = KeyIndexName(key);
  if (shift) text += std::string("+") + KeyIndexName(kKeyShift);
  if (ctrl) text += std::string("+") + KeyIndexName(kKeyCtrl);
  if (alt) text += std::string("+") + KeyIndexName(kKeyAlt);
  return text;
}

void GaijianMenu::Refresh() {
  for (int row = 0; row < kRows; ++row) {
    if (names_[row]) names_[row]->SetCaption(kHotKeyDefaults[first_ + row].section, kGaijianCentred);
    if (keys_[row]) keys_[row]->SetCaption(KeyText(row).c_str(), kGaijianCentred);
  }
}

void GaijianMenu::BeginCapture(int row) {
  if (row < 0 || row >= kRows) return;
  // Puts the binding text back on a row that was still waiting, so one row at most shows the
  // prompt.
  EndCapture();
  captured_ = row;
  if (keys_[row]) keys_[row]->SetCaption("请输入按键...", kGaijianCentred);
}

void GaijianMenu::EndCapture() {
  if (captured_ < 0) return;
  if (keys_[captured_]) keys_[captured_]->SetCaption(KeyText(captured_).c_str(), kGaijianCentred);
  captured_ = -1;
}

void GaijianMenu::Assign(int key) {
  if (captured_ < 0 || !g_hotKeyManager) return;
  const int row = captured_;
  // SetKey's result is used as the index of the action that lost this combination, negative for
  // none. With first_ at 10, a loser of 12 is row 2, whose caption is blanked; a loser scrolled
  // out of view has no caption to change.
  int loser = g_hotKeyManager->SetKey(first_ + row, key, Held(kKeyShift), Held(kKeyCtrl), Held(kKeyAlt));
  if (keys_[row]) keys_[row]->SetCaption(KeyText(row).c_str(), kGaijianCentred);
  int other = loser - first_;
  if (loser >= 0 && other != row && other >= 0 && other < kRows && keys_[other]) keys_[other]->SetCaption("", kGaijianCentred);
  captured_ = -1;
}

void GaijianMenu::Update(int mouseX, int mouseY) {
  if (!scrollBar_) return;
  scrollBar_->Update(mouseX, mouseY);
  if (scrollBar_->position == first_) return;
  // The capture is tied to a row, not an action, so if it outlived the scroll the next key would
  // bind whatever action moved into that row.
  EndCapture();
  first_ = scrollBar_->position;
  Refresh();
}

bool GaijianMenu::OnKey(Form*, void* user, InputEvent* event) {
  auto* w = static_cast<GaijianMenu*>(user);
  if (!event || w->captured_ < 0) return false;
  const int key = event->key;
  // A modifier alone does not end the capture; Assign reads the modifiers as held when the main
  // key arrives.
  if (key == kKeyCtrl || key == kKeyShift || key == kKeyAlt || key >= kKeyIndexCount) return false;
  const bool onRelease = key == kKeyEsc || key == kKeyEnter;
  // Most keys bind on the press, but Esc and Enter on the release. Pressing Enter during a capture
  // is consumed here and leaves the capture running, then its release reaches Assign.
  if ((event->released != 0) != onRelease) return true;
  w->Assign(key);
  return true;
}

void GaijianMenu::OnKeyLabel(ComponentEvent* e, void* user) {
  if (e->type != COMPONENT_EVENT_TYPE_LEFT_DOWN || !e->component || !e->component->name) return;
  const char* tail = std::strstr(e->component->name, "kjj");
  int row = 0;
  // "kjj3" gives 3 and so row 2. If no number follows, row stays 0 and no capture starts.
  if (tail && std::sscanf(tail, "kjj%d", &row) == 1) static_cast<GaijianMenu*>(user)->BeginCapture(row - 1);
}

void GaijianMenu::OnClose(ComponentEvent* e, void* user) {
  if (e->type == COMPONENT_EVENT_TYPE_CLICK) static_cast<GaijianMenu*>(user)->CloseAndSave();
}

void GaijianMenu::OnRestore(ComponentEvent* e, void* user) {
  if (e->type != COMPONENT_EVENT_TYPE_CLICK) return;
  auto* w = static_cast<GaijianMenu*>(user);
  w->EndCapture();
  // This resets the bindings in memory only; CloseAndSave writes them to the file.
  if (g_hotKeyManager) g_hotKeyManager->ResetDefaults();
  w->Refresh();
}
