// The small requests the windows and scripts send through the character,
// the display switch of the hot key, the enemy test of the target search and
// the script services of the character.
#include <cstring>

#include "client/src/core/helpers.h"
#include "client/src/map/mapObj.h"
#include "client/src/map/mapPlayer.h"
#include "client/src/net/INetClientMgr.h"
#include "client/src/net/ITCPClient.h"
#include "client/src/net/protocol.h"
#include "client/src/player/Character.h"
#include "client/src/ui/GameEventBus.h"
#include "client/src/windows/chat/ChatSystem.h"
#include "client/src/windows/npc/QuestMenu.h"

namespace {

// Room for a body in the send buffer: a whole frame stays within it.
constexpr size_t kBodyRoom = kSendBufferSize - kFrameHeaderSize;
// The name takes its full 32 bytes whatever its length, so the text after it starts at byte 32 of
// the body.
constexpr size_t kScriptNameField = 32;
constexpr size_t kRenameField = 256;

// `length` counts the body alone, so `frame` must be the start of a buffer whose body was filled
// through FrameBody. Without a connection the request is dropped and the caller is not told.
void Send(uint8_t* frame, size_t length, uint8_t main, uint8_t sub) {
  WriteFrameHeader(frame, static_cast<uint16_t>(length), main, sub);
  if (g_tcpClient) g_tcpClient->sendPacket(frame, true, true);
}

// The text's length cut to what the body holds after `fixed` other bytes.
size_t TextLength(const char* text, size_t fixed) { return text ? strnlen(text, kBodyRoom - fixed) : 0; }

}  // namespace

// The body has a fixed size whatever the name's length: the id in bytes 0 to 3, the name in bytes
// 4 to 259 and a byte of 1 at 260, 261 bytes in all.
void Character::SendRename(int32_t characterId, const char* name) {
  uint8_t frame[kSendBufferSize] = {};
  uint8_t* body = FrameBody(frame);
  PutU32(body, static_cast<uint32_t>(characterId));
  SafeCopyString(reinterpret_cast<char*>(body + 4), name, kRenameField);
  body[4 + kRenameField] = 1;
  Send(frame, 4 + kRenameField + 1, 64, 51);
}

// The two closing zeros come from the zeroed buffer and are only counted in the length: a text of
// 5 bytes makes a body of 32 + 5 + 2 = 39. A null text still sends the name, in 34 bytes.
void Character::SendScriptRequest(const char* name, const char* text) {
  uint8_t frame[kSendBufferSize] = {};
  uint8_t* body = FrameBody(frame);
  SafeCopyString(reinterpret_cast<char*>(body), name, kScriptNameField);
  // The text's zero and one more close the body.
  size_t length = TextLength(text, kScriptNameField + 2);
  if (length) std::memcpy(body + kScriptNameField, text, length);
  Send(frame, kScriptNameField + length + 2, 64, 101);
}

// The character's own id goes first and the id asked about second.
void Character::QueryPlayer(int32_t playerId) {
  uint8_t frame[kSendBufferSize] = {};
  PutU32(FrameBody(frame), id);
  PutU32(FrameBody(frame) + 4, static_cast<uint32_t>(playerId));
  Send(frame, 8, 64, 130);
}

void Character::QueryPet(int32_t petId) {
  uint8_t frame[kSendBufferSize] = {};
  PutU32(FrameBody(frame), static_cast<uint32_t>(petId));
  Send(frame, 4, 64, 133);
}

// The text follows the value directly and ends in one zero left from the buffer, so "abc" makes a
// body of 4 + 3 + 1 = 8 bytes. A null or empty text sends 5.
void Character::SendQuestValue(int32_t value, const char* text) {
  uint8_t frame[kSendBufferSize] = {};
  uint8_t* body = FrameBody(frame);
  PutU32(body, static_cast<uint32_t>(value));
  size_t length = TextLength(text, 4 + 1);
  if (length) std::memcpy(body + 4, text, length);
  Send(frame, 4 + length + 1, 65, 111);
}

// The id is cut to its low 16 bits, the width of the field.
void Character::SendShortcutId(int shortcutId) {
  uint8_t frame[kSendBufferSize] = {};
  PutU16(FrameBody(frame), static_cast<uint16_t>(shortcutId));
  Send(frame, 2, 65, 76);
}

// The hero's fight mode decides, not the object's. Mode 2 makes every object an enemy, the other
// modes below 5 compare camps, and from 5 up nobody is one. Without an object or a hero the answer
// is no.
bool Character::IsEnemy(const MapObj* object) const {
  if (!object || !hero) return false;
  int mode = hero->m_fightMode;
  if (mode == 2) return true;
  if (mode < 5) return object->m_camp != hero->m_camp;
  return false;
}

void Character::ToggleHideFriendly() {
  hideFriendly = hideFriendly ? 0 : 1;
  ChatSystem::ShowSystemMessage(hideFriendly ? "屏蔽友好玩家与宠物模式已开启" : "屏蔽友好玩家与宠物模式已取消", 4, 0);
}

// The result is false when there is no event bus, so a script can tell that nothing was
// registered. The event id is cut to 16 bits.
bool Character::AddScriptListener(int eventId, const char* functionName) {
  return eventBus_ && eventBus_->AddLuaListener(static_cast<uint16_t>(eventId), functionName);
}

bool Character::RemoveScriptListener(int eventId, const char* functionName) {
  return eventBus_ && eventBus_->RemoveLuaListener(static_cast<uint16_t>(eventId), functionName);
}

// The objectives of the accepted quests are brought up to date first and the track panel is
// refreshed last, even when there is no quest list window.
void Character::RefreshLevelGoals() {
  if (NewQuestListMenu* w = NewQuestListMenu::Instance())
    for (auto* list : {&w->acceptedMain, &w->acceptedOther})
      for (Quest* q : *list) q->UpdateLevelObjective();
  QuestTrackPanel::Refresh255();
}
