/*
 * Runs three windows: the level-up tip with its blinking map icons, the readme hub that opens
 * other windows, and the system message log with its tabs. Texts enter the log through the static
 * Post(), which finds the window by g_mainMenu; a level-up goes from OnLevelUp() to ShowTip(),
 * which fills the tip box, posts the same text to list 0 and shows an icon. SysxiaoxiMenu creates
 * and destroys the tip window. The forms come from the interface manager and outlive these
 * objects, so what Create() hooks into them Destroy() must unhook before the delete.
 */
#include "client/src/windows/hud/SysxiaoxiMenu.h"

#include <cstdio>
#include <cstring>

#include "client/src/core/IniFile.h"
#include "client/src/render/PixelOps.h"
#include "client/src/render/RichText.h"
#include "client/src/render/Sprite.h"
#include "client/src/ui/ScrollBar.h"
#include "client/src/ui/Widgets.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/chat/ChatSystem.h"
#include "client/src/windows/chat/ChatView.h"
#include "client/src/windows/chat/ConversationHistory.h"
#include "client/src/windows/hud/HelpMenu.h"
#include "client/src/windows/hud/HudCommon.h"
#include "client/src/windows/hud/MainMenu.h"
#include "client/src/windows/npc/SearchNPCMenu.h"

namespace {
// Short names for looking the icons up on the "map" form; the component's own name carries the
// form as prefix, as in "map_tishi2".
constexpr const char* kIcons[2] = {"tishi1", "tishi2"};

Form* SysxiaoxiFindForm(const char* name) {
  InterfaceManager* ui = InterfaceManager::Instance();
  return ui ? ui->GetForm(name) : nullptr;
}
Component* MapIcon(const char* name) {
  Form* map = SysxiaoxiFindForm("map");
  return map ? map->GetComponent(name) : nullptr;
}
// Accepts null, so handlers may pass form_ without checking that the form was found.
void ToggleForm(Form* f) {
  if (!f) return;
  if (f->open)
    f->Close(false);
  else
    f->Open(false);
}
// MakeColor needs g_pixelOps; before that exists, 0xFFFF is white in a 16-bit pixel.
int White() { return g_pixelOps ? MakeColor(255, 255, 255) : 0xFFFF; }
// A box over a component, in the chat's font, its links answering as the chat's do.
RichTextBox* BoxOver(Component* area, int lines) {
  // Static because the box is handed its address, which must not point into a finished call.
  static const RichTextLinkHandlers kLinks = {&ChatSystem::OnLinkClick, &ChatSystem::OnLinkHover};
  auto* box = new RichTextBox();
  ChatView::SetupTextBox(box, area ? area->width : 276, area ? area->height : 160, lines);
  // The value of g_chatSystem is taken at this moment, so the chat has to exist before these
  // windows are created for links to reach it.
  box->SetLinkHandlers(&kLinks, reinterpret_cast<intptr_t>(g_chatSystem), 0);
  return box;
}
void SysxiaoxiDrawBox(RichTextBox* box, ScrollBar* bar, Component* c, int formX, int formY) {
  if (!box) return;
  // The scroll bar holds the position and the box follows it at each draw; setting the line on the
  // box alone would be undone here.
  if (bar) box->SetScrollLine(bar->position);
  box->Draw(formX + c->x, formY + c->y, nullptr);
}
}  // namespace

// ---------------------------------------------------------------- level-up tips

LvluptishiMenu* LvluptishiMenu::Create() {
  auto* w = new LvluptishiMenu();
  Form* f = w->form_ = SysxiaoxiFindForm("lvluptishi");
  Component* show = f ? f->GetComponent("show") : nullptr;
  // Made even without the form, in a fallback size, so ShowTip() can still fill it.
  w->box_ = BoxOver(show, LvluptishiMenu::kShownLines);
  if (f) {
    w->scroll_ = CreateScrollBar(f, "up", "down", "bar", "barlong", true, 0, 0);
    if (Component* c = f->GetComponent("close")) c->SetEventCallback(OnClose, w);
    f->SetUpdateCallback(UpdateForm, w);
  }
  if (show) {
    show->SetDrawCallback(DrawText, w);
    show->SetWheelTarget(w->scroll_);
  }
  // The icons sit on the map form and not on this window's own form. They stay hidden until
  // ShowIcon(true).
  for (const char* n : kIcons)
    if (Component* c = MapIcon(n)) {
      c->SetVisible(false);
      c->SetEventCallback(OnIcon, w);
      c->SetDrawCallback(DrawIcon, w);
    }
  return w;
}

// The callbacks carry w as their user pointer, so they are removed from both forms before w goes;
// a later click or draw would otherwise use freed memory.
void LvluptishiMenu::Destroy(LvluptishiMenu* w) {
  if (!w) return;
  for (const char* n : kIcons)
    if (Component* c = MapIcon(n)) {
      c->SetEventCallback(nullptr, nullptr);
      c->SetDrawCallback(nullptr, nullptr);
    }
  if (Form* f = w->form_) {
    if (Component* c = f->GetComponent("show")) {
      c->SetDrawCallback(nullptr, nullptr);
      c->SetWheelTarget(nullptr);
    }
    if (Component* c = f->GetComponent("close")) c->SetEventCallback(nullptr, nullptr);
    f->SetUpdateCallback(nullptr, nullptr);
    f->Close(true);
  }
  if (w->scroll_) w->scroll_->Free();  // frees itself
  delete w->box_;
  delete w;
}

void LvluptishiMenu::OnIcon(ComponentEvent* e, void* user) {
  if (e->type != COMPONENT_EVENT_TYPE_CLICK) return;
  auto* w = static_cast<LvluptishiMenu*>(user);
  ToggleForm(w->form_);
  // Both icons go on a click, whether it opened or closed the window: the tip counts as noticed.
  for (const char* n : kIcons)
    if (Component* c = MapIcon(n)) c->SetVisible(false);
}

void LvluptishiMenu::OnClose(ComponentEvent* e, void* user) {
  if (e->type == COMPONENT_EVENT_TYPE_CLICK) ToggleForm(static_cast<LvluptishiMenu*>(user)->form_);
}

// The icon's own sprite, one frame every second draw, round again past its last frame.
void LvluptishiMenu::DrawIcon(Component* c, int formX, int formY, int, void* user) {
  auto* w = static_cast<LvluptishiMenu*>(user);
  // Each icon has its own counter, so the two run independently. A component without a name uses
  // the first.
  int& counter = w->blink_[std::strcmp(c->name ? c->name : "", "map_tishi2") == 0 ? 1 : 0];
  const Sprite* s = c->sprite;
  if (!s || s->frameCount <= 0) return;
  // With 4 frames the counter runs from 0 to 7 and shows 0,0,1,1,2,2,3,3; at 8 the half is 4 and
  // it starts again. Testing before the draw also covers a sprite replaced by a shorter one.
  if (counter / 2 >= s->frameCount) counter = 0;
  DrawSpriteFrame(s, counter / 2, formX + c->x, formY + c->y, 256, 0);
  ++counter;
}

void LvluptishiMenu::DrawText(Component* c, int formX, int formY, int, void* user) {
  auto* w = static_cast<LvluptishiMenu*>(user);
  SysxiaoxiDrawBox(w->box_, w->scroll_, c, formX, formY);
}

void LvluptishiMenu::UpdateForm(Form*, int mouseX, int mouseY, void* user, InputEvent* mouse) {
  auto* w = static_cast<LvluptishiMenu*>(user);
  if (w->scroll_) w->scroll_->Update(mouseX, mouseY);
  if (w->box_) w->box_->HitTest(mouseX, mouseY, ChatMouseState(mouse));
}

// Shows or hides the first icon; the second is hidden in either case.
void LvluptishiMenu::ShowIcon(bool shown) {
  if (Component* c = MapIcon("tishi1")) c->SetVisible(shown);
  if (Component* c = MapIcon("tishi2")) c->SetVisible(false);
}

// Level 30 reads the section "30". A level without a section leaves the old tip, the log and the
// icon untouched.
void LvluptishiMenu::ShowTip(int level) {
  IniFile* ini = IniFile::Open("LevelMsg.ini");
  if (!ini) return;
  char section[16];
  std::snprintf(section, sizeof section, "%d", level);
  if (IniFile::SelectSectionByName(ini, section)) {
    // tip_ takes a copy, so the text does not depend on the ini file closed below.
    tip_ = IniFile::GetValue(ini, "LevelMsg", "");
    if (box_) {
      box_->Clear();
      // The text is passed as an argument and not as the format, so a percent sign in it is
      // harmless. The box was cleared and shows the latest tip alone; earlier ones remain in the
      // message log.
      box_->AddTextF(White(), 0, "%s\n", tip_.c_str());
      FollowConversationEnd(box_, scroll_);
    }
    SysxiaoxiMenu::Post(tip_.c_str(), 0);
    ShowIcon(true);
  }
  IniFile::Close(ini);
}

// A level-up before the main menu and its windows exist is ignored.
void LvluptishiMenu::OnLevelUp(int level) {
  if (g_mainMenu && g_mainMenu->sysxiaoxiMenu && g_mainMenu->sysxiaoxiMenu->tips())
    g_mainMenu->sysxiaoxiMenu->tips()->ShowTip(level);
}

// ---------------------------------------------------------------- the readme hub

ReadmeMenu* ReadmeMenu::Create() {
  // The four buttons share one handler, which tells them apart by name.
  auto* w = new ReadmeMenu();
  w->form_ = SysxiaoxiFindForm("readme");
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
  // Cuts the name after its last underscore, so "readme_bt1" is compared as "bt1"; a name without
  // one is used whole.
  const char* tail = std::strrchr(name, '_');
  tail = tail ? tail + 1 : name;
  // Returns before the click sound, so closing is silent here.
  if (std::strcmp(tail, "close") == 0) return ToggleForm(w->form_);
  hud::PlaySound(hud::kClickSound);
  if (std::strcmp(tail, "bt1") == 0) HelpMenu::Toggle();
  if (std::strcmp(tail, "bt2") == 0 && g_mainMenu && g_mainMenu->sysxiaoxiMenu) g_mainMenu->sysxiaoxiMenu->Toggle();
  if (std::strcmp(tail, "bt3") == 0) SearchNPCMenu::Toggle();
  ToggleForm(w->form_);
}

// ---------------------------------------------------------------- system messages

SysxiaoxiMenu* SysxiaoxiMenu::Create() {
  auto* w = new SysxiaoxiMenu();
  w->tips_ = LvluptishiMenu::Create();
  Form* f = w->form_ = SysxiaoxiFindForm("sysxiaoxi");
  Component* txt = f ? f->GetComponent("txt") : nullptr;
  // The boxes are made before the test for the form, because AddLine() uses boxes_[n] without a
  // null check and must work without a form.
  for (RichTextBox*& box : w->boxes_) box = BoxOver(txt, SysxiaoxiMenu::kShownLines);
  if (!f) return w;
  w->scroll_ = CreateScrollBar(f, "up", "down", "bar", "barlong", true, 0, 0);
  if (txt) {
    txt->SetDrawCallback(DrawText, w);
    txt->SetWheelTarget(w->scroll_);
  }
  if (Component* close = f->GetComponent("close")) close->SetEventCallback(OnButton, w);
  Component* normal[kLists] = {};
  Component* chosen[kLists] = {};
  // List 0 belongs to "page1b" and "page1a", the normal and the chosen look of its tab.
  for (int i = 0; i < kLists; ++i) {
    normal[i] = hud::FindComponentF(f, "page%db", i + 1);
    chosen[i] = hud::FindComponentF(f, "page%da", i + 1);
  }
  w->tabs_ = new PageGroup(kLists, normal, chosen);
  w->tabs_->SetCallback(OnTab, w);
  f->SetUpdateCallback(UpdateForm, w);
  return w;
}

void SysxiaoxiMenu::Destroy(SysxiaoxiMenu* w) {
  if (!w) return;
  LvluptishiMenu::Destroy(w->tips_);
  if (Form* f = w->form_) {
    if (Component* txt = f->GetComponent("txt")) {
      txt->SetDrawCallback(nullptr, nullptr);
      txt->SetWheelTarget(nullptr);
    }
    // The close button carries w as its user and the tabs may carry the tab group. Both kinds are
    // cleared while w and tabs_ still exist, since the group is deleted below.
    for (int i = 0; i < f->ComponentCount(); ++i)
      if (f->ComponentAt(i)->eventUser == w || f->ComponentAt(i)->eventUser == w->tabs_)
        f->ComponentAt(i)->SetEventCallback(nullptr, nullptr);
    f->SetUpdateCallback(nullptr, nullptr);
    f->Close(true);
  }
  if (w->scroll_) w->scroll_->Free();  // frees itself
  delete w->tabs_;
  for (RichTextBox* box : w->boxes_) delete box;
  delete w;
}

void SysxiaoxiMenu::AddLine(const char* text, int n) {
  if (!text || n < 0 || n >= kLists) return;
  std::deque<std::string>& list = lists_[n];
  // Stored with its line end, which is why the refill below uses "%s" and the direct path "%s\n".
  list.push_back(std::string(text) + "\n");
  RichTextBox* box = boxes_[n];
  // A quarter goes at once so that the refill stays rare. Were kKeptTexts 200, the 201st text
  // would drop 50 and leave 151, and the next refill would come 50 texts later.
  if (list.size() > kKeptTexts) {
    // The log keeps its latest texts only: the box is filled again from them.
    list.erase(list.begin(), list.begin() + kKeptTexts / 4);
    box->Clear();
    for (const std::string& kept : list) box->AddTextF(White(), 0, "%s", kept.c_str());
  } else {
    box->AddTextF(White(), 0, "%s\n", text);
  }
  // The one scroll bar belongs to the list on show. A hidden list is laid out without moving it
  // and goes to its end when SelectList() picks it.
  if (n == shown_)
    FollowConversationEnd(box, scroll_);
  else
    box->Layout();
}

void SysxiaoxiMenu::SelectList(int n) {
  if (n < 0 || n >= kLists) return;
  shown_ = n;
  // Skipped when the tab group already stands on this page, as there is then nothing to switch.
  if (tabs_ && tabs_->current != n) tabs_->Select(n, false);
  FollowConversationEnd(boxes_[n], scroll_);
}

// Without the form there is no scroll bar, and the box itself gives the line.
int SysxiaoxiMenu::scroll() const {
  if (scroll_) return scroll_->position;
  return boxes_[shown_]->GetFirstVisibleLine();
}

void SysxiaoxiMenu::Toggle() { ToggleForm(form_); }

// Texts posted before the window exists are dropped; AddLine() ignores a null text or an unknown
// list.
void SysxiaoxiMenu::Post(const char* text, int n) {
  if (g_mainMenu && g_mainMenu->sysxiaoxiMenu) g_mainMenu->sysxiaoxiMenu->AddLine(text, n);
}

void SysxiaoxiMenu::OnButton(ComponentEvent* e, void* user) {
  if (e->type == COMPONENT_EVENT_TYPE_CLICK) static_cast<SysxiaoxiMenu*>(user)->Toggle();
}

void SysxiaoxiMenu::OnTab(int page, void* user) { static_cast<SysxiaoxiMenu*>(user)->SelectList(page); }

void SysxiaoxiMenu::UpdateForm(Form*, int mouseX, int mouseY, void* user, InputEvent* mouse) {
  auto* w = static_cast<SysxiaoxiMenu*>(user);
  if (w->scroll_) w->scroll_->Update(mouseX, mouseY);
  // Mouse input goes to the shown box alone, so links in the hidden lists do not answer.
  w->boxes_[w->shown_]->HitTest(mouseX, mouseY, ChatMouseState(mouse));
}

void SysxiaoxiMenu::DrawText(Component* c, int formX, int formY, int, void* user) {
  auto* w = static_cast<SysxiaoxiMenu*>(user);
  SysxiaoxiDrawBox(w->boxes_[w->shown_], w->scroll_, c, formX, formY);
}
