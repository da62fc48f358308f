#include "client/src/windows/hud/SysxiaoxiMenu.h"

#include <cstdio>
#include <cstring>

#include "client/src/core/IniFile.h"
#include "client/src/windows/npc/SearchNPCMenu.h"
#include "client/src/render/Font.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/hud/HelpMenu.h"
#include "client/src/windows/hud/HudCommon.h"
#include "client/src/windows/hud/MainMenu.h"

namespace {
constexpr int kShownLines = 18;

Form* FindForm(const char* name) {
  InterfaceManager* ui = InterfaceManager::Instance();
  return ui ? ui->GetForm(name) : nullptr;
}
Component* MapIcon(const char* name) {
  Form* map = FindForm("map");
  return map ? map->GetComponent(name) : nullptr;
}
void ToggleForm(Form* f) {
  if (!f) return;
  if (f->open)
    f->Close(false);
  else
    f->Open(false);
}
}  // namespace

LvluptishiMenu* LvluptishiMenu::Create() {
  auto* w = new LvluptishiMenu();
  w->form_ = FindForm("lvluptishi");
  for (const char* n : {"tishi1", "tishi2"})
    if (Component* c = MapIcon(n)) {
      c->SetVisible(false);
      c->SetEventCallback(OnIcon, w);
    }
  return w;
}

void LvluptishiMenu::Destroy(LvluptishiMenu* w) {
  if (!w) return;
  for (const char* n : {"tishi1", "tishi2"})
    if (Component* c = MapIcon(n)) c->SetEventCallback(nullptr, nullptr);
  delete w;
}

void LvluptishiMenu::OnIcon(ComponentEvent* e, void* user) {
  if (e->type != COMPONENT_EVENT_TYPE_CLICK) return;
  auto* w = static_cast<LvluptishiMenu*>(user);
  ToggleForm(w->form_);
  for (const char* n : {"tishi1", "tishi2"})
    if (Component* c = MapIcon(n)) c->SetVisible(false);
}

void LvluptishiMenu::ShowIcon(bool shown) {
  if (Component* c = MapIcon("tishi1")) c->SetVisible(shown);
  if (Component* c = MapIcon("tishi2")) c->SetVisible(false);
}

void LvluptishiMenu::ShowTip(int level) {
  IniFile* ini = IniFile::Open("LevelMsg.ini");
  if (!ini) return;
  char section[16];
  std::snprintf(section, sizeof section, "%d", level);
  if (IniFile::SelectSectionByName(ini, section)) {
    tip_ = IniFile::GetValue(ini, "LevelMsg", "");
    if (Form* f = form_)
      if (Component* show = f->GetComponent("show")) show->SetCaption(tip_.c_str(), 0);
    SysxiaoxiMenu::Post(tip_.c_str(), 0);
    ShowIcon(true);
  }
  IniFile::Close(ini);
}

void LvluptishiMenu::OnLevelUp(int level) {
  if (g_mainMenu && g_mainMenu->sysxiaoxiMenu && g_mainMenu->sysxiaoxiMenu->tips())
    g_mainMenu->sysxiaoxiMenu->tips()->ShowTip(level);
}

ReadmeMenu* ReadmeMenu::Create() {
  auto* w = new ReadmeMenu();
  w->form_ = FindForm("readme");
  if (Form* f = w->form_)
    for (const char* n : {"close", "bt1", "bt2", "bt3"})
      if (Component* c = f->GetComponent(n)) c->SetEventCallback(OnButton, w);
  return w;
}

void ReadmeMenu::Destroy(ReadmeMenu* w) {
  if (!w) return;
  if (Form* f = w->form_)
    for (const char* n : {"close", "bt1", "bt2", "bt3"})
      if (Component* c = f->GetComponent(n)) c->SetEventCallback(nullptr, nullptr);
  delete w;
}

void ReadmeMenu::Toggle() {
  if (ReadmeMenu* w = g_mainMenu ? g_mainMenu->readmeMenu : nullptr) ToggleForm(w->form_);
}

// "bt1" the help window, "bt2" the system messages; the hub closes behind.
void ReadmeMenu::OnButton(ComponentEvent* e, void* user) {
  if (e->type != COMPONENT_EVENT_TYPE_CLICK || !e->component->name) return;
  auto* w = static_cast<ReadmeMenu*>(user);
  const char* name = e->component->name;
  const char* tail = std::strrchr(name, '_');
  tail = tail ? tail + 1 : name;
  if (std::strcmp(tail, "close") == 0) return ToggleForm(w->form_);
  hud::PlaySound(hud::kClickSound);
  if (std::strcmp(tail, "bt1") == 0) HelpMenu::Toggle();
  if (std::strcmp(tail, "bt2") == 0 && g_mainMenu && g_mainMenu->sysxiaoxiMenu) g_mainMenu->sysxiaoxiMenu->Toggle();
  if (std::strcmp(tail, "bt3") == 0) SearchNPCMenu::Toggle();
  ToggleForm(w->form_);
}

SysxiaoxiMenu* SysxiaoxiMenu::Create() {
  auto* w = new SysxiaoxiMenu();
  w->tips_ = LvluptishiMenu::Create();
  w->form_ = FindForm("sysxiaoxi");
  if (Form* f = w->form_) {
    if (Component* txt = f->GetComponent("txt")) txt->SetDrawCallback(DrawText, w);
    if (Component* close = f->GetComponent("close")) close->SetEventCallback(OnButton, w);
    for (int i = 1; i <= kLists; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "page%db", i);
      if (Component* c = f->GetComponent(name)) c->SetEventCallback(OnButton, w);
    }
  }
  return w;
}

void SysxiaoxiMenu::Destroy(SysxiaoxiMenu* w) {
  if (!w) return;
  LvluptishiMenu::Destroy(w->tips_);
  if (Form* f = w->form_) {
    if (Component* txt = f->GetComponent("txt")) txt->SetDrawCallback(nullptr, nullptr);
    for (int i = 0; i < f->ComponentCount(); ++i)
      if (f->ComponentAt(i)->eventUser == w) f->ComponentAt(i)->SetEventCallback(nullptr, nullptr);
    f->Close(true);
  }
  delete w;
}

int SysxiaoxiMenu::LastPage(int n) const {
  int count = static_cast<int>(lists_[n].size());
  return count > kShownLines ? count - kShownLines : 0;
}

void SysxiaoxiMenu::AddLine(const char* text, int n) {
  if (!text || n < 0 || n >= kLists) return;
  lists_[n].push_back(std::string(text) + "\n");
  if (n == shown_) scroll_ = LastPage(n);
}

void SysxiaoxiMenu::SelectList(int n) {
  if (n < 0 || n >= kLists) return;
  shown_ = n;
  scroll_ = LastPage(n);
}

void SysxiaoxiMenu::Toggle() { ToggleForm(form_); }

void SysxiaoxiMenu::Post(const char* text, int n) {
  if (g_mainMenu && g_mainMenu->sysxiaoxiMenu) g_mainMenu->sysxiaoxiMenu->AddLine(text, n);
}

void SysxiaoxiMenu::OnButton(ComponentEvent* e, void* user) {
  if (e->type != COMPONENT_EVENT_TYPE_CLICK) return;
  auto* w = static_cast<SysxiaoxiMenu*>(user);
  const char* name = e->component->name ? e->component->name : "";
  const char* tail = std::strrchr(name, '_');
  tail = tail ? tail + 1 : name;
  if (std::strcmp(tail, "close") == 0) {
    w->Toggle();
    return;
  }
  int page = 0;
  if (std::sscanf(tail, "page%db", &page) == 1) w->SelectList(page - 1);
}

void SysxiaoxiMenu::DrawText(Component* c, int formX, int formY, int, void* user) {
  auto* w = static_cast<SysxiaoxiMenu*>(user);
  Font* font = g_smallFont;
  if (!font) return;
  int x = formX + c->x, y = formY + c->y;
  const std::vector<std::string>& lines = w->lists_[w->shown_];
  for (int i = w->scroll_; i < static_cast<int>(lines.size()) && i < w->scroll_ + kShownLines; ++i) {
    ::DrawText(font, x, y, c->width, "%s", lines[static_cast<size_t>(i)].c_str());
    y += MeasureTextHeight(font, c->width, "%s", lines[static_cast<size_t>(i)].c_str());
  }
}
