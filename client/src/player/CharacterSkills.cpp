// Skill use and casting: the selected shortcut's skill tested, aimed and
// requested (65/24, 65/39), approached when out of range, repeated on the
// same target, and released from the hero's cast animation (65/23).
#include "client/src/data/skillList.h"
#include "client/src/map/map.h"
#include "client/src/map/mapPlayer.h"
#include "client/src/player/Character.h"

void Character::UseSkill(int, int, int, int) {}
bool Character::UseItemSkill(uint32_t) { return false; }
bool Character::CanCastSkill(MapObj*, int) { return false; }
void Character::CastAtTarget(int) {}
bool Character::UpdateSkillCast() { return false; }
void Character::AutoRepeatSkill() {}
void Character::ReleaseCast() {}
int Character::GetSkillRange(const MapObj*, int) const { return -1; }
bool Character::IsInAttackRange(const MapObj*) const { return false; }
bool Character::IsSkillAllowedOnTarget(const SkillRecord*, int, uint8_t) { return false; }
bool Character::IsHostileNear(const SkillRecord*) const { return true; }
int Character::MountStateAllows(int) const { return -1; }
bool Character::CheckRideForSkill(const SkillRecord*) { return true; }
bool Character::CheckRideForAttack() { return true; }
int Character::SelectedSkillId() const { return 0; }

void Character::RaiseGatherLevel(int skillNumber, int level) {
  int which = -1;  // 0 mining, 1 herbs, 2 wood
  if (skillNumber >= 31 && skillNumber <= 36) which = 2;
  else if (skillNumber >= 37 && skillNumber <= 42) which = 1;
  else if (skillNumber >= 43 && skillNumber <= 48) which = 0;
  if (which < 0 || level <= gatherLevels[which]) return;
  gatherLevels[which] = static_cast<uint8_t>(level);
}
