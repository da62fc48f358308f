#include "client/src/player/Character.h"

#include <cstring>

#include "client/src/core/FileSystem.h"
#include "client/src/core/ServiceCalls.h"
#include "client/src/net/INetClientMgr.h"
#include "client/src/net/ITCPClient.h"
#include "client/src/net/protocol.h"
#include "client/src/ui/GameEventBus.h"

Character* g_character = nullptr;

namespace {
ItemExpExtendConfig* g_itemExpExtend = nullptr;
ItemUseMode* g_itemUseMode = nullptr;
}  // namespace

Character* Character::Create() {
  if (!g_character) g_character = new Character();
  return g_character;
}

void Character::Destroy() {
  delete g_character;
  g_character = nullptr;
}

Character::Character() : eventBus_(new GameEventBus()) {}
Character::~Character() { delete eventBus_; }

bool Character::AddLuaListener(int event, const char* function) {
  return eventBus_->AddLuaListener(static_cast<uint16_t>(event), function);
}

bool Character::RemoveLuaListener(int event, const char* function) {
  return eventBus_->RemoveLuaListener(static_cast<uint16_t>(event), function);
}

void Character::ToggleSit() { RecordServiceCall("Character::ToggleSit"); }
void Character::UseSkill(int skill) { RecordServiceCall("Character::UseSkill %d", skill); }
void Character::ToggleHidePlayers() { RecordServiceCall("Character::ToggleHidePlayers"); }
void Character::ToggleHideFriendly() { RecordServiceCall("Character::ToggleHideFriendly"); }
bool Character::ToggleRide(int a, int b) {
  RecordServiceCall("Character::ToggleRide %d,%d", a, b);
  return false;
}
bool Character::UseItemByTemplate(int templateId) {
  RecordServiceCall("Character::UseItem %d", templateId);
  return false;
}
bool Character::HaveItem(int) const { return false; }
int Character::CountByTemplate(int) const { return 0; }
int Character::BagSlotOfTemplate(int) const { return -1; }
void Character::SetTraceTarget(int playerId) { RecordServiceCall("Character::SetTraceTarget %d", playerId); }

namespace {
void SendFrame(uint8_t* frame) {
  if (g_tcpClient) g_tcpClient->sendPacket(frame, true, true);
}
}  // namespace

void Character::SendQuestValue(int value, const char* text) {
  uint8_t frame[kSendBufferSize] = {};
  size_t room = kSendBufferSize - kFrameOverhead - 5;
  size_t length = text ? strnlen(text, room) : 0;
  PutU32(FrameBody(frame), static_cast<uint32_t>(value));
  if (length) std::memcpy(FrameBody(frame) + 4, text, length);
  WriteFrameHeader(frame, static_cast<uint16_t>(length + 5), 65, 111);
  SendFrame(frame);
}

void Character::SendShortcutId(int id) {
  uint8_t frame[kSendBufferSize] = {};
  PutU32(FrameBody(frame), static_cast<uint32_t>(id));
  WriteFrameHeader(frame, 4, 65, 76);
  SendFrame(frame);
}

void Character::SendScriptRequest(const char* name, const char* text) {
  uint8_t frame[kSendBufferSize] = {};
  size_t nameLength = name ? strnlen(name, 31) : 0;
  if (nameLength) std::memcpy(FrameBody(frame), name, nameLength);
  size_t room = kSendBufferSize - kFrameOverhead - 34;
  size_t length = text ? strnlen(text, room) : 0;
  if (length) std::memcpy(FrameBody(frame) + 32, text, length);
  WriteFrameHeader(frame, static_cast<uint16_t>(length + 34), 64, 101);
  SendFrame(frame);
}

ItemExpExtendConfig* ItemExpExtendConfig::Instance() {
  if (!g_itemExpExtend) {
    g_itemExpExtend = new ItemExpExtendConfig();
    g_itemExpExtend->Load("data\\itemexpextendconfig.dat");
  }
  return g_itemExpExtend;
}

void ItemExpExtendConfig::Free() {
  delete g_itemExpExtend;
  g_itemExpExtend = nullptr;
}

bool ItemExpExtendConfig::Load(const char* file) {
  loaded_ = FileExists(file);
  return loaded_;
}

ItemUseMode* ItemUseMode::Create() {
  if (!g_itemUseMode) g_itemUseMode = new ItemUseMode();
  return g_itemUseMode;
}

ItemUseMode* ItemUseMode::GetInstance() { return g_itemUseMode; }

void ItemUseMode::Destroy() {
  delete g_itemUseMode;
  g_itemUseMode = nullptr;
}

void BagMenu::Toggle() { RecordServiceCall("BagMenu::Toggle"); }
void BagMenu::Open() { RecordServiceCall("BagMenu::Open"); }

bool ItemIconOf(int, int*) { return false; }
