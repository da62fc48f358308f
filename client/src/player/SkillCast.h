// A cast of the character's own announced by the server but not yet taken
// as the confirmed cast, held in the character's `pendingCasts`.
#pragma once
#include <cstdint>

struct PendingCast {
  int32_t skillId = 0;
  int32_t target = 0;
  uint8_t targetKind = 0;
  uint32_t time = 0;
};
