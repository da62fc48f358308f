// The effect table ("Effect\effect.txt"), its recolouring table
// ("Effect\effectchangecolor.txt") and the live effect: an EffectInstance
// carried by a MapObj_SkillEffect, flying between a source object and a
// target object or a fixed point, by play type 0..7.
#pragma once
#include <cstdint>
#include <map>

#include "client/src/data/Singleton.h"

struct ActionPlayer;
struct PtrArray;
class MapObj;
class MapObj_SkillEffect;
class SpriteHandle;
struct SpriteCacheEntry;

struct EffectTemplate {
  uint16_t m_id;
  uint8_t m_floor;       // 1 drawn behind its source object, 0 in front
  int32_t m_playType;    // 0..7
  int32_t m_type;        // 0 middle, 1 top, 2 feet of the target; 3 towards a point
  int32_t m_direction;   // direction variants of the sprite; 0 none
  uint8_t m_autoSearch;  // the destination follows its object
  int32_t m_speed;       // kept; at least 1
  int32_t m_replay;      // 1: the animation loops
  uint8_t m_drawType;    // 0 normal, else additive
  char* m_name;          // owned: the section's name
  char* m_voice;         // owned
  int32_t m_colorType;   // tint mode from the colour table
  ActionPlayer* m_action;  // on "effect\%s.ACT"; none when it does not load
};

class EffectColorTable : public Singleton<EffectColorTable> {
 public:
  static EffectColorTable* Get();  // the process's one table
  void Load(const char* path);     // ids present keep their first colour type
  int Find(int effectId) const;    // 0 when absent
  std::map<int32_t, int32_t> colours;
};

class EffectTable {
 public:
  PtrArray* templates;  // EffectTemplate*, file order

  static const EffectTemplate* FindById(const EffectTable* table, uint16_t id);
  static const EffectTemplate* FindByName(const EffectTable* table, const char* name);
  static const char* GetEffectName(const EffectTable* table, uint16_t id);
  // The effect object, not yet placed or started; none when refused.
  static MapObj_SkillEffect* CreateById(const EffectTable* table, uint16_t id, int x, int y, MapObj* source,
                                        MapObj* target, uint32_t ownerId, int direction);
  static MapObj_SkillEffect* CreateByName(const EffectTable* table, const char* name, int x, int y, MapObj* source,
                                          MapObj* target, uint32_t ownerId, int direction);
  static MapObj_SkillEffect* CreateEffectObject(const EffectTemplate* tmpl, int x, int y, MapObj* source,
                                                MapObj* target, uint32_t ownerId, int direction);
};

EffectTable* LoadEffectTable(const char* path);  // an empty table when the file is missing
void FreeEffectTable(EffectTable* table);
extern EffectTable* g_effectTable;

struct EffectPoint {
  int32_t x, y;
};

struct EffectInstance {
  MapObj_SkillEffect* m_object;
  const EffectTemplate* m_template;
  uint32_t m_targetId, m_targetKind;
  uint32_t m_sourceId, m_sourceKind;
  EffectPoint m_dest;
  EffectPoint m_start;
  int32_t m_direction;
  EffectPoint m_pos;
  ActionPlayer* m_action;  // a copy of the template's player (owned)
  int32_t m_mode;          // 4 objects, 3 point
  int32_t m_autoDirection;
  uint32_t m_lastTime;
  // The sprite file name of m_spriteNameDirection, made once per direction.
  char m_spriteName[128];
  int32_t m_spriteNameDirection;
  // The cache entry the effect object's handle took for m_spriteName (null
  // when none or the name was too long to keep).
  const SpriteCacheEntry* m_spriteEntry;

  static EffectInstance* CreateForObjects(MapObj_SkillEffect* object, const EffectTemplate* tmpl, MapObj* source,
                                          MapObj* target);
  static EffectInstance* CreateForPoint(MapObj_SkillEffect* object, const EffectTemplate* tmpl, MapObj* source,
                                        int x, int y);
  static void Free(EffectInstance* instance);

  bool GetTargetAnchor(EffectPoint* p) const;
  bool GetSourceAnchor(EffectPoint* p) const;
  bool Start();
  bool Update();
  void Draw(int x, int y, int alpha);
  // "effect\%s%02d.spr" (direction + 1) with direction variants, else "effect\%s.spr".
  void SpriteName(char* out, int size) const;
  // The same, kept in the instance while the direction stays (a name too
  // long to keep is made in fallback).
  const char* CachedSpriteName(char* fallback, int size);
  // Loads the sprite of the current direction into handle (the effect
  // object's own); while the direction stays and the handle keeps the entry
  // it took, the name is not compared again.
  void LoadSprite(SpriteHandle& handle, bool async);
};

// The frame events of an effect's animation: "CREATEEFFECT:%d",
// "CREATESCREENEFFECT:%d_%d_%s" and "SCREENMOVE:%d_%d".
void OnEffectFrameEvent(const char* text, void* effectObject);

// The facing direction (0..7) of a player object; 0 for anything else.
int PlayerFacing(const MapObj* player);
