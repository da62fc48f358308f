// NPCs (kind 16). Kept to the list binding until the NPC issue fills it.
#pragma once
#include "client/src/map/mapObj.h"

class MapObj_NPC : public MapObj {
 public:
  MapObj_NPC();
  bool Update() override;
  void ResetForReuse() override;

  void SetupFromList(uint32_t id, int listIndex);
  void Draw(int, int, bool) const {}
  DirtyRect GetRect() const { return {m_x, m_y, m_x, m_y}; }
  bool HitTest(int, int) const { return false; }

  int32_t m_listIndex = 0;
};
