#include "client/src/map/mapMOB.h"

#include "client/src/core/PtrArray.h"
#include "client/src/render/Sprite.h"

MapObj_Mob::MapObj_Mob() { m_kind = 2; }

MapObj_Mob::~MapObj_Mob() { MemFree(m_name); }

bool MapObj_Mob::Update() {
  MapObj::Update();
  UpdateEffects();
  return true;
}

void MapObj_Mob::ResetForReuse() {
  MapObj::ResetForReuse();
  m_kind = 2;
  m_map = nullptr;
  m_subKind = 0;
  m_typeIndex = 0;
  m_state = 255;
  MemFree(m_name);
  m_name = nullptr;
  m_targetX = m_targetY = m_walkX = m_walkY = 0;
  m_hpPercent = 100;
  m_sprite = nullptr;
  m_frame = 0;
}

bool MapObj_Mob::RequestDetails() {
  // The request message itself comes with the monster messages.
  return MarkDetailsAsked();
}

void MapObj_Mob::SetupFromList(uint32_t id, int typeIndex) {
  m_id = id;
  m_typeIndex = typeIndex;
}

void MapObj_Mob::SetSprite(const Sprite* sprite, int frame) {
  m_sprite = sprite;
  m_frame = frame;
  MeasureBox();
  m_dirty = 1;
}

void MapObj_Mob::MeasureBox() {
  int w = 0, h = 0, hx = 0, hy = 0;
  GetSpriteFrameSize(m_sprite, m_frame, &w, &h);
  GetSpriteFrameHotSpot(m_sprite, m_frame, &hx, &hy);
  if (!m_sprite || w < 0) w = h = hx = hy = 0;
  m_hotX = hx;
  m_hotY = hy;
  m_boxX = m_x - hx;
  m_boxY = m_y - hy;
  m_boxW = w;
  m_boxH = h;
}

void MapObj_Mob::Draw(int x, int y, bool) const { DrawSpriteFrame(m_sprite, m_frame, x, y, 256, 0); }

DirtyRect MapObj_Mob::GetRect() const { return {m_boxX, m_boxY, m_boxX + m_boxW, m_boxY + m_boxH}; }

bool MapObj_Mob::HitTest(int x, int y) const {
  return m_sprite && SpriteHitTest(m_sprite, m_frame, m_x, m_y, x, y);
}
