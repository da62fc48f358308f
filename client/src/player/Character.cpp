#include "client/src/player/Character.h"

#include <cstring>

#include "client/src/core/FileSystem.h"
#include "client/src/core/ServiceCalls.h"
#include "client/src/net/INetClientMgr.h"
#include "client/src/net/ITCPClient.h"
#include "client/src/net/protocol.h"
#include "client/src/player/CacheMessage.h"
#include "client/src/player/FriendNoticeQueue.h"
#include "client/src/ui/GameEventBus.h"

Character* g_character = nullptr;

namespace {
ItemExpExtendConfig* g_itemExpExtend = nullptr;
ItemUseMode* g_itemUseMode = nullptr;
}  // namespace

Character* Character::Create() {
  if (!g_character) g_character = new Character();
  UseCharacterCooldowns();
  return g_character;
}

void Character::Destroy() {
  delete g_character;
  g_character = nullptr;
}

Character::Character()
    : cache(CacheMessage::Create()), friendNotices(FriendNoticeQueue::Create()), eventBus_(new GameEventBus()) {}
Character::~Character() {
  CacheMessage::Free(cache);
  FriendNoticeQueue::Free(friendNotices);
  delete eventBus_;
}

void Character::ToggleSit() { RecordServiceCall("Character::ToggleSit"); }
void Character::UseSkill(int skill) { RecordServiceCall("Character::UseSkill %d", skill); }
void Character::ToggleHidePlayers() { RecordServiceCall("Character::ToggleHidePlayers"); }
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
