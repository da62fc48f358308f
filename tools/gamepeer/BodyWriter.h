// Little-endian writers the message builders lay their payloads out with.
#pragma once
#include <cstdint>
#include <vector>

#include "client/src/net/protocol.h"

namespace gamepeer::body {

inline void U8(std::vector<uint8_t>* b, uint8_t v) { b->push_back(v); }
inline void U16(std::vector<uint8_t>* b, uint16_t v) {
  size_t at = b->size();
  b->resize(at + 2);
  PutU16(b->data() + at, v);
}
inline void U32(std::vector<uint8_t>* b, uint32_t v) {
  size_t at = b->size();
  b->resize(at + 4);
  PutU32(b->data() + at, v);
}
inline void I32(std::vector<uint8_t>* b, int32_t v) { U32(b, static_cast<uint32_t>(v)); }

}  // namespace gamepeer::body
