// The basic auto-play step: one call a frame while basic auto-play runs.
// Every count here is a count of frames; times are clock readings compared
// as unsigned differences.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "client/src/data/StateList.h"
#include "client/src/data/skillList.h"
#include "client/src/map/MoveTarget.h"
#include "client/src/map/map.h"
#include "client/src/map/mapMOB.h"
#include "client/src/map/mapPlayer.h"
#include "client/src/net/protocol.h"
#include "client/src/player/Character.h"
#include "client/src/player/ClientItemBase.h"
#include "client/src/player/ItemList.h"
#include "client/src/player/ItemTemplate.h"
#include "client/src/windows/pets/SlaveRecord.h"
#include "client/src/windows/autoplay/AutoFight.h"
#include "client/src/windows/chat/TeamMenu.h"
#include "client/src/windows/hud/HudCommon.h"
#include "client/src/windows/hud/MainMenu.h"
#include "client/src/windows/hud/ObjInfoMenu.h"
#include "client/src/windows/hud/SkillsMenu.h"
#include "client/src/windows/hud/SystemConfig.h"
#include "platform/sys/clock.h"

namespace {
// Tick compares with a plain greater-than, so the nudge comes on the 251st counted frame.
constexpr uint32_t kNudgeFrames = 250;
constexpr uint16_t kRestPillState = 6008;
constexpr uint32_t kStuckCheckMs = 2000;
constexpr int kStuckDistance = 40;

// The path pointer is cleared right after the free so that nothing reads the released path. The
// attack target goes with it, which leaves the hero idle before a new MoveTo.
void DropMoveAndAttack(Character* c) {
  MoveTarget::Free(c->movePath);
  c->movePath = nullptr;
  c->ClearAttackTarget();
}

// The target may be null; the info menu's selection is cleared either way. The character's
// selectedObject stays as it was, so a caller that wants another target must still set one.
void DetachInfoPanel(MapObj* target) {
  if (target) target->ClearInfoPanel();
  ObjInfoMenu::Select(nullptr);
}

// Unsigned whole-number arithmetic, rounded down: a maximum of 1999 at 50 percent gives 99950 /
// 100 = 999. The product is 32 bits wide, so at 100 percent the maximum may go up to 42,949,672.
uint32_t AutoFightTickPercent(int32_t maximum, int percent) {
  return static_cast<uint32_t>(maximum) * static_cast<uint32_t>(percent) / 100u;
}

}  // namespace

// Looks for the state by its record id and answers false without a hero or a state list. Tick
// holds back another pill as long as this is true.
bool AutoFight::HasRestPillState() const {
  const MapObj_Player* hero = g_character ? g_character->hero : nullptr;
  if (!hero || !hero->m_states) return false;
  for (int i = 0; i < hero->m_states->Count(); ++i) {
    const StateIcon* s = hero->m_states->At(i);
    if (s && s->m_record && s->m_record->id == kRestPillState) return true;
  }
  return false;
}

// Unlike the pill check this goes by the state's name, compared byte for byte, so the text here
// must match the state table's name exactly.
bool AutoFight::IsResting() const {
  const MapObj_Player* hero = g_character ? g_character->hero : nullptr;
  if (!hero || !hero->m_states) return false;
  for (int i = 0; i < hero->m_states->Count(); ++i) {
    const StateIcon* s = hero->m_states->At(i);
    if (s && s->m_record && s->m_record->name && std::strcmp(s->m_record->name, "调息") == 0) return true;
  }
  return false;
}

// The time is renewed even without a character; the position then keeps its old value.
void AutoFight::StoreStuckBaseline() {
  stuckCheckTime = plat::TimeGetTime();
  if (g_character) stuckCheckX = g_character->x, stuckCheckY = g_character->y;
}

// A target counts only if it is of kind 2, has HP left and is not the hero. On failure the panel
// is detached but selectedObject is left for AcquireTarget to judge.
bool AutoFight::HasValidTarget() {
  Character* c = g_character;
  MapObj* target = c ? c->selectedObject : nullptr;
  if (!target) return false;
  if (target->m_kind == 2 && target->m_hp > 0 && target != c->hero) return true;
  DetachInfoPanel(target);
  return false;
}

// With excludedId 0 a living target other than the hero is kept. Passing the current target's own
// id defeats that early return and forces a new search, which is how Tick leaves a target the hero
// cannot reach.
void AutoFight::AcquireTarget(uint32_t excludedId) {
  Character* c = g_character;
  if (!c || !c->map) return;
  MapObj* target = c->selectedObject;
  // A fallen target is given up too: the hero would otherwise wait on it
  // until the server takes the body away.
  if (target && target != c->hero && target->m_id != excludedId && target->m_hp > 0) return;
  target = c->map->FindNearestEnemy(excludedId);
  // The result may be null. That empties the selection, and Tick then takes its way back to the
  // start point.
  c->selectedObject = target;
  if (target)
    target->AttachInfoPanel();
  else
    ObjInfoMenu::Select(nullptr);
}

// Measures how far the hero got while in state 1 or 2. Any other state renews the baseline, so
// time spent in it does not count towards the check.
bool AutoFight::IsStuck() {
  Character* c = g_character;
  if (!c || !c->hero) return false;
  const uint8_t st = c->hero->m_state;
  if (st != 1 && st != 2) {
    StoreStuckBaseline();
    return false;
  }
  const uint32_t now = plat::TimeGetTime();
  if (now - stuckCheckTime <= kStuckCheckMs) return false;
  const double dx = c->x - stuckCheckX, dy = c->y - stuckCheckY;
  // The distance is cut to a whole number before the comparison: an offset of 24 and 32 gives 40
  // and is stuck, 30 and 30 gives 42 and is not.
  const bool stuck = static_cast<int>(std::sqrt(dx * dx + dy * dy)) <= kStuckDistance;
  // Renewed after either answer, so the next verdict needs another full interval.
  StoreStuckBaseline();
  return stuck;
}

// Takes the first entry from depth on that is learned, off cooldown, affordable and past its own
// delay, and makes it the current skill. It does not cast; the caller must follow a true result
// with UseSkill.
bool AutoFight::TryComboSkill(int depth) {
  for (; depth < static_cast<int>(combo.size()) && depth < comboLimit; ++depth) {
    const ComboSkillEntry& e = combo[static_cast<size_t>(depth)];
    if (!SkillsMenu::FindSkillById(e.skillId)) continue;
    const SkillRecord* record = FindSkill(g_skillTable, e.skillId);
    if (record && g_character->IsCoolingDown(record)) continue;
    // The cost may be stored negative, so its absolute value is used. An entry without a record
    // costs 0 and skips the cooldown check.
    const uint32_t cost = record ? static_cast<uint32_t>(std::abs(static_cast<int>(record->manaCost))) : 0;
    if (static_cast<uint32_t>(g_character->vitals[3]) < cost) continue;
    // The delay is in seconds. With a delay of 3 the entry is still skipped at 3000 ms and passes
    // at 3001.
    if (plat::TimeGetTime() - skillUseTime[e.slot] <= static_cast<uint32_t>(skillDelay[e.slot]) * 1000u) continue;
    MainMenu::SetCurrentSkill(static_cast<int>(e.number));
    return true;
  }
  return false;
}

// The combination goes first; the plain attack is set up only when no entry is ready. The
// character is not checked here, as Tick has already done so.
void AutoFight::Attack() {
  Character* c = g_character;
  if (!combo.empty() && TryComboSkill(0)) {
    c->UseSkill(0, 0, 1, 0);
    return;
  }
  MapObj* target = c->selectedObject;
  if (!target) return;
  if (c->attackTarget)
    c->attackTarget->SetObject(2, static_cast<int32_t>(target->m_id));
  else
    c->attackTarget = MouseTarget::Create(c->map, 2, target->m_id);
}

void AutoFight::Tick() {
  Character* c = g_character;
  if (!c) return;
  // 1. Map guard.
  if (c->mapIndex != startMap) {
    Stop();
    return;
  }
  MapObj_Player* hero = c->hero;
  // 2. Nudge a hero that hangs on its target.
  if (hero && hero->m_state != 6) ++stuckTicks;
  if (stuckTicks > kNudgeFrames) {
    MapObj* target = c->selectedObject;
    if (target && target->m_infoPanel && hero) {
      DropMoveAndAttack(c);
      DetachInfoPanel(target);
      // Each offset lies between -3 and 4: a remainder of 0 gives 4, a remainder of 7 gives -3.
      const int dy = 4 - std::rand() % 8;
      const int dx = 4 - std::rand() % 8;
      c->MoveTo(hero->m_x + dx, hero->m_y + dy, c->IsRunning(), true);
    }
    // Reset even if no nudge was possible, so the next attempt is a full count away.
    stuckTicks = 0;
  }
  // 3. Rest pill.
  if (autoTiaoXiDan && !HasRestPillState() && c->activeList) {
    // Template 35101 is used up before 35102 is tried. An item without a template skips the job
    // and cooldown checks.
    Item* pill = c->activeList->FindByTemplate(35101);
    if (!pill) pill = c->activeList->FindByTemplate(35102);
    const ItemTemplate* t = pill ? pill->m_template : nullptr;
    if (pill && (!t || ItemTemplate::IsJobAllowed(t)) && !(t && c->IsGroupCoolingDown(t->DelayType)))
      c->UseItem(pill->m_serial, 1);
  }
  TeamPanel* panel = TeamPanel::Instance();
  std::vector<PetRow>& rows = TeamPanel::PetRows();
  // 4. A rested pet goes back to fight at 90 % of its HP.
  if (!rows.empty() && panel && panel->modeImage == 3 &&
      static_cast<double>(rows[0].hp) >= 0.9 * static_cast<double>(rows[0].maxHp)) {
    TeamMenu::SetPetMode(petAttack);
    // The image is the mode plus one, as in step 6, where mode 2 goes with image 3. Setting it
    // here keeps this step from repeating on the next frame.
    panel->modeImage = static_cast<uint8_t>(petAttack + 1);
  }
  // 5. One revival of the auto pet a run.
  const auto* pet = autoPet ? static_cast<const SlaveRecord*>(c->FindPet(static_cast<int32_t>(autoPet))) : nullptr;
  if (pet && pet->dead && petAutoRelive && !petReviveSent) {
    // The fee is 100 per pet level, so level 30 needs 3000. The sent flag is set only after the
    // request goes out, so too little money means another try on a later frame.
    if (c->activeList && c->activeList->m_money >= static_cast<int64_t>(pet->Level()) * 100) {
      uint8_t body[4];
      PutU32(body, autoPet);
      hud::Send(78, 28, body, 4);
      petReviveSent = 1;
    }
  }
  // 6. A weak pet rests.
  SystemConfig* cfg = SystemConfig::Instance();
  if (!rows.empty() && panel && static_cast<uint32_t>(rows[0].hp) < AutoFightTickPercent(rows[0].maxHp, cfg->petRedPos) &&
      petCure == 0 && panel->modeImage != 3) {
    TeamMenu::SetPetMode(2);
    panel->modeImage = 3;
  }
  // 7. Rest with the rest skill when HP or MP is low.
  const bool resting = IsResting();
  if (renew == 1 && !resting &&
      (static_cast<uint32_t>(c->vitals[1]) < AutoFightTickPercent(c->vitals[2], cfg->autoRedPos) ||
       static_cast<uint32_t>(c->vitals[3]) < AutoFightTickPercent(c->vitals[4], cfg->autoBluePos))) {
    if (const int skill = FindSkillTab()) {
      const LearnedSkill* learned = FindLearnedSkill(c->learnedSkills, static_cast<uint16_t>(skill));
      if (learned) MainMenu::SetCurrentSkill(learned->slot);
      c->UseSkill(0, 0, 1, 0);
    } else {
      // Without a rest skill the option switches itself off; otherwise low HP or MP would end
      // every later frame here and the hero would not fight.
      renew = 0;
    }
    return;
  }
  // 8. Wait while resting until full.
  if (resting && (c->vitals[1] != c->vitals[2] || c->vitals[3] != c->vitals[4])) return;
  // 9. Target.
  if (!HasValidTarget()) AcquireTarget(0);
  // IsStuck stands first so that it runs even without a target and keeps its baseline current.
  if (IsStuck() && c->selectedObject) AcquireTarget(c->selectedObject->m_id);
  // 10. Fight.
  if (c->selectedObject) {
    // Marks that there was a target since the last walk back. Step 11 clears it, so the hero is
    // sent home once and not again on each idle frame.
    returned = 1;
    Attack();
  }
  // 11. Back to the start point when nothing is left.
  if (!c->selectedObject && hero && (hero->m_x != startX || hero->m_y != startY) && returned) {
    returned = 0;
    DropMoveAndAttack(c);
    c->MoveTo(startX, startY, true, true);
  }
}
