// A cast waiting for the server's answer, held in the character's
// `pendingCasts`. Kept empty until skill use is built.
#pragma once
#include <cstdint>

struct PendingCast {
  int32_t skillId = 0;
  int32_t target = 0;
  uint32_t time = 0;
};
