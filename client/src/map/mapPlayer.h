// Other players and the hero (kind 1). Kept to what the map frame and its
// searches read until the player issue fills it: the movement point, the
// action state, the sex, country and family.
#pragma once
#include "client/src/map/mapObj.h"

class MapObj_Player : public MapObj {
 public:
  MapObj_Player();
  bool Update() override;
  void ResetForReuse() override;
  bool RequestDetails() override;

  void Setup(uint32_t id, int sex);
  void Draw(int x, int y, int alpha, bool highlighted, bool full) const {}
  DirtyRect GetRect() const { return {m_x, m_y, m_x, m_y}; }
  bool HitTest(int, int) const { return false; }
  void DrawNameBlock(int, int) const {}

  uint8_t m_sex = 0;
  uint8_t m_actionState = 0;
  uint8_t m_fightMode = 0;  // 2 every player is an enemy, 0..4 other camps, 5 and above none
  int32_t m_moveX = 0, m_moveY = 0;  // movement point
  uint8_t m_country = 0;
  int32_t m_familyId = 0;
  int32_t m_officeRank = 0;
  // What the character's messages write into a player object.
  char m_name[24] = {};
  int32_t m_titleId = 0;
  uint8_t m_titleColour = 0;
  char m_title[64] = {};
  uint8_t m_byte24 = 0, m_byte52 = 0;  // 64/24 and 64/52
  // The hero reports its position now (with the position token) and
  // restarts its position timer.
  void SendPosition();
};
