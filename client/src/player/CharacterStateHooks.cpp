// The hero's restrictions as the map's state messages set them; the hero's
// actions read them through HasRestriction and CheckCanAct.
#include "client/src/player/Character.h"

void Character::SetRestrictions(uint32_t bits) {
  restrictions = static_cast<uint8_t>(bits);
}
