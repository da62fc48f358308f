/*
 * Turns a request for a forging tab into either a local window or a server command, and wires the
 * tab buttons to that same path. The tab number ties the parts together: it selects the ForgeTabOf
 * entry and the window slot, and travels as the buttons' callback value. ItemOperationMode
 * remembers the current tab, which SetOperationMode needs to find the window it replaces.
 */
#include "client/src/player/ForgeTabs.h"
#include "client/src/player/bagMenu.h"

#include <cstdio>

#include "client/src/map/mapPlayer.h"
#include "client/src/net/INetClientMgr.h"
#include "client/src/net/ITCPClient.h"
#include "client/src/net/MainCmd.h"
#include "client/src/player/Character.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/activities/ActivityWindows.h"
#include "client/src/windows/forge/ForgeWindows.h"
#include "client/src/windows/hud/MainMenu.h"

int ItemOperationMode = -1;

namespace {

// The hero's work stance: the windows open here without asking the server.
constexpr uint8_t kWorkStance = 11;

// Without a character or hero this is false, so the openers then ask the server.
bool InWorkStance() {
  return g_character && g_character->hero && g_character->hero->m_state == kWorkStance;
}

void SendCommand(uint8_t main, uint8_t sub) {
  if (g_tcpClient) g_tcpClient->sendCommand(main, sub, false, false);
}

// The user pointer is the tab number itself, packed by BindForgeTabs; it must not be dereferenced
// or freed.
void OnTabEvent(ComponentEvent* e, void* user) {
  if (!e || e->type != COMPONENT_EVENT_TYPE_CLICK) return;
  OpenForgeTab(static_cast<int>(reinterpret_cast<intptr_t>(user)));
}

}  // namespace

void OpenForgeTab(int tab) {
  const ForgeTabInfo* info = ForgeTabOf(tab);
  if (!info) return;
  if (tab != kForgeZbtilian && InWorkStance()) {
    // A window already in the slot is left as it is, and nothing is sent.
    if (!ForgeWindowAt(tab)) CreateForgeWindow(tab);
    return;
  }
  SendCommand(info->requestMain, info->requestSub);
}

void OpenUpgradeMenu() { OpenForgeTab(kForgeUpgrade); }
void OpenDemonPowMenu() { OpenForgeTab(kForgeDemonPow); }
void OpenItemSmeltMenu() { OpenForgeTab(kForgeSmelt); }
void OpenFreeBindMenu() { OpenForgeTab(kForgeFreeBind); }
void OpenBindMenu() { OpenForgeTab(kForgeBind); }
void OpenCancelFBMenu() { OpenForgeTab(kForgeCancelFB); }
void OpenJudgeMenu() { OpenForgeTab(kForgeJudge); }
void OpenBurrowMenu() { OpenForgeTab(kForgeBurrow); }
void OpenEnchaseMenu() { OpenForgeTab(kForgeEnchase); }
void OpenExtirpateMenu() { OpenForgeTab(kForgeExtirpate); }
void OpenMoveAttributeMenu() { OpenForgeTab(kForgeMoveAttribute); }
void OpenItemLevelUp2Menu() { OpenForgeTab(kForgeItemLevelUp2); }
void OpenEquitChangeMenu() { OpenForgeTab(kForgeEquitChange); }
void OpenPullulateMenu() { OpenForgeTab(kForgePullulate); }
void RequestZbtilianMenu() { OpenForgeTab(kForgeZbtilian); }

void BindForgeTabs(const char* formName, int ownTab) {
  InterfaceManager* ui = InterfaceManager::Instance();
  Form* form = ui ? ui->GetForm(formName) : nullptr;
  if (!form) return;
  for (int i = 0; i < kForgeTabCount; ++i) {
    char name[16];
    // Component names count from 1 while tabs count from 0: tab 0 is "page1b", tab 14 is
    // "page15b".
    std::snprintf(name, sizeof name, "page%db", i + 1);
    if (Component* button = form->GetComponent(name)) {
      button->SetVisible(i != ownTab);
      if (i != ownTab) button->SetEventCallback(OnTabEvent, reinterpret_cast<void*>(static_cast<intptr_t>(i)));
    }
    std::snprintf(name, sizeof name, "page%da", i + 1);
    if (Component* highlight = form->GetComponent(name)) highlight->SetVisible(i == ownTab);
  }
}

void BindAllForgeTabs() {
  // The order the HUD has always bound them in.
  static const int kOrder[kForgeTabCount] = {0, 1, 2, 4, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
  // The form name is read straight from the entry, so a number in kOrder must be a tab that
  // ForgeTabOf knows.
  for (int tab : kOrder) BindForgeTabs(ForgeTabOf(tab)->form, tab);
}

void OpenRenewalMenu() {
  if (!g_mainMenu) return;
  if (!g_mainMenu->zuoqiyanshiMenu) g_mainMenu->zuoqiyanshiMenu = ZuoqiyanshiMenu::Create();
  // An open window sends sub-command 1 in any stance; a closed one sends 0, but only outside the
  // work stance.
  if (g_mainMenu->zuoqiyanshiMenu->IsOpen())
    SendCommand(static_cast<uint8_t>(MainCmd::Renewal), 1);
  else if (!InWorkStance())
    SendCommand(static_cast<uint8_t>(MainCmd::Renewal), 0);
}

int ForgeOperationMode() { return ItemOperationMode; }

// The order matters: the new form takes its position from the previous one before that is freed,
// and the mode changes last because it is the key to the previous window.
void BagMenu::SetOperationMode(int tab, Form* newForm) {
  InterfaceManager* ui = InterfaceManager::Instance();
  if (Form* bag = ui ? ui->GetForm("bag") : nullptr) bag->Close(true);
  if (ForgeWindow* previous = ForgeWindowAt(ItemOperationMode)) {
    if (newForm && previous->form) newForm->SetPosition(previous->form->x, previous->form->y);
    FreeForgeWindow(previous);
  }
  ItemOperationMode = tab;
}
