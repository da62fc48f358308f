// Skill use and casting: the selected shortcut's skill tested, aimed and
// requested (65/24, 65/39), approached when out of range, repeated on the
// same target, and released from the hero's cast animation (65/23).
#include <cmath>
#include <cstdlib>

#include "client/src/core/InputDevice.h"
#include "client/src/core/PtrArray.h"
#include "client/src/core/helpers.h"
#include "client/src/data/MonBase.h"
#include "client/src/data/SmallTables.h"
#include "client/src/data/skillList.h"
#include "client/src/map/MoveTarget.h"
#include "client/src/map/PlayerAvatar.h"
#include "client/src/map/map.h"
#include "client/src/map/mapMOB.h"
#include "client/src/map/mapObjMisc.h"
#include "client/src/map/mapPlayer.h"
#include "client/src/map/tilepak.h"
#include "client/src/player/Character.h"
#include "client/src/player/CharacterPayload.h"
#include "client/src/player/ItemList.h"
#include "client/src/player/ItemTemplate.h"
#include "client/src/windows/autoplay/AutoFight.h"
#include "client/src/windows/chat/ChatSystem.h"
#include "client/src/windows/hud/MainMenu.h"
#include "platform/sys/clock.h"

namespace {
// One timer for all casts and one for the instant triggers.
uint32_t g_lastCastTime = 0;
// Tells a stored time from the initial 0. Without it a cast in the clock's first second would
// count as following one at time 0 and be dropped.
bool g_castTimed = false;
uint32_t g_lastInstantTime = 0;
// Instant triggers keep their own second, so a trigger and an ordinary cast do not hold each other
// back.
bool g_instantTimed = false;
// The last dismount that an attack asked for.
uint32_t g_attackDismountTime = 0;
// Set once ToggleRide has accepted the dismount, so a refused one starts no waiting time.
bool g_attackDismounted = false;

GeoPoint SkillHeroPoint(const MapObj_Player* hero) { return GeoPoint{hero->m_posX, hero->m_posY}; }

// The unsigned difference stays right when the millisecond clock wraps: since 0xFFFFFFF0 and now
// 0x10 give 32 ms. The end is exclusive, so exactly ms later is already outside.
bool Within(uint32_t now, uint32_t since, uint32_t ms) { return static_cast<uint32_t>(now - since) < ms; }

// 65/24 {character, target, kind, skill, flag, direction, item serial}.
void SendCastRequest(uint32_t characterId, uint32_t target, uint8_t kind, int32_t skillId, uint8_t flag,
                     uint8_t direction, int32_t itemSerial) {
  // The one-byte kind puts the skill at offset 9 and the serial at 15, both unaligned, so the
  // packet is built byte by byte and not as a struct: 4 + 4 + 1 + 4 + 1 + 1 + 4 = 19.
  uint8_t payload[19] = {};
  PutU32(payload, characterId);
  PutU32(payload + 4, target);
  payload[8] = kind;
  PutU32(payload + 9, static_cast<uint32_t>(skillId));
  payload[13] = flag;
  payload[14] = direction;
  PutU32(payload + 15, static_cast<uint32_t>(itemSerial));
  SendCharacterRequest(65, 24, payload, sizeof payload);
}

// x goes in the high half and y in the low: (300, 200) becomes 0x012C00C8. The masks keep a
// negative y from spilling into x; bits above the sixteenth are lost.
uint32_t PackPoint(int x, int y) {
  return (static_cast<uint32_t>(x & 0xFFFF) << 16) | static_cast<uint32_t>(y & 0xFFFF);
}

bool IsPlayerMoving(const MapObj_Player* p) { return p->m_state == 1 || p->m_state == 2; }

// The learned charge of an entry and its time.
uint16_t EntryCharge(const LearnedSkill* e) { return e->charge; }
uint32_t EntryChargeTime(const LearnedSkill* e) { return e->chargeTime; }
}  // namespace

// A pending item skill wins over the HUD slot until its serial is cleared. A negative slot has to
// be caught before the cast to uint8_t, which would turn -1 into 255. The result 0 means no skill.
int Character::SelectedSkillId() const {
  if (itemSkillSerial != 0) return itemSkillId;
  const int slot = MainMenu::GetCurrentSkill();
  if (slot < 0) return 0;
  const LearnedSkill* entry = FindLearnedSkillByNumber(learnedSkills, static_cast<uint8_t>(slot));
  return entry ? entry->skillId : 0;
}

// Answers 1 for allowed, 0 for forbidden and -1 when it cannot tell; the callers here test for
// non-zero, so -1 passes. Mask bit 1 stands for on foot, 2 for a type 20 mount, 4 for type 45.
// Mask 3 on a type 45 mount gives 3 & 4 = 0, forbidden. A mount of another type matches no bit.
int Character::MountStateAllows(int mask) const {
  if (!hero) return -1;
  if (!hero->m_avatar || !hero->m_avatar->IsMounted()) return (mask & 1) ? 1 : 0;
  const Item* mount = activeList ? activeList->m_equip[11] : nullptr;
  if (!mount || !mount->m_template) return -1;
  const int type = mount->m_template->Type;
  const int state = type == 20 ? 2 : (type == 45 ? 4 : 0);
  return (mask & state) ? 1 : 0;
}

// False stops the cast and comes only when the mount forbids the skill and automatic dismounting
// is off. Otherwise the dismount is asked for and the caller goes on to its cast request in the
// same call.
bool Character::CheckRideForSkill(const SkillRecord* record) {
  if (!record || MountStateAllows(record->MountMask()) != 0) return true;
  if (!autoDismount) {
    ChatSystem::ShowSystemMessage("当前坐骑状态下无法使用此技能", 5, 1);
    return false;
  }
  if (ToggleRide(2, 1) && level <= 20 && mountHintCount < 3) {
    ++mountHintCount;
    ChatSystem::ShowSystemMessage("当前坐骑状态下无法立即使用此技能,需先下坐骑", 4, 0);
  }
  return true;
}

bool Character::CheckRideForAttack() {
  if (MountStateAllows(3) != 0) return true;
  const uint32_t now = plat::TimeGetTime();
  // The hero may still count as mounted just after the request. For one second the attack passes
  // without a second ToggleRide, which is a toggle and should not be repeated blindly.
  if (g_attackDismounted && Within(now, g_attackDismountTime, 1000)) return true;
  if (!autoDismount) {
    ChatSystem::ShowSystemMessage("当前飞行坐骑上不可进行普通攻击与采集，按T下坐骑", 5, 0);
    return false;
  }
  if (!ToggleRide(2, 1)) return true;
  if (level <= 20 && mountHintCount < 3) {
    ++mountHintCount;
    ChatSystem::ShowSystemMessage("飞行坐骑上不会立即进行攻击与采集,需先下坐骑", 4, 0);
  }
  g_attackDismounted = true;
  g_attackDismountTime = now;
  return true;
}

// Gives the reach in pixels, less a margin: a range of 200 becomes 184 for a bare point and 160
// for a moving player or mob. The -1 for an unknown skill, kind or template fails the callers'
// distance tests, since a distance is at least 0.
int Character::GetSkillRange(const MapObj* target, int skillId) const {
  const SkillRecord* record = FindSkill(g_skillTable, static_cast<uint16_t>(skillId));
  if (!record) return -1;
  const int range = static_cast<int>(record->RangePixels());
  if (!target) return range - 16;
  switch (target->m_kind) {
    case 1: return IsPlayerMoving(static_cast<const MapObj_Player*>(target)) ? range - 40 : range;
    case 4: return range;
    case 2:
    case 3: {
      const auto* mob = static_cast<const MapObj_Mob*>(target);
      if (!mob->m_template) return -1;
      return range - ((mob->m_state == 1 || mob->m_state == 7) ? 40 : 0);
    }
    default: return -1;
  }
}

bool Character::IsInAttackRange(const MapObj* target) const {
  if (!target || !hero) return false;
  const double d = PointDistance(SkillHeroPoint(hero), GeoPoint{target->m_x, target->m_y});
  if (target->m_kind == 1) return attackRange >= d;
  if (target->m_kind == 2 || target->m_kind == 3) return attackRange >= d;
  return false;
}

// True sends the skill back to the hero: UseSkill then aims at the hero and not at the selected
// object. Flag 0x10 is required, and relation 1 then settles it. Otherwise the bit for the
// object's kind keeps the object as target: flags 0x14 leave a player (kind 1) as the target, but
// with a kind 2 object selected the hero is aimed at.
bool Character::IsSkillAllowedOnTarget(const SkillRecord* record, int kind, uint8_t relation) {
  if (!record || !(record->Flags() & 0x10)) return false;
  if (relation == 1) return true;
  const uint8_t flags = record->Flags();
  switch (kind) {
    case 1: return !(flags & 0x04);
    case 2: return !(flags & 0x08);
    case 3: return !(flags & 0x02);
    default: return false;
  }
}

// Only targeting type 2, the area around the hero, is really searched; other types answer true at
// once. UseSkill uses this during auto-play to choose between casting and walking nearer.
bool Character::IsHostileNear(const SkillRecord* record) const {
  if (!record || record->TargetingType() != 2) return true;
  if (!map || !hero || !map->m_objects) return false;
  const GeoPoint from = SkillHeroPoint(hero);
  for (int i = 0; i < map->m_objects->count; ++i) {
    const auto* o = static_cast<const MapObj*>(map->m_objects->items[i]);
    if (o->m_kind != 2 || IsGatherableObject(o)) continue;
    const auto* mob = static_cast<const MapObj_Mob*>(o);
    if (mob->m_state == 5 || mob->m_state == 6) continue;
    const GeoPoint at{o->m_x, o->m_y};
    // The distance is compared before the barrier line, so the line is traced just for mobs inside
    // the area. A mob exactly at the area's edge does not count.
    if (PointDistance(from, at) >= record->AreaValue()) continue;
    if (record->IgnoresBarriers() || !Barrier::IsLineBlocked(map->m_barrier, from, at)) return true;
  }
  return false;
}

// Both arguments are ignored: the test is about the selected skill, whatever target or slot the
// caller names. Refusals are reported in the chat, apart from having no skill selected.
bool Character::CanCastSkill(MapObj*, int) {
  const int skillId = SelectedSkillId();
  if (!skillId) return false;
  const SkillRecord* record = FindSkill(g_skillTable, static_cast<uint16_t>(skillId));
  if (!record) {
    ChatSystem::ShowSystemMessage("无此技能!", 5, 0);
    return false;
  }
  if (!CheckCanAct(0, record)) {
    ChatSystem::ShowSystemMessage("不能动作", 5, 0);
    return false;
  }
  if (IsCoolingDown(record)) {
    // A waiting marker brings UpdateSkillCast here frame after frame, so the cooldown line is kept
    // quiet while the current slot is on automatic repeat.
    if (!(autoCast && autoRepeatSlot == MainMenu::GetCurrentSkill()))
      ChatSystem::ShowSystemMessage("不可使用%s,在延时内", 5, 0, record->GetName() ? record->GetName() : "");
    return false;
  }
  return true;
}

// The old marker is freed before its pointer is overwritten. The new one is made from kind and id,
// so SkillAimPoint looks the object up afresh and notices when it has left the map. The object
// must not be null.
void Character::PointSkillTarget(MapObj* object) {
  MouseTarget::Free(skillTarget);
  skillTarget = MouseTarget::Create(map, object->m_kind, object->m_id);
}

// Checks the hero, then acts by targeting type. Type 2 and charged instant skills are requested at
// once without a target, type 3 at once with a ground point. Types 0 and 1 send nothing here: they
// leave a marker in skillTarget, and UpdateSkillCast walks up and casts in later frames.
void Character::UseSkill(int slot, int instant, int automatic, int item) {
  if (!hero || !map) return;
  const uint8_t st = hero->m_state;
  if (st == 6 || st == 8 || st == 13) return;
  const uint32_t now = plat::TimeGetTime();
  // One request may be outstanding: castRequested stays set until ReleaseCast or OnCastRefused
  // clears it. A castStartTime of 0 means there is no cast to wait for.
  if (castRequested || (castStartTime && Within(now, castStartTime, 150)) || hero->GetRideHostId() != 0) return;
  if (!automatic) {
    if (followTarget) {
      ChatSystem::ShowSystemMessage("跟随中不可手动释放技能", 5, 1);
      return;
    }
    if (guidedMove) {
      ChatSystem::ShowSystemMessage("当前不可操作", 5, 1);
      return;
    }
  }
  if (selectedObject && selectedObject->m_kind == 16) {
    ClearAttackTarget();
    ClearSkillTarget();
    SelectObject(nullptr);
  }
  // This must come before SelectedSkillId, which would otherwise still return the skill of an item
  // used earlier.
  if (!item) {
    itemSkillId = 0;
    itemSkillSerial = 0;
  }
  const int skillId = SelectedSkillId();
  if (!skillId) {
    ChatSystem::ShowSystemMessage("技能为空!!", 5, 1);
    return;
  }
  const SkillRecord* record = FindSkill(g_skillTable, static_cast<uint16_t>(skillId));
  if (!record) {
    ChatSystem::ShowSystemMessage("技能资料为空(%d)", 5, 1, skillId);
    return;
  }
  if (!CheckCanAct(0, record)) {
    ChatSystem::ShowSystemMessage("当前状态无法行动", 5, 1);
    return;
  }
  // Advanced auto-play holds a slotted skill back against players.
  if (ActionMode* autoplay = ActionMode::Instance(); autoplay && !autoplay->CanUseSkill(record)) return;
  // Without a kind 2 mob selected, type is -1 and falls below 252, so the missing target is
  // refused by the same test as a wrong one.
  if (item && skillId == 6056) {
    const auto* mob = selectedObject && selectedObject->m_kind == 2 ? static_cast<MapObj_Mob*>(selectedObject) : nullptr;
    const int type = mob && mob->m_template ? mob->m_template->id : -1;
    if (type < 252 || type > 263) return;
  }
  if (restrictions & 0x40) {
    SendHeroAction(0, hero->m_dir, 0);
    ClearAttackTarget();
    ClearSkillTarget();
    ChatSystem::ShowSystemMessage("当前状态无法使用这个技能", 5, 1);
    return;
  }
  // The mouse position is relative to the view, so the camera's corner is added: camera 1000 and
  // mouse 320 give map x 1320.
  GeoPoint ground{map->m_cameraX + mouseX_, map->m_cameraY + mouseY_};
  const AutoFight* autoplay = AutoFight::Instance();
  // An instant trigger sends just the character and the skill. It leaves castRequested alone, so
  // no later cast has to wait for its answer.
  if (instant && record->InstantValue()) {
    if (g_instantTimed && Within(now, g_lastInstantTime, 1000)) return;
    g_instantTimed = true;
    g_lastInstantTime = now;
    uint8_t payload[8];
    PutU32(payload, id);
    PutU32(payload + 4, static_cast<uint32_t>(skillId));
    SendCharacterRequest(65, 39, payload, sizeof payload);
    return;
  }
  const LearnedSkill* entry = FindLearnedSkill(learnedSkills, static_cast<uint16_t>(skillId));
  // The signed difference survives a clock wrap: a charge time of 5000 at now 5200 gives -200, so
  // the charge is complete. A skill that is not learned, such as one from an item, has no entry
  // and does not count as charged.
  const bool charged = entry && (EntryCharge(entry) == 0 || static_cast<int32_t>(EntryChargeTime(entry) - now) < 0);
  const int targeting = static_cast<int>(record->TargetingType());
  const bool selfCast = record->Kind() == 1 || record->Kind() == 3;
  if (targeting == 2 || (record->InstantValue() && charged)) {
    if (g_castTimed && Within(now, g_lastCastTime, 1000)) return;
    if (autoplay->running && selectedObject) {
      ground = GeoPoint{selectedObject->m_x, selectedObject->m_y};
      // With no mob in the area, auto-play walks towards the selected object and returns; a later
      // call casts once something is near enough. Self-casts skip the walk.
      if (!IsHostileNear(record) && !selfCast) {
        MoveOrder order;
        order.running = IsRunning() ? 1 : 0;
        order.x = ground.x;
        order.y = ground.y;
        order.automatic = 1;
        MoveTo(order);
        return;
      }
      if (selfCast) SelectObject(hero);
    }
    if (!instant) TurnHero(GetDirection8(SkillHeroPoint(hero), ground, hero->m_dir));
    if (CheckRideForSkill(record)) {
      SendCastRequest(id, 0, 0, skillId, static_cast<uint8_t>(instant), hero->m_dir, itemSkillSerial);
      castRequested = 1;
      g_castTimed = true;
      g_lastCastTime = now;
    }
    return;
  }
  if (targeting == 0 || targeting == 1) {
    if (!selectedObject && selfCast) SelectObject(hero);
    MapObj* object = selectedObject;
    if (object && (st <= 4 || st == 8)) {
      if (IsSkillAllowedOnTarget(record, object->m_kind, object->m_relation)) {
        PointSkillTarget(hero);
      } else {
        bool take = false;
        switch (object->m_kind) {
          case 1: {
            auto* p = static_cast<MapObj_Player*>(object);
            // While the key or the left button is held, another player is not taken as a target:
            // both markers go and take stays false. The hero itself is exempt.
            if (HeldKeySlot(15) || (g_mouseDevice && g_mouseDevice->IsDown(kMouseLeft)) ) {
              if (object != hero) {
                ClearAttackTarget();
                ClearSkillTarget();
                break;
              }
            }
            // Refused in one case: a player in state 6, of the hero's camp, with no ride host,
            // when the skill is not of kind 4.
            take = p->m_state != 6 || record->Kind() == 4 || p->m_camp != hero->m_camp || p->GetRideHostId() != 0;
            break;
          }
          case 2: {
            auto* m = static_cast<MapObj_Mob*>(object);
            // Camp 0 belongs to no side, so two zeros do not make the mob an ally.
            take = m->m_state != 5 && !(m->m_camp != 0 && m->m_camp == hero->m_camp);
            break;
          }
          case 3: take = static_cast<MapObj_Mob*>(object)->m_state != 5; break;
          case 4: take = static_cast<MapObj_Plot*>(object)->m_durability > 0; break;
          case 16: ClearSkillTarget(); break;
          default: break;
        }
        if (take) {
          // For jobs 0 and 1 a kind 0 or 2 skill is followed by ordinary attacks, so the object is
          // also stored as attackTarget, provided it is already within plain attack range.
          if (CanCastSkill(object, slot) && IsInAttackRange(object) && (record->Kind() == 0 || record->Kind() == 2) &&
              (job == 0 || job == 1)) {
            MouseTarget::Free(attackTarget);
            attackTarget = MouseTarget::Create(map, object->m_kind, object->m_id);
            attackAfterSkill = 1;
          }
          PointSkillTarget(object);
        }
      }
    } else if (!object) {
      // Type 1 needs an object; type 0 falls back to the ground point under the mouse.
      if (targeting == 1) {
        ChatSystem::ShowSystemMessage("技能需要一个目标", 5, 0);
      } else if (st <= 4) {
        MouseTarget::Free(skillTarget);
        skillTarget = MouseTarget::CreatePoint(map, ground.x, ground.y);
      }
    }
    // UpdateSkillCast reads this slot later: with 0 the hero walks up to the target, with another
    // value it waits where it stands.
    castSkillSlot = slot;
    return;
  }
  if (targeting == 3) {
    if (g_castTimed && Within(now, g_lastCastTime, 1000)) return;
    if (autoplay->running && selectedObject) ground = GeoPoint{selectedObject->m_x, selectedObject->m_y};
    const bool lineFree = record->IgnoresBarriers() || !Barrier::IsLineBlocked(map->m_barrier, SkillHeroPoint(hero), ground);
    // Auto-play goes nearer when the line is blocked or the point lies in the last 16 pixels of
    // the range: with a range of 300 it approaches from 284 on.
    const bool approach = autoplay->running && selectedObject &&
                          (!lineFree || PointDistance(SkillHeroPoint(hero), ground) >= static_cast<double>(record->RangePixels()) - 16);
    if (approach) {
      PointSkillTarget(selectedObject);
      // Kind 5 lets the marker follow the selected object while CastAtTarget still sends a ground
      // point and not the object's id.
      if (skillTarget) skillTarget->kind = 5;
      castSkillSlot = 0;
      return;
    }
    if (!lineFree) return;
    TurnHero(GetDirection8(SkillHeroPoint(hero), ground, hero->m_dir));
    if (CheckRideForSkill(record)) {
      SendCastRequest(id, PackPoint(ground.x, ground.y), 5, skillId, 0, hero->m_dir, itemSkillSerial);
      castRequested = 1;
      g_castTimed = true;
      g_lastCastTime = now;
    }
  }
}

void Character::TurnHero(int dir) {
  if (!hero) return;
  hero->m_dir = static_cast<uint8_t>(dir);
  hero->SetDirection(dir);
}

bool Character::HeldKeySlot(int slot) { return g_keyboardDevice && g_keyboardDevice->IsDown(slot); }

// The skill and serial are stored first, because UseSkill reads them through SelectedSkillId; its
// last argument 1 keeps them from being cleared. True means the item has a skill, not that a cast
// was sent.
bool Character::UseItemSkill(uint32_t serial) {
  Item* it = bag ? bag->FindBySerial(serial) : nullptr;
  if (!it) return false;
  const int skill = ItemSkillConfig::Instance() ? ItemSkillConfig::Instance()->GetSkill(static_cast<int>(it->m_templateId)) : -1;
  if (skill <= 0) return false;
  itemSkillId = skill;
  itemSkillSerial = static_cast<int32_t>(serial);
  UseSkill(0, 0, 0, 1);
  return true;
}

// The aim point of the skill marker: its object's place (a plot's diamond
// centre) or its fixed point; false when there is nothing to aim at.
bool Character::SkillAimPoint(MapObj** object, GeoPoint* aim) {
  *object = skillTarget->kind >= 0 && skillTarget->kind != 5 ? skillTarget->GetObject() : nullptr;
  // The lookup runs on a copy carrying the selected object's kind, so the marker itself stays at
  // kind 5.
  if (skillTarget->kind == 5) {
    MouseTarget probe = *skillTarget;
    probe.kind = selectedObject ? selectedObject->m_kind : -1;
    *object = probe.kind >= 0 ? probe.GetObject() : nullptr;
  }
  // The place is copied into the marker each time, so a kind 5 marker whose object is gone still
  // aims at the last place seen.
  if (*object) {
    skillTarget->x = (*object)->m_x;
    skillTarget->y = (*object)->m_y;
  } else if (skillTarget->kind >= 0 && skillTarget->kind != 5) {
    // An object marker has no such fallback. False makes UpdateSkillCast return false too, and
    // Update then clears the marker.
    return false;
  }
  *aim = GeoPoint{skillTarget->x, skillTarget->y};
  return true;
}

// Tests the range again, turns the hero and sends the request. It does not look at the mount or
// the line of sight; UpdateSkillCast does both beforehand.
void Character::CastAtTarget(int slot) {
  if (!skillTarget || !hero || !map) return;
  MapObj* object = nullptr;
  GeoPoint aim{};
  if (!SkillAimPoint(&object, &aim)) return;
  if (!CanCastSkill(object, slot)) return;
  const int skillId = SelectedSkillId();
  if (!skillId) {
    ChatSystem::ShowSystemMessage("技能为空!!", 5, 1);
    return;
  }
  const int range = GetSkillRange(object, skillId);
  const GeoPoint from = SkillHeroPoint(hero);
  const double d = PointDistance(from, aim);
  if (object && object->m_kind == 4) {
    // A plot is wide, so its near side may be in reach when its centre is not. With range 100 and
    // the centre 120 away, the point 100 along the line is tested; if it lies inside the plot, the
    // cast goes ahead.
    const GeoPoint edge = PointAlongLine(from.x, from.y, aim.x, aim.y, range);
    if (!object->IsPointInside(edge.x, edge.y) && d > range) {
      ChatSystem::ShowSystemMessage("超出技能目使用范围。", 5, 0);
      return;
    }
  } else if (d > range) {
    ChatSystem::ShowSystemMessage("超出技能目使用范围。", 5, 0);
    return;
  }
  TurnHero(GetDirection8(from, aim, hero->m_dir));
  const bool point = !object || skillTarget->kind == 5;
  SendCastRequest(id, point ? PackPoint(aim.x, aim.y) : object->m_id, point ? 5 : static_cast<uint8_t>(object->m_kind),
                  skillId, 0, hero->m_dir, itemSkillSerial);
  castRequested = 1;
  skillSlotInCast = slot;
  g_castTimed = true;
  g_lastCastTime = plat::TimeGetTime();
}

// True means the skill has claimed this frame. False, for no marker or a vanished object, lets
// Update clear the marker and go on to the ordinary attack.
bool Character::UpdateSkillCast() {
  if (!hero || !map) return true;
  const uint8_t st = hero->m_state;
  if (st == 6 || st == 8 || st == 13 || st == 15) return true;
  const uint32_t now = plat::TimeGetTime();
  if (castRequested || (castStartTime && Within(now, castStartTime, 150)) || hero->GetRideHostId() != 0) return true;
  if (!skillTarget) return false;
  const int skillId = SelectedSkillId();
  const SkillRecord* record = skillId ? FindSkill(g_skillTable, static_cast<uint16_t>(skillId)) : nullptr;
  if (!record) {
    ChatSystem::ShowSystemMessage("技能为空!!", 5, 1);
    return true;
  }
  // These bits stop the hero but keep the marker, so the cast goes on once they are lifted. Bit
  // 0x40 below drops both targets and the selected slot.
  if (restrictions & 0x1D) {
    SendHeroAction(0, hero->m_dir, 0);
    return true;
  }
  if (restrictions & 0x40) {
    SendHeroAction(0, hero->m_dir, 0);
    ClearAttackTarget();
    ClearSkillTarget();
    MainMenu::SetCurrentSkill(-1);
    ChatSystem::ShowSystemMessage("当前状态无法使用这个技能", 5, 1);
    return true;
  }
  MapObj* object = nullptr;
  GeoPoint aim{};
  if (!SkillAimPoint(&object, &aim)) return false;
  if (object && object->m_kind == 2) {
    const uint8_t sub = static_cast<MapObj_Mob*>(object)->m_subKind;
    if (sub >= 15 && sub <= 17) return true;
  }
  if (!CanCastSkill(object, castSkillSlot)) return true;
  const GeoPoint from = SkillHeroPoint(hero);
  const double d = PointDistance(from, aim);
  const bool lineFree = record->IgnoresBarriers() || !Barrier::IsLineBlocked(map->m_barrier, from, aim);
  const int r = GetSkillRange(object, skillId);
  const bool plot = object && object->m_kind == 4;
  if (!plot && r >= d && lineFree) {
    if (object && object->m_kind == 2 && object->m_camp != 0 && object->m_camp == hero->m_camp) return true;
    // castPending lets one attempt through; while it is set, later frames send nothing.
    if (!castPending && CheckRideForSkill(record)) {
      CastAtTarget(castSkillSlot);
      castPending = 1;
    }
    return true;
  }
  if (plot) {
    const GeoPoint edge = PointAlongLine(from.x, from.y, aim.x, aim.y, r);
    if (object->IsPointInside(edge.x, edge.y) || r >= d) {
      if (!castPending && CheckRideForSkill(record)) {
        CastAtTarget(castSkillSlot);
        castPending = 1;
      }
      // A plot's marker is dropped once in reach, so the skill is not tried on it again without a
      // new UseSkill.
      ClearSkillTarget();
      return true;
    }
  }
  // Bit 0x02 is tested after the range checks, so it prevents walking but not a cast at something
  // already in reach.
  if (restrictions & 0x02) {
    SendHeroAction(0, hero->m_dir, 0);
    return true;
  }
  if (castSkillSlot) return true;
  // Behind a wall, stepping back along the straight line never clears the
  // view, and from within range it would not step at all: the hero would
  // stand there for good. It walks the route to the target instead and casts
  // as soon as it sees it.
  ApproachPoint(aim, lineFree ? r - 40 : 0);
  return true;
}

// Runs in each frame in which the hero is not locked, and repeats the skill that ReleaseCast
// stored. Following and guided moves are ruled out here because UseSkill, called with automatic 0,
// would answer them with a chat message.
void Character::AutoRepeatSkill() {
  const int slot = MainMenu::GetCurrentSkill();
  MapObj* target = autoRepeatTarget;
  bool ok = autoRepeatSlot == slot && target && selectedObject == target && target->m_hp > 0 && autoCast &&
            !followTarget && !guidedMove && hero;
  if (ok) {
    const LearnedSkill* entry = FindLearnedSkillByNumber(learnedSkills, static_cast<uint8_t>(slot));
    const SkillRecord* record = entry ? FindSkill(g_skillTable, entry->skillId) : nullptr;
    ok = record != nullptr;
    if (ok) {
      const double d = PointDistance(SkillHeroPoint(hero), GeoPoint{target->m_x, target->m_y});
      const int range = GetSkillRange(target, entry->skillId);
      // Allows 5 pixels of slack: at distance 204 a range of 199 is enough. Below 6 pixels the
      // need is 0.
      const double need = d < 6 ? 0 : d - 5;
      // The cost is read as signed and its size compared with vitals[3], so a stored -10 needs 10.
      // Widening to 64 bits before abs keeps the smallest 32-bit value from overflowing.
      ok = static_cast<int64_t>(std::abs(static_cast<int64_t>(static_cast<int32_t>(record->Cost())))) <= vitals[3] &&
           range >= need && d >= record->MinDistance() && CheckCanAct(0, record) && !IsCoolingDown(record);
    }
    if (ok) {
      UseSkill(0, 0, 0, 0);
      return;
    }
  }
  // A single failed test ends the repetition; it starts again when ReleaseCast stores a target and
  // slot.
  if (autoRepeatTarget && autoRepeatSlot != -1) {
    autoRepeatTarget = nullptr;
    autoRepeatSlot = -1;
  }
}

void Character::ReleaseCast() {
  const int slot = MainMenu::GetCurrentSkill();
  const LearnedSkill* entry = slot >= 0 ? FindLearnedSkillByNumber(learnedSkills, static_cast<uint8_t>(slot)) : nullptr;
  const SkillRecord* record = entry ? FindSkill(g_skillTable, entry->skillId) : nullptr;
  // A cast comes from a learned slot or an item; with neither there is nothing to release, and the
  // cast flags stay as they are.
  if (!entry && itemSkillSerial == 0) return;
  if (record && (record->Kind() == 0 || record->Kind() == 2) && record->TargetingType() == 1) {
    autoRepeatTarget = selectedObject;
    autoRepeatSlot = slot;
  }
  if (record) AutoFight::MarkSkillUsed(static_cast<int>(record->id));
  castConfirmed = 0;
  castRequested = 0;
  // The item's skill is used up here, so SelectedSkillId returns to the HUD slot.
  itemSkillId = 0;
  itemSkillSerial = 0;
  uint8_t payload[9];
  // The packet is filled from castRecord and not from the current selection, so changing the slot
  // during the animation does not change what is reported.
  PutU32(payload, static_cast<uint32_t>(castRecord.target));
  payload[4] = castRecord.targetKind;
  PutU32(payload + 5, static_cast<uint32_t>(castRecord.skillId));
  SendCharacterRequest(65, 23, payload, sizeof payload);
}

// Clearing castRequested lets UseSkill and UpdateSkillCast act again. The marker and the
// repetition go too, or the refused skill would be requested again in the next frames.
void Character::OnCastRefused() {
  castRequested = 0;
  ClearSkillTarget();
  autoRepeatTarget = nullptr;
  autoRepeatSlot = -1;
}

void Character::RaiseGatherLevel(int skillNumber, int level) {
  int which = -1;  // 0 mining, 1 herbs, 2 wood
  if (skillNumber >= 31 && skillNumber <= 36) which = 2;
  else if (skillNumber >= 37 && skillNumber <= 42) which = 1;
  else if (skillNumber >= 43 && skillNumber <= 48) which = 0;
  // Levels only rise: skill number 40 at level 3 lifts gatherLevels[1] from 2 to 3, and a later
  // level 2 is ignored. The test for a negative index has to come first.
  if (which < 0 || level <= gatherLevels[which]) return;
  gatherLevels[which] = static_cast<uint8_t>(level);
}
