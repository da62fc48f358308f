// The hero's actions: the restriction test, the action requests, the attack
// and interaction step over the attack marker, the clicks on the map by the
// hero's action state, and item moves between cells.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "client/src/data/skillList.h"
#include "client/src/map/MoveTarget.h"
#include "client/src/map/map.h"
#include "client/src/map/mapPlayer.h"
#include "client/src/player/Character.h"
#include "client/src/player/CharacterPayload.h"
#include "client/src/player/ItemList.h"
#include "client/src/core/InputDevice.h"
#include "client/src/core/helpers.h"
#include "client/src/core/AppState.h"
#include "client/src/map/mapMOB.h"
#include "client/src/map/mapNpc.h"
#include "client/src/map/mapObjMisc.h"
#include "client/src/map/tilepak.h"
#include "client/src/media/SoundManager.h"
#include "client/src/windows/autoplay/AutoFight.h"
#include "client/src/windows/chat/ChatSystem.h"
#include "client/src/windows/chat/TeamMenu.h"
#include "client/src/windows/hud/MainMenu.h"
#include "client/src/windows/npc/NpcMenuHolder.h"
#include "platform/sys/clock.h"

namespace {
// The most 64/25 probes the debug word may ask for each frame.
constexpr int32_t kMaxPingBurst = 10;
}  // namespace

// Without a record the result is a plain mask test, and an unlisted mode passes. Bit 0x02 alone
// blocks only moving and bit 0x20 alone only attacking: with restrictions 0x02, mode 1 fails while
// modes 0 and 2 pass. Each branch of the switch returns, so the record is read only when there is
// one.
bool Character::CheckCanAct(int mode, const SkillRecord* record) const {
  if (!record) {
    switch (mode) {
      case 0: return (restrictions & 0x1D) == 0;
      case 1: return (restrictions & 0x1F) == 0;
      case 2: return (restrictions & 0x3D) == 0;
      default: return true;
    }
  }
  return CheckCanActWithFlags(mode, record->ActFlags());
}

bool Character::CheckCanActWithFlags(int mode, uint32_t flags) const {
  const uint32_t r = restrictions;
  // A flag bit cancels the same restriction bit: restrictions 0x05 with flags 0x04 leave 0x01,
  // which still blocks every listed mode.
  const bool base = (r & 0x1D & ~flags) == 0;
  switch (mode) {
    case 0: return base;
    case 1: return base && !((r & 0x02) && !(flags & 0x02));
    // Bit 0x02 counts against an attack only together with a bit of 0x1D that the flags lifted.
    // Restrictions 0x03 with flags 0x01 fail here, while 0x02 alone passes.
    case 2: return base && !((r & 0x1D) && (r & 0x02) && !(flags & 0x02));
    default: return true;
  }
}

// The payload is 11 bytes: state, direction, x and y as 16-bit values, the map as 32 bits, then
// the flag. Coordinates are cut to 16 bits.
void Character::SendActionRequest(int state, int dir, int atX, int atY, int mapId, int flag) {
  uint8_t payload[11] = {};
  payload[0] = static_cast<uint8_t>(state);
  payload[1] = static_cast<uint8_t>(dir);
  PutU16(payload + 2, static_cast<uint16_t>(atX));
  PutU16(payload + 4, static_cast<uint16_t>(atY));
  PutU32(payload + 6, static_cast<uint32_t>(mapId));
  payload[10] = static_cast<uint8_t>(flag);
  SendCharacterRequest(65, 12, payload, sizeof payload);
}

// Only asks the server and leaves the hero's local state alone; a caller that wants the animation
// sets it itself, as StrikeAt does. Returns 0 when nothing was sent: no hero or map, hero in state
// 6, a confirmed cast, the item-use lock, or a hero carried by a ride host.
int Character::SendHeroAction(int state, int dir, int flag) {
  if (!hero || hero->m_state == 6 || !map || castConfirmed || itemUseLock) return 0;
  if (hero->GetRideHostId() != 0) return 0;
  SendActionRequest(state, dir, hero->m_posX, hero->m_posY, mapIndex, flag);
  return 1;
}

uint32_t Character::AttackInterval() const { return job == 2 ? 300u : 650u; }

void Character::SetPingBurst(int32_t count) {
  // Clamped to 0..10: a count of 25 is stored as 10, and -3 as 0.
  pingBurst = count < 0 ? 0 : (count > kMaxPingBurst ? kMaxPingBurst : count);
}

void Character::SendLatencyProbes() {
  // The field is public and can be written without SetPingBurst, so the cap is applied again
  // before the loop.
  int32_t n = pingBurst < 0 ? 0 : (pingBurst > kMaxPingBurst ? kMaxPingBurst : pingBurst);
  for (int32_t i = 0; i < n; ++i) {
    uint8_t payload[4];
    // Each probe carries the clock value at which it was sent.
    PutU32(payload, plat::TimeGetTime());
    SendCharacterRequest(64, 25, payload, sizeof payload);
  }
}

// The marker is owned by the record, and deleting a null one is harmless. attackAfterSkill and
// nextAttackTime keep their values, so dropping a target does not shorten the wait for the next
// blow.
void Character::ClearAttackTarget() {
  delete attackTarget;
  attackTarget = nullptr;
  attackStarted = 0;
}

void Character::ClearSkillTarget() {
  delete skillTarget;
  skillTarget = nullptr;
  // The idle value is -1, not 0, because 0 is a slot number that UseSkill accepts.
  skillSlotInCast = -1;
  castPending = 0;
}


namespace {
// Declared ahead of its body further down; unnamed namespaces in one source file are the same
// namespace, so both name one function.
bool HeldKey(int slot);
}  // namespace

// The marker's kind picks both the message and its length. Only kind 1 uses the value and the
// held-key byte; kinds 2 and 3 send just the first four bytes, the id.
void Character::SendTargetAction(int32_t value) {
  if (!attackTarget) return;
  uint8_t payload[9] = {};
  PutU32(payload, static_cast<uint32_t>(attackTarget->id));
  switch (attackTarget->kind) {
    case 1:
      payload[4] = HeldKey(14) ? 1 : 0;
      PutU32(payload + 5, static_cast<uint32_t>(value));
      SendCharacterRequest(65, 14, payload, 9);
      break;
    case 2: SendCharacterRequest(65, 15, payload, 4); break;
    case 3: SendCharacterRequest(65, 32, payload, 4); break;
    case 4: {
      uint8_t plot[2];
      // Kind 4 is addressed by a 16-bit id, so it gets a two-byte buffer of its own.
      PutU16(plot, static_cast<uint16_t>(attackTarget->id));
      SendCharacterRequest(65, 27, plot, 2);
      break;
    }
    default: break;
  }
}

namespace {
bool HeldKey(int slot) { return g_keyboardDevice && g_keyboardDevice->IsDown(slot); }
bool HeldMouseButton() { return g_mouseDevice && g_mouseDevice->IsDown(kMouseLeft); }
void PlayClickSound() {
  if (g_soundList[2]) SoundManager::GetInstance()->PlaySound(g_soundList[2], 255, 0, 0, 0);  // the click
}
// A monster's reach beyond the hero's attack range: the type lists carry
// no size for it, so it adds nothing.
int MonsterSize(const MapObj_Mob*) { return 0; }

GeoPoint HeroPoint(const MapObj_Player* hero) { return GeoPoint{hero->m_posX, hero->m_posY}; }

// The cast is unchecked, so the caller must have tested that the kind is 1. A player carried by a
// ride host counts as dead here too.
bool IsDeadPlayer(const MapObj* o) {
  const auto* p = static_cast<const MapObj_Player*>(o);
  return p->m_state == 6 || p->GetRideHostId() != 0;
}
}  // namespace

// One attack request at the target (65/12 with action 4), the hero turned
// towards it, and the next attack held back by the class's interval.
void Character::StrikeAt(int dir, uint32_t now) {
  // The hero must exist, as it is used below without a test. The turn, the animation and the new
  // attack time follow whatever SendHeroAction returns.
  SendHeroAction(4, dir, 1);
  attackPending = 1;
  hero->SetDirection(dir);
  hero->m_dir = static_cast<uint8_t>(dir);
  hero->SetAction(4);
  // At clock 10000 the next blow is due at 10300 for class 2 and at 10650 for the others.
  nextAttackTime = now + AttackInterval();
}

// Each frame it looks up the marked object, measures distance and line of sight, and then acts by
// the object's kind. A branch either returns after acting or waiting, or sets `approach` and
// breaks, which leads to the walking step at the end.
bool Character::UpdateAttack() {
  if (!attackTarget || !hero || !map) return false;
  const uint8_t st = hero->m_state;
  // These states only pause the attack: the marker is kept here, so it can go on once the state
  // ends.
  if (st == 6 || st == 8 || st == 13 || st == 15 || hero->GetRideHostId() != 0) return false;
  // Any of these bits forbids attacking, so the target is dropped rather than kept for later.
  if (restrictions & 0x1D) {
    StopWalking(hero->m_dir);
    ClearAttackTarget();
    return false;
  }
  MapObj* obj = attackTarget->GetObject();
  if (!obj) {
    ClearAttackTarget();
    return false;
  }
  attackTarget->x = obj->m_x;
  attackTarget->y = obj->m_y;
  const GeoPoint from = HeroPoint(hero), aim{obj->m_x, obj->m_y};
  const int d = static_cast<int>(PointDistance(from, aim));
  const int dir = GetDirection8(from, aim, hero->m_dir);
  const bool lineFree = !Barrier::IsLineBlocked(map->m_barrier, from, aim);
  const uint32_t now = plat::TimeGetTime();
  // The signed difference survives the wrap of the 32-bit clock: with now at 0x10 and the due time
  // at 0xFFFFFFF0 it is 32, so the attack is due.
  const bool due = static_cast<int32_t>(now - nextAttackTime) >= 0;
  const int reach = attackRange;
  int approach = -1;
  switch (obj->m_kind) {
    case 1: {
      auto* player = static_cast<MapObj_Player*>(obj);
      if (IsDeadPlayer(player)) {
        StopWalking(hero->m_dir);
        ClearAttackTarget();
        return false;
      }
      if (d <= reach && lineFree) {
        if (!due) return true;
        attackStarted = 1;
        // A player in state 13 is not struck: one 99/12 and action 11 go out, and clearing the
        // marker keeps them from being sent again next frame.
        if (player->m_state == 13) {
          uint8_t payload[4];
          PutU32(payload, player->m_id);
          SendCharacterRequest(99, 12, payload, 4);
          SendHeroAction(11, dir, 1);
          ClearAttackTarget();
          return true;
        }
        // A blow needs a selected object, and the ride test runs only for relation 1. When either
        // refuses, the marker stays and the test is repeated next frame.
        if (selectedObject && !(attackTarget->relation == 1 && !CheckRideForAttack())) StrikeAt(dir, now);
        return true;
      }
      nextAttackTime = 0;
      // Aims 10 pixels inside the reach, so the default range of 64 gives 54 and a small step by
      // the target does not put it out of reach at once.
      approach = reach - 10;
      if (st == 4 && (player->m_state == 1 || player->m_state == 2) && player->m_dir == chaseDirection) approach = 200;
      chaseDirection = player->m_dir;
      break;
    }
    case 2:
    case 3: {
      auto* mob = static_cast<MapObj_Mob*>(obj);
      if (mob->m_state == 5) {
        StopWalking(hero->m_dir);
        ClearAttackTarget();
        return false;
      }
      const int size = MonsterSize(mob);
      if (d <= reach + size && lineFree) {
        // The hero faces the target even while waiting for the next attack to fall due.
        hero->SetDirection(dir);
        if (!due) return true;
        attackStarted = 1;
        const uint8_t sub = mob->m_subKind;
        if (!IsGatherableObject(mob)) {
          if (attackTarget->relation == 1 && !CheckRideForAttack()) return true;
          // Kinds 15, 16 and 17 are never struck. Kind 16 claimed by a team member and kind 17
          // with relation 1 get 65/85; in the other cases nothing is sent and the marker stays.
          if ((sub == 16 && TeamMenu::FindMember(mob->m_claimerId)) || (sub == 17 && attackTarget->relation == 1)) {
            uint8_t payload[4];
            PutU32(payload, mob->m_id);
            SendCharacterRequest(65, 85, payload, 4);
          } else if (sub != 15 && sub != 16 && sub != 17) {
            StrikeAt(dir, now);
          }
          return true;
        }
        // Only these three kinds need a level. For kind 7 the index is 1: with gatherLevels[1] at
        // 3 and an object of level 5, the message names level 5 and the target is dropped.
        if (sub >= 6 && sub <= 8) {
          static const char* const kNeeds[3] = {"需要采矿%d级", "需要采药%d级", "需要伐木%d级"};
          const int which = sub - 6;  // gatherLevels: 0 mining, 1 herbs, 2 wood
          if (gatherLevels[which] < mob->m_level) {
            ChatSystem::ShowSystemMessage(kNeeds[which], 5, 0, mob->m_level);
            ClearAttackTarget();
            SendHeroAction(0, dir, 0);
            return false;
          }
        }
        if (!CheckRideForAttack()) return true;
        uint8_t payload[4];
        PutU32(payload, mob->m_id);
        SendCharacterRequest(65, 70, payload, 4);
        // Gathering takes a single request, so both markers go and the next frame does not send it
        // again.
        ClearAttackTarget();
        ClearSkillTarget();
        return true;
      }
      approach = reach + size - 20;
      break;
    }
    case 4: {
      auto* plot = static_cast<MapObj_Plot*>(obj);
      if (plot->m_durability <= 0) {
        StopWalking(hero->m_dir);
        ClearAttackTarget();
        return false;
      }
      const int r = reach;
      // A plot is wide, so its centre may lie out of reach while its edge does not. With reach 64
      // and the centre 100 away, the point 64 pixels along the line is tested; if it lies inside
      // the plot, the hero can strike.
      GeoPoint edge = PointAlongLine(from.x, from.y, aim.x, aim.y, r);
      if (!obj->IsPointInside(edge.x, edge.y) && r < d) {
        approach = r - 10;
        break;
      }
      // Bit 0x20 holds the blow back but keeps the marker, so striking goes on when the bit is
      // cleared.
      if (restrictions & 0x20) return true;
      if (!due) return true;
      attackStarted = 1;
      if (selectedObject) StrikeAt(dir, now);
      return true;
    }
    case 16: {
      // Walking to 304 leaves 16 pixels of margin under the limit of 320, so the hero does not
      // stop right on the border.
      if (d > 320) {
        approach = 304;
        break;
      }
      // While StopWalking returns true the request waits for a later frame; the marker is kept
      // until then.
      if (StopWalking(dir)) return true;
      uint8_t payload[2];
      PutU16(payload, static_cast<uint16_t>(obj->m_id));
      SendCharacterRequest(65, 13, payload, 2);
      auto* npc = static_cast<MapObj_NPC*>(obj);
      // The points are swapped to get the direction from the NPC to the hero.
      if (npc->m_interaction == 0) npc->m_dir = static_cast<uint8_t>(GetDirection8(aim, from, npc->m_dir));
      hero->SetDirection(dir);
      hero->m_dir = static_cast<uint8_t>(dir);
      ClearAttackTarget();
      return true;
    }
    case 17: {
      if (d > 50) {
        approach = 25;
        break;
      }
      if (StopWalking(dir)) return true;
      // The room is checked locally before asking. A missing bag takes the same branch as a full
      // one, and either way the marker is cleared, so the message appears once per click.
      if (bag && bag->m_slots && bag->m_slots->GetCount() < bag->m_slots->m_capacity) {
        uint8_t payload[4];
        PutU32(payload, obj->m_id & 0xFFFF);
        SendCharacterRequest(73, 13, payload, 4);
      } else {
        ChatSystem::ShowSystemMessage("包裹的空间已满", 5, 0);
      }
      ClearAttackTarget();
      return true;
    }
    default:
      ClearAttackTarget();
      return false;
  }
  // Out of reach: walk up to it after a click.
  if (!attackAfterSkill) return true;
  // A hero who may not walk stops but keeps the target, and approaches again once the bit is gone.
  if (restrictions & 0x02) {
    StopWalking(hero->m_dir);
    return true;
  }
  ApproachPoint(aim, approach);
  return true;
}

// Walks to the point `distance` from the aim point towards the end of the
// current path (or the hero), unless the path already ends close enough
// with the aim point in sight.
void Character::ApproachPoint(GeoPoint aim, int distance) {
  if (!hero || !map) return;
  // Measuring starts from the end of an active path, not from the hero. Otherwise a hero still on
  // the way would get a new order every frame.
  GeoPoint end = HeroPoint(hero);
  if (movePath && movePath->IsActive()) {
    end = GeoPoint{lastMoveTarget[0], lastMoveTarget[1]};
    if (PointDistance(end, aim) <= distance && !Barrier::IsLineBlocked(map->m_barrier, end, aim)) return;
  }
  // A short attack range makes the caller's distance negative: a range of 5 less 10 is -5, taken
  // as 0.
  if (distance < 0) distance = 0;
  // With the aim at (500, 300), the end at (300, 300) and distance 54, the hero is sent to (446,
  // 300). Equal points give no direction, so the aim itself is used.
  GeoPoint to = PointDistance(end, aim) > 0 ? PointAlongLine(aim.x, aim.y, end.x, end.y, distance) : aim;
  MoveOrder order;
  order.running = IsRunning() ? 1 : 0;
  order.x = to.x;
  order.y = to.y;
  MoveTo(order);
}

// Only sets or clears markers and orders walks; the attack, talk or pick-up itself is done by
// UpdateAttack in later frames.
void Character::ClickObject(MapObj* object) {
  if (!hero || !map) return;
  if (!object) {
    PlayClickSound();
    ClearAttackTarget();
    ClearSkillTarget();
    if (CheckCanAct(1)) {
      MoveOrder order;
      order.running = IsRunning() ? 1 : 0;
      // Map position is camera plus mouse: camera 1200 and mouse 340 give 1540.
      order.x = map->m_cameraX + mouseX_;
      order.y = map->m_cameraY + mouseY_;
      order.tail = 1;
      MoveTo(order);
    }
    // Lets OnMapMouse keep steering the walk towards the mouse while the button stays down. It is
    // set even if the restrictions refused this first order.
    heldMoveActive = 1;
    CancelRoute();
    return;
  }
  if (object == hero) return;
  const uint8_t st = hero->m_state;
  if (st <= 4) {
    switch (object->m_kind) {
      case 1: {
        auto* p = static_cast<MapObj_Player*>(object);
        // Accepted before the camp test, because UpdateAttack answers this state with a request
        // instead of a blow.
        if (p->m_state == 13) break;
        if (hero->m_fightMode == 1 && p->m_camp == hero->m_camp) return;
        if (p->m_state == 6 && p->GetRideHostId() == 0) return;
        break;
      }
      case 2: {
        auto* m = static_cast<MapObj_Mob*>(object);
        // Camp 0 is never treated as the hero's own, so such a monster can be marked even by a
        // hero of camp 0.
        if (m->m_state == 5 || (m->m_camp != 0 && m->m_camp == hero->m_camp)) return;
        break;
      }
      case 3:
        if (static_cast<MapObj_Mob*>(object)->m_state == 5) return;
        break;
      case 4:
        if (static_cast<MapObj_Plot*>(object)->m_durability <= 0) return;
        break;
      case 16:
      case 17:
        break;
      default:
        return;
    }
    // Markers are replaced only after the tests above, so a refused click leaves the current
    // target in place.
    ClearSkillTarget();
    if (attackTarget) MouseTarget::Free(attackTarget);
    attackTarget = MouseTarget::Create(map, object->m_kind, object->m_id);
    // Without this UpdateAttack would act on the target only when it is already in reach and never
    // walk to it.
    attackAfterSkill = 1;
    return;
  }
  // In these states the click is ignored and the markers stay; the remaining states above 4 drop
  // both.
  if (st == 8 || st == 13 || st == 15) return;
  ClearAttackTarget();
  ClearSkillTarget();
}

void Character::SelectObject(MapObj* object) {
  // UpdateAttack strikes players and plots only while this is set, so a marker alone is not
  // enough.
  selectedObject = object;
  ObjInfoMenu::Select(object);
}

void Character::OnMapClick(Map* onMap, int mouseX, int mouseY, const uint8_t* click) {
  if (!click || !hero || !onMap) return;
  mouseX_ = mouseX;
  mouseY_ = mouseY;
  // The mouse position is stored before this return, so it stays current while clicks are ignored.
  if (followTarget || guidedMove) return;
  MapObj* hovered = onMap->m_highlighted;
  AutoFight* autoplay = AutoFight::Instance();
  // Raises the mark to 1 without lowering a 2 left by an earlier ground click.
  if (autoplay->running && autoplay->manualMoveMark < 1) autoplay->manualMoveMark = 1;
  ActionMode::RaiseManualAction(1);
  const uint8_t button = click[0];
  // Gatherable objects and kinds 4 and 17 are not selectable, so a press with a non-zero button
  // goes to ClickObject at once.
  const bool selectable = hovered && hovered != hero &&
                          (hovered->m_kind == 1 || hovered->m_kind == 3 || hovered->m_kind == 16 ||
                           (hovered->m_kind == 2 && !IsGatherableObject(hovered)));
  if (button != 0) {
    // The first press on a selectable object only selects it; a second press on the same one marks
    // it as the target.
    if (selectable && hovered != selectedObject) {
      SelectObject(hovered);
    } else if (hovered) {
      ClickObject(hovered);
    } else {
      ClickObject(nullptr);
      if (autoplay->running) autoplay->manualMoveMark = 2;
      ActionMode::RaiseManualAction(2);
    }
    return;
  }
  // Selection comes before the cast, so UseSkill already finds the new object selected.
  if (selectable) SelectObject(hovered);
  if (hero->m_state == 3) StandUp();
  UseSkill(0, 0, 0, 0);
}

void Character::OnMapMouse(int mouseX, int mouseY, const uint8_t* click) {
  mouseX_ = mouseX;
  mouseY_ = mouseY;
  // The path makes its step on every call, before the hero's state decides what the mouse may do.
  UpdateMovePath();
  if (!hero || !map) return;
  auto heldMove = [&] {
    if (!HeldMouseButton() || !heldMoveActive) return;
    const int tx = map->m_cameraX + mouseX, ty = map->m_cameraY + mouseY;
    // A hero already on the point under the mouse needs no new order.
    if (tx == hero->m_posX && ty == hero->m_posY) return;
    MoveOrder order;
    order.running = IsRunning() ? 1 : 0;
    order.x = tx;
    order.y = ty;
    MoveTo(order);
  };
  switch (hero->m_state) {
    case 0:
    case 15:
      OnMapClick(map, mouseX, mouseY, click);
      heldMove();
      break;
    case 2:
    case 1:
      if (CheckCanAct(1)) {
        OnMapClick(map, mouseX, mouseY, click);
        // Steering by the held button needs an active path here, while the standing states above
        // may start a walk with it.
        if (movePath && movePath->IsActive()) heldMove();
      } else {
        SendHeroAction(0, hero->m_dir, 0);
      }
      break;
    case 3:
    case 18:
      OnMapClick(map, mouseX, mouseY, click);
      break;
    case 4:
      // Attacking uses mode 2, so bit 0x02 alone does not end it as it does for a walking hero.
      if (CheckCanAct(2))
        OnMapClick(map, mouseX, mouseY, click);
      else
        SendHeroAction(0, hero->m_dir, 0);
      break;
    case 8: {
      // Without a record for the selected skill, clicks are ignored during this state.
      const SkillRecord* record = FindSkill(g_skillTable, static_cast<uint16_t>(SelectedSkillId()));
      if (!record) break;
      if (restrictions & 0x1D) {
        // Ends the action but keeps the markers and the chosen skill, unlike bit 0x40 below, which
        // drops them all.
        SendHeroAction(0, hero->m_dir, 0);
      } else if (restrictions & 0x40) {
        SendHeroAction(0, hero->m_dir, 0);
        ClearAttackTarget();
        ClearSkillTarget();
        MainMenu::SetCurrentSkill(-1);
      } else {
        OnMapClick(map, mouseX, mouseY, click);
      }
      break;
    }
    case 6:
      ClearAttackTarget();
      ClearSkillTarget();
      if (g_mainMenu) g_mainMenu->OpenRevive();
      ClearStateIcons();
      break;
    case 9:
    case 10:
    case 11:
    case 13:
      ClearAttackTarget();
      ClearSkillTarget();
      NpcMenuHolder::Update(npcMenus);
      break;
    default:
      break;
  }
}

void Character::MoveItem(int fromPlace, int fromSlot, int toPlace, int toSlot) {
  if (fromPlace == toPlace && fromSlot == toSlot) return;
  // Place 245 is read from activeList, not from the field named bag. Any other place gives no
  // container, and the move is then ignored.
  auto slotsOf = [&](int place) -> ItemSlots* {
    if (place == 245) return activeList ? activeList->m_slots : nullptr;
    if (place == 255) return warehouse ? warehouse->m_slots : nullptr;
    return nullptr;
  };
  ItemSlots* from = slotsOf(fromPlace);
  ItemSlots* to = slotsOf(toPlace);
  if (!from || !to) return;
  Item* item = from->GetAtSlot(fromSlot);
  if (!item) return;
  Item* other = to->GetAtSlot(toSlot);
  // Only a move within one container changes the cells here; between containers they stay as they
  // are and only the request goes out.
  if (from == to && toSlot >= 0 && toSlot < to->m_capacity) {
    // Exchanged here at once; the server's answer confirms it.
    from->m_cells[fromSlot] = other;
    from->m_cells[toSlot] = item;
    // Each item stores its own cell number, which must match the array. Moving from cell 3 to 7
    // gives the moved item 7 and the displaced one 3; an empty target just empties cell 3.
    if (other) other->m_slot = static_cast<uint16_t>(fromSlot);
    item->m_slot = static_cast<uint16_t>(toSlot);
  }
  if (activeSet != 0) return;
  // An exchange names both items by serial and place and needs no cell; a move to an empty cell
  // has no second item, so it sends the cell number instead.
  if (other) {
    uint8_t payload[10];
    PutU32(payload, item->m_serial);
    payload[4] = item->m_place;
    PutU32(payload + 5, other->m_serial);
    payload[9] = other->m_place;
    SendCharacterRequest(73, 54, payload, sizeof payload);
  } else {
    SendItemMove(item->m_serial, item->m_place, toPlace, static_cast<uint8_t>(toSlot));
  }
}
