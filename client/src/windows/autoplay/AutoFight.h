// The auto-play controller as the map sees it. Kept minimal until the
// auto-play issue: its roaming range and centre.
#pragma once
#include <cstdint>

class AutoFight {
 public:
  static AutoFight* Instance();  // the one controller, made on first use
  static void Free();
  uint8_t roamRange = 0;  // 0: no limit; else range x 500 px around the centre
  int32_t roamX = 0, roamY = 0;
  bool running = false;
};
