#include "client/src/map/mapObjMisc.h"

#include <cstdlib>

MapObj_Misc::MapObj_Misc() { m_kind = 6; }

bool MapObj_Misc::Update() {
  MapObj::Update();
  UpdateEffects();
  return true;
}

void MapObj_Misc::ResetForReuse() {
  MapObj::ResetForReuse();
  m_map = nullptr;
  m_objectType = 0;
  m_flat = 0;
  m_entered = 0;
  m_frames = 0;
  m_active = false;
}

bool MapObj_Misc::IsHit(int x, int y) const {
  // The area is the footprint diamond (left, top, right vertices and the position).
  if (m_leftX == m_rightX) return false;
  if (x < m_leftX || x > m_rightX) return false;
  int topY, bottomY;
  if (x <= m_topX)
    topY = m_topX == m_leftX ? m_topY : m_leftY + (m_topY - m_leftY) * (x - m_leftX) / (m_topX - m_leftX);
  else
    topY = m_rightX == m_topX ? m_topY : m_topY + (m_rightY - m_topY) * (x - m_topX) / (m_rightX - m_topX);
  if (x <= m_x)
    bottomY = m_x == m_leftX ? m_y : m_leftY + (m_y - m_leftY) * (x - m_leftX) / (m_x - m_leftX);
  else
    bottomY = m_rightX == m_x ? m_y : m_y + (m_rightY - m_y) * (x - m_x) / (m_rightX - m_x);
  return y >= topY && y <= bottomY;
}

bool MapObj_SkillEffect::Update() { return MapObj_Misc::Update() && m_active; }

void MapObj_SkillEffect::ResetForReuse() { MapObj_Misc::ResetForReuse(); }

MapObj_Plot::MapObj_Plot() { m_kind = 4; }

bool MapObj_Plot::Update() {
  MapObj::Update();
  UpdateEffects();
  return true;
}

void MapObj_Plot::ResetForReuse() {
  MapObj::ResetForReuse();
  m_kind = 4;
  m_map = nullptr;
  m_chunkType = 0;
  m_notPickable = 0;
}

void MapObj_Plot::Setup(uint32_t id, int chunkType, bool pickable) {
  m_id = id;
  m_chunkType = chunkType;
  m_notPickable = pickable ? 0 : 1;
}

bool MapObj_Plot::InDiamond(int x, int y) const {
  int halfW = std::abs(m_rightX - m_leftX) / 2, halfH = std::abs(m_y - m_topY) / 2;
  if (halfW == 0 || halfH == 0) return false;
  int cx = (m_leftX + m_rightX) / 2, cy = (m_topY + m_y) / 2;
  return std::abs(x - cx) * halfH + std::abs(y - cy) * halfW <= halfW * halfH;
}

MapObj_GroundItem::MapObj_GroundItem() { m_kind = 17; }

bool MapObj_GroundItem::Update() {
  MapObj::Update();
  UpdateEffects();
  return true;
}

void MapObj_GroundItem::ResetForReuse() {
  MapObj::ResetForReuse();
  m_kind = 17;
  m_map = nullptr;
  m_templateId = 0;
}

void MapObj_GroundItem::Setup(uint32_t id, int templateId) {
  m_id = id;
  m_templateId = templateId;
}
