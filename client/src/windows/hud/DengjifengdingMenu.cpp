/*
 * Stores a level cap with its release time and opens a notice when a player's level equals that
 * cap. SetValues and SetLevel reach the window through g_mainMenu; SetCap refreshes the captions
 * whose value changed, and CheckLevel decides on opening. SetCap must come first, because
 * CheckLevel compares against the stored values.
 */
#include "client/src/windows/hud/DengjifengdingMenu.h"

#include <cstdio>
#include <ctime>

#include "client/src/ui/interface.h"
#include "client/src/windows/hud/HudCommon.h"
#include "client/src/windows/hud/MainMenu.h"

namespace {
constexpr int kCentred = 1;
DengjifengdingMenu* Hud() { return g_mainMenu ? g_mainMenu->dengjifengdingMenu : nullptr; }
}  // namespace

DengjifengdingMenu* DengjifengdingMenu::Create() {
  auto* w = new DengjifengdingMenu();
  w->form = hud::FindForm("dengjifengding");
  if (!w->form) return w;
  if (Component* c = w->form->GetComponent("close")) c->SetEventCallback(OnClose, w);
  w->levelText = w->form->GetComponent("lvl");
  char name[16];
  // time1 to time4 fill timeTexts 0 to 3, the order of year, month, day and hour that SetCap
  // writes.
  for (int n = 1; n <= 4; ++n) {
    std::snprintf(name, sizeof name, "time%d", n);
    w->timeTexts[n - 1] = w->form->GetComponent(name);
  }
  return w;
}

void DengjifengdingMenu::Destroy(DengjifengdingMenu* w) {
  if (!w) return;
  w->Close();
  if (w->form)
    if (Component* c = w->form->GetComponent("close")) c->SetEventCallback(nullptr, nullptr);
  delete w;
}

void DengjifengdingMenu::SetValues(int32_t level, int32_t time, int playerLevel) {
  if (DengjifengdingMenu* w = Hud()) {
    w->SetCap(static_cast<uint32_t>(level), static_cast<uint32_t>(time));
    w->CheckLevel(playerLevel);
  }
}

void DengjifengdingMenu::SetLevel(int level) {
  if (DengjifengdingMenu* w = Hud()) w->CheckLevel(level);
}

void DengjifengdingMenu::SetCap(uint32_t level, uint32_t time) {
  if (level != capLevel) {
    capLevel = level;
    if (levelText) levelText->SetCaptionF(kCentred, "%u", level);
    // A cap of 0 means there is none, so an open notice closes.
    if (capLevel == 0) Close();
  }
  if (time != releaseTime) {
    releaseTime = time;
    const std::time_t stamp = static_cast<std::time_t>(time);
    std::tm local{};
    // localtime returns a shared buffer, so the result is copied; on null the zeroed copy is used.
    // tm_year 124 and tm_mon 0 read as 2024 and 1.
    if (std::tm* t = std::localtime(&stamp)) local = *t;
    const int parts[4] = {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour};
    for (int k = 0; k < 4; ++k)
      if (timeTexts[k]) timeTexts[k]->SetCaptionF(kCentred, "%d", parts[k]);
  }
}

void DengjifengdingMenu::CheckLevel(int level) {
  // Widening to 64 bits keeps a negative level from matching a large unsigned cap. Only an exact
  // match opens the notice; a level above the cap does not.
  if (capLevel != 0 && static_cast<int64_t>(level) == capLevel && releaseTime != 0) Open();
}

void DengjifengdingMenu::Open() {
  if (form && !form->open) form->Open(false);
}

void DengjifengdingMenu::Close() {
  if (form && form->open) form->Close(true);
}

void DengjifengdingMenu::OnClose(ComponentEvent*, void* user) { static_cast<DengjifengdingMenu*>(user)->Close(); }
