#include "client/src/app/GameNet.h"
#include "client/src/app/GameHud.h"

#include <cstdlib>

#include "client/src/core/AppState.h"
#include "client/src/core/ServiceCalls.h"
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
#include "client/src/windows/hud/BlinkOverlayList.h"
#include "client/src/windows/hud/MsgBox.h"
#include "client/src/app/GameStage.h"
#include "client/src/map/map.h"
#include "client/src/player/Character.h"
#include "client/src/windows/chat/ChatSystem.h"
#include "client/src/windows/chat/TeamMenu.h"
#include "client/src/windows/hud/MainMenu.h"
#include "client/src/windows/hud/SystemConfig.h"

MsgBox* g_lostConnectionBox = nullptr;
int g_loadedMapId = -1;

namespace {

// The map is offered what no other handler took; its answer is not looked at.
void MapOnPacket(const uint8_t* frame, size_t size) {
  RecordServiceCall("Map::OnPacket %d/%d", FrameMain(frame), FrameSub(frame));
  if (Map* map = GameStage::CurrentMap()) map->OnPacket(frame, size);
}

void ShowTip(const char* name, bool fade) {
  SpriteTipManager::Instance()->Show(name, g_screenWidth / 2, g_screenHeight / 2, fade);
}

void WorldReset() {
  RecordServiceCall("Reconnector world reset");
  if (g_lineChangeMenu) g_lineChangeMenu->CloseQueue();
  BlinkOverlayList::Clear();
  if (InterfaceManager* ui = InterfaceManager::Instance()) ui->Unlock();
  g_loadedMapId = -1;
}

}  // namespace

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
      g_tcpClient->flipPackets();
      while (uint8_t* frame = g_tcpClient->popPacket()) {
        DispatchGamePacket(frame);
        std::free(frame);
        // A map change a handler recorded takes effect before the next message.
        GameStage::FollowCharacterMap();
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
