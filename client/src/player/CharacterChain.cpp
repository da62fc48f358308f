// The character's part of the game stage's message chain: the fixed order
// of its handlers and the small handlers that pass whole message families
// on to the windows and records that own them.
#include <cstdio>
#include <cstring>

#include "client/src/net/INetClientMgr.h"
#include "client/src/net/ITCPClient.h"
#include "client/src/net/IUDPClient.h"
#include "client/src/net/ServerList.h"
#include "client/src/player/Character.h"
#include "client/src/player/CharacterPayload.h"
#include "client/src/windows/hud/DisplayMenu.h"
#include "client/src/windows/activities/ActivityMenus.h"
#include "client/src/windows/chat/ChatSystem.h"
#include "client/src/windows/hud/MainMenu.h"
#include "client/src/windows/npc/NpcMenuHolder.h"
#include "client/src/windows/pets/SlaveMenu.h"
#include "client/src/windows/pets/CwguaMenu.h"
#include "client/src/windows/social/ClientHome.h"
#include "client/src/windows/social/MailBox.h"
#include "client/src/windows/social/RelationList.h"
#include "platform/sys/clock.h"

// Offers each incoming frame to the character's handlers in a fixed order until one returns true,
// and sends the character's own requests. Handlers check the frame's main and sub numbers first
// and then act themselves or pass the frame to the window or record concerned. A false result
// means the frame was not taken, so the next handler sees it. Requests share one helper that cuts
// the payload to the space the frame overhead leaves in the send buffer, and that sends nothing
// without a TCP client.
void SendCharacterRequest(uint8_t main, uint8_t sub, const void* payload, size_t length) {
  if (length > kSendBufferSize - kFrameOverhead) length = kSendBufferSize - kFrameOverhead;
  uint8_t frame[kSendBufferSize] = {};
  if (length) std::memcpy(FrameBody(frame), payload, length);
  WriteFrameHeader(frame, static_cast<uint16_t>(length), main, sub);
  if (g_tcpClient) g_tcpClient->sendPacket(frame, true, true);
}

// The size check comes first because the handlers read the main and sub numbers from the header.
bool Character::OnPacket(const uint8_t* frame, size_t size) {
  if (size < kFrameHeaderSize) return false;
  if (NpcMenuHolder::OnPacket(npcMenus, frame, size)) return true;
  if (OnPingPacket(frame, size)) return true;
  if (OnSkillPacket(frame, size)) return true;
  // Worn equipment is checked after the item handler took the frame, so the check sees the changed
  // items. An item frame that was not taken skips the check and goes on down the chain.
  if (OnItemPacket(frame, size)) {
    DisplayMenu::CheckWornEquipment();
    return true;
  }
  if (OnMiscPacket(frame, size)) return true;
  if (OnMailPacket(frame, size)) return true;
  if (OnChatGroupPacket(frame, size)) return true;
  if (OnRelationListsPacket(frame, size)) return true;
  if (OnFamilyPacket(frame, size)) return true;
  if (OnPetBattlePacket(frame, size)) return true;
  if (FrameMain(frame) == 145 && safeLock.OnPacket(frame)) return true;
  if (OnDecreePacket(frame, size)) return true;
  return OnBossRefreshPacket(frame, size);
}

bool Character::OnPingPacket(const uint8_t* frame, size_t size) {
  CharacterPayload p = CharacterPayload::Of(frame, size);
  uint8_t main = FrameMain(frame), sub = FrameSub(frame);
  if (main == 1 && sub == 4) {
    // The payload holds the earlier clock value, and the unsigned subtraction survives a wrap of
    // the clock: sent at 0xFFFFFFF0 and read back at 0x10 gives 32.
    latencyMs = static_cast<int32_t>(plat::TimeGetTime() - p.U32(0));
    return true;
  }
  if (main == 4 && sub == 0) {
    if (g_udpClient && !g_udpClient->isOpen()) g_udpClient->open(0, false);
    const ServerLine* line = g_serverList ? g_serverList->selectedLine() : nullptr;
    // Without a UDP client or a selected line with an address there is no reply, but the frame
    // still counts as taken.
    if (g_udpClient && line && line->ip[0]) {
      // The line's datagram peer listens one port above the line.
      PeerInfo peer;
      std::snprintf(peer.ip, sizeof peer.ip, "%s", line->ip);
      peer.port = static_cast<uint16_t>(line->port + 1);
      uint8_t reply[kSendBufferSize] = {};
      PutU32(FrameBody(reply), id);
      // The body is announced as 24 bytes: the id at its start, the rest zeros from the cleared
      // buffer.
      WriteFrameHeader(reply, 24, 4, 1);
      g_udpClient->sendPacket(peer, reply, true);
    }
    return true;
  }
  if (main == 86 && sub == 11) {
    SetFightMode(2);
    return true;
  }
  return false;
}

void Character::SetFightMode(int mode) {
  // The wire value is one above the mode, so mode 2 goes out as 3. Nothing is stored here.
  uint8_t byte = static_cast<uint8_t>(mode + 1);
  SendCharacterRequest(65, 10, &byte, 1);
}

bool Character::OnMailPacket(const uint8_t* frame, size_t size) {
  MailBox* box = MailBox::Instance();
  return box && box->OnPacket(frame, size);
}

bool Character::OnChatGroupPacket(const uint8_t* frame, size_t size) { return ChatGroupList::OnPacket(frame, size); }

bool Character::OnRelationListsPacket(const uint8_t* frame, size_t size) {
  if (FrameMain(frame) != 64) return false;
  // The lists are asked in array order. Empty entries are skipped and the first list to accept the
  // frame ends the search.
  for (RelationList* list : relationLists)
    if (list && list->OnPacket(frame, size)) return true;
  return false;
}

bool Character::OnFamilyPacket(const uint8_t* frame, size_t size) {
  if (FrameMain(frame) != 113) return false;
  CharacterPayload p = CharacterPayload::Of(frame, size);
  // Cases that break still hand the frame to the family record below, while those that return true
  // end here. Without a family record, a case that breaks reports the frame as not taken.
  switch (FrameSub(frame)) {
    case 0:
      FamilyMenu::OpenNameInput("(请输入家族的名字:");
      break;
    case 3:
      // The window gets the new pointer right after the old record is freed, so it does not keep
      // the freed one. The new record then receives this same frame.
      delete family;
      family = ClientHome::Create();
      FamilyMenu::SetFamily(family);
      break;
    case 12:
      // Only the character's own id drops the record. With another id the frame goes on to the
      // family record.
      if (p.U32(4) == id && family) {
        delete family;
        family = nullptr;
        FamilyMenu::SetFamily(nullptr);
        ChatSystem::ShowSystemMessage("你已经离开了家族。", 3, 0);
        return true;
      }
      break;
    case 55:
    case 71:
      FamilyJoinListMenu::TakeList(p.bytes, p.size);
      return true;
    case 56:
      JoinfamilyMenu::TakeList(p.bytes, p.size);
      return true;
    case 59:
      JoinfamilyMenu::Open();
      return true;
    case 70:
      FamilyMenu::OpenNameInput("(请输入堂口的名字:");
      break;
    default:
      break;
  }
  return family && family->OnPacket(frame, size);
}

bool Character::OnPetBattlePacket(const uint8_t* frame, size_t size) {
  if (FrameMain(frame) != 136) return false;
  CharacterPayload p = CharacterPayload::Of(frame, size);
  switch (FrameSub(frame)) {
    case 0:
      CwguaMenu::Instance()->SetPoints(p.U32(0));
      break;
    case 1:
      CwguaMenu::Instance()->OnOpened();
      break;
    case 2:
      CwguaMenu::Instance()->OnClosed();
      break;
    default:
      break;
  }
  // The whole main number is taken here, unknown sub numbers included.
  return true;
}

bool Character::OnDecreePacket(const uint8_t* frame, size_t size) {
  if (FrameMain(frame) != 125 || FrameSub(frame) != 12) return false;
  CharacterPayload p = CharacterPayload::Of(frame, size);
  // The limit is one byte below the buffer, and clearing the buffer first leaves a closing zero
  // and no rest of a longer earlier text.
  std::string text = p.Text(5, sizeof decreeText - 1);
  std::memset(decreeText, 0, sizeof decreeText);
  std::memcpy(decreeText, text.data(), text.size());
  // An empty text hides the component.
  MainMenu::ShowComponent("wangzhi", decreeText[0] != 0);
  return true;
}

bool Character::OnBossRefreshPacket(const uint8_t* frame, size_t size) {
  if (FrameMain(frame) != 149) return false;
  return BOSSshuaxinMenu::OnPacket(frame, size);
}
