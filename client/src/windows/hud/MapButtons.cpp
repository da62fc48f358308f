// The column of window buttons on the map frame "map", the tray (the game
// window hidden by "boss" or the boss key and brought back by the icon's
// left click) and the GM-chat launcher.
#include <cstdio>
#include <cstring>
#include <string>

#include "client/src/core/AppState.h"
#include "client/src/core/IniFile.h"
#include "client/src/windows/activities/WarphMenu.h"
#include "client/src/core/UrlText.h"
#include "client/src/net/ServerList.h"
#include "client/src/player/Character.h"
#include "client/src/render/Sprite.h"
#include "client/src/render/SpriteResource.h"
#include "client/src/render/sprCache.h"
#include "client/src/net/protocol.h"
#include "client/src/ui/interface.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/activities/ActivityMenus.h"
#include "client/src/windows/activities/ActivityWindows.h"
#include "client/src/windows/autoplay/AutoFight.h"
#include "client/src/windows/activities/XinshoujiangliMenu.h"
#include "client/src/windows/autoplay/AutoplayWindows.h"
#include "client/src/windows/chat/ChatSystem.h"
#include "client/src/windows/hud/HudCommon.h"
#include "client/src/windows/hud/MainMenu.h"
#include "client/src/windows/hud/MsgBox.h"
#include "client/src/windows/npc/QuestMenu.h"
#include "client/src/windows/npc/ShangchengMenu.h"
#include "client/src/windows/npc/ShouChongJiangLiMenu.h"
#include "client/src/windows/npc/YinluMenu.h"
#include "client/src/core/ProgramIcon.h"
#include "platform/fs/path.h"
#include "platform/sys/clock.h"
#include "platform/sys/spawn.h"
#include "platform/window/tray.h"
#include "platform/window/window.h"

// Null until it is assigned from outside these handlers; OnLineChange tests it before the call, so
// until then the button only plays its click sound.
void (*MainMenu::toggleLineChange)() = nullptr;

namespace {

// The tray: the window procedure the hook chains to, and whether the game
// is hidden. Both outlive the HUD (the first saved procedure stays).
plat::WindowProcedure g_previousProcedure = nullptr;
// HideGame sets this whichever way the window went, hidden behind a tray icon or iconified.
// BossKey reads it to choose between hiding and restoring.
bool g_inTray = false;
uint32_t g_lastGmStart = 0;  // 0: never

// HideGame hands this number to the tray icon and TrayWndProc compares incoming messages with it,
// so both must use the one constant.
constexpr uint32_t kTrayMessage = 1110;
constexpr uint32_t kTrayIconId = 1986;
constexpr intptr_t kTrayLeftDown = 513;
// 300000 ms / 1000 / 60 = 5 minutes, the wait that the tip in LaunchOstrel names in words; change
// the two together.
constexpr uint32_t kGmThrottleMs = 300000;

// Undoes both outcomes of HideGame: the icon is removed, an iconified window is restored, and
// Show(true) brings back a hidden one. Without a window only the flag is cleared.
void RestoreFromTray() {
  if (plat::Window* w = g_window.window) {
    plat::DeleteTrayIcon(w, kTrayIconId);
    if (w->IsMinimized()) w->Restore();
    w->Show(true);
  }
  g_inTray = false;
}

// Into the tray; a desktop without a tray gets the window iconified instead,
// so the player can still bring it back from the task list.
void HideGame() {
  if (plat::Window* w = g_window.window) {
    plat::TrayIcon icon;
    icon.window = w;
    icon.id = kTrayIconId;
    icon.callbackMessage = kTrayMessage;
    icon.icon = &ProgramIcon();
    icon.tipGbk = "左键恢复（Quarlis2）";
    // The window is hidden only after the icon was added; hidden without one, it would leave the
    // player nothing to click.
    if (plat::AddTrayIcon(icon))
      w->Show(false);
    else
      w->Minimize();
  }
  g_inTray = true;
}

// A null event counts as no match, so handlers pass e on unchecked. Callers name the exact type
// they react to, which differs between buttons: press, release or completed click.
bool MapButtonsIs(ComponentEvent* e, uint8_t type) { return e && e->type == type; }

// --- the buttons

void OnLineChange(ComponentEvent* e, void*) {
  if (!MapButtonsIs(e, COMPONENT_EVENT_TYPE_LEFT_DOWN)) return;
  hud::PlaySound(hud::kClickSound);
  if (MainMenu::toggleLineChange) MainMenu::toggleLineChange();
}
void OnRenqi(ComponentEvent* e, void*) {
  if (MapButtonsIs(e, COMPONENT_EVENT_TYPE_LEFT_DOWN)) RenqibangMenu::Toggle();
}
void DrawRenqi(Component* c, int formX, int formY, int, void*) {
  if (!c->sprite) return;
  // The frame comes from the clock, not from a counter, so the speed does not depend on the frame
  // rate: 200 ms a frame, ten frames, a two-second loop. At 5300 ms, 5300 / 200 = 26 and 26 % 10
  // gives frame 6.
  int frame = static_cast<int>(plat::TimeGetTime() / 200 % 10);
  // The loop is fixed at ten frames whatever the sprite holds, so this test keeps a shorter sprite
  // from being read past its end; nothing is drawn for the frames it lacks.
  if (frame < c->sprite->frameCount) DrawSpriteFrame(c->sprite, frame, formX + c->x, formY + c->y, 256, 0);
}
void OnChuan(ComponentEvent* e, void*) {
  if (MapButtonsIs(e, COMPONENT_EVENT_TYPE_LEFT_DOWN)) YinluMenu::Open();
}
void OnSearch(ComponentEvent* e, void*) {
  if (!MapButtonsIs(e, COMPONENT_EVENT_TYPE_CLICK)) return;
  BOSSshuaxinMenu::Toggle();
  hud::PlaySound(hud::kClickSound);
}
void OnShouChong(ComponentEvent* e, void*) {
  if (MapButtonsIs(e, COMPONENT_EVENT_TYPE_CLICK)) ShouChongJiangLiMenu::OpenFirstCharge();
}
void OnFuli(ComponentEvent* e, void*) {
  if (MapButtonsIs(e, COMPONENT_EVENT_TYPE_CLICK)) ShouChongJiangLiMenu::OpenTargets();
}
void OnMall(ComponentEvent* e, void*) {
  if (MapButtonsIs(e, COMPONENT_EVENT_TYPE_LEFT_DOWN)) ShangchengMenu::Toggle();
}
// The mall button's glow: "BT_SC_OPEN.spr" running over it.
void DrawMall(Component* c, int formX, int formY, int, void*) {
  static SpriteHandle* glow = new SpriteHandle("BT_SC_OPEN.spr", false);  // kept to the end of the run
  const Sprite* s = glow->Get() ? glow->Get()->GetSprite() : nullptr;
  // The frame count is the divisor of the modulo below, so zero has to be turned away here. With
  // 12 frames at 3000 ms, 3000 / 150 = 20 and 20 % 12 draws frame 8.
  if (!s || s->frameCount <= 0) return;
  DrawSpriteFrame(s, static_cast<int>(plat::TimeGetTime() / 150 % static_cast<uint32_t>(s->frameCount)), formX + c->x,
                  formY + c->y, 256, 0);
}
// "jiangli": the newbie reward window while a gift is pending, otherwise
// the reward countdown.
void OnReward(ComponentEvent* e, void*) {
  if (!MapButtonsIs(e, COMPONENT_EVENT_TYPE_LEFT_DOWN)) return;
  hud::PlaySound(hud::kClickSound);
  const XinshoujiangliMenu* window = g_mainMenu ? g_mainMenu->xinshoujiangliMenu : nullptr;
  // One nonzero value of the three is enough to count as pending. If the reward window or its form
  // is missing, the click goes to the countdown form even then.
  const bool pending = XinshoujiangliMenu::giftIndex || XinshoujiangliMenu::giftItem || XinshoujiangliMenu::waitSeconds;
  if (window && window->form && pending) {
    XinshoujiangliMenu::Toggle();
    return;
  }
  if (Form* f = hud::FindForm("takegoosTime")) {
    if (f->open)
      f->Close(false);
    else
      f->Open(false);
  }
}
void OnActivity(ComponentEvent* e, void*) {
  if (!MapButtonsIs(e, COMPONENT_EVENT_TYPE_CLICK)) return;
  hud::PlaySound(hud::kClickSound);
  ActivityMenu::Toggle(4, 0);
}
void OnCheckNpc(ComponentEvent* e, void*) {
  if (!MapButtonsIs(e, COMPONENT_EVENT_TYPE_CLICK)) return;
  hud::PlaySound(hud::kClickSound);
  CheckNPCMenu::Toggle();
}
void OnCheckMonster(ComponentEvent* e, void*) {
  if (!MapButtonsIs(e, COMPONENT_EVENT_TYPE_CLICK)) return;
  hud::PlaySound(hud::kClickSound);
  CheckmonsterMenu::Toggle();
}
void OnOrder(ComponentEvent* e, void*) {
  if (!MapButtonsIs(e, COMPONENT_EVENT_TYPE_LEFT_DOWN)) return;
  // Having no character is treated like a level that is too low. Level 19 gets the message and
  // level 20 opens the ranking; a refused press makes no click sound because the return comes
  // first.
  if (!g_character || g_character->level < 20) {
    ChatSystem::ShowSystemMessage("等级达到20级才能打开排行榜", 5, 0);
    return;
  }
  hud::PlaySound(hud::kClickSound);
  RankMenu::Toggle();
}
// Shared by three buttons. The user pointer carries the window's name from the table in
// BindMapButtons and must not be null, since a std::string is built from it.
void OnRankButton(ComponentEvent* e, void* user) {
  if (!MapButtonsIs(e, COMPONENT_EVENT_TYPE_LEFT_DOWN)) return;
  hud::PlaySound(hud::kClickSound);
  std::string window = static_cast<const char*>(user);
  if (window == "RankMenu")
    RankMenu::Toggle();
  else if (window == "Order2Menu")
    Order2Menu::Open(0);
  else if (window == "ZhuangbeipaihangMenu")
    ZhuangbeipaihangMenu::Open();
  // Runs after each accepted press, whichever name matched, and even when none did.
  if (MiniMap* m = MiniMap::Current()) m->ToggleRankButtons();
}
// The quest window on the accepted side quests, the first one chosen. The
// window's own open flag is left alone: it is the hot key's and the quest
// button's toggle.
void OnMission(ComponentEvent* e, void*) {
  if (!MapButtonsIs(e, COMPONENT_EVENT_TYPE_LEFT_DOWN)) return;
  NewQuestListMenu* quests = NewQuestListMenu::Instance();
  if (!quests || !quests->form) return;
  // The form's actual state decides, so a second press closes the window however it was opened.
  if (quests->form->open) {
    quests->form->Close(true);
    return;
  }
  quests->form->Open(false);
  quests->SelectTab(2);
  quests->Select(1);
}
void OnAuto(ComponentEvent* e, void*) {
  if (MapButtonsIs(e, COMPONENT_EVENT_TYPE_LEFT_DOWN)) AutoFightMenu::Toggle();
}
// Asks before starting only for a character below level 30 with auto fight idle and the settings
// page closed. Level 29 in that state gets the question; level 30, a running fight or an open page
// goes to TogglePage instead, as does having no character.
void OnNewAuto(ComponentEvent* e, void*) {
  if (!MapButtonsIs(e, COMPONENT_EVENT_TYPE_LEFT_DOWN) || !g_mainMenu) return;
  ActionMode* settings = ActionMode::Instance();
  // An open settings page is closed by the button; the question is for a closed one.
  if (g_character && g_character->level < 30 && !AutoFight::IsRunning() && !(settings && settings->IsPageOpen())) {
    // The earlier question is destroyed before its pointer is overwritten, so repeated presses do
    // not pile up boxes.
    MsgBox::Destroy(g_mainMenu->autoQuestion);
    g_mainMenu->autoQuestion = MsgBox::Create("提示", "是否使用默认设置直接开始挂机", 2, 0);
  } else if (settings) {
    settings->TogglePage();
  }
}
void OnRide(ComponentEvent* e, void*) {
  if (MapButtonsIs(e, COMPONENT_EVENT_TYPE_LEFT_DOWN) && g_character) g_character->ToggleRide(0, 1);
}
void OnLeft(ComponentEvent* e, void*) {
  if (MapButtonsIs(e, COMPONENT_EVENT_TYPE_LEFT_DOWN)) if (WarjiangliMenu* w = WarjiangliMenu::Instance()) w->Open();
}
void OnMore(ComponentEvent* e, void*) {
  if (MapButtonsIs(e, COMPONENT_EVENT_TYPE_LEFT_DOWN)) if (WarphMenu* w = WarphMenu::Instance()) w->Open();
}
void OnHelpMarks(ComponentEvent* e, void*) {
  if (!MapButtonsIs(e, COMPONENT_EVENT_TYPE_CLICK)) return;
  // Each mark is flipped from its own visibility, not from a shared flag, so marks that differ
  // before the click still differ after it.
  for (const char* name : {"team", "map", "main1"}) {
    Form* f = hud::FindForm(name);
    if (Component* c = hud::FindComponent(f, "helpshow")) c->SetVisible(!c->visible);
  }
}

// One row of the binding table. The user pointer is kept by the component and handed back on each
// event, so its target must outlive the binding; the table passes null, the menu itself or a
// string literal.
struct Button {
  const char* name;
  ComponentEventFn event;
  void* user;
};

}  // namespace

// --- the tray

intptr_t MainMenu::TrayWndProc(plat::Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (message == kTrayMessage && lParam == kTrayLeftDown) RestoreFromTray();
  if (g_previousProcedure) return g_previousProcedure(window, message, wParam, lParam);
  return plat::DefaultWindowProc(window, message, wParam, lParam);
}

void MainMenu::InstallTrayHook() {
  plat::Window* w = g_window.window;
  if (!w) return;
  plat::WindowProcedure current = w->procedure();
  // BindMapButtons can run again while the hook is already in place. Saving the current procedure
  // then would make TrayWndProc its own predecessor, and each message would recurse without end.
  if (current != &MainMenu::TrayWndProc) g_previousProcedure = current;
  w->SetProcedure(&MainMenu::TrayWndProc);
}

void MainMenu::HideToTray(ComponentEvent* e, void*) {
  if (MapButtonsIs(e, COMPONENT_EVENT_TYPE_LEFT_UP)) HideGame();
}

// A toggle on g_inTray, not on the window's real state.
void MainMenu::BossKey() {
  if (g_inTray)
    RestoreFromTray();
  else
    HideGame();
}

bool MainMenu::InTray() { return g_inTray; }

// --- the GM chat

void MainMenu::LaunchOstrel(ComponentEvent* e, void*) {
  if (!MapButtonsIs(e, COMPONENT_EVENT_TYPE_LEFT_DOWN)) return;
  uint32_t now = plat::TimeGetTime();
  // The first click always passes this test; later ones need a character and more than five
  // minutes. Last start 1000000 and now 1200000 is a gap of 200000, refused; 1300001 is accepted.
  // The unsigned subtraction also holds when the millisecond clock wraps to zero.
  if (g_lastGmStart != 0 && !(g_character && now - g_lastGmStart > kGmThrottleMs)) {
    ShowSystemTip("您点击GM过于频繁。请5分钟后再试。谢谢！");
    return;
  }
  IniFile* ini = IniFile::Open("servers.cfg");
  if (!ini) return;
  const char* prefix = nullptr;
  // Only the first section is looked at, and it must be named "Main". Otherwise the prefix stays
  // null and the launch is dropped without touching g_lastGmStart, so a failed try does not start
  // the wait.
  if (IniFile::SelectSection(ini, 0) && ini->sectionName && std::strcmp(ini->sectionName, "Main") == 0)
    prefix = IniFile::GetValue(ini, "GmChatPrefix", nullptr);
  if (!prefix) {
    IniFile::Close(ini);
    return;
  }
  ServerArea* area = g_serverList ? g_serverList->currentArea() : nullptr;
  ServerLine* line = g_serverList ? g_serverList->selectedLine() : nullptr;
  char text[512];
  // Prefix "P", group "A", section "s1", line "L2", id 77 and name "Bo" give "PA_s1_L2_77_Bo".
  // Missing parts become empty or 0 but keep their underscores, so the field order holds; text
  // beyond 511 bytes is cut.
  std::snprintf(text, sizeof text, "%s%s_%s_%s_%d_%s", prefix, area ? area->groupName : "", area ? area->section : "",
                line ? line->name : "", g_character ? static_cast<int>(g_character->id) : 0,
                g_character ? g_character->name : "");
  // The returned buffer is owned here and released with delete[] below. A null result is passed on
  // as an empty argument.
  char* escaped = UrlEncodeText(text);
  // The program from the game folder with the text as its one argument;
  // no shell ever sees it.
  std::string program = plat::fs::ResolvePath("resource\\common\\Ostrel.bin");
  plat::sys::StartProgram(program, {escaped ? escaped : ""});
  delete[] escaped;
  g_lastGmStart = now;
  IniFile::Close(ini);
}

// --- binding

void MainMenu::BindMapButtons() {
  Form* f = map;
  if (!f) return;
  // The map frame is part of the HUD around the map: brought forward (a
  // hover or a click on it) it stays under every open window, whose texts
  // its buttons would otherwise cover.
  f->behindWindows = 1;
  const Button buttons[] = {
      {"bthuanxian", &OnLineChange, nullptr},
      {"renqi", &OnRenqi, nullptr},
      {"chuan", &OnChuan, nullptr},
      {"search", &OnSearch, nullptr},
      {"boss", &MainMenu::HideToTray, this},
      {"btShouChong", &OnShouChong, nullptr},
      {"fuli", &OnFuli, nullptr},
      {"opensc", &OnMall, nullptr},
      {"activity", &OnActivity, nullptr},
      {"checknpc", &OnCheckNpc, nullptr},
      {"checkmonster", &OnCheckMonster, nullptr},
      {"order", &OnOrder, nullptr},
      {"shili", &OnRankButton, const_cast<char*>("RankMenu")},
      {"meili", &OnRankButton, const_cast<char*>("Order2Menu")},
      {"zhuangbei", &OnRankButton, const_cast<char*>("ZhuangbeipaihangMenu")},
      {"mission", &OnMission, nullptr},
      {"auto", &OnAuto, nullptr},
      {"newauto", &OnNewAuto, nullptr},
      {"ride", &OnRide, nullptr},
      {"gm", &MainMenu::LaunchOstrel, this},
      {"left", &OnLeft, nullptr},
      {"jiangli", &OnReward, nullptr},
      {"more", &OnMore, nullptr},
      {"help", &OnHelpMarks, nullptr},
  };
  // A name the form lacks is skipped, so the table may list more buttons than a layout has.
  for (const Button& b : buttons)
    if (Component* c = hud::FindComponent(f, b.name)) c->SetEventCallback(b.event, b.user);
  if (Component* c = hud::FindComponent(f, "renqi")) c->SetDrawCallback(&DrawRenqi, nullptr);
  if (Component* c = hud::FindComponent(f, "opensc")) c->SetDrawCallback(&DrawMall, nullptr);
  // A second way to the same launcher, from another form; both share g_lastGmStart and therefore
  // one waiting time.
  if (Component* c = hud::FindComponent(hud::FindForm("readme"), "bt4")) c->SetEventCallback(&MainMenu::LaunchOstrel, this);
  for (const char* hidden : {"searchNPC", "monster", "npc", "bosssx", "more", "eff"}) hud::SetVisible(f, hidden, false);
  char name[16];
  // Builds "camp1" to "camp4" and "globalvar1" to "globalvar4"; the longest takes 11 bytes with
  // its terminator and fits the 16-byte buffer.
  for (int i = 1; i <= 4; ++i) {
    std::snprintf(name, sizeof name, "camp%d", i);
    hud::SetVisible(f, name, false);
    std::snprintf(name, sizeof name, "globalvar%d", i);
    hud::SetVisible(f, name, false);
  }
  for (int i = 1; i <= 2; ++i) {
    std::snprintf(name, sizeof name, "sign%d", i);
    hud::SetVisible(f, name, false);
  }
  InstallTrayHook();
}
