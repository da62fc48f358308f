/*
 * Shows server notices one at a time and offers a link under the text. Post either replaces the
 * notice on show or appends to a queue, and Next moves the front of that queue into current_ and
 * lays its text out through ShowText. The form's update hook advances when the time is up, and the
 * "close" button advances by hand. Both close the form when the queue is empty.
 */
#include "client/src/windows/hud/FangchenmiMenu.h"

#include <cstring>

#include "client/src/core/IniFile.h"
#include "client/src/render/Font.h"
#include "client/src/render/PixelOps.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/hud/MainMenu.h"
#include "client/src/windows/hud/SysxiaoxiMenu.h"
#include "platform/sys/clock.h"
#include "platform/sys/shell.h"

namespace {
// Counts a terminating zero, so the longest address kept is 1023 characters.
constexpr size_t kAddressSize = 1024;
uint32_t Now() { return plat::TimeGetTime(); }
}  // namespace

FangchenmiMenu* FangchenmiMenu::Create() {
  auto* w = new FangchenmiMenu();
  InterfaceManager* ui = InterfaceManager::Instance();
  w->form_ = ui ? ui->GetForm("fangchenmi") : nullptr;
  Form* f = w->form_;
  if (!f) return w;
  f->SetUpdateCallback(OnFormUpdate, w);
  // The hooks carry w as a bare pointer, which is why Destroy has to clear them before it deletes
  // the window.
  if (Component* close = f->GetComponent("close")) close->SetEventCallback(OnButton, w);
  if (Component* show = f->GetComponent("show")) {
    show->SetEventCallback(OnButton, w);
    show->SetDrawCallback(DrawShow, w);
  }
  // The address only from a [Main] that opens the file.
  if (IniFile* ini = IniFile::Open("servers.cfg")) {
    if (IniFile::SelectSection(ini, 0) && ini->sectionName && std::strcmp(ini->sectionName, "Main") == 0) {
      w->address_ = IniFile::GetValue(ini, "FangChenMiUrl", "about:blank");
      if (w->address_.size() >= kAddressSize) w->address_.resize(kAddressSize - 1);
    }
    IniFile::Close(ini);
  }
  return w;
}

void FangchenmiMenu::Destroy(FangchenmiMenu* w) {
  if (!w) return;
  if (Form* f = w->form_) {
    f->Close(true);
    f->SetUpdateCallback(nullptr, nullptr);
    for (const char* n : {"close", "show"})
      if (Component* c = f->GetComponent(n)) {
        c->SetEventCallback(nullptr, nullptr);
        c->SetDrawCallback(nullptr, nullptr);
      }
  }
  delete w;
}

void FangchenmiMenu::PostNotice(const char* text, bool immediate, int minutes) {
  if (g_mainMenu && g_mainMenu->fangchenmiMenu) g_mainMenu->fangchenmiMenu->Post(text, immediate, minutes);
}

void FangchenmiMenu::Post(const char* text, bool immediate, int minutes) {
  // Minutes become milliseconds, so 5 gives 300000, while -1 passes through unchanged as the mark
  // for no time limit. A null text becomes an empty one.
  Notice n{text ? text : "", minutes == -1 ? -1 : minutes * 60000};
  if (immediate) {
    // The queue is left alone here, so waiting notices still follow once this one ends.
    current_ = std::make_unique<Notice>(n);
    ShowText(current_->text);
    shownAt_ = Now();
    if (form_) form_->Open(false);
    return;
  }
  queue_.push_back(n);
  // current_ is empty only when the queue ran out too, so Next takes the notice just pushed.
  if (!current_ && Next()) {
    if (form_) form_->Open(false);
    shownAt_ = Now();
  }
}

void FangchenmiMenu::ShowText(const std::string& text) {
  shownText_ = text;
  // Where the link falls below the text in "show".
  Component* show = form_ ? form_->GetComponent("show") : nullptr;
  int width = show ? show->width : 300;
  Font* font = g_middleFont;
  int lineHeight = font ? FontLineHeight(font) : 14;
  // The link starts where the wrapped text ends: a text measured 42 high with a line height of 14
  // puts it at 42 up to, but not including, 56. OnButton and DrawShow both use these numbers, so
  // the clickable area matches the drawn line.
  linkTop_ = font ? MeasureTextHeight(font, width, "%s", text.c_str()) : lineHeight;
  linkBottom_ = linkTop_ + lineHeight;
  linkRight_ = font ? MeasureTextWidth(font, "%s", kLinkText) : width;
  SysxiaoxiMenu::Post(text.c_str(), 0);
}

bool FangchenmiMenu::Next() {
  current_.reset();
  if (queue_.empty()) return false;
  current_ = std::make_unique<Notice>(queue_.front());
  queue_.pop_front();
  ShowText(current_->text);
  return true;
}

void FangchenmiMenu::OpenAddress() const {
  // Only web pages; anything else (or no address) opens nothing.
  plat::sys::OpenUrl(address_);
}

void FangchenmiMenu::OnClose() {
  OpenAddress();
  if (!Next() && form_) form_->Close(false);
}

void FangchenmiMenu::OnFormUpdate(Form* f, int, int, void* user, InputEvent*) {
  auto* w = static_cast<FangchenmiMenu*>(user);
  if (!f->open || !w->current_ || w->current_->duration == -1) return;
  // The unsigned subtraction stays right when the millisecond clock wraps past zero.
  if (static_cast<int32_t>(Now() - w->shownAt_) <= w->current_->duration) return;
  if (!w->Next()) f->Close(false);
  w->shownAt_ = Now();
}

void FangchenmiMenu::OnButton(ComponentEvent* e, void* user) {
  if (e->type != COMPONENT_EVENT_TYPE_CLICK || !e->component || !e->component->name) return;
  auto* w = static_cast<FangchenmiMenu*>(user);
  if (std::strcmp(e->component->name, "close") == 0) {
    w->OnClose();
    return;
  }
  // A click on the link line of "show".
  if (!w->current_) return;
  // The event position is compared with offsets inside "show", without the form's own position.
  if (e->y >= w->linkTop_ && e->y < w->linkBottom_ && e->x < w->linkRight_) w->OpenAddress();
}

void FangchenmiMenu::DrawShow(Component* c, int formX, int formY, int alpha, void* user) {
  auto* w = static_cast<FangchenmiMenu*>(user);
  Font* font = g_middleFont;
  if (!w->current_ || !font) return;
  // The font is shared, so its colour is put back after the white text and the green link.
  uint16_t old = font->color;
  Font::SetColor(font, 255, 255, 255);
  DrawText(font, formX + c->x, formY + c->y, c->width, "%s", w->shownText_.c_str());
  Font::SetColor(font, 0, 255, 0);
  DrawText(font, formX + c->x, formY + c->y + w->linkTop_, 0, "%s", kLinkText);
  font->color = old;
}
