// Decorations and effect objects (kind 6), building plots (kind 4) and
// ground items (kind 17). Kept to what the map loading, frame and searches
// read until their issues fill them.
#pragma once
#include "client/src/map/mapObj.h"

class MapObj_Misc : public MapObj {
 public:
  MapObj_Misc();
  bool Update() override;
  void ResetForReuse() override;
  virtual DirtyRect GetRect() const { return {m_x, m_y, m_x, m_y}; }

  void SetObjectType(int typeId) { m_objectType = typeId; }
  // True when the object shows; without the object type list none does.
  bool Activate() {
    m_active = false;
    return m_active;
  }
  void Deactivate() { m_active = false; }
  void StartAmbientSound() {}
  void StopAmbientSound() {}
  bool IsHit(int x, int y) const;  // inside the object's area
  void Draw(int, int, int) const {}

  int32_t m_objectType = 0;
  uint8_t m_flat = 0;     // a ground decoration painted with the tiles
  uint8_t m_entered = 0;  // the followed object stands inside its area
  int32_t m_frames = 0;
  bool m_active = false;
};

class MapObj_SkillEffect : public MapObj_Misc {
 public:
  bool Update() override;
  void ResetForReuse() override;
  DirtyRect GetRect() const override { return {m_x, m_y, m_x, m_y}; }
};

class MapObj_Plot : public MapObj {
 public:
  MapObj_Plot();
  bool Update() override;
  void ResetForReuse() override;

  void Setup(uint32_t id, int chunkType, bool pickable);
  void Draw(int, int, int) const {}
  DirtyRect GetRect() const { return {m_x, m_y, m_x, m_y}; }
  bool InDiamond(int x, int y) const;

  int32_t m_chunkType = 0;
  uint8_t m_notPickable = 0;
};

class MapObj_GroundItem : public MapObj {
 public:
  MapObj_GroundItem();
  bool Update() override;
  void ResetForReuse() override;

  void Setup(uint32_t id, int templateId);
  void Draw(int, int, bool) const {}
  DirtyRect GetRect() const { return {m_x, m_y, m_x, m_y}; }
  bool HitTest(int, int) const { return false; }

  int32_t m_templateId = 0;
};
