// The ghost state panel the HUD shows while the hero carries one of the
// ghost states 9706..9713. Kept minimal until the world activities are
// built: the panel records which state it shows.
#pragma once
#include <cstdint>

class GhostStateComp {
 public:
  static void Create(uint16_t stateId);
  static void Destroy(uint16_t stateId);
  // The state of the panel on show; 0 when none.
  static uint16_t Shown();
};
