/*
 * Tracks the running battle from the 108 messages and drives the battle menu, the countdown and
 * the child windows. WarMenu::OnPacket updates its own state first, then hands the same frame to
 * the list, chat and time windows, whose results it ignores. Sub 5 starts or refreshes a battle
 * and sub 8 ends it, which is what InBattle reports. Update advances the countdown and Draw writes
 * its text. Static callers find the owner through s_current, which Create sets and Destroy clears.
 */
#include "client/src/windows/activities/WarMenu.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "client/src/core/AppState.h"
#include "client/src/data/BaseColor.h"
#include "client/src/map/map.h"
#include "client/src/player/Character.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/activities/WarChatMenu.h"
#include "client/src/windows/activities/WarCommon.h"
#include "client/src/windows/activities/WarListMenu.h"
#include "client/src/windows/hud/MainMenu.h"
#include "client/src/windows/hud/MessageLog.h"
#include "platform/sys/clock.h"

int WarMenu::pendingBanner = -1;
WarMenu* WarMenu::s_current = nullptr;

// --- the battle menu ---

WarSystemMenu* WarSystemMenu::Create() {
  auto* w = new WarSystemMenu();
  w->form = war::FindForm("waresc");
  for (const char* name : {"bt1", "bt2", "bt3", "close"})
    if (Component* c = war::Find(w->form, name)) c->SetEventCallback(OnButton, w);
  return w;
}

void WarSystemMenu::Destroy(WarSystemMenu* w) {
  if (!w) return;
  if (w->form) {
    for (const char* name : {"bt1", "bt2", "bt3", "close"})
      if (Component* c = war::Find(w->form, name)) c->SetEventCallback(nullptr, nullptr);
    w->form->Close(true);
  }
  delete w;
}

// Works on the current owner's menu rather than on an instance, so the list window's close button
// can bring it back.
void WarSystemMenu::Toggle() {
  WarMenu* owner = WarMenu::Current();
  Form* f = owner && owner->systemMenu ? owner->systemMenu->form : nullptr;
  if (!f) return;
  if (f->open)
    f->Close(false);
  else
    f->Open(false);
}

void WarSystemMenu::OnButton(ComponentEvent* e, void* user) {
  if (e->type != COMPONENT_EVENT_TYPE_CLICK) return;
  auto* w = static_cast<WarSystemMenu*>(user);
  WarMenu* owner = WarMenu::Current();
  const char* name = e->component && e->component->name ? e->component->name : "";
  if (std::strcmp(name, "close") == 0) {
    w->form->Close(true);
    return;
  }
  int n = 0;
  if (std::sscanf(name, "bt%d", &n) != 1 || !owner) return;
  if (n == 1 && owner->explainMenu) owner->explainMenu->Toggle();
  if (n == 2 && owner->listMenu) owner->listMenu->Toggle();
  if (n == 3 && owner->chatMenu) owner->chatMenu->Open();
  // The menu is open when its button is clicked, so this toggle closes it as the chosen window
  // takes over.
  if (n >= 1 && n <= 3) Toggle();
}

// --- the countdown ---

WarTimeMenu* WarTimeMenu::Create() {
  auto* w = new WarTimeMenu();
  w->form = war::FindForm("wartime");
  for (int d = 1; d <= 5; ++d) {
    w->rowTitle[d - 1] = war::Findf(w->form, "zytitle%d", d);
    w->rowCount[d - 1] = war::Findf(w->form, "zynum%d", d);
    w->rowBack[d - 1] = war::Findf(w->form, "ziyuandb%d", d);
    war::Show(w->rowTitle[d - 1], false);
    war::Show(w->rowCount[d - 1], false);
    war::Show(w->rowBack[d - 1], false);
  }
  return w;
}

void WarTimeMenu::Destroy(WarTimeMenu* w) {
  if (!w) return;
  w->Close();
  delete w;
}

void WarTimeMenu::SetBattle(uint16_t battlefield) {
  const BattleRecord* r = war::FindBattle(battlefield);
  int row = 0;
  for (int d = 0; r && d < 5; ++d) {
    const char* name = r->resourceNames[d];
    // Blank names are skipped without using up a row, so names at 0 and 2 fill rows 0 and 1, and
    // rows 2 to 4 are hidden below.
    if (!name[0]) continue;
    war::Show(rowBack[row], true);
    if (rowTitle[row]) {
      rowTitle[row]->SetCaption(name, 0);
      rowTitle[row]->SetVisible(true);
    }
    if (rowCount[row]) {
      rowCount[row]->SetCaption("0", 0);
      rowCount[row]->SetVisible(true);
    }
    ++row;
  }
  // A battle the table lacks has no rows.
  for (; row < 5; ++row) {
    war::Show(rowBack[row], false);
    war::Show(rowTitle[row], false);
    war::Show(rowCount[row], false);
  }
}

void WarTimeMenu::Start(int kind, uint32_t seconds) {
  if (!form) return;
  form->Open(false);
  static const char* const kTitles[] = {"战场开启倒计时", "战斗准备时间", "战场结束倒计时", nullptr, "战场关闭倒计时"};
  if (kind >= 0 && kind <= 4 && kTitles[kind])
    if (Component* c = war::Find(form, "title")) c->SetCaption(kTitles[kind], 1);
  lastTick = plat::TimeGetTime();
  // Long counts stay in range: the text tops out with the milliseconds.
  const uint64_t ms = static_cast<uint64_t>(seconds) * 1000;
  // The product is formed in 64 bits so it can't wrap first: 2147483 seconds still fit as
  // 2147483000 ms, while one second more is cut to the limit.
  remaining = ms > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int32_t>(ms);
  DrawLabel();
}

void WarTimeMenu::Step() {
  if (!form || !form->open) return;
  const uint32_t now = plat::TimeGetTime();
  // Unsigned subtraction gives the right span even when the tick counter wraps: from 0xFFFFFFF0 to
  // 0x10 is 32 ms. Moving lastTick on each step keeps time from being counted twice.
  remaining -= static_cast<int32_t>(now - lastTick);
  lastTick = now;
  if (remaining < 0) {
    remaining = 0;
    form->Close(true);
  }
}

// Hours are not wrapped: 3725000 ms is 3725 s and gives 01:02:05, and the largest count gives
// 596:31:23, which fits DrawLabel's 32 bytes.
void WarTimeMenu::FormatTime(int32_t milliseconds, char* out, size_t size) {
  const int s = milliseconds / 1000;
  std::snprintf(out, size, "%02d:%02d:%02d", s / 3600, s / 60 % 60, s % 60);
}

void WarTimeMenu::DrawLabel() {
  Component* c = war::Find(form, "time");
  if (!c) return;
  char text[32];
  FormatTime(remaining, text, sizeof text);
  c->SetCaption(text, 1);
}

void WarTimeMenu::Close() {
  if (form) form->Close(true);
}

// Value i goes to row i, and only whole values are read: 10 payload bytes update at most two rows.
// Hidden rows are skipped, so values beyond the battle's resources change nothing. The frame must
// not be null; WarMenu::OnPacket checks that beforehand.
bool WarTimeMenu::OnPacket(const uint8_t* frame) {
  if (FrameMain(frame) != 108 || FrameSub(frame) != 11) return false;
  const size_t length = war::PayloadLength(frame);
  const uint8_t* body = FrameBody(frame);
  for (int i = 0; i < 5 && (i + 1) * 4 <= static_cast<int>(length); ++i)
    if (rowTitle[i] && rowTitle[i]->visible && rowCount[i])
      rowCount[i]->SetCaptionF(0, "%d", static_cast<int32_t>(GetU32(body + 4 * i)));
  return true;
}

// --- the owner ---

WarMenu* WarMenu::Create() {
  auto* w = new WarMenu();
  w->systemMenu = WarSystemMenu::Create();
  w->explainMenu = WarExplainMenu::Create();
  w->listMenu = WarListMenu::Create();
  w->chatMenu = WarChatMenu::Create();
  w->timeMenu = WarTimeMenu::Create();
  // Set last, once the children exist, so Current doesn't hand out a half-built owner.
  s_current = w;
  return w;
}

void WarMenu::Destroy(WarMenu* w) {
  if (!w) return;
  // Unregistered before the children go, so Current no longer leads to them; a newer owner keeps
  // its place.
  if (s_current == w) s_current = nullptr;
  WarSystemMenu::Destroy(w->systemMenu);
  WarExplainMenu::Destroy(w->explainMenu);
  WarListMenu::Destroy(w->listMenu);
  WarChatMenu::Destroy(w->chatMenu);
  WarTimeMenu::Destroy(w->timeMenu);
  delete w;
}

bool WarMenu::Update(int mouseX, int mouseY) {
  if (explainMenu) explainMenu->Update(mouseX, mouseY);
  if (listMenu) listMenu->Update(mouseX, mouseY);
  if (timeMenu) timeMenu->Step();
  return true;
}

void WarMenu::Draw() {
  if (timeMenu && timeMenu->form && timeMenu->form->open) timeMenu->DrawLabel();
}

bool WarMenu::OnPacket(const uint8_t* frame) {
  if (!frame || FrameMain(frame) != 108) return false;
  const size_t length = war::PayloadLength(frame);
  const uint8_t* body = FrameBody(frame);
  switch (FrameSub(frame)) {
    case 2:
      if (length > 0 && g_mainMenu && g_mainMenu->warLog) {
        // The text ends at its terminator or at the payload's end.
        std::string text(reinterpret_cast<const char*>(body), strnlen(reinterpret_cast<const char*>(body), length));
        g_mainMenu->warLog->AddLine(text.c_str(), 0, 0);
      }
      break;
    case 3: {
      if (length < 1) break;
      const uint8_t code = body[0];
      // Codes 0 and 1 wait in pendingBanner; codes 2 to 4 index kEffects from 0, so 3 plays
      // battle_BAI at the centre of the screen.
      if (code <= 1) {
        pendingBanner = code;
        break;
      }
      static const char* const kEffects[] = {"battle_SHENG", "battle_BAI", "battle_HE"};
      Map* map = g_character ? g_character->map : nullptr;
      if (code <= 4 && map) map->AddScreenEffect(kEffects[code - 2], g_screenWidth / 2, g_screenHeight / 2, false);
      break;
    }
    case 5: {
      if (length < 7) break;
      inBattle = true;
      const uint16_t id = GetU16(body);
      // The windows are set up just when the id changes. A repeat restarts the countdown alone,
      // which keeps the rows and the chosen tab and doesn't raise the table error again.
      if (id != battlefield) {
        battlefield = id;
        if (explainMenu) explainMenu->SetBattle(id);
        if (listMenu) listMenu->SetBattle(id);
        if (timeMenu) timeMenu->SetBattle(id);
      }
      if (timeMenu) timeMenu->Start(body[2], GetU32(body + 3));
      break;
    }
    case 8:
      // Back to 0 so that the same battlefield counts as new next time and its windows are filled
      // again.
      battlefield = 0;
      if (explainMenu) explainMenu->SetBattle(0);
      if (timeMenu) timeMenu->Close();
      if (listMenu) listMenu->Reset();
      inBattle = false;
      break;
    default:
      break;
  }
  if (listMenu) listMenu->OnPacket(frame);
  if (chatMenu) chatMenu->OnPacket(frame);
  if (timeMenu) timeMenu->OnPacket(frame);
  return false;
}
