// Values and transforms the client and the game server agree on. This is
// the only place they are defined; tools/gamepeer uses the same header, and
// docs/protocol.md writes them down.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

// Checked by the server on every new connection; the greeting 1/0 echoes it.
inline constexpr uint32_t kProtocolConstant = 0x20261214;

// The connection key every TCP connection (and the UDP client) starts with,
// until the greeting 1/0 hands out the key for the rest of the connection.
inline constexpr uint16_t kInitialKey = 0x6A3C;

inline constexpr uint16_t kFrameTag = 0x1234;      // plain frame
inline constexpr uint16_t kScrambledTag = 0x3412;  // scrambled frame
inline constexpr size_t kFrameHeaderSize = 8;      // tag, length, key field, main, sub
inline constexpr size_t kFrameOverhead = 10;       // header and trailer
inline constexpr size_t kSendBufferSize = 1024;    // buffers the game's senders build in

// Little-endian fields of frames and datagrams.
inline uint16_t GetU16(const void* p) {
  const auto* b = static_cast<const uint8_t*>(p);
  return static_cast<uint16_t>(b[0] | (b[1] << 8));
}
inline uint32_t GetU32(const void* p) {
  const auto* b = static_cast<const uint8_t*>(p);
  return b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
}
inline void PutU16(void* p, uint16_t v) {
  auto* b = static_cast<uint8_t*>(p);
  b[0] = static_cast<uint8_t>(v);
  b[1] = static_cast<uint8_t>(v >> 8);
}
inline void PutU32(void* p, uint32_t v) {
  auto* b = static_cast<uint8_t*>(p);
  b[0] = static_cast<uint8_t>(v);
  b[1] = static_cast<uint8_t>(v >> 8);
  b[2] = static_cast<uint8_t>(v >> 16);
  b[3] = static_cast<uint8_t>(v >> 24);
}

// Fields of a frame held in memory.
inline uint16_t FrameTag(const void* f) { return GetU16(f); }
inline uint16_t FrameLength(const void* f) { return GetU16(static_cast<const uint8_t*>(f) + 2); }
inline uint16_t FrameKeyField(const void* f) { return GetU16(static_cast<const uint8_t*>(f) + 4); }
inline uint8_t FrameMain(const void* f) { return static_cast<const uint8_t*>(f)[6]; }
inline uint8_t FrameSub(const void* f) { return static_cast<const uint8_t*>(f)[7]; }
inline size_t FrameSize(const void* f) { return FrameLength(f) + kFrameOverhead; }
inline uint16_t FrameTrailer(const void* f) { return GetU16(static_cast<const uint8_t*>(f) + 8 + FrameLength(f)); }
inline uint8_t* FrameBody(void* f) { return static_cast<uint8_t*>(f) + kFrameHeaderSize; }
inline const uint8_t* FrameBody(const void* f) { return static_cast<const uint8_t*>(f) + kFrameHeaderSize; }

// Writes a frame header (tag 0x1234, key field 0) into the buffer.
inline void WriteFrameHeader(void* f, uint16_t length, uint8_t main, uint8_t sub) {
  auto* b = static_cast<uint8_t*>(f);
  PutU16(b, kFrameTag);
  PutU16(b + 2, length);
  PutU16(b + 4, 0);
  b[6] = main;
  b[7] = sub;
}

// The scramble of TCP frames (tag 0x3412). It covers bytes 6 to length + 9
// (main, sub, body, trailer) and is selected by value = key field XOR length:
// byte 6 + i is XORed with the high byte of s(i), where s(0) = value * 0x9E3B
// + 0x7F4A and s(i + 1) = s(i) * 0x6255 + 0x3619 + value, all modulo 2^16.
// Applying it twice restores the bytes; the tag is changed by the caller.
inline void ScrambleFrameBytes(uint8_t* frame, uint16_t value) {
  size_t n = static_cast<size_t>(FrameLength(frame)) + 4;
  uint8_t* p = frame + 6;
  uint16_t s = static_cast<uint16_t>(value * 0x9E3Bu + 0x7F4Au);
  for (size_t i = 0; i < n; ++i) {
    p[i] ^= static_cast<uint8_t>(s >> 8);
    s = static_cast<uint16_t>(s * 0x6255u + 0x3619u + value);
  }
}

// Restores a received 0x3412 frame in place; the tag becomes 0x1234.
inline void UnscrambleFrame(uint8_t* frame) {
  ScrambleFrameBytes(frame, static_cast<uint16_t>(FrameKeyField(frame) ^ FrameLength(frame)));
  PutU16(frame, kFrameTag);
}

// What a sender writes before a frame leaves: the key field, the trailer
// (the connection key) and, when asked, the scramble (tag 0x3412). The
// buffer must hold length + 10 bytes.
inline void SealFrame(uint8_t* frame, uint16_t key, uint16_t keyField, bool scramble) {
  PutU16(frame + 4, keyField);
  PutU16(frame + 8 + FrameLength(frame), key);
  if (scramble) {
    ScrambleFrameBytes(frame, static_cast<uint16_t>(keyField ^ FrameLength(frame)));
    PutU16(frame, kScrambledTag);
  }
}

// The scramble of datagram frames, keyed by the frame's own trailer: main,
// sub and body are XORed with ((i ^ a) + b) ^ (i + a), a and b being the
// two trailer bytes (swapped on odd i); the tag bytes are exchanged.
// Applying it twice restores the frame.
inline void ScrambleUdpFrame(uint8_t* f) {
  uint16_t length = FrameLength(f);
  uint8_t t0 = f[8 + length];
  uint8_t t1 = f[9 + length];
  size_t n = static_cast<size_t>(length & 0x7FFF) + 2;
  for (size_t i = 0; i < n; ++i) {
    uint8_t ib = static_cast<uint8_t>(i);
    uint8_t a = (i & 1) ? t1 : t0;
    uint8_t b = (i & 1) ? t0 : t1;
    f[6 + i] ^= static_cast<uint8_t>(static_cast<uint8_t>((ib ^ a) + b) ^ static_cast<uint8_t>(ib + a));
  }
  uint8_t t = f[0];
  f[0] = f[1];
  f[1] = t;
}

// "NOOP" in any letter case: keep-alive bytes between frames.
inline bool IsNoop(const uint8_t* p) {
  return (p[0] | 0x20) == 'n' && (p[1] | 0x20) == 'o' && (p[2] | 0x20) == 'o' && (p[3] | 0x20) == 'p';
}
