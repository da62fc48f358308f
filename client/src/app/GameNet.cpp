#include "client/src/app/GameNet.h"
#include "client/src/app/GameHud.h"

#include <cstdlib>

#include "client/src/core/AppState.h"
#include "client/src/core/debug_def.h"
#include "client/src/core/Stage.h"
#include "client/src/net/HeartBeat.h"
#include "client/src/net/INetClientMgr.h"
#include "client/src/net/LatencyMeters.h"
#include "client/src/net/login/LineChangeMenu.h"
#include "client/src/net/login/loginMenu.h"
#include "client/src/net/protocol.h"
#include "client/src/player/Character.h"
#include "client/src/ui/SpriteTip.h"
#include "client/src/ui/interface.h"
#include "client/src/ui/Widgets.h"
#include "client/src/windows/hud/BlinkOverlayList.h"
#include "client/src/windows/hud/InformationMenu.h"
#include "client/src/windows/hud/MsgBox.h"
#include "client/src/app/GameStage.h"
#include "client/src/map/map.h"
#include "client/src/player/Character.h"
#include "client/src/windows/chat/ChatSystem.h"
#include "client/src/windows/chat/TeamMenu.h"
#include "client/src/windows/hud/MainMenu.h"
#include "client/src/windows/hud/SystemConfig.h"
#include "client/src/map/MapObjPool.h"
#include "client/src/map/MoveTarget.h"
#include "client/src/map/mapPlayer.h"
#include "client/src/player/ItemList.h"
#include "client/src/player/TakeGoodsMenu.h"
#include "client/src/windows/activities/BOSSshuaxinMenu.h"
#include "client/src/windows/chat/ChatGroups.h"
#include "client/src/windows/npc/NpcMenuHolder.h"
#include "client/src/windows/pets/SlaveMenu.h"
#include "platform/sys/clock.h"

MsgBox* g_lostConnectionBox = nullptr;
int g_loadedMapId = -1;

namespace {

// The map is offered what no other handler took; what it leaves too is
// told to a developer watching the debug output.
void MapOnPacket(const uint8_t* frame, size_t size) {
  Map* map = GameStage::CurrentMap();
  if (!map || !map->OnPacket(frame, size)) DebugPrintf("no handler took %d/%d\n", FrameMain(frame), FrameSub(frame));
}

void ShowTip(const char* name, bool fade) {
  SpriteTipManager::Instance()->Show(name, g_screenWidth / 2, g_screenHeight / 2, fade);
}

void WorldReset() {
  if (g_lineChangeMenu) g_lineChangeMenu->CloseQueue();
  ResetWorldForNewConnection(NewConnection::kReconnected);
}

}  // namespace

void ResetWorldForNewConnection(NewConnection why) {
  // The chat groups and the boss lists belong to the old line; the same
  // server still knows them after a reconnection.
  const bool newLine = why == NewConnection::kLineChanged;
  if (newLine && !ChatGroupList::Groups().empty()) ChatGroupList::Clear();
  // The hero leaves the old team (the others are dropped with it).
  if (g_character && TeamMenu::EntryCount() > 1) TeamMenu::RemoveMember(g_character->id);
  // The team window keeps no row of the old connection, the hero's own neither.
  if (TeamMenu::EntryCount() > 0) TeamMenu::ClearMembers();
  if (BOSSshuaxinMenu* boss = newLine ? BOSSshuaxinMenu::Instance() : nullptr) boss->Reset();
  SlaveMenu::RecallPet(0, 0);
  if (g_character) {
    NpcMenuHolder::CloseAll(g_character->npcMenus);
    if (g_character->activeList) g_character->activeList->RemoveAll();
  }
  BlinkOverlayList::Clear();
  if (g_mainMenu && g_mainMenu->takeGoodsMenu) g_mainMenu->takeGoodsMenu->ClearGoods();
  // The attribute window's "hide" tick starts cleared on the new connection, which is told so.
  if (CheckButton* hide = g_mainMenu && g_mainMenu->informationMenu ? g_mainMenu->informationMenu->hideCheck : nullptr) {
    hide->checked = 0;
    if (hide->changeCallback) hide->changeCallback(hide);
  }
  if (g_character) {
    g_character->ClearPets();
    // The old server's position token means nothing to the new one: the hero
    // reports no position until the new server has given its own.
    g_character->positionToken = -1;
    if (why == NewConnection::kReconnected) {
      // No cast or item use of the lost connection will be answered, and its
      // countdown will not end on the new one.
      g_character->castConfirmed = g_character->castRequested = g_character->awaitingCast = 0;
      g_character->itemUseLock = 0;
      g_character->countdownEnd = -1;
    }
  }
  if (InterfaceManager* ui = InterfaceManager::Instance()) ui->Unlock();
  // The hero's object of the old connection goes with its states and route.
  Map* map = GameStage::CurrentMap();
  if (g_character && map) {
    if (auto* hero = static_cast<MapObj_Player*>(map->FindObject(1, g_character->id))) {
      hero->ClearStates();
      map->RemoveObject(hero);
      if (MapObjPool* pool = MapObjPool::Current()) pool->Release(hero);
    }
    g_character->hero = nullptr;
    delete g_character->movePath;
    g_character->movePath = nullptr;
    g_character->ClearStateIcons();
  }
  // The player's map is loaded again at the next step, without the old objects.
  g_loadedMapId = -1;
}

void DispatchGamePacket(const uint8_t* frame) {
  if (LatencyMeters::Instance().OnPacket(frame)) return;
  if (HeartBeat::Instance()->OnPacket(frame)) return;
  size_t size = kFrameHeaderSize + FrameLength(frame);
  if (MainMenu::OnPacket(frame, size)) return;
  if (HudWindowsOnPacket(frame)) return;
  if (ChatSystem::OnChatPacket(frame, size)) return;
  if (g_character && g_character->OnPacket(frame, size)) return;
  MapOnPacket(frame, size);
}

void ShowLostConnectionBox() {
  if (g_character) NpcMenuHolder::CloseAll(g_character->npcMenus);
  MsgBox::Destroy(g_lostConnectionBox);
  if (InterfaceManager* ui = InterfaceManager::Instance()) ui->Unlock();
  g_lostConnectionBox = CreateLostConnectionBox();
}

bool GameNetUpdate() {
  if (g_lostConnectionBox) {
    if (g_lostConnectionBox->GetResult() != -1) {
      MsgBox::Destroy(g_lostConnectionBox);
      g_lostConnectionBox = nullptr;
      RequestStage(&g_loginStage, 1);
    }
    return false;
  }
  if (!g_tcpClient) return true;
  switch (g_reconnector ? g_reconnector->GetState() : 0) {
    case Reconnector::kIdle:
      if (!g_tcpClient->isConnected() && g_tcpClient->getPacketCount() == 0 && g_reconnector) {
        g_reconnector->Start();
        return false;
      }
      LatencyMeters::Instance().Tick();
      // What the last frames left is taken before the list is exchanged again.
      g_tcpClient->flipPackets();
      {
        const uint32_t start = plat::TimeGetTime();
        for (int taken = 0; taken < kDispatchMessagesPerFrame; ++taken) {
          uint8_t* frame = g_tcpClient->popPacket();
          if (!frame) break;
          DispatchGamePacket(frame);
          std::free(frame);
          // A map change a handler recorded takes effect before the next message.
          GameStage::FollowCharacterMap();
          if (plat::TimeGetTime() - start >= kDispatchMsPerFrame) break;
        }
      }
      while (uint8_t* record = g_udpClient && g_udpClient->isOpen() ? g_udpClient->popPacket() : nullptr) {
        TeamMenu::SetDatagramSender(reinterpret_cast<const PeerInfo*>(record));
        DispatchGamePacket(record + kUdpRecordFrameOffset);
        TeamMenu::SetDatagramSender(nullptr);
        std::free(record);
      }
      break;
    case Reconnector::kReconnected:
      INetClientMgr::getInstance().releaseTCPClient(g_tcpClient);
      g_tcpClient = g_reconnector->TakeClient();
      // A request left unanswered on the dropped connection never will be.
      LatencyMeters::Instance().Reset();
      break;
    case Reconnector::kGivenUp:
      ShowLostConnectionBox();
      return false;
    default:
      return false;
  }
  return true;
}

void InstallReconnectorHooks() {
  if (!g_reconnector) return;
  Reconnector::Hooks h;
  h.showTip = ShowTip;
  h.makeQueue = [](void (*done)()) {
    auto* q = new LoginQueueMenu();
    q->SetDoneHook(done);
    q->Show();
    return q;
  };
  h.freeQueue = [](LoginQueueMenu* q) { delete q; };
  h.queuePacket = [](LoginQueueMenu* q, const uint8_t* f) { return q->OnPacket(f) && q->entered(); };
  h.refreshQueue = [](LoginQueueMenu* q) { q->Refresh(); };
  h.worldReset = WorldReset;
  // The settings record begins with the frame rate.
  h.settingsByte = [] { return SystemConfig::Instance()->gmCount; };
  g_reconnector->SetHooks(h);
}
