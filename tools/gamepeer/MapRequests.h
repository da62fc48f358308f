// What the client's map windows and walking send, as the server reads it.
#pragma once
#include <cstdint>

#include "tools/gamepeer/GamePeer.h"

namespace gamepeer {

// 65/4 one leg of the hero's walk: 9 bytes.
struct MoveLeg {
  uint8_t running = 0;
  uint16_t fromX = 0, fromY = 0, toX = 0, toY = 0;
};
bool ReadMoveLeg(const Frame& f, MoveLeg* out);

}  // namespace gamepeer
