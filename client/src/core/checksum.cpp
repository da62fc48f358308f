/*
 * Computes table-driven CRC-32 and CRC-16 checksums, pseudo-random numbers, a reversible XOR
 * scramble and Base64 decoding. ScrambleWithChecksum joins several of these: the CRC-16 of the
 * plain data is both the seed of the XOR stream and the value the unscrambled data is checked
 * against. The lookup tables are constant expressions, so they do not depend on start-up order.
 */
#include "client/src/core/checksum.h"

#include <array>

namespace {

constexpr std::array<uint32_t, 256> MakeCrc32Table() {
  std::array<uint32_t, 256> t{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    t[i] = c;
  }
  return t;
}
constexpr auto kCrc32Table = MakeCrc32Table();

constexpr std::array<uint16_t, 256> MakeCrc16Table() {
  std::array<uint16_t, 256> t{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i << 8;
    for (int k = 0; k < 8; ++k) c = (c & 0x8000) ? (c << 1) ^ 0x1021 : c << 1;
    t[i] = static_cast<uint16_t>(c);
  }
  return t;
}
constexpr auto kCrc16Table = MakeCrc16Table();

// The value of a Base64 character; the fill and strangers count as 0.
constexpr std::array<uint8_t, 256> MakeBase64Table() {
  std::array<uint8_t, 256> t{};
  for (int i = 0; i < 26; ++i) {
    t['A' + i] = static_cast<uint8_t>(i);
    t['a' + i] = static_cast<uint8_t>(26 + i);
  }
  for (int i = 0; i < 10; ++i) t['0' + i] = static_cast<uint8_t>(52 + i);
  t['+'] = 62;
  t['/'] = 63;
  return t;
}
constexpr auto kBase64 = MakeBase64Table();

}  // namespace

// The inversion on entry undoes the one on exit, so data can be summed in pieces: start with 0 and
// pass each result as the next crc.
uint32_t Crc32Update(uint32_t crc, const void* data, size_t length) {
  const auto* p = static_cast<const uint8_t*>(data);
  crc = ~crc;
  for (size_t i = 0; i < length; ++i) crc = kCrc32Table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

uint16_t Crc16(const void* data, size_t length) {
  if (!data) return 0;
  const auto* p = static_cast<const uint8_t*>(data);
  uint16_t crc = 0;
  for (size_t i = 0; i < length; ++i) crc = static_cast<uint16_t>((crc << 8) ^ kCrc16Table[(crc >> 8) ^ p[i]]);
  return crc;
}

uint32_t Rng::Next() {
  seed_ = seed_ * 214013u + 2531011u;
  return seed_ ^ (seed_ >> 15);
}

int32_t Rng::RandRange(int32_t a, int32_t b) {
  if (a > b) {
    int32_t t = a;
    a = b;
    b = t;
  }
  // Both ends can come up: a = -2 and b = 2 give a span of 5, and r = 7 gives -2 + 7 % 5 = 0.
  const uint32_t span = static_cast<uint32_t>(b) - static_cast<uint32_t>(a) + 1u;
  const uint32_t r = Next();
  // The whole 32-bit range has no modulus.
  return static_cast<int32_t>(static_cast<uint32_t>(a) + (span ? r % span : r));
}

void XorKeyStream(void* data, size_t length, uint16_t key) {
  if (!data) return;
  auto* p = static_cast<uint8_t*>(data);
  Rng rng;
  rng.Seed(key);
  size_t i = 0;
  for (; i + 4 <= length; i += 4) {
    uint32_t v = rng.Next();
    p[i] ^= static_cast<uint8_t>(v);
    p[i + 1] ^= static_cast<uint8_t>(v >> 8);
    p[i + 2] ^= static_cast<uint8_t>(v >> 16);
    p[i + 3] ^= static_cast<uint8_t>(v >> 24);
  }
  if (i < length) {
    // A length of 6 draws two numbers, the second giving its low two bytes.
    uint32_t v = rng.Next();
    for (int shift = 0; i < length; ++i, shift += 8) p[i] ^= static_cast<uint8_t>(v >> shift);
  }
}

// A key of 0 scrambles and stores the checksum, which has to be taken before the XOR; another key
// unscrambles first and then compares. When the comparison fails the data stays changed.
bool ScrambleWithChecksum(void* data, size_t length, uint16_t* key) {
  if (!key) return false;
  if (*key == 0) {
    *key = Crc16(data, length);
    XorKeyStream(data, length, *key);
    return true;
  }
  XorKeyStream(data, length, *key);
  return Crc16(data, length) == *key;
}

long Base64Decode(uint8_t* output, size_t outputSize, const char* text, size_t textLength) {
  if (!output || outputSize == 0) return -1;
  size_t n = 0;
  size_t i = 0;
  while (i < textLength && text) {
    // A short last group reads as if filled with "=".
    char c[4] = {'=', '=', '=', '='};
    for (int k = 0; k < 4 && i + k < textLength; ++k) c[k] = text[i + k];
    i += 4;
    const uint32_t a = kBase64[static_cast<uint8_t>(c[0])], b = kBase64[static_cast<uint8_t>(c[1])];
    const uint32_t d2 = kBase64[static_cast<uint8_t>(c[2])], d3 = kBase64[static_cast<uint8_t>(c[3])];
    const size_t count = 1 + (c[2] != '=') + (c[3] != '=');
    // The 1 keeps room for the terminator; on -1 the groups decoded so far stay in output.
    if (n + count + 1 > outputSize) return -1;
    // "TWFu" has the values 19, 22, 5 and 46, which give 77, 97 and 110, or "Man".
    output[n++] = static_cast<uint8_t>(a * 4 + b / 16);
    if (c[2] != '=') output[n++] = static_cast<uint8_t>((b % 16) * 16 + d2 / 4);
    if (c[3] != '=') output[n++] = static_cast<uint8_t>((d2 % 4) * 64 + d3);
  }
  output[n] = 0;
  return static_cast<long>(n);
}
