// Monsters (kind 2) and pets (kind 3). Kept to what the map frame and its
// searches read until the monster issue fills it: the type, state, walk
// point, name and the sprite frame it draws.
#pragma once
#include "client/src/map/mapObj.h"

struct Sprite;

class MapObj_Mob : public MapObj {
 public:
  MapObj_Mob();
  ~MapObj_Mob() override;
  bool Update() override;
  void ResetForReuse() override;
  bool RequestDetails() override;

  void SetupFromList(uint32_t id, int typeIndex);
  void SetState(int state) { m_state = static_cast<uint8_t>(state); }
  // Shows frame `frame` of the sprite, its hot spot on the position.
  void SetSprite(const Sprite* sprite, int frame);
  void Draw(int x, int y, bool highlighted) const;
  DirtyRect GetRect() const;
  bool HitTest(int x, int y) const;
  void DrawLabel(int x, int y) const {}

  uint8_t m_subKind = 0;
  int32_t m_typeIndex = 0;
  uint8_t m_state = 255;
  char* m_name = nullptr;
  int32_t m_targetX = 0, m_targetY = 0;
  int32_t m_walkX = 0, m_walkY = 0;
  int32_t m_hpPercent = 100;
  const Sprite* m_sprite = nullptr;
  int32_t m_frame = 0;

 private:
  void MeasureBox();
};
