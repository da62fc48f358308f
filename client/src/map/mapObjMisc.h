// Decorations and effect objects (kind 6), building plots (kind 4) and
// ground items (kind 17).
#pragma once
#include "client/src/map/mapObj.h"
#include "client/src/render/sprCache.h"

struct ObjectType;
struct ChunkType;
struct EffectInstance;
class Sound;

// An animated decoration of "MapObj.obj": an outside and an inside view
// (the inside fades in while the followed object stands in its footprint),
// an optional looping ambient sound; sprites held only while near the view.
class MapObj_Misc : public MapObj {
 public:
  MapObj_Misc();
  ~MapObj_Misc() override;
  bool Update() override;
  void ResetForReuse() override;
  MapObj_Misc* AsMisc() override { return this; }
  const MapObj_Misc* AsMisc() const override { return this; }
  virtual DirtyRect GetRect();

  void SetObjectType(int typeId);
  // True when the object can be drawn this frame.
  bool Activate();
  void Deactivate();
  void PlayAmbientSound();
  void StopAmbientSound();
  bool IsHit(int x, int y) const;  // the followed object enters here
  int HitArea(int x, int y) const { return PlotHitArea(x, y); }
  void Draw(int x, int y, int alpha);

  int32_t m_objectType = 0;
  uint8_t m_entered = 0;  // the followed object stands inside its footprint
  uint8_t m_flat = 0;     // a ground decoration (for an effect: its floor)
  int32_t m_frame = 0;
  int32_t m_frames = 0;
  uint8_t m_blend = 255;  // share of the outside view
  const ObjectType* m_type = nullptr;
  uint32_t m_nextFrameTime = 0;
  Sound* m_ambientSound = nullptr;
  SpriteHandle m_outsideSprite;
  SpriteHandle m_insideSprite;
  uint8_t m_soundPlaying = 0;
  uint8_t m_active = 0;

 protected:
  void ResetMisc();
};

// The carrier of one live effect: runs the effect table's four operations
// and keeps its two flags; attached to, updated and deleted by its source.
class MapObj_SkillEffect : public MapObj_Misc {
 public:
  using StartOp = bool (*)(MapObj_SkillEffect*);
  using UpdateOp = bool (*)(MapObj_SkillEffect*);
  using DrawOp = void (*)(MapObj_SkillEffect*, int x, int y, int alpha);
  using DestroyOp = void (*)(MapObj_SkillEffect*);

  MapObj_SkillEffect();
  ~MapObj_SkillEffect() override;
  bool Update() override;
  void ResetForReuse() override;
  DirtyRect GetRect() override;
  // Runs the draw operation (the decoration's picture is never drawn).
  void Draw(int x, int y, int alpha);
  void MarkKept() { m_kept = 1; }
  void Stop() {
    m_kept = 0;
    m_running = 0;
  }
  bool LoadSprite();
  bool IsNamed(const char* name) const;  // its template's name equals name
  int EffectId() const;                  // its template's id, -1 without one

  int32_t m_kept = 0;
  uint8_t m_running = 1;
  uint32_t m_ownerId = 0;
  StartOp m_onStart = nullptr;
  DestroyOp m_onDestroy = nullptr;
  UpdateOp m_onUpdate = nullptr;
  DrawOp m_onDraw = nullptr;
  EffectInstance* m_instance = nullptr;
  SpriteHandle m_effectSprite;

 private:
  void RunDestroy();
};

class MapObj_Plot : public MapObj {
 public:
  MapObj_Plot();
  bool Update() override;
  void ResetForReuse() override;

  void Setup(uint32_t id, int chunkType, bool notPickable);
  // The 22-byte plot record of the plot messages; false (nothing changed)
  // for fewer bytes.
  bool ApplyRecord(const uint8_t* record, size_t size);
  // A picture still loading, or one that animates, is drawn again next frame.
  void Draw(int x, int y, int alpha);
  DirtyRect GetRect() const;
  void DrawInfo(int x, int y) const;
  bool HitTest(int, int) const { return false; }
  // The fill width of the durability bar (0..200).
  int BarWidth() const;

  int32_t m_chunkType = -1;
  uint8_t m_stageCount = 0;
  uint8_t m_stage = 255;
  uint32_t m_counter = 0;
  int32_t m_durability = 0;
  int32_t m_maxDurability = 0;
  uint8_t m_notPickable = 0;
  const ChunkType* m_chunk = nullptr;
};

class MapObj_GroundItem : public MapObj {
 public:
  MapObj_GroundItem();
  bool Update() override;
  void ResetForReuse() override;

  void Setup(uint32_t id, int templateId);
  void Draw(int x, int y, bool highlighted);
  DirtyRect GetRect();
  bool HitTest(int x, int y) const;
  void DrawName(int x, int y) const;

  uint16_t m_templateId = 0;
  int32_t m_alpha = 0;
  uint8_t m_fading = 0;
  int32_t m_frame = 0;
  int32_t m_age = 0;
  int32_t m_fallHeight = 0;
  uint32_t m_startTime = 0;
  SpriteHandle m_icon;

 private:
  bool LoadIcon();  // true when the handle holds a sprite
};

// The landing sound of an item type.
const char* GroundItemSound(int type);
