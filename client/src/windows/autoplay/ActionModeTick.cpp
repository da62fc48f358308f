// The advanced decision tick: twice a second (ten times in the nudged hero
// states) it runs the recovery steps (revival, HP, MP, pet, buffs, repair,
// team support); only when none of them acted does it fight, and only when
// there is nothing to fight does it roam.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "client/src/core/PtrArray.h"
#include "client/src/data/StateList.h"
#include "client/src/data/skillList.h"
#include "client/src/map/MoveTarget.h"
#include "client/src/map/map.h"
#include "client/src/map/mapMOB.h"
#include "client/src/map/mapPlayer.h"
#include "client/src/map/tilepak.h"
#include "client/src/net/INetClientMgr.h"
#include "client/src/net/ITCPClient.h"
#include "client/src/net/protocol.h"
#include "client/src/player/Character.h"
#include "client/src/player/ClientItemBase.h"
#include "client/src/player/ItemList.h"
#include "client/src/player/ItemTemplate.h"
#include "client/src/ui/ListBox.h"
#include "client/src/ui/Widgets.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/autoplay/ActionMode.h"
#include "client/src/windows/autoplay/AutoFight.h"
#include "client/src/windows/chat/ChatSystem.h"
#include "client/src/windows/chat/TeamMenu.h"
#include "client/src/windows/hud/HudCommon.h"
#include "client/src/windows/hud/MainMenu.h"
#include "client/src/windows/hud/ObjInfoMenu.h"
#include "client/src/windows/pets/SlaveMenu.h"
#include "client/src/windows/pets/SlaveRecord.h"
#include "platform/sys/clock.h"

namespace {
constexpr uint32_t kTickMs = 500, kNudgedTickMs = 100, kNudgeWalkMs = 10000;
// How long a target may go unhurt before NeedNewTarget gives it up: 8 seconds, or an hour for
// sub-kind 3.
constexpr uint32_t kPatienceMs = 8000, kLongPatienceMs = 3600000;
constexpr int kMaxGivenUp = 10;
constexpr uint16_t kBurstSkill = 2100;
// With one of these in the kEquip slot, RepairEquipment sends a request per worn piece; other
// contents are used once through the slot.
constexpr uint16_t kRepairTools[] = {35105, 35106, 35107, 35045, 50912, 39114};
constexpr uint16_t kCureItem = 35002;

// 255 stands for "no hero", so tests against the state numbers used here simply fail.
uint8_t HeroState(const Character* c) { return c && c->hero ? c->hero->m_state : 255; }

// Multiplies before dividing so that small maxima keep their precision: 250 at 30 percent gives
// 75. At 100 percent the 32-bit product holds for maxima up to 42949672.
uint32_t Percent(int32_t maximum, int percent) {
  return static_cast<uint32_t>(maximum) * static_cast<uint32_t>(percent) / 100u;
}

// A missing slider counts as 0, which makes the Percent threshold 0; no unsigned value is below
// that, so the step stays idle.
int SliderValue(const ActionMode* m, ActionMode::Slider s) { return m->sliders[s] ? m->sliders[s]->value : 0; }

// Callers take 4 as "the slot acted". HealPet also reacts to 1 and 2, and RenewBuffs to 2; a
// missing slot reports 1.
int Acted(SlotBox* slot, int kind, uint32_t id) { return slot ? slot->Use(kind, id, 1) : 1; }

double Distance(int x1, int y1, int x2, int y2) {
  const double dx = static_cast<double>(x1) - x2, dy = static_cast<double>(y1) - y2;
  return std::sqrt(dx * dx + dy * dy);
}

// These lists keep object ids in the pointer fields themselves, so their items must not be
// dereferenced or deleted.
bool Contains(const PtrArray* list, uint32_t id) {
  for (int i = 0; list && i < list->count; ++i)
    if (static_cast<uint32_t>(reinterpret_cast<uintptr_t>(list->items[i])) == id) return true;
  return false;
}

void AddId(PtrArray* list, uint32_t id) { PtrArray::Add(list, reinterpret_cast<void*>(static_cast<uintptr_t>(id))); }

// The attack target: the object the player would have clicked.
MapObj* Target(const Character* c) { return c ? c->selectedObject : nullptr; }

// Selection and info panel change together: a null object also empties the panel, if there is one.
void SetTarget(Character* c, MapObj* object) {
  c->selectedObject = object;
  if (object) {
    object->AttachInfoPanel();
  } else if (ObjInfoMenu* info = ObjInfoMenu::Instance()) {
    info->SetTarget(nullptr);
  }
}

void Walk(Character* c, int x, int y, bool forced) {
  MoveOrder order;
  order.running = c->IsRunning() ? 1 : 0;
  order.x = x, order.y = y;
  order.automatic = 1;
  order.skipChecks = forced ? 1 : 0;
  c->MoveTo(order);
}

// An existing marker is redirected by kind and id; a new one is created only when the character
// has none.
void PointAttackMarker(Character* c, MapObj* target) {
  if (c->attackTarget)
    c->attackTarget->SetObject(target->m_kind, static_cast<int32_t>(target->m_id));
  else
    c->attackTarget = MouseTarget::Create(c->map, target->m_kind, target->m_id);
}

// This cast and the one in SubKind fit kinds 2 and 3 only, so m_kind has to be checked beforehand.
uint8_t MonsterState(const MapObj* o) { return static_cast<const MapObj_Mob*>(o)->m_actionState; }
uint8_t SubKind(const MapObj* o) { return static_cast<const MapObj_Mob*>(o)->m_subKind; }

// The magnitude of a skill's mana cost, truncated.
int ManaCost(const SkillRecord* r) { return r ? static_cast<int>(std::fabs(r->manaCost)) : 0; }

// The skill record's byte that allows a skill in the burst state.
bool BurstUsable(const SkillRecord* r) { return r->param39 != 0; }

// Whether the hero can pay a skill: a skill powered by an item (a treasure's
// skill names its serial) draws on that item's value, any other on the MP.
bool CanPay(const Character* c, const LearnedSkill* learned, const SkillRecord* record) {
  // An owner of -1 marks a skill that no item powers; otherwise owner is the serial looked up in
  // the active item list.
  if (learned->owner != -1)
    return c->activeList && c->activeList->GetItemRecordValue(static_cast<uint32_t>(learned->owner)) >= ManaCost(record);
  return c->vitals[3] >= ManaCost(record);
}

// A player auto-play leaves alone: dead, in the untouchable state 17, or
// flagged by the server's player record.
bool Untouchable(const MapObj_Player* p) { return p->m_state == 6 || p->m_state == 17 || p->m_ghost; }
}  // namespace

void ActionMode::Tick() {
  // An open range question holds back the whole tick, healing included.
  if (rangeQuestion) return;
  Character* c = g_character;
  const uint32_t now = plat::TimeGetTime();
  // Comparing through a signed difference keeps the schedule working when the clock wraps.
  if (static_cast<int32_t>(now - nextTickTime) < 0) return;
  AutoDropAndCollect();
  PruneTargets();
  // HP and revival come before the state checks, so they also run in states 15 and 18 and while a
  // manual action is pending.
  int acted = ReviveAndHealHp() ? 1 : 0;
  // A manual action suspends the rest until the hero is back in state 0. The early return leaves
  // nextTickTime untouched, so the next call checks again at once.
  if (manualAction != 0) {
    if (!c || !c->hero || c->hero->m_state != 0) return;
    if (manualAction == 2) SetStartHere();
    manualAction = 0;
  }
  const uint8_t st = HeroState(c);
  if (c && c->hero && st != 15 && st != 18) {
    // Refreshed on every ordinary tick, so the ten seconds before a nudge count from the last tick
    // outside states 15 and 18.
    lastNudgeWalk = now;
    nextTickTime = now + kTickMs;
    acted += HealMp() ? 1 : 0;
    acted += ManagePet() ? 1 : 0;
    acted += HealPet() ? 1 : 0;
    acted += RenewBuffs() ? 1 : 0;
    acted += RepairEquipment() ? 1 : 0;
    if (Checked(kAdvance) && SupportTeam()) ++acted;
    // The steps above all run even after one has acted; their sum only decides whether to fight.
    // Fight returns true when it found nothing to do, which is what lets Roam run.
    if (acted == 0 && st != 6 && Fight()) Roam();
    return;
  }
  if (c && c->hero && now - lastNudgeWalk > kNudgeWalkMs) {
    // After more than ten seconds in state 15 or 18 the hero is ordered 64 units back on both
    // axes, with the walk checks skipped.
    Walk(c, c->hero->m_x - 64, c->hero->m_y - 64, true);
    lastNudgeWalk = now;
  }
  nextTickTime = now + kNudgedTickMs;
}

void ActionMode::PruneTargets() {
  // Past ten entries the front one is dropped, one per tick, and that object can be chosen again
  // by ChooseTarget.
  if (givenUpTargets->count > kMaxGivenUp) PtrArray::RemoveAt(givenUpTargets, 0);
  Map* map = g_character ? g_character->map : nullptr;
  // Walked from the end so removals do not disturb the indexes to come. Without a map every id is
  // dropped.
  for (int i = groundWatch->count - 1; i >= 0; --i) {
    const uint32_t id = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(groundWatch->items[i]));
    if (!map || !map->FindObjectById(id)) PtrArray::RemoveAt(groundWatch, i);
  }
}

// Handles a dead hero first, then the two HP slots, then the fallback cure. Returns true when
// something was done that should keep this tick from fighting.
bool ActionMode::ReviveAndHealHp() {
  Character* c = g_character;
  if (!c) return false;
  const uint32_t now = plat::TimeGetTime();
  if (HeroState(c) == 6) {
    // Choice 0 sends its request after a minute, choice 1 goes through the death box, and any
    // other choice sends nothing. Without the radio group 0 applies.
    const int way = radios[kReliveWay] ? radios[kReliveWay]->selected : 0;
    if (way == 0) {
      if (now - deathTime >= 60000) {
        if (g_tcpClient) g_tcpClient->sendCommand(64, 20, true, true);
      }
    } else if (way == 1) {
      // The death box's "revive here" button, while it can be used.
      Form* box = hud::FindForm("siwangmsg");
      Component* b2 = box && box->open ? hud::FindComponent(box, "bt2") : nullptr;
      if (b2 && b2->enabled) {
        // Text that is not a number or is negative means no wait; "15" means 15000 ms after death.
        const uint32_t wait = static_cast<uint32_t>(std::max(0, std::atoi(Caption(reviveTime)))) * 1000u;
        if (now - deathTime >= wait) {
          if (g_tcpClient) g_tcpClient->sendCommand(64, 42, true, true);
        }
      }
    }
  } else {
    // Rewritten on each call while the hero is not in state 6, so at death it holds the last tick
    // alive.
    deathTime = now;
  }
  const uint32_t hp = static_cast<uint32_t>(c->vitals[1]);
  const bool low1 = hp < Percent(c->vitals[2], SliderValue(this, kHpPos1));
  const bool low2 = hp < Percent(c->vitals[2], SliderValue(this, kHpPos2));
  bool acted = false;
  // The second slot is tried first; the first slot gets its turn only if the second did not act.
  if (low2 && Acted(slots[kHp2], 1, c->id) == 4) acted = true;
  if (low1 && !acted && Acted(slots[kHp1], 1, c->id) == 4) acted = true;
  if (Checked(kAutoBuyCure) && c->activeList && slots[kHp1]) {
    ItemList* list = c->activeList;
    // The cure is a last resort: it is used once no item of the first HP slot's template is left.
    if (list->CountByTemplate(static_cast<uint32_t>(slots[kHp1]->contentId), true) == 0) {
      if (Item* cure = list->FindByTemplate(kCureItem)) {
        if (!c->CanAct()) return false;
        const ItemTemplate* t = cure->m_template;
        // Only groups 0 to 255 are tested for cooldown; an item without a template gets -1 and
        // skips the test.
        const int group = t ? t->DelayType : -1;
        if (group >= 0 && group <= 255 && c->IsGroupCoolingDown(group)) {
          ChatSystem::ShowSystemMessage("物品冷卻中", 5, 0);
          return false;
        }
        if (c->UseItem(cure->m_serial, 1)) {
          // Using the cure also ends auto-fight.
          AutoFight::Stop();
          if (t && t->ReadyTime > 0) return true;
        }
      }
    }
  }
  return acted;
}

// As with HP, the second slot goes first and the first slot is tried if it did not act.
bool ActionMode::HealMp() {
  Character* c = g_character;
  if (!c) return false;
  const uint32_t mp = static_cast<uint32_t>(c->vitals[3]);
  if (mp < Percent(c->vitals[4], SliderValue(this, kMpPos2)) && Acted(slots[kMp2], 1, c->id) == 4) return true;
  return mp < Percent(c->vitals[4], SliderValue(this, kMpPos1)) && Acted(slots[kMp1], 1, c->id) == 4;
}

// Works in order of urgency: revive the chosen pet, call it out, then bring the pet mode in line.
// At most one of the first two happens per tick, and either returns true to hold back fighting.
bool ActionMode::ManagePet() {
  Character* c = g_character;
  if (!c || !petChoice || petChoice->selected < 0) return false;
  const int petId = petChoice->GetItemValue(petChoice->selected);
  const SlaveRecord* pet = petId > 0 ? static_cast<const SlaveRecord*>(c->FindPet(petId)) : nullptr;
  if (!pet) return false;
  const uint32_t now = plat::TimeGetTime();
  if (Checked(kAutoReliveSlave)) {
    // For three seconds after a revival request the pet counts as busy, so the hero does not start
    // a fight meanwhile. Zero means no request was made yet.
    if (petReviveTime && now - petReviveTime < 3000) return true;
    // Money must exceed a hundred times the pet's level: at level 40, 4000 is not enough and 4001
    // is. Requests are more than 30 seconds apart.
    if (pet->dead && c->activeList && c->activeList->m_money > static_cast<int32_t>(pet->Level()) * 100 &&
        (petReviveTime == 0 || now - petReviveTime > 30000)) {
      uint8_t body[4];
      PutU32(body, static_cast<uint32_t>(petId));
      hud::Send(78, 28, body, sizeof body);
      petReviveTime = now;
      c->ClearAttackTarget();
      MoveTarget::Free(c->movePath);
      // Cleared right after Free so that nothing follows the released path.
      c->movePath = nullptr;
      return true;
    }
  }
  // Calls are at least six seconds apart. A pet that HealPet sent to rest stays in while
  // kAutoRestSlave is checked and petRecalled is set.
  if (Checked(kAutoCallSlave) && (petCallTime == 0 || now - petCallTime >= 6000) &&
      !(petRecalled && Checked(kAutoRestSlave)) && !pet->InBattle() && !pet->dead) {
    SlaveMenu::ToggleBattle(static_cast<uint32_t>(petId));
    petCallTime = now;
    return true;
  }
  // The pet mode of the team panel follows AutoSlaveState.
  const int wanted = petMode ? petMode->selected : -1;
  // Any selected row other than 0 or 1 falls back to row 0. The mode is sent only when it differs,
  // not on every tick.
  const uint8_t row = PetModeMenu::selectedRow < 2 ? PetModeMenu::selectedRow : 0;
  if (wanted >= 0 && wanted <= 2 && PetModeMenu::mode[row] != wanted) TeamMenu::SetPetMode(wanted);
  return false;
}

bool ActionMode::HealPet() {
  PetRow* pet = TeamPanel::GetSelectedEntry();
  if (!pet || pet->hp < 1) return false;
  // With a maximum of 2000 and the slider at 40, the slot is used below 800 HP.
  if (pet->hp < pet->maxHp * SliderValue(this, kPetHpPos) / 100) {
    const int r = Acted(slots[kPetHp], 3, pet->petId);
    // Result 1 sends the pet to rest and sets petRecalled, which stops ManagePet from calling it
    // straight back; result 2 clears the flag.
    if (r == 1 && Checked(kAutoRestSlave)) {
      const int chosen = petChoice && petChoice->selected >= 0 ? petChoice->GetItemValue(petChoice->selected) : 0;
      SlaveMenu::RecallPet(chosen, 1);
      petRecalled = 1;
      return false;
    }
    if (r == 2) petRecalled = 0;
    if (r == 4) return true;
  }
  return pet->mp < pet->maxMp * SliderValue(this, kPetMpPos) / 100 && Acted(slots[kPetMp], 3, pet->petId) == 4;
}

// Uses at most one buff slot per tick. A slot with time 0 has not been used yet and is tried at
// once; the others wait for their entered minutes.
bool ActionMode::RenewBuffs() {
  Character* c = g_character;
  if (!c || !Checked(kAutoAddState)) return false;
  if (Checked(kAutoLimitMap) && c->mapIndex != GetStartMap(false)) return false;
  const uint32_t now = plat::TimeGetTime();
  for (int i = 0; i < 4; ++i) {
    const uint32_t minutes = static_cast<uint32_t>(std::atoi(Caption(buffTimes[i])));
    if (buffTimesUsed[i] != 0) {
      // An entry of 10 makes the buff due once more than 600000 ms have passed since its last use.
      if (static_cast<int32_t>(now - (buffTimesUsed[i] + minutes * 60000u)) <= 0) continue;
      if (HeroState(c) == 15) continue;
    }
    const int r = Acted(slots[kBuff1 + i], 1, c->id);
    if (r == 4) {
      buffTimesUsed[i] = now;
      return true;
    }
    // Result 2 restarts the slot's interval as if it had been used, but lets the tick go on to
    // fight. Results other than 2 and 4 move on to the next slot.
    if (r == 2) {
      buffTimesUsed[i] = now;
      return false;
    }
  }
  return false;
}

bool ActionMode::RepairEquipment() {
  Character* c = g_character;
  const uint32_t now = plat::TimeGetTime();
  if (!c || !c->activeList || static_cast<int32_t>(now - nextRepairTime) < 0) return false;
  SlotBox* tool = slots[kEquip];
  for (Item* piece : c->activeList->m_equip) {
    if (!piece || !Item::UsesDurability(piece)) continue;
    // A piece with a maximum of 50 and the slider at 30 is due at 15 or below.
    if (piece->m_dura > piece->m_maxDura * SliderValue(this, kEquipPos) / 100) continue;
    // Set only when a worn piece is found, so the equipment is looked at every tick until then and
    // a minute later after that.
    nextRepairTime = now + 60000;
    const int toolId = tool ? tool->contentId : 0;
    bool onePiece = false;
    for (uint16_t t : kRepairTools) onePiece = onePiece || toolId == t;
    if (!onePiece) {
      Acted(tool, 1, c->id);
      // One use of the slot ends the search, whereas the listed tools go on through the remaining
      // pieces and leave the tick free for fighting.
      return true;
    }
    if (Item* t = c->activeList->FindByTemplate(static_cast<uint32_t>(toolId))) {
      // Carries the serial of the piece, then that of the tool; the ninth byte stays zero.
      uint8_t body[9] = {};
      PutU32(body, piece->m_serial);
      PutU32(body + 4, t->m_serial);
      hud::Send(64, 65, body, sizeof body);
    }
  }
  return false;
}

// Helps the first member whose slot acts. Members count only if they are on the same map, present
// as an object there and closer than the range.
bool ActionMode::SupportTeam() {
  Character* c = g_character;
  if (!c || !c->map || !c->hero) return false;
  for (const TeamMember& m : TeamMenu::Members()) {
    if (m.id == c->id) continue;
    MapObj* o = c->map->FindObject(1, m.id);
    if (!o || m.mapId != c->mapIndex) continue;
    if (Distance(o->m_x, o->m_y, c->hero->m_x, c->hero->m_y) >= GetRange(false)) continue;
    if (static_cast<MapObj_Player*>(o)->m_state == 6) {
      if (Acted(slots[kTeamDead], 1, m.id) == 4) return true;
      // A dead member is not offered the HP slot, whether or not the revival slot acted.
      continue;
    }
    if (static_cast<uint32_t>(m.hp) < Percent(m.maxHp, SliderValue(this, kTeamHpPos)) &&
        Acted(slots[kTeamHp], 1, m.id) == 4)
      return true;
  }
  return false;
}

// --- fighting

bool ActionMode::CanGather(const MapObj* o) const {
  const Character* c = g_character;
  const uint8_t sub = SubKind(o);
  if (!c || sub < 6 || sub > 8) return false;
  // Sub-kinds 6 to 8 map to entries 0 to 2: an object of sub-kind 7 and level 20 needs
  // gatherLevels[1] of at least 20.
  return c->gatherLevels[sub - 6] >= o->m_level;
}

// Returns true when there is nothing to fight here, sending Tick on to Roam, and false once a
// target is being dealt with. It keeps the current target until NeedNewTarget rejects it.
bool ActionMode::Fight() {
  Character* c = g_character;
  if (!c || !c->hero) return true;
  if (GetStartMap(false) != c->mapIndex && Checked(kAutoGoStart)) return true;
  if (c->hero->m_state == 15) return true;
  int cx = 0, cy = 0;
  GetStartPoint(false, &cx, &cy);
  // When following the team, being farther than the range from the centre counts as nothing to
  // fight, so Roam can walk back.
  if (Checked(kFollowTeam) && Distance(c->hero->m_x, c->hero->m_y, cx, cy) > GetRange(false)) return true;
  const uint32_t now = plat::TimeGetTime();
  if (NeedNewTarget()) {
    ChooseTarget();
    MapObj* t = Target(c);
    if (!t) return true;
    t->AttachInfoPanel();
    if (t->m_kind == 2) {
      trackedDeadline = now + (SubKind(t) == 3 ? kLongPatienceMs : kPatienceMs);
      // The HP at selection is the baseline against which NeedNewTarget judges whether the fight
      // makes progress.
      trackedHp = static_cast<uint32_t>(t->m_hp);
      trackedId = t->m_id;
    }
  }
  MapObj* t = Target(c);
  if (!t) return true;
  // Gatherable objects are approached through the marker and get no burst or skills; without
  // kAdvance they are deselected.
  if ((t->m_kind == 2 || t->m_kind == 3) && IsGatherableObject(t)) {
    if (!Checked(kAdvance))
      SetTarget(c, nullptr);
    else
      PointAttackMarker(c, t);
    return false;
  }
  if (t->m_kind == 2 && UseBurst()) return false;
  UseSkillRotation();
  return false;
}

// Besides answering, this keeps the progress record: it starts tracking a new target, renews the
// deadline of one losing HP, and deselects one that is given up.
bool ActionMode::NeedNewTarget() {
  Character* c = g_character;
  MapObj* t = Target(c);
  if (!t || t->m_relation != 1) return true;
  const int range = GetRange(false);
  // A path longer than twice the range means the target would draw the hero too far away.
  const bool longWalk = c->movePath && c->movePath->PathLength() > 2 * range;
  if (t->m_kind == 1) {
    if (Checked(kFollowTeam)) return true;
    const MapObj_Player* p = static_cast<MapObj_Player*>(t);
    return p->m_state == 6 || p->m_ghost || longWalk;
  }
  if (t->m_kind != 2 && t->m_kind != 3) return false;
  const uint8_t st = MonsterState(t);
  if (st == 5 || st == 6) return true;
  const uint32_t now = plat::TimeGetTime();
  auto track = [&] {
    trackedDeadline = now + (SubKind(t) == 3 ? kLongPatienceMs : kPatienceMs);
    trackedHp = static_cast<uint32_t>(t->m_hp);
    trackedId = t->m_id;
  };
  // Catches a target that was not recorded by Fight, such as one selected by other means; it gets
  // a full deadline from now.
  if (t->m_id != trackedId) {
    track();
    return false;
  }
  const bool late = static_cast<int32_t>(now - trackedDeadline) > 0;
  const bool unhurt = static_cast<uint32_t>(t->m_hp) >= trackedHp;
  // Tracked at 500 HP and still at 500 or more after the deadline, the target is given up. At 499
  // it is kept, and tracking restarts from the lower value below.
  if ((unhurt && late) || longWalk) {
    // Listing the id keeps ChooseTarget from picking the same monster again right away.
    if (t->m_kind == 2) AddId(givenUpTargets, t->m_id);
    trackedDeadline = now + kPatienceMs;
    trackedId = 0;
    SetTarget(c, nullptr);
    return true;
  }
  if (late) track();
  return false;
}

// Finds the nearest candidate of each group, then lets the priority lists decide between groups.
// The old selection is cleared first, so an early return leaves no target and Fight reports
// nothing to do.
void ActionMode::ChooseTarget() {
  Character* c = g_character;
  SetTarget(c, nullptr);
  if (!c || !c->hero || !c->map) return;
  const int range = GetRange(false);
  int cx = 0, cy = 0;
  GetStartPoint(false, &cx, &cy);
  const int hx = c->hero->m_x, hy = c->hero->m_y;
  // Outside the range around the start point no target is picked, which leaves the hero to Roam.
  if (Distance(hx, hy, cx, cy) > range) return;
  const int startMapNow = GetStartMap(false);
  // Slots: players, D (10), C (3), B (2), A (0, 1), gatherable.
  enum { kPlayer, kD, kC, kB, kA, kGather, kSlots };
  MapObj* best[kSlots] = {};
  double dist[kSlots];
  // Also the upper limit: an object 10000 units away or farther is not considered.
  for (double& d : dist) d = 10000;
  const bool advance = Checked(kAdvance);
  const bool players = !Checked(kFollowTeam) && advance && Checked(kAtkPlayer);
  PtrArray* view = c->map->m_drawList;
  for (int i = 0; view && i < view->count; ++i) {
    MapObj* o = static_cast<MapObj*>(view->items[i]);
    if (!o || o == c->hero) continue;
    // Keeps targets inside the area around the start point, not merely near the hero.
    if (startMapNow >= 0 && Checked(kAutoGoStart) && Distance(o->m_x, o->m_y, cx, cy) > range) continue;
    if (o->m_relation != 1) continue;
    if (Checked(kLineBlock) && Barrier::IsLineBlocked(c->map->m_barrier, GeoPoint{hx, hy}, GeoPoint{o->m_x, o->m_y}))
      continue;
    const double d = Distance(o->m_x, o->m_y, hx, hy);
    int slot = -1;
    if (o->m_kind == 2 || o->m_kind == 3) {
      const MapObj_Mob* mob = static_cast<const MapObj_Mob*>(o);
      // States 5 and 6 are the ones NeedNewTarget rejects; picking such a monster would mean
      // choosing anew on the next tick.
      if (Contains(givenUpTargets, o->m_id) || !mob->m_name || mob->m_actionState == 5 || mob->m_actionState == 6)
        continue;
      const uint8_t sub = mob->m_subKind;
      if (Checked(kAutoCollect) && IsGatherableObject(o)) {
        // Gatherables do not fall back to a monster group: without kAdvance or the needed level
        // they are skipped.
        if (!advance || !CanGather(o)) continue;
        slot = kGather;
      } else if (sub == 0 || sub == 1) {
        slot = kA;
      } else if (sub == 2) {
        slot = kB;
      } else if (sub == 3) {
        slot = kC;
      } else if (sub == 10) {
        slot = kD;
      } else {
        continue;
      }
    } else if (o->m_kind == 1) {
      const MapObj_Player* p = static_cast<const MapObj_Player*>(o);
      if (!players || Untouchable(p) || o->m_level < 30) continue;
      slot = kPlayer;
    } else {
      continue;
    }
    if (d < dist[slot]) dist[slot] = d, best[slot] = o;
  }
  auto selects = [&](int list, int k) { return priorities[list] && priorities[list]->selected == k; };
  double bestDistance = 10000;
  MapObj* chosen = nullptr;
  // Rank goes before distance. If A at 300 and B at 200 both have rank 1, B wins; a C of rank 2 at
  // 50 is not looked at, since the loop ends with the first rank that yields a target.
  for (int k = 1; k <= 4 && !chosen; ++k) {
    if (selects(0, k) && best[kPlayer]) chosen = best[kPlayer], bestDistance = dist[kPlayer];
    // D shares list 0 with the players, so it replaces a player of the same rank only when
    // strictly nearer.
    const struct {
      int slot, list;
    } groups[] = {{kD, 0}, {kC, 3}, {kB, 2}, {kA, 1}};
    for (const auto& g : groups)
      if (selects(g.list, k) && best[g.slot] && dist[g.slot] < bestDistance)
        chosen = best[g.slot], bestDistance = dist[g.slot];
    // Gathering competes at rank 1 only, by distance. Its id goes on the given-up list at once, so
    // the same object is not chosen again while listed.
    if (k == 1 && best[kGather] && dist[kGather] < bestDistance) {
      chosen = best[kGather];
      AddId(givenUpTargets, chosen->m_id);
    }
  }
  if (chosen) SetTarget(c, chosen);
}

// Enters the burst state when it is wanted and absent, or uses a burst skill while it lasts. False
// leaves the turn to UseSkillRotation.
bool ActionMode::UseBurst() {
  Character* c = g_character;
  const StateList* states = c->hero ? c->hero->m_states : nullptr;
  bool burst = false;
  for (uint16_t s = 5101; s <= 5105 && states; ++s) burst = burst || states->Find(s);
  const uint32_t now = plat::TimeGetTime();
  if (Checked(kAutoBurst) && !burst && now - lastBurstTry > 10000) {
    // Stamped before the conditions are checked, so a failed try also waits out the ten seconds.
    lastBurstTry = now;
    const int n = radios[kAutoBurstLvl] ? radios[kAutoBurstLvl]->selected : 0;
    const LearnedSkill* learned = FindLearnedSkill(c->learnedSkills, kBurstSkill);
    const SkillRecord* record = FindSkill(g_skillTable, kBurstSkill);
    // The level choice counts from 0, so choice 2 asks for 3 rage points.
    if (TeamMenu::HasRagePoints(static_cast<uint32_t>(n + 1)) && learned && !c->IsCoolingDown(record)) {
      // UseSkill is given no skill id, so the skill has to be made current first.
      MainMenu::SetCurrentSkill(learned->slot);
      c->UseSkill(0, 0, 1, 0);
      return true;
    }
  }
  if (burst && Checked(kAutoBurstSkill)) {
    // The first learned skill that the burst state allows.
    for (int i = 0; c->learnedSkills && i < c->learnedSkills->count; ++i) {
      const LearnedSkill* learned = static_cast<const LearnedSkill*>(c->learnedSkills->items[i]);
      const SkillRecord* record = FindSkill(g_skillTable, learned->skillId);
      if (!record || !BurstUsable(record)) continue;
      // The first allowed skill decides alone: if it is cooling down or cannot be paid, later ones
      // are not tried and the ordinary rotation takes over.
      if (c->IsCoolingDown(record) || c->vitals[3] < ManaCost(record)) return false;
      if (learned->owner != -1 && !CanPay(c, learned, record)) return false;
      MainMenu::SetCurrentSkill(learned->slot);
      c->UseSkill(0, 0, 1, 0);
      return true;
    }
  }
  return false;
}

void ActionMode::UseSkillRotation() {
  Character* c = g_character;
  MapObj* target = Target(c);
  const uint32_t now = plat::TimeGetTime();
  for (int i = 0; i < kSkillSlots; ++i) {
    // Starts at the slot after the last one used and wraps round, so early slots do not crowd out
    // later ones.
    const int s = (nextSkillSlot + i) % kSkillSlots;
    SlotBox* slot = slots[kSkill1 + s];
    if (!slot || slot->locked || slot->contentKind != 2 || !slot->contentId) continue;
    const LearnedSkill* learned = FindLearnedSkill(c->learnedSkills, static_cast<uint16_t>(slot->contentId));
    if (!learned) continue;
    const uint32_t interval = static_cast<uint32_t>(std::atoi(Caption(skillIntervals[s]))) * 1000u;
    // Zero means the slot was not used yet and is ready; an entry of 3 means 3000 ms between uses.
    if (skillTimes[s] && static_cast<int32_t>(now - (skillTimes[s] + interval)) < 0) continue;
    const SkillRecord* record = FindSkill(g_skillTable, static_cast<uint16_t>(slot->contentId));
    if (!CanUseSkill(record) || c->IsCoolingDown(record)) continue;
    if (!CanPay(c, learned, record)) continue;
    MainMenu::SetCurrentSkill(learned->slot);
    // While a cast is pending or the hero is in state 8, the skill is made current but not used.
    // Its time and the rotation stay as they were, so the next tick starts from the same slot.
    if (!c->castPending && HeroState(c) != 8) {
      c->UseSkill(0, 0, 1, 0);
      skillTimes[s] = now;
      nextSkillSlot = static_cast<uint8_t>((s + 1) % kSkillSlots);
    }
    return;
  }
  // Reached when no slot was usable; the hero is then sent at the target through the marker alone.
  if (target) PointAttackMarker(c, target);
}

// Drops path and attack target first, then either travels to the start map or takes a random walk
// around the centre.
void ActionMode::Roam() {
  Character* c = g_character;
  const int map = GetStartMap(false);
  if (!c || map == -1) return;
  MoveTarget::Free(c->movePath);
  c->movePath = nullptr;
  c->ClearAttackTarget();
  const uint32_t now = plat::TimeGetTime();
  // The walk below needs a time strictly past nextRoamTime, so the first step comes on a later
  // call.
  if (!roamStarted) nextRoamTime = now, roamStarted = true;
  int cx = 0, cy = 0;
  GetStartPoint(false, &cx, &cy);
  const bool stands = c->hero && c->hero->m_state == 0;
  if (c->map && c->mapIndex != map) {
    if (Checked(kAutoGoStart)) {
      if (static_cast<int32_t>(travelHoldOff - now) < 0) {
        int fx = 0, fy = 0;
        GetStartPoint(true, &fx, &fy);
        // A failed attempt blocks new ones for 20 seconds instead of repeating on every tick.
        if (!c->TravelTo(GetStartMap(true), fx, fy, nullptr, false)) travelHoldOff = now + 20000;
      }
      return;
    }
    // On another map without kAutoGoStart the configured centre does not apply, so auto-fight's
    // own start position is used.
    AutoFight* fight = AutoFight::Instance();
    cx = fight->startX, cy = fight->startY;
  }
  if (!stands || static_cast<int32_t>(now - nextRoamTime) <= 0) return;
  // At least 1, because r is the divisor of the remainders below.
  const int r = std::max(1, GetRange(true));
  const int d1 = std::rand(), d2 = std::rand(), d3 = std::rand(), d4 = std::rand();
  // With r at 200, a first draw of 350 and an odd second one, x is cx + 150. The offset stays
  // within 199 on each axis.
  const int x = cx + (d1 % r) * (d2 % 2 ? 1 : -1);
  const int y = cy + (d3 % r) * (d4 % 2 ? 1 : -1);
  Walk(c, x, y, false);
  nextRoamTime = now + 3000;
}
