// The hero's restrictions as the map's state messages reach them. Kept
// minimal until the hero's actions are built: the bits are kept and the
// call is recorded.
#include "client/src/core/ServiceCalls.h"
#include "client/src/player/Character.h"

void Character::SetRestrictions(uint32_t bits) {
  restrictions = static_cast<uint8_t>(bits);
  RecordServiceCall("Character::SetRestrictions %u", bits);
}
