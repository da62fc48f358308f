// The hero's restrictions, state icons and relation requests as the map's
// state messages reach them. Kept minimal until the hero's actions are
// built: the restriction bits are kept and every call is recorded.
#include "client/src/core/ServiceCalls.h"
#include "client/src/player/Character.h"

void Character::SetRestrictions(uint32_t bits) {
  restrictions = static_cast<uint8_t>(bits);
  RecordServiceCall("Character::SetRestrictions %u", bits);
}

void Character::RefreshStateIcons() { RecordServiceCall("Character::RefreshStateIcons"); }

// Asked every frame while the relation is unknown: nothing to record.
void Character::RequestRelation(MapObj*) {}
