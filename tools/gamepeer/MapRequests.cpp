/*
 * Decodes one walk leg, refusing a frame unless its body is exactly 9 bytes, with each coordinate
 * low byte first.
 */
#include "tools/gamepeer/MapRequests.h"

namespace gamepeer {

bool ReadMoveLeg(const Frame& f, MoveLeg* out) {
  if (f.main != 65 || f.sub != 4 || f.body.size() != 9) return false;
  auto u16 = [&](size_t at) { return static_cast<uint16_t>(f.body[at] | f.body[at + 1] << 8); };
  out->running = f.body[0];
  out->fromX = u16(1), out->fromY = u16(3), out->toX = u16(5), out->toY = u16(7);
  return true;
}

}  // namespace gamepeer
