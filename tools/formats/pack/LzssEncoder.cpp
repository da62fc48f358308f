/*
 * Packs a buffer by collecting the items of GreedyParse in a small group, written out when its
 * eight flags are used or the input ends.
 */
#include "tools/formats/pack/LzssEncoder.h"

#include "tools/formats/pack/MatchTree.h"

std::vector<uint8_t> LzssEncode(const uint8_t* data, size_t size) {
  std::vector<uint8_t> out;
  out.reserve(size / 2 + 16);
  // One flag byte and eight items of up to two bytes.
  uint8_t group[17];
  unsigned used = 1;
  unsigned bit = 0;
  group[0] = 0;
  auto item = [&] {
    if (++bit == 8) {
      out.insert(out.end(), group, group + used);
      group[0] = 0;
      used = 1;
      bit = 0;
    }
  };
  packfmt::GreedyParse<18>(
      data, size, false,
      [&](uint8_t c) {
        group[0] |= static_cast<uint8_t>(1u << bit);
        group[used++] = c;
        item();
      },
      [&](unsigned length, unsigned position, unsigned /*r*/) {
        group[used++] = static_cast<uint8_t>(position & 0xFF);
        // Position 0xABC with length 18 gives the bytes BC and AF.
        group[used++] = static_cast<uint8_t>(((position >> 4) & 0xF0) | (length - 3));
        item();
      });
  if (used > 1) out.insert(out.end(), group, group + used);
  return out;
}
