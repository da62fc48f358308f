// The skill messages (main 77): the learned skills, learning and forgetting,
// every cast announced on the map (which confirms the character's own), hits,
// and skill levels and proficiency.
#include "client/src/player/Character.h"

bool Character::OnSkillPacket(const uint8_t*, size_t) { return false; }
