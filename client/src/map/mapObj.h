// The map object base: what every thing on the map shares (kind, id,
// position and footprint, box, repaint bookkeeping, points, casting, the
// attached effects and floating numbers) and the operations the map calls
// on any object: update, drawing by kind, draw order and hit tests.
#pragma once
#include <cstdint>

#include "client/src/map/MapDirtyControl.h"

class Map;
class MapObj_Misc;
class StateList;
class ObjInfoMenu;
class Sound;
struct PtrArray;

class MapObj {
 public:
  MapObj();
  virtual ~MapObj();
  // false: the object is to be taken off the map.
  virtual bool Update();
  // Back to the constructed state before the object returns to its pool.
  virtual void ResetForReuse();
  // Asks the server once for the object's details; true when a request went out.
  virtual bool RequestDetails();
  // The decoration (or effect) this object is, null for other objects: what
  // a dynamic_cast to MapObj_Misc gives, without comparing type names.
  virtual MapObj_Misc* AsMisc() { return nullptr; }
  virtual const MapObj_Misc* AsMisc() const { return nullptr; }

  void SetPosition(int x, int y);
  DirtyRect GetScreenRect(bool recompute);
  void Invalidate();
  void InvalidateCurrentRect(bool recompute);
  void Draw(int cameraX, int cameraY, int alpha, bool highlighted, bool full);
  void DrawNameAndBars(int cameraX, int cameraY);
  void DrawBattleFlag(int x, int y);
  int CompareDrawOrder(const MapObj* other) const;
  bool IsPointInside(int x, int y) const;
  // Where a map point lies against the footprint diamond of a plot or
  // decoration: 0 inside (edges included), 1..4 outside the edge from the
  // position to the left vertex, right to position, top to right, left to
  // top; -1 outside its box.
  int PlotHitArea(int x, int y) const;
  bool HitTest(int x, int y) const;
  bool IntersectsRect(int x, int y, int w, int h) const;
  void BeginCast(int skillId, int castKind, uint32_t targetId);
  void EndCast(int skillId, int castKind, uint32_t targetId);
  void CancelCast();
  void SetRelation(uint8_t relation);
  void AttachInfoPanel();
  void ClearInfoPanel();
  void UpdateEffects();
  void DrawEffects(int alpha, int floor);
  void ClearEffects();
  MapObj* CreateMisc(const char* effectName);
  void StopMisc(MapObj* effect);
  bool StartEffect();

  uint8_t m_kind = 6;
  PtrArray* m_effects = nullptr;
  Map* m_map = nullptr;
  uint32_t m_id = 0;
  int32_t m_x = 0, m_y = 0;
  int32_t m_leftX = 0, m_leftY = 0;
  int32_t m_rightX = 0, m_rightY = 0;
  int32_t m_topX = 0, m_topY = 0;
  int32_t m_boxX = 0, m_boxY = 0, m_boxW = 0, m_boxH = 0;
  int32_t m_hotX = 0, m_hotY = 0;
  ObjInfoMenu* m_infoPanel = nullptr;
  uint8_t m_dirty = 1;
  DirtyRect m_screenRect{0, 0, 0, 0};
  StateList* m_states = nullptr;
  int32_t m_hp = 1, m_maxHp = 1, m_mp = 1, m_maxMp = 1;
  int32_t m_level = 60;
  uint8_t m_camp = 0;
  MapObj* m_castEffect = nullptr;
  Sound* m_castSound = nullptr;
  uint8_t m_relation = 0;
  uint32_t m_frameCount = 0;
  uint8_t m_casting = 0;
  int32_t m_castSkill = 0;
  uint8_t m_castKind = 0;
  uint32_t m_bubbleTime = 0;
  char* m_bubbleText = nullptr;
  uint8_t m_detailsRequested = 0;
  PtrArray* m_numbers = nullptr;

 protected:
  // The constructed values of the plain fields (owner map and relation kept).
  void ResetFields();
  // True the first time: the object has not asked for its details yet.
  bool MarkDetailsAsked();
};

// Mining, herb and tree monsters.
bool IsGatherableObject(const MapObj* object);
