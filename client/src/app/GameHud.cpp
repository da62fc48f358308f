#include "client/src/app/GameHud.h"
#include "client/src/app/GameNet.h"

#include "client/src/map/MapWindows.h"
#include "client/src/map/MouseTargetObj.h"
#include "client/src/windows/npc/QuestMenu.h"
#include "client/src/net/GameMenu.h"
#include "client/src/net/login/LineChangeMenu.h"
#include "client/src/ui/interface.h"
#include "client/src/map/GuideMap.h"
#include "client/src/player/Character.h"
#include "client/src/windows/activities/BOSSshuaxinMenu.h"
#include "client/src/windows/activities/CheckNPCMenu.h"
#include "client/src/windows/hud/NewbieGiftButton.h"
#include "client/src/windows/hud/ExitMenu.h"
#include "client/src/windows/hud/MainMenu.h"
#include "client/src/windows/hud/ObjInfoMenu.h"
#include "client/src/windows/hud/SkillsMenu.h"
#include "client/src/windows/pets/SlaveCommon.h"
#include "client/src/windows/pets/SlaveMenu.h"
#include "client/src/windows/pets/SlaveRecord.h"
#include "client/src/windows/hud/systemMenu.h"


namespace {
// The monster locator's list is built on the first map after each entry.
bool g_monstersListed = false;

// The new line let the player in: the map is loaded again from its messages.
void OnLineChanged() { ResetWorldForNewConnection(NewConnection::kLineChanged); }
}  // namespace

void CreateHudWindows() {
  // The login screen is gone: no key goes to its edit boxes, and a press
  // that entered the game (its release never reached the row) leaves
  // neither a capture nor the lock behind.
  if (InterfaceManager* ui = InterfaceManager::Instance()) {
    ui->SetFocus(nullptr);
    ui->EndCapture();
    ui->Unlock();
  }
  GameMenu::Create();
  g_monstersListed = false;
  if (!g_lineChangeMenu) new LineChangeMenu();
  g_lineChangeMenu->onChanged = OnLineChanged;
  MapWindows::Create();
  ObjInfoMenu::Create();
  NewbieGiftButton::Create();
  if (!g_colorMenu) g_colorMenu = ColorMenu::Create(250, 260);
  MainMenu::toggleLineChange = [] {
    if (g_lineChangeMenu) g_lineChangeMenu->Toggle();
  };
  MainMenu::lineChangeOnPacket = [](const uint8_t* frame) { return g_lineChangeMenu && g_lineChangeMenu->OnPacket(frame); };
  // The bar's point indicator counts the skill window's free points and the
  // free attribute points of the pet the pet window shows.
  MainMenu::skillPointsHook = [] {
    const SkillsMenu* skills = SkillsMenu::Instance();
    return skills ? skills->AvailablePoints() : 0;
  };
  MainMenu::petPointsHook = [] {
    const SlaveRecord* pet = FindSlave(static_cast<uint32_t>(SlaveMenu::SelectedPet()));
    return pet ? static_cast<int>(pet->FreePoints()) : 0;
  };
  ObjInfoMenu::describePet = [](const uint8_t* record, char* text, size_t size) { BuildSlaveTooltip(record, text, size); };
  MouseTargetObj::questNeedsItem = [](uint32_t templateId) {
    const NewQuestListMenu* quests = NewQuestListMenu::Instance();
    return quests && quests->NeedsGatherItem(templateId);
  };
}

void UpdateHudWindows() {
  ExitMenu::Update();
  if (g_lineChangeMenu) g_lineChangeMenu->Step();
  MapWindows::Update();
  CheckmonsterMenu* monsters = CheckmonsterMenu::Instance();
  if (!g_monstersListed && monsters && g_character && g_character->mapIndex >= 0) {
    g_monstersListed = true;
    monsters->Refresh(GuideMap::Instance());
  }
}

// The HUD's chain offers the line change window its messages while it lives.
bool HudWindowsOnPacket(const uint8_t* frame) {
  return !g_mainMenu && g_lineChangeMenu && g_lineChangeMenu->OnPacket(frame);
}

void FreeHudWindows() {
  NewbieGiftButton::Destroy();
  ObjInfoMenu::Destroy();
  ColorMenu::Free(g_colorMenu);
  OptionMenu::CloseCurrent();
  MapWindows::Destroy();
  ExitMenu::Free();
  GameMenu::Free();
  delete g_lineChangeMenu;
}
