// The hero's action requests as the player objects call them. The hero's
// actions, targets and casts are built with their own messages; until then
// these record what they are asked.
#include "client/src/core/ServiceCalls.h"
#include "client/src/map/mapObj.h"
#include "client/src/player/Character.h"

void Character::OnAttackFrame(int n) {
  heroReady = 0;
  RecordServiceCall("Character::OnAttackFrame %d", n);
}
void Character::SendPreparedSkill() { RecordServiceCall("Character::SendPreparedSkill"); }
void Character::EndStall() { RecordServiceCall("StallageMenu::EndStall"); }
void Character::AddCastRecord(int skillId, uint32_t target, uint8_t targetKind) {
  RecordServiceCall("Character::AddCastRecord %d %u %u", skillId, target, targetKind);
}
// Asked every frame while an object's relation is unknown: nothing to record.
void Character::RequestRelation(const MapObj*) {}
