// A received frame's payload read field by field. A field that lies past
// the payload reads as zero and a text stops at the payload's end, so a
// short message is never overrun.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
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

  // Fields that take part in arithmetic, read in a wider type and clamped
  // where they are stored, so no value from the wire can overflow.
  // A tile coordinate as pixels (64 to a tile): no map reaches past 65,535 tiles.
  int32_t TilePixels(size_t at) const {
    int64_t tile = I32(at);
    if (tile < 0) tile = 0;
    if (tile > kMaxTile) tile = kMaxTile;
    return static_cast<int32_t>(tile * 64);
  }
  // A time in tenths of a second (signed) as milliseconds; a negative time
  // is none.
  int32_t TenthsAsMs(size_t at) const {
    int64_t tenths = I32(at);
    return tenths <= 0 ? 0 : ClampToI32(tenths * 100);
  }
  // A state's time: a signed 64-bit count of 40 ms steps, kept within the
  // range whose milliseconds fit in 64 bits.
  int64_t StateSteps(size_t at) const {
    const int64_t steps = static_cast<int64_t>(U32(at) | static_cast<uint64_t>(U32(at + 4)) << 32);
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max() / 40;
    return steps > kMax ? kMax : steps < -kMax ? -kMax : steps;
  }
  // A map position in pixels (signed on the wire) kept on the map: no map
  // reaches past 65,535 tiles of 64 pixels.
  int32_t MapPixel(size_t at) const {
    const int32_t v = I32(at);
    return v < 0 ? 0 : v > kMaxTile * 64 ? static_cast<int32_t>(kMaxTile * 64) : v;
  }
  // A signed value shown as its sign and its size (yin and yang): the
  // bottom of the range is read one higher, so that its size is a value.
  int32_t SignedSize(size_t at) const { return SignedSizeOf(I32(at)); }
  static int32_t SignedSizeOf(int32_t v) { return v == std::numeric_limits<int32_t>::min() ? -std::numeric_limits<int32_t>::max() : v; }
  // A count (signed on the wire) kept within 0..max.
  int32_t Count(size_t at, int32_t max) const {
    int32_t n = I32(at);
    return n < 0 ? 0 : n > max ? max : n;
  }

  static constexpr int64_t kMaxTile = 65535;
  static int32_t ClampToI32(int64_t v) {
    if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
  }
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

// The change between two values of the wire (money, points), clamped.
inline int32_t WireDifference(int32_t now, int32_t before) {
  return CharacterPayload::ClampToI32(static_cast<int64_t>(now) - before);
}

// part / whole in percent, capped at 100 (a part above its whole is full);
// a whole of 0 counts as full.
inline int CappedPercent(uint64_t part, uint64_t whole) {
  if (whole == 0 || part >= whole) return 100;
  return static_cast<int>(part * 100 / whole);
}

// Builds a request in a zeroed 1,024-byte buffer and sends it over the game
// connection: the payload's `length` bytes as written by `fill`.
void SendCharacterRequest(uint8_t main, uint8_t sub, const void* payload, size_t length);
