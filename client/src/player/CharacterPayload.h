// A received frame's payload read field by field. A field that lies past
// the payload reads as zero and a text stops at the payload's end, so a
// short message is never overrun.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "client/src/net/protocol.h"

struct CharacterPayload {
  const uint8_t* bytes = nullptr;
  size_t size = 0;

  // The frame's payload: its declared length, cut to the bytes present.
  static CharacterPayload Of(const uint8_t* frame, size_t frameSize) {
    CharacterPayload p;
    if (frameSize < kFrameHeaderSize) return p;
    p.bytes = frame + kFrameHeaderSize;
    p.size = FrameLength(frame);
    if (p.size > frameSize - kFrameHeaderSize) p.size = frameSize - kFrameHeaderSize;
    return p;
  }
  uint8_t U8(size_t at) const { return at < size ? bytes[at] : 0; }
  uint16_t U16(size_t at) const { return at + 2 <= size ? GetU16(bytes + at) : 0; }
  uint32_t U32(size_t at) const { return at + 4 <= size ? GetU32(bytes + at) : 0; }
  int32_t I32(size_t at) const { return static_cast<int32_t>(U32(at)); }
  // The bytes from `at` on (none past the end) and how many there are.
  const uint8_t* At(size_t at) const { return at < size ? bytes + at : nullptr; }
  size_t Left(size_t at) const { return at < size ? size - at : 0; }
  // Zero-terminated text at `at` of at most `max` bytes.
  std::string Text(size_t at, size_t max) const {
    size_t left = Left(at);
    if (left > max) left = max;
    if (!left) return std::string();
    const uint8_t* p = bytes + at;
    size_t n = 0;
    while (n < left && p[n]) ++n;
    return std::string(reinterpret_cast<const char*>(p), n);
  }
  // `count` bytes at `at` into `out`, zeros for what the payload lacks.
  void Copy(size_t at, void* out, size_t count) const {
    std::memset(out, 0, count);
    size_t left = Left(at);
    if (left) std::memcpy(out, bytes + at, left < count ? left : count);
  }
};

// Builds a request in a zeroed 1,024-byte buffer and sends it over the game
// connection: the payload's `length` bytes as written by `fill`.
void SendCharacterRequest(uint8_t main, uint8_t sub, const void* payload, size_t length);
