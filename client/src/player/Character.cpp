#include "client/src/player/Character.h"

#include "client/src/core/FileSystem.h"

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
