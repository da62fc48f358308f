/*
 * Holds what map objects share: position and box, attached effects, floating numbers, casting
 * state, the info panel link and the redraw bookkeeping. There is no virtual drawing; drawing,
 * measuring and hit tests switch on m_kind and cast to the matching class, so the kind must agree
 * with the real type. A change sets m_dirty, and Invalidate then reports the old and new screen
 * rectangles to the map. Effects are owned by the object in whose array they sit and are counted
 * on its map, so the map pointer has to outlast them. Casting keeps its effect and sound until
 * CancelCast, EndCast or a reset ends them.
 */
#include "client/src/map/mapObj.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "client/src/core/InputDevice.h"
#include "client/src/core/PtrArray.h"
#include "client/src/data/StateList.h"
#include "client/src/data/skillList.h"
#include "client/src/media/SoundManager.h"
#include "client/src/map/EffectTable.h"
#include "client/src/map/MapSprite.h"
#include "client/src/map/ScreenEffect.h"
#include "client/src/map/map.h"
#include "client/src/map/mapMOB.h"
#include "client/src/map/mapNpc.h"
#include "client/src/map/mapObjMisc.h"
#include "client/src/map/mapPlayer.h"
#include "client/src/player/Character.h"
#include "client/src/render/Sprite.h"
#include "client/src/windows/hud/ObjInfoMenu.h"
#include "client/src/windows/hud/SystemConfig.h"

namespace {

int Sign(int64_t v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }
// Compares by y, then by x for equal y: (100, 5) against (100, 9) gives -1. Subtracting in 64 bits
// keeps far-apart coordinates from overflowing.
int Order(int py, int px, int qy, int qx) { return py != qy ? Sign(int64_t{py} - qy) : Sign(int64_t{px} - qx); }

// A footprint is an object with a ground diamond that others can stand before or behind: kind 4,
// or a misc object that is not flat.
bool IsFootprint(const MapObj* o) {
  if (o->m_kind == 4) return true;
  const MapObj_Misc* misc = o->m_kind == 6 ? dynamic_cast<const MapObj_Misc*>(o) : nullptr;
  return misc && !misc->m_flat;
}

bool IsFlat(const MapObj* o) {
  const MapObj_Misc* misc = o->m_kind == 6 ? dynamic_cast<const MapObj_Misc*>(o) : nullptr;
  return misc && misc->m_flat;
}

void DestroyEffect(MapObj* effect) { delete effect; }

}  // namespace

MapObj::MapObj() {
  m_states = new StateList();
  m_effects = PtrArray::Create();
  m_numbers = PtrArray::Create();
}

namespace {
// The hero's state icons show the states of the hero's object: they go with it.
void ClearHeroStateIcons(const MapObj* o) {
  if (g_character && o->m_id == g_character->id) g_character->ClearStateIcons();
}
}  // namespace

// Others may still point here, so the info panel and the character's follow target are let go. The
// effects are deleted before their array is freed, and m_map, if set, must still be valid for the
// count.
MapObj::~MapObj() {
  ClearInfoPanel();
  for (int i = 0; i < m_numbers->count; ++i) delete static_cast<FloatingNumber*>(m_numbers->items[i]);
  PtrArray::Free(m_numbers);
  delete m_states;
  if (g_character && g_character->followTarget == this) g_character->followTarget = nullptr;
  ClearEffects();
  PtrArray::Free(m_effects);
  MemFree(m_bubbleText);
  ClearHeroStateIcons(this);
}

// The map and the relation survive. The kind falls back to 6, so a derived reset must set its own
// again afterwards. The cast effect is just forgotten, not stopped: ResetForReuse has deleted the
// attached effects by then.
void MapObj::ResetFields() {
  Map* map = m_map;
  uint8_t relation = m_relation;
  m_kind = 6;
  m_id = 0;
  m_x = m_y = m_leftX = m_leftY = m_rightX = m_rightY = m_topX = m_topY = 0;
  m_boxX = m_boxY = m_boxW = m_boxH = m_hotX = m_hotY = 0;
  m_dirty = 1;
  m_screenRect = {0, 0, 0, 0};
  m_hp = m_maxHp = m_mp = m_maxMp = 1;
  m_level = 60;
  m_camp = 0;
  m_castEffect = nullptr;
  // A cast sound loops until released: an object leaving mid-cast ends it.
  if (m_castSound)
    if (SoundManager* sounds = SoundManager::GetInstance()) sounds->ReleaseSound(m_castSound);
  m_castSound = nullptr;
  m_frameCount = 0;
  m_casting = 0;
  m_castSkill = 0;
  m_castKind = 0;
  m_bubbleTime = 0;
  MemFree(m_bubbleText);
  m_bubbleText = nullptr;
  m_detailsRequested = 0;
  m_map = map;
  m_relation = relation;
}

bool MapObj::Update() {
  ++m_frameCount;
  for (int i = 0; i < m_numbers->count;) {
    FloatingNumber* n = static_cast<FloatingNumber*>(m_numbers->items[i]);
    if (!n->Update()) {
      // Removal moves the next number into this slot, so the index stays where it is.
      PtrArray::RemoveAt(m_numbers, i);
      delete n;
      continue;
    }
    ++i;
  }
  if (m_infoPanel) m_infoPanel->UpdateRing(m_x, m_y);
  return true;
}

void MapObj::ResetForReuse() {
  m_states->Clear();
  ClearEffects();
  ClearInfoPanel();
  for (int i = 0; i < m_numbers->count; ++i) delete static_cast<FloatingNumber*>(m_numbers->items[i]);
  PtrArray::Clear(m_numbers);
  // Must come before ResetFields, which zeroes the id that is compared with the hero's.
  ClearHeroStateIcons(this);
  ResetFields();
}

bool MapObj::RequestDetails() {
  m_detailsRequested = 1;
  return false;
}

// True just for the first caller; the flag stays set until ResetFields clears it, which stops
// repeated requests for the same object.
bool MapObj::MarkDetailsAsked() {
  if (m_detailsRequested) return false;
  m_detailsRequested = 1;
  return true;
}

// An effect whose Update returns false is taken out of the array before it is deleted, and the
// map's effect count drops with it.
void MapObj::UpdateEffects() {
  for (int i = 0; i < m_effects->count;) {
    MapObj* e = static_cast<MapObj*>(m_effects->items[i]);
    if (!e->Update()) {
      PtrArray::RemoveAt(m_effects, i);
      DestroyEffect(e);
      if (m_map) --m_map->m_effectCount;
      continue;
    }
    ++i;
  }
}

void MapObj::ClearEffects() {
  int n = m_effects->count;
  for (int i = 0; i < n; ++i) DestroyEffect(static_cast<MapObj*>(m_effects->items[i]));
  if (m_map) m_map->m_effectCount -= n;
  PtrArray::Clear(m_effects);
}

// Draws the effects of one layer: Draw calls it with floor 1 before the object's picture and with
// 0 after it. The cast relies on the array holding skill effects and nothing else.
void MapObj::DrawEffects(int alpha, int floor) {
  const int cx = m_map ? m_map->m_cameraX : 0, cy = m_map ? m_map->m_cameraY : 0;
  for (int i = 0; i < m_effects->count; ++i) {
    auto* e = static_cast<MapObj_SkillEffect*>(m_effects->items[i]);
    const EffectInstance* instance = e->m_instance;
    if (instance && instance->m_template && instance->m_template->m_floor == floor)
      e->Draw(e->m_x - cx, e->m_y - cy, alpha);
  }
}

// The object is both owner and target, at its own position. The result is null without a map or a
// name, or when no effect could be made; it is ended through StopMisc.
MapObj* MapObj::CreateMisc(const char* effectName) {
  if (!m_map || !effectName) return nullptr;
  MapObj_SkillEffect* e = m_map->CreateEffectByName(effectName, {m_x, m_y}, {m_x, m_y}, this, this, m_id, -1);
  if (e) e->MarkKept();
  return e;
}

void MapObj::StopMisc(MapObj* effect) {
  // Callers may hold a pointer to an effect that has already ended and been deleted. Looking it up
  // by address first means it is not touched unless it is still attached here.
  if (PtrArray::IndexOf(m_effects, effect) < 0) return;
  static_cast<MapObj_SkillEffect*>(effect)->Stop();
}

bool MapObj::StartEffect() {
  MapObj_SkillEffect* e = m_kind == 6 ? dynamic_cast<MapObj_SkillEffect*>(this) : nullptr;
  return e && e->m_onStart && e->m_onStart(e);
}

// Tests a point against the diamond of left, top, right and the object's position as the bottom
// corner. -1 is outside the bounding box, 0 inside the diamond, and 1 to 4 name the edge it lies
// beyond: lower left, lower right, upper right, upper left. With corners (0,75), (50,50),
// (100,75), (50,100), the point (5,95) gives 25*5 - 20*50 = -875 at the first edge, so 1.
int MapObj::PlotHitArea(int x, int y) const {
  if (x < m_leftX || x > m_rightX || y < m_topY || y > m_y) return -1;
  struct P {
    int64_t x, y;
  };
  auto cross = [](P p, P q, P o) { return (p.y - o.y) * (q.x - o.x) - (q.y - o.y) * (p.x - o.x); };
  const P pos{m_x, m_y}, left{m_leftX, m_leftY}, right{m_rightX, m_rightY}, top{m_topX, m_topY}, pt{x, y};
  if (cross(pos, pt, left) < 0) return 1;
  if (cross(right, pt, pos) < 0) return 2;
  if (cross(top, pt, right) < 0) return 3;
  if (cross(left, pt, top) < 0) return 4;
  return 0;
}

// The box and the corners are absolute map coordinates and move by the same difference.
// m_screenRect is left as it was, because Invalidate needs the place last drawn. An unchanged
// position does not mark the object dirty.
void MapObj::SetPosition(int x, int y) {
  int dx = x - m_x, dy = y - m_y;
  m_x = x;
  m_y = y;
  if (dx == 0 && dy == 0) return;
  m_boxX += dx;
  m_boxY += dy;
  m_leftX += dx;
  m_leftY += dy;
  m_rightX += dx;
  m_rightY += dy;
  m_topX += dx;
  m_topY += dy;
  m_dirty = 1;
}

// Without recompute this is the rectangle of the last measurement. Recomputing measures the object
// by kind, then widens the result by the rectangles its effects last stored; the effects are not
// measured again.
DirtyRect MapObj::GetScreenRect(bool recompute) {
  if (!recompute) return m_screenRect;
  DirtyRect r{0, 0, 0, 0};
  switch (m_kind) {
    case 1: r = static_cast<MapObj_Player*>(this)->GetRect(); break;
    case 2:
    case 3: r = static_cast<MapObj_Mob*>(this)->GetRect(); break;
    case 4: r = static_cast<MapObj_Plot*>(this)->GetRect(); break;
    case 16: r = static_cast<MapObj_NPC*>(this)->GetRect(); break;
    case 17: r = static_cast<MapObj_GroundItem*>(this)->GetRect(); break;
    case 6:
      // A bare object of kind 6 has no picture and so no rectangle.
      if (MapObj_Misc* misc = AsMisc()) r = misc->GetRect();
      break;
    default: break;
  }
  // The attached effects are drawn with their owner: their pictures count.
  for (int i = 0; i < m_effects->count; ++i) {
    const DirtyRect& e = static_cast<MapObj*>(m_effects->items[i])->m_screenRect;
    // Empty rectangles are left out of the union, since {0, 0, 0, 0} would stretch it to the map's
    // origin.
    if (e.right <= e.left || e.bottom <= e.top) continue;
    if (r.right <= r.left || r.bottom <= r.top) {
      r = e;
      continue;
    }
    r = {std::min(r.left, e.left), std::min(r.top, e.top), std::max(r.right, e.right), std::max(r.bottom, e.bottom)};
  }
  m_screenRect = r;
  return r;
}

void MapObj::Invalidate() {
  if (m_map) {
    // Copied first, because GetScreenRect(true) overwrites m_screenRect. Both places need
    // repainting: the old one to erase the picture, the new one to show it.
    const DirtyRect old = m_screenRect;
    m_map->AddDirtyRect(old.left, old.top, old.right, old.bottom);
    DirtyRect r = GetScreenRect(true);
    // The same rectangle again (a picture changing in place) adds nothing.
    if (r.left != old.left || r.top != old.top || r.right != old.right || r.bottom != old.bottom)
      m_map->AddDirtyRect(r.left, r.top, r.right, r.bottom);
  }
  m_dirty = 0;
}

// Reports a single rectangle and leaves m_dirty as it is, so a pending Invalidate still happens.
void MapObj::InvalidateCurrentRect(bool recompute) {
  DirtyRect r = GetScreenRect(recompute);
  if (m_map) m_map->AddDirtyRect(r.left, r.top, r.right, r.bottom);
}

// The order is the layering: panel ring, floor effects, the object itself, then the remaining
// effects on top.
void MapObj::Draw(int cameraX, int cameraY, int alpha, bool highlighted, bool full) {
  int x = m_x - cameraX, y = m_y - cameraY;
  if (m_infoPanel) m_infoPanel->DrawRing(x, y);
  DrawEffects(alpha, 1);
  switch (m_kind) {
    case 1: static_cast<MapObj_Player*>(this)->Draw(x, y, alpha, highlighted, full); break;
    case 2:
    case 3: static_cast<MapObj_Mob*>(this)->Draw(x, y, highlighted); break;
    case 4: static_cast<MapObj_Plot*>(this)->Draw(x, y, alpha); break;
    case 6:
      if (MapObj_Misc* misc = AsMisc()) misc->Draw(x, y, alpha);
      break;
    case 16: static_cast<MapObj_NPC*>(this)->Draw(x, y, highlighted); break;
    case 17: static_cast<MapObj_GroundItem*>(this)->Draw(x, y, highlighted); break;
    default: break;
  }
  DrawEffects(alpha, 0);
}

void MapObj::DrawNameAndBars(int cameraX, int cameraY) {
  int x = m_x - cameraX, y = m_y - cameraY;
  // The count is checked before the key is read, so a device with fewer keys gives no names
  // instead of a read past its table.
  bool namesWanted = g_keyboardDevice && g_keyboardDevice->keyCount > 13 && g_keyboardDevice->current[13];
  switch (m_kind) {
    case 1:
      DrawBattleFlag(x, y);
      static_cast<MapObj_Player*>(this)->DrawNameBlock(x, y);
      break;
    case 2:
    case 3: {
      MapObj_Mob* mob = static_cast<MapObj_Mob*>(this);
      int mx = g_mouseDevice ? g_mouseDevice->x : 0, my = g_mouseDevice ? g_mouseDevice->y : 0;
      // Pets show their label unconditionally; monsters need the option, the key or the mouse over
      // them. The hit test works in map coordinates, so the camera is added to the mouse. A
      // monster with a hidden label still shows its numbers.
      if (g_optionSwitches[4] || namesWanted || m_kind == 3 ||
          (m_map && mob->HitTest(mx + m_map->m_cameraX, my + m_map->m_cameraY))) {
        DrawBattleFlag(x, y);
        mob->DrawLabel(x, y);
      }
      break;
    }
    case 4:
      // Without the monster names or Ctrl a plot shows nothing, not even its numbers.
      if (!g_optionSwitches[4] && !namesWanted) return;
      static_cast<MapObj_Plot*>(this)->DrawInfo(x, y);
      break;
    case 16:
      static_cast<MapObj_NPC*>(this)->DrawInfo(x, y);
      break;
    case 17:
      // Without the item names or Ctrl a ground item shows nothing, not even its numbers.
      if (!g_optionSwitches[3] && !namesWanted) return;
      static_cast<MapObj_GroundItem*>(this)->DrawName(x, y);
      break;
    default: break;
  }
  for (int i = 0; i < m_numbers->count; ++i) static_cast<FloatingNumber*>(m_numbers->items[i])->Draw();
}

void MapObj::DrawBattleFlag(int x, int y) {
  static const char* const kFlags[] = {"BATTLE_RED.spr", "BATTLE_YELLOW.spr", "BATTLE_BLUE.spr", "BATTLE_GREEN.spr",
                                       "BATTLE_WHITE.spr"};
  // Camps 7 to 11 map to the five flags in order; others have none.
  if (m_camp < 7 || m_camp > 11) return;
  const Sprite* flag = GetMapSprite(kFlags[m_camp - 7]);
  if (!flag || flag->frameCount <= 0) return;
  // The flag advances every third update: at count 40 with 8 frames, 40 / 3 = 13 and 13 % 8 = 5.
  int frame = static_cast<int>((m_frameCount / 3) % static_cast<uint32_t>(flag->frameCount));
  int w = 0, h = 0;
  GetSpriteFrameSize(flag, frame, &w, &h);
  DrawSpriteFrame(flag, frame, x, y + (m_boxY - m_y) - h, 256, 0);
}

// Negative sorts this object before the other, positive after it. Flat objects come before the
// rest, two plain objects go by y then x, and a footprint is compared with the other object's
// reference point. Mixed cases with the footprint on the other side are answered by swapping the
// roles and negating.
int MapObj::CompareDrawOrder(const MapObj* other) const {
  const MapObj* a = this;
  const MapObj* b = other;
  if (!b) return 0;
  bool aArea = a->m_kind == 6 || a->m_kind == 4, bArea = b->m_kind == 6 || b->m_kind == 4;
  if (!aArea && !bArea) return Order(a->m_y, a->m_x, b->m_y, b->m_x);
  if (IsFlat(a)) return IsFlat(b) ? Order(a->m_y, a->m_x, b->m_y, b->m_x) : -1;
  if (IsFootprint(a)) {
    if (IsFlat(b)) return 1;
    // Of two areas the taller one acts as the footprint. The comparison is strict, so after a swap
    // the roles do not swap back, and equal heights never swap.
    if (bArea && std::abs(b->m_topY - b->m_y) > std::abs(a->m_topY - a->m_y)) return -b->CompareDrawOrder(a);
    int rx = b->m_x, ry = b->m_y;
    if (b->m_kind == 6) {
      const MapObj_Misc* misc = dynamic_cast<const MapObj_Misc*>(b);
      // An object marked as entered is judged by its top corner instead of its position.
      if (misc && misc->m_entered) rx = b->m_topX, ry = b->m_topY;
    }
    // Beyond the left or right corner there is no edge to compare with, so that corner itself is
    // used as the footprint's position.
    if (rx <= a->m_leftX) return Order(a->m_leftY, a->m_leftX, ry, rx);
    if (rx >= a->m_rightX) return Order(a->m_rightY, a->m_rightX, ry, rx);
    if (rx == a->m_x) return Sign(int64_t{a->m_y} - ry);
    // Which side of the footprint's edge the point lies on, in 64 bits: the
    // products of two map distances need more than 32.
    const int64_t x = a->m_x, y = a->m_y, lx = a->m_leftX, ly = a->m_leftY, rgx = a->m_rightX, rgy = a->m_rightY;
    // The line runs from the left corner to the bottom one, or from there to the right corner.
    // With left (0,75) and bottom (50,100), the point (20,90) gives 25*20 - 15*50 = -250: it lies
    // in front of the edge, so the footprint sorts first.
    return Sign(rx < x ? (y - ly) * (rx - lx) - (ry - ly) * (x - lx) : (rgy - y) * (rx - x) - (ry - y) * (rgx - x));
  }
  if (bArea) return -b->CompareDrawOrder(a);
  return Order(a->m_y, a->m_x, b->m_y, b->m_x);
}

// A coarse test by box, unlike the picture test of HitTest. Monsters and pets in state 5 or 6 are
// left out, as are plots without hit points, not pickable or missed by the diamond test.
bool MapObj::IsPointInside(int x, int y) const {
  if (m_kind == 2 || m_kind == 3) {
    uint8_t state = static_cast<const MapObj_Mob*>(this)->m_state;
    if (state == 5 || state == 6) return false;
  }
  if (m_kind == 4) {
    const MapObj_Plot* plot = static_cast<const MapObj_Plot*>(this);
    if (m_hp < 1 || plot->m_notPickable || PlotHitArea(x, y) != 0) return false;
  }
  if (m_kind == 6) return false;
  if (y < m_boxY || y > m_boxY + m_boxH) return false;
  // The width right of the position is mirrored to the left: a box from 80, 50 wide, around x 100
  // gives a half of 30 and accepts 70 to 130, although the box starts at 80.
  int half = m_boxX + m_boxW - m_x;
  return x >= m_x - half && x <= m_x + half;
}

bool MapObj::HitTest(int x, int y) const {
  switch (m_kind) {
    case 1: return static_cast<const MapObj_Player*>(this)->HitTest(x, y);
    case 2:
    // The casts drop const because these hit tests are not const; the NPC's may load its sprite.
    case 3: return const_cast<MapObj_Mob*>(static_cast<const MapObj_Mob*>(this))->HitTest(x, y);
    case 16: return const_cast<MapObj_NPC*>(static_cast<const MapObj_NPC*>(this))->HitTest(x, y);
    case 17: return static_cast<const MapObj_GroundItem*>(this)->HitTest(x, y);
    default: return false;
  }
}

// Edges count as overlap, so rectangles that merely touch return true.
bool MapObj::IntersectsRect(int x, int y, int w, int h) const {
  return m_boxX + m_boxW >= x && m_boxY + m_boxH >= y && x + w >= m_boxX && y + h >= m_boxY;
}

namespace {

// An effect attached to owner that stays until the cast ends.
MapObj* KeptEffect(Map* map, int effectId, MapObj* owner, MapObj* target, uint32_t ownerId) {
  // The range is checked before the id is narrowed to 16 bits; otherwise a negative id would turn
  // into some other effect's number. A negative id therefore means no effect.
  if (!map || !owner || !target || effectId < 0 || effectId > 0xFFFF) return nullptr;
  const GeoPoint at{target->m_x, target->m_y};
  MapObj_SkillEffect* e = map->CreateEffect(static_cast<uint16_t>(effectId), at, at, owner, target, ownerId, -1);
  if (e) e->MarkKept();
  return e;
}

Map* CharacterMap() { return g_character ? g_character->map : nullptr; }
MapObj* LocalHero() { return g_character ? g_character->hero : nullptr; }

// A monster's cast mark belongs to the local player's object.
void StopTargetMark(MapObj* monster) {
  // The mark is attached to the hero, so it is the hero's effect list that must be searched;
  // StopMisc on the monster would not find it. The pointer is cleared even when there is no hero.
  if (MapObj* hero = LocalHero(); hero && monster->m_castEffect) hero->StopMisc(monster->m_castEffect);
  monster->m_castEffect = nullptr;
}

}  // namespace

// The casting fields are set before the skill is looked up, so an unknown skill still counts as
// casting, just without effect or sound. Kinds 0 and 2 take both from the skill table, and kind 2
// also marks a target monster; kinds 4 and 5 use fixed effects.
void MapObj::BeginCast(int skillId, int castKind, uint32_t targetId) {
  m_casting = 1;
  m_castSkill = skillId;
  m_castKind = static_cast<uint8_t>(castKind);
  Map* map = CharacterMap();
  if (castKind == 0 || castKind == 2) {
    const SkillRecord* skill = g_skillTable ? FindSkill(g_skillTable, static_cast<uint16_t>(skillId)) : nullptr;
    if (!skill) return;
    if (m_castEffect) StopMisc(m_castEffect);
    m_castEffect = skill->castEffect >= 0 ? KeptEffect(map, skill->castEffect, this, this, m_id) : nullptr;
    SoundManager* sounds = SoundManager::GetInstance();
    if (skill->castSound && skill->castSound[0] && sounds) {
      const MapObj* followed = map ? map->m_followed : nullptr;
      // The sound is placed relative to the followed object, with offset 0, 0 when nothing is
      // followed.
      const int dx = followed ? m_x - followed->m_x : 0, dy = followed ? m_y - followed->m_y : 0;
      if (m_castSound) sounds->ReleaseSound(m_castSound);
      m_castSound = sounds->PlayStreamAt(skill->castSound, dx, dy, 255, 0, 0);
    }
    if (castKind == 2 && targetId != 0 && map) {
      MapObj* monster = map->FindObject(2, targetId);
      if (monster && LocalHero()) {
        // A monster has one cast effect field, so the previous mark is stopped before the new one
        // replaces it; otherwise the pointer needed to stop it would be lost.
        StopTargetMark(monster);
        monster->m_castEffect = KeptEffect(map, skill->hitEffect, LocalHero(), monster, m_id);
      }
    }
  } else if (castKind == 4 || castKind == 5) {
    const bool local = m_kind == 1 && static_cast<MapObj_Player*>(this)->IsLocal();
    if (m_castEffect) StopMisc(m_castEffect);
    // 278 is for another object whose relation is 1; the local player and other relations get 277.
    m_castEffect = KeptEffect(map, !local && m_relation == 1 ? 278 : 277, this, this, m_id);
  }
}

// The caster's own effect and sound end whatever the arguments are. The target's mark goes only
// for kind 2 with a known skill and a monster still found on the map.
void MapObj::EndCast(int skillId, int castKind, uint32_t targetId) {
  CancelCast();
  if (targetId == 0 || castKind != 2 || !g_skillTable || !FindSkill(g_skillTable, static_cast<uint16_t>(skillId))) return;
  Map* map = CharacterMap();
  if (MapObj* monster = map ? map->FindObject(2, targetId) : nullptr) StopTargetMark(monster);
}

// Does not touch a mark on the target, since the target is not remembered here; EndCast clears
// that from its id.
void MapObj::CancelCast() {
  m_casting = 0;
  if (m_castEffect) StopMisc(m_castEffect);
  m_castEffect = nullptr;
  if (m_castSound)
    if (SoundManager* sounds = SoundManager::GetInstance()) sounds->ReleaseSound(m_castSound);
  m_castSound = nullptr;
}

void MapObj::SetRelation(uint8_t relation) {
  if (relation == m_relation) return;
  m_relation = relation;
  ObjInfoMenu* frame = ObjInfoMenu::Instance();
  // The panel is shared, so its ring is recoloured only while it shows this object: relation 1
  // gives colour 0, relation 2 gives 1, others 2.
  if (frame->target == this) frame->SetRingColour(relation == 1 ? 0 : relation == 2 ? 1 : 2);
}

// Players, pets and NPCs can take the panel, and monsters unless their sub-kind is 15, 16 or 17.
// For other objects the call changes nothing, so the panel keeps its target.
void MapObj::AttachInfoPanel() {
  bool takes = m_kind == 1 || m_kind == 3 || m_kind == 16;
  if (m_kind == 2) {
    uint8_t sub = static_cast<MapObj_Mob*>(this)->m_subKind;
    takes = sub != 15 && sub != 16 && sub != 17;
  }
  if (!takes) return;
  ObjInfoMenu* frame = ObjInfoMenu::Instance();
  frame->SetTarget(this);
  m_infoPanel = frame;
}

// The panel is a shared instance and not owned: it is told to forget its target but is not
// deleted.
void MapObj::ClearInfoPanel() {
  if (!m_infoPanel) return;
  m_infoPanel->SetTarget(nullptr);
  m_infoPanel = nullptr;
}

bool IsGatherableObject(const MapObj* object) {
  // The kind is checked before the cast, since m_subKind exists on monsters and pets alone; null
  // gives false.
  if (!object || (object->m_kind != 2 && object->m_kind != 3)) return false;
  uint8_t sub = static_cast<const MapObj_Mob*>(object)->m_subKind;
  return sub == 6 || sub == 7 || sub == 8 || sub == 13;
}
