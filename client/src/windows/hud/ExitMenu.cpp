/*
 * Runs the windows for leaving the game: a schedule grid, a list of activities under way, and a
 * countdown that ends in a stage change. One window lives in g_exitMenu, and the static entry
 * points and callbacks go through it or their user pointer. OpenWindow stores the mode, which
 * picks the countdown text in OnExitClick and the target in Leave; showActivities picks the form.
 * Step has to run regularly, since it ticks the countdown and frees the bar once it has ended.
 */
#include "client/src/windows/hud/ExitMenu.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "client/src/core/AppState.h"
#include "client/src/core/Stage.h"
#include "client/src/core/debug_def.h"
#include "client/src/map/mapPlayer.h"
#include "client/src/net/INetClientMgr.h"
#include "client/src/net/ITCPClient.h"
#include "client/src/net/protocol.h"
#include "client/src/player/Character.h"
#include "client/src/render/Font.h"
#include "client/src/render/SpriteResource.h"
#include "client/src/render/sprCache.h"
#include "client/src/ui/Widgets.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/hud/ActivityTrack.h"
#include "client/src/windows/hud/HudCommon.h"
#include "platform/sys/clock.h"

// This is a second name for g_freshLogin, not a flag of its own: writing one writes the other.
uint8_t& g_disconnectOnLeave = g_freshLogin;

namespace {

constexpr uint32_t kCountdownMs = 5000;
constexpr uint32_t kLeaveNoticeGapMs = 5000;
constexpr int kLeft = 0, kExitCentred = 1;
constexpr char kTablePath[] = "data\\ActTrack.ini";

ExitMenu* g_exitMenu = nullptr;

const char* const kScheduleButtons[] = {"page1b", "left", "right", "exit", "back", "close"};
const char* const kActivityButtons[] = {"page2b", "page3b", "sy", "xy", "exit", "back", "close"};

bool Named(const Component* c, const char* name) { return c && c->name && std::strcmp(c->name, name) == 0; }

uint8_t HeroState() {
  return g_character && g_character->hero ? g_character->hero->m_state : 255;
}

}  // namespace

// ------------------------------------------------------------ lifetime

ExitMenu* ExitMenu::Create() {
  // An earlier window is freed first, so only one exists and no form component keeps a pointer to
  // it.
  Free();
  auto* w = new ExitMenu();
  g_exitMenu = w;
  w->scheduleForm = hud::FindForm("exit");
  w->activityForm = hud::FindForm("dangqianhuodong");
  if (Form* f = w->scheduleForm) {
    for (const char* n : kScheduleButtons)
      if (Component* c = f->GetComponent(n)) c->SetEventCallback(OnEvent, w);
    // page2b is page 0, today, and page3b is page 1, tomorrow, matching the tab numbers of
    // OpenWindow.
    Component* normal[2] = {f->GetComponent("page2b"), f->GetComponent("page3b")};
    Component* chosen[2] = {f->GetComponent("page2a"), f->GetComponent("page3a")};
    w->dayTabs = new PageGroup(2, normal, chosen);
    w->dayTabs->SetCallback(OnTabChanged, w);
    char name[8];
    for (int n = 1; n <= kGridIcons; ++n) {
      std::snprintf(name, sizeof name, "ico%d", n);
      if (Component* c = f->GetComponent(name)) {
        c->SetDrawCallback(DrawIcon, w);
        c->SetTipCallback(IconTip, w);
        c->SetEventCallback(OnIconEvent, w);
      }
    }
    w->gridPageText = f->GetComponent("page");
  }
  if (Form* f = w->activityForm) {
    for (const char* n : kActivityButtons)
      if (Component* c = f->GetComponent(n)) c->SetEventCallback(OnEvent, w);
    w->nameText = f->GetComponent("a2");
    w->timeText = f->GetComponent("a1");
    w->descText = f->GetComponent("a4");
    w->npcText = f->GetComponent("a3");
    w->activityPageText = f->GetComponent("page");
    if (w->descText) w->descText->SetDrawCallback(DrawDescription, w);
  }
  ActivityTrack::Instance().Load(kTablePath);
  return w;
}

ExitMenu* ExitMenu::Current() { return g_exitMenu; }
uint32_t ExitMenu::lastLeaveNotice = 0;

void ExitMenu::Free() {
  ExitMenu* w = g_exitMenu;
  if (!w) return;
  // The pointer is cleared before the teardown, so a callback that arrives during it, such as
  // OnCountdownEnd, finds no window and returns.
  g_exitMenu = nullptr;
  w->Destroy();
  delete w;
}

void ExitMenu::Destroy() {
  CloseCurrent();
  for (Form* f : {scheduleForm, activityForm}) {
    if (!f) continue;
    for (int i = 0; i < f->ComponentCount(); ++i) {
      Component* c = f->ComponentAt(i);
      if (c->eventUser == this) c->SetEventCallback(nullptr, nullptr);
      if (c->drawUser == this) c->SetDrawCallback(nullptr, nullptr);
      if (c->tipUser == this) c->SetTipCallback(nullptr, nullptr);
    }
  }
  delete dayTabs;
  dayTabs = nullptr;
  StopCountdown();
  dayList.clear();
  runningList.clear();
}

// ------------------------------------------------------------ opening

void ExitMenu::Open(int mode, int tab) {
  if (g_exitMenu && mode >= 0 && mode <= 3) g_exitMenu->OpenWindow(mode, tab);
}

void ExitMenu::OpenConfirmed(int mode) {
  Open(mode, 0);
  // The window just opened closes again at once and the countdown begins. Mode 3 has no countdown,
  // so it is only opened.
  if (g_exitMenu && mode >= 0 && mode <= 2) g_exitMenu->OnExitClick();
}

void ExitMenu::OpenWindow(int newMode, int tab) {
  mode = static_cast<uint8_t>(newMode);
  DebugPrintf("exit window opened (mode %d)\n", newMode);
  // The activity view works on today, so only the schedule may ask for tomorrow's list.
  FillDayList(tab != 0 && !showActivities);
  FillRunningList();
  if (showActivities) {
    if (activityForm) activityForm->Open(false);
  } else {
    if (dayTabs) dayTabs->Select(tab, false);
    if (scheduleForm) scheduleForm->Open(false);
  }
  for (Form* f : {scheduleForm, activityForm}) {
    hud::SetVisible(f, "exit", mode != 3);
    hud::SetVisible(f, "back", mode != 3);
  }
}

void ExitMenu::CloseCurrent() {
  if (Form* f = ShownForm(); f && f->open) f->Close(true);
}

bool ExitMenu::IsOpen() {
  ExitMenu* w = g_exitMenu;
  // A running countdown counts as open although OnExitClick has closed the form by then.
  return w && ((w->ShownForm() && w->ShownForm()->open) || w->countdown);
}

// The mode stays after closing, and 0 is also a real mode, so this value does not tell whether a
// window is open.
int ExitMenu::OpenKind() { return g_exitMenu ? g_exitMenu->mode : 0; }

void ExitMenu::CurrentTime(int* hour, int* minute) {
  Form* map = hud::FindForm("map");
  Component* clock = hud::FindComponent(map, "time");
  int h = 0, m = 0, s = 0;
  // The caption of the map's clock wins, but only when all three numbers parse: 12:30:05 gives 12
  // and 30. Otherwise the computer's local time is used.
  if (clock && std::sscanf(clock->Caption(), "%d:%d:%d", &h, &m, &s) == 3) {
    *hour = h, *minute = m;
    return;
  }
  plat::LocalTime now = plat::LocalNow();
  *hour = now.hour, *minute = now.minute;
}

// ------------------------------------------------------------ the grid

void ExitMenu::FillDayList(bool tomorrow) {
  const int weekday = (plat::LocalNow().dayOfWeek + (tomorrow ? 1 : 0)) % 7;
  dayList.clear();
  ActivityTrack::Instance().FilterByWeekday(weekday, &dayList);
  SelectIcon(0);
  SetGridPage(1);
}

void ExitMenu::SelectIcon(int index) {
  if (index >= 0 && index < static_cast<int>(dayList.size())) selected = index;
}

void ExitMenu::SetGridPage(int page) {
  const int pages = GridPageCount();
  // Pages count from 1 and stop at both ends: with 3 pages, 0 becomes 1 and 4 becomes 3.
  gridPage = page < 1 ? 1 : page > pages ? pages : page;
  if (gridPageText) gridPageText->SetCaptionF(kExitCentred, "%d/%d", gridPage, pages);
}

int ExitMenu::IconIndex(Component* c) const {
  int n = 0;
  if (!c || !c->name || std::sscanf(c->name, "ico%d", &n) != 1 || n < 1 || n > kGridIcons) return -1;
  // On page 2, ico3 maps to kGridIcons + 2. Places past the end of the list give -1, so they draw
  // nothing and ignore clicks.
  const int index = (gridPage - 1) * kGridIcons + (n - 1);
  return index < static_cast<int>(dayList.size()) ? index : -1;
}

void ExitMenu::DrawIcon(Component* c, int formX, int formY, int, void* user) {
  auto* w = static_cast<ExitMenu*>(user);
  const int index = w->IconIndex(c);
  if (index < 0) return;
  static SpriteHandle icons;
  icons.Load("BOX_HUODONG.spr", false);
  const TrackedActivity* a = w->dayList[static_cast<size_t>(index)];
  SpriteResource* s = icons.Get();
  // The icon number is checked against the sprite's frames, so an activity with no matching frame
  // draws no icon but can still show the selection.
  if (a && s && a->icon >= 0 && a->icon < s->GetFrameCount())
    s->DrawFrame(a->icon, formX + c->x, formY + c->y, 256, 0);
  if (index == w->selected) DrawSelectFrame(formX + c->x, formY + c->y, 3, 255);
}

bool ExitMenu::IconTip(Component* c, int x, int y, int, void* user) {
  auto* w = static_cast<ExitMenu*>(user);
  const int index = w->IconIndex(c);
  if (index < 0) return true;
  const TrackedActivity* a = ActivityTrack::Instance().FindById(w->dayList[static_cast<size_t>(index)]->id);
  if (!a) return true;
  std::string text = "\x01(0,255,95)";
  text += a->name;
  text += "\x01(255,255,0)";
  char line[64];
  for (const ActivityTimeSpan& s : a->spans) {
    std::snprintf(line, sizeof line, "\n%02d:%02d～%02d:%02d", s.startHour, s.startMinute, s.endHour, s.endMinute);
    text += line;
  }
  ShowItemTip(x, y, text.c_str(), 0, false);
  return true;
}

void ExitMenu::OnIconEvent(ComponentEvent* e, void* user) {
  if (e->type != COMPONENT_EVENT_TYPE_CLICK) return;
  auto* w = static_cast<ExitMenu*>(user);
  const int index = w->IconIndex(e->component);
  // The index counts through the whole list, not the page, so the selection survives paging.
  if (index >= 0) w->selected = index;
}

void ExitMenu::OnTabChanged(int page, void* user) { static_cast<ExitMenu*>(user)->FillDayList(page != 0); }

// ------------------------------------------------------------ what runs now

void ExitMenu::FillRunningList() {
  std::vector<const TrackedActivity*> today;
  ActivityTrack::Instance().FilterByWeekday(plat::LocalNow().dayOfWeek, &today);
  runningList.clear();
  std::vector<int> keys;
  int hour = 0, minute = 0;
  CurrentTime(&hour, &minute);
  for (const TrackedActivity* a : today) {
    int elapsed = 0;
    if (!ActivityTrack::FindCurrentSpan(a, hour, minute, &elapsed)) continue;
    // A few minutes of jitter: activities that began together take turns first.
    const int key = elapsed + std::rand() % 8 - 4;
    // Insertion keeps keys ascending and runningList in parallel, so the latest to begin tends to
    // come first and equal keys keep their order. The jitter is -4 to 3: elapsed 10 gives 6 to 13
    // and elapsed 18 gives 14 to 21, so a gap of 8 or more never swaps.
    size_t at = 0;
    while (at < keys.size() && keys[at] <= key) ++at;
    keys.insert(keys.begin() + static_cast<long>(at), key);
    runningList.insert(runningList.begin() + static_cast<long>(at), a);
  }
  ShowActivityPage(0);
}

void ExitMenu::ShowActivityPage(int page) {
  const int count = static_cast<int>(runningList.size());
  if (page > count) page = count;
  if (page < 1) page = 1;
  // With nothing running, the captions and activityPage keep their earlier values.
  if (count == 0) return;
  activityPage = page;
  const TrackedActivity* a = runningList[static_cast<size_t>(page - 1)];
  if (nameText) nameText->SetCaption(a->name, -1);
  if (npcText) npcText->SetCaption(a->npc, kLeft);
  if (activityPageText) activityPageText->SetCaptionF(kExitCentred, "%d/%d", page, count);
  if (timeText) {
    int hour = 0, minute = 0;
    CurrentTime(&hour, &minute);
    // The span is looked up again because the list may have been filled a while ago; an activity
    // that has ended since gets the other caption.
    const ActivityTimeSpan* s = ActivityTrack::FindCurrentSpan(a, hour, minute, nullptr);
    if (s)
      timeText->SetCaptionF(-1, "%02d:%02d~%02d:%02d", s->startHour, s->startMinute, s->endHour, s->endMinute);
    else
      timeText->SetCaption("已结束", -1);
  }
}

void ExitMenu::DrawDescription(Component* c, int formX, int formY, int, void* user) {
  auto* w = static_cast<ExitMenu*>(user);
  const size_t index = static_cast<size_t>(w->activityPage - 1);
  Font* font = g_smallFont;
  if (!font || w->activityPage < 1 || index >= w->runningList.size()) return;
  // The font is shared, so its colour is put back after the text is drawn.
  const uint16_t old = font->color;
  Font::SetColor(font, 219, 201, 141);
  DrawText(font, formX + c->x, formY + c->y, c->width, "%s", w->runningList[index]->description);
  font->color = old;
}

// ------------------------------------------------------------ buttons

void ExitMenu::OnEvent(ComponentEvent* e, void* user) {
  if (e->type != COMPONENT_EVENT_TYPE_CLICK) return;
  auto* w = static_cast<ExitMenu*>(user);
  Component* c = e->component;
  // Both forms have buttons of the same names, such as page2b, so the form decides what a click
  // means.
  const bool onSchedule = c && c->form == w->scheduleForm;
  if (Named(c, "exit")) {
    w->OnExitClick();
  } else if (Named(c, "back") || Named(c, "close")) {
    w->OnCloseClick();
  } else if (onSchedule && Named(c, "page1b")) {
    // The form is closed before showActivities changes and OpenWindow opens the other one with the
    // same mode.
    w->CloseCurrent();
    w->showActivities = 1;
    w->OpenWindow(w->mode, 0);
  } else if (onSchedule && Named(c, "left")) {
    w->SetGridPage(w->gridPage - 1);
  } else if (onSchedule && Named(c, "right")) {
    w->SetGridPage(w->gridPage + 1);
  } else if (!onSchedule && (Named(c, "page2b") || Named(c, "page3b"))) {
    w->CloseCurrent();
    w->showActivities = 0;
    w->OpenWindow(w->mode, Named(c, "page3b") ? 1 : 0);
  } else if (!onSchedule && Named(c, "sy")) {
    w->ShowActivityPage(w->activityPage - 1);
  } else if (!onSchedule && Named(c, "xy")) {
    w->ShowActivityPage(w->activityPage + 1);
  }
}

void ExitMenu::SendCloseNotice() {
  if (HeroState() != 9) return;
  const uint8_t zero = 0;
  hud::Send(74, 1, &zero, 1);
}

void ExitMenu::OnCloseClick() {
  CloseCurrent();
  SendCloseNotice();
}

void ExitMenu::OnExitClick() {
  static const char* const kTexts[3] = {"你将在以下时间内退出游戏", "你将在以下时间内返回登入",
                                        "你将在以下时间内返回角色选择"};
  // A second click starts the countdown over. The check after it also keeps mode within kTexts,
  // which has texts for 0 to 2 only.
  StopCountdown();
  if (mode > 2) return;
  countdown = new CountdownBar(OnCountdownEnd);
  countdownEnded = 0;
  countdownStartedAt = plat::TimeGetTime();
  countdown->Start(kTexts[mode]);
  CloseCurrent();
  SendCloseNotice();
  SendLeaveNotice();
}

void ExitMenu::SendLeaveNotice() {
  const uint32_t now = plat::TimeGetTime();
  // 0 means none was sent yet. The gap has to exceed 5000 ms: after a notice at 10000, one at
  // 15000 is dropped and one at 15001 goes out. The value is static, so it also holds across
  // windows.
  if (lastLeaveNotice != 0 && now - lastLeaveNotice <= kLeaveNoticeGapMs) return;
  lastLeaveNotice = now;
  if (g_tcpClient) g_tcpClient->sendCommand(64, 143, true, true);
}

// ------------------------------------------------------------ the countdown

void ExitMenu::StopCountdown() {
  if (!countdown) return;
  CountdownBar* bar = countdown;
  // The member is cleared first, so a call back into this window while the bar stops sees no
  // countdown.
  countdown = nullptr;
  if (bar->running) bar->Stop();
  bar->Destroy();
  delete bar;
}

void ExitMenu::Update() {
  if (g_exitMenu) g_exitMenu->Step();
}

void ExitMenu::Step() {
  if (!countdown) return;
  if (countdown->form) {
    // The bar's own "exit" button stops the countdown: the player stays.
    if (!countdown->running) {
      StopCountdown();
      return;
    }
    // The end callback leaves the bar alone and sets countdownEnded; the bar is freed below, after
    // Tick has returned, not from inside its own call.
    countdown->Tick();
  } else if (plat::TimeGetTime() - countdownStartedAt >= kCountdownMs) {
    // Without the countdown's form the leaving still follows after five seconds.
    OnCountdownEnd(countdown);
  }
  if (!countdownEnded) return;
  // The stage switch frees the HUD; until then nothing counts again.
  StopCountdown();
  if (g_interfaceManager) g_interfaceManager->Unlock();
}

void ExitMenu::OnCountdownEnd(CountdownBar*) {
  ExitMenu* w = g_exitMenu;
  // countdownEnded makes Leave run once per countdown; OnExitClick clears it for the next.
  if (!w || w->countdownEnded) return;
  w->countdownEnded = 1;
  Leave(w->mode);
}

void ExitMenu::Leave(int mode) {
  switch (mode) {
    case 0:
      RequestStage(&g_logoStage, 2);
      break;
    case 1:
      // The flag is set before each login stage request: 1 here, 0 for the return to character
      // selection, which also sends 64/64 first.
      g_disconnectOnLeave = 1;
      RequestStage(&g_loginStage, 1);
      break;
    case 2:
      if (g_tcpClient) {
        // The bare header: tag 0x1234, length 0, 64/64.
        uint8_t frame[kFrameOverhead] = {};
        WriteFrameHeader(frame, 0, 64, 64);
        g_tcpClient->sendPacket(frame, true, true);
      }
      g_disconnectOnLeave = 0;
      RequestStage(&g_loginStage, 1);
      break;
    default:
      break;
  }
}
