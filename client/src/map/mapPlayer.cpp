#include "client/src/map/mapPlayer.h"

MapObj_Player::MapObj_Player() { m_kind = 1; }

bool MapObj_Player::Update() {
  MapObj::Update();
  UpdateEffects();
  return true;
}

void MapObj_Player::ResetForReuse() {
  MapObj::ResetForReuse();
  m_kind = 1;
  m_map = nullptr;
  m_sex = 0;
  m_actionState = 0;
  m_moveX = m_moveY = 0;
  m_country = 0;
  m_familyId = 0;
  m_officeRank = 0;
}

bool MapObj_Player::RequestDetails() {
  // The request message itself comes with the player messages.
  return MarkDetailsAsked();
}

void MapObj_Player::Setup(uint32_t id, int sex) {
  m_id = id;
  m_sex = static_cast<uint8_t>(sex);
}
