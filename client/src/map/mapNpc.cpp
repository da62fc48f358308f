#include "client/src/map/mapNpc.h"

MapObj_NPC::MapObj_NPC() { m_kind = 16; }

bool MapObj_NPC::Update() {
  MapObj::Update();
  UpdateEffects();
  return true;
}

void MapObj_NPC::ResetForReuse() {
  MapObj::ResetForReuse();
  m_kind = 16;
  m_map = nullptr;
  m_listIndex = 0;
}

void MapObj_NPC::SetupFromList(uint32_t id, int listIndex) {
  m_id = id;
  m_listIndex = listIndex;
}
