// Checksums, the key-stream scramblers built on a small generator, and the
// Base64 decoder.
#pragma once
#include <cstddef>
#include <cstdint>

// The standard CRC-32 (IEEE 802.3); start with 0, feed blocks in order.
uint32_t Crc32Update(uint32_t crc, const void* data, size_t length);

// CRC-16/XMODEM (polynomial 0x1021, initial 0, no reflection, no final
// XOR); null data gives 0.
uint16_t Crc16(const void* data, size_t length);

// 32-bit linear congruential generator; each user owns one (no lock).
class Rng {
 public:
  static constexpr uint32_t kInitialSeed = 1;

  void Seed(uint32_t value) { seed_ = value; }
  // seed = seed x 214,013 + 2,531,011; the result is seed ^ (seed >> 15).
  uint32_t Next();
  // a + Next() mod (b - a + 1) in unsigned arithmetic; a > b swaps the bounds.
  int32_t RandRange(int32_t a, int32_t b);

 private:
  uint32_t seed_ = kInitialSeed;
};

// XORs the data with a generator seeded by the key: little-endian words
// first, then the 1 to 3 tail bytes with the low bytes of one more value.
// The same call scrambles and unscrambles.
void XorKeyStream(void* data, size_t length, uint16_t key);

// *key == 0: scrambles under the CRC-16 of the plain data and stores that
// key in *key; true. Otherwise unscrambles under *key and returns whether
// the CRC-16 of the result equals it.
bool ScrambleWithChecksum(void* data, size_t length, uint16_t* key);

// Decodes Base64 (RFC 4648 alphabet, "=" fill, no line breaks) in groups of
// four characters and writes a NUL after the bytes. Returns the decoded
// byte count, or -1 when the bytes and the NUL do not fit in outputSize.
long Base64Decode(uint8_t* output, size_t outputSize, const char* text, size_t textLength);
