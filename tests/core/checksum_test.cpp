/*
 * Pins the exact results of the checksums, the random generator, the XOR stream built on it, the
 * checksummed scrambling and the Base64 decoder. Expected values come from fixed vectors or are
 * recomputed beside the call, so a change in any bit shows up.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "client/src/core/checksum.h"

namespace {

TEST(Checksum, KnownVectors) {
  EXPECT_EQ(Crc16("abc", 3), 0x9DD6);
  EXPECT_EQ(Crc16("123456789", 9), 0x31C3);
  EXPECT_EQ(Crc16("", 0), 0);
  EXPECT_EQ(Crc16(nullptr, 5), 0);
  EXPECT_EQ(Crc32Update(0, "123456789", 9), 0xCBF43926u);
  // Passing the first result on as the start value continues the checksum, so data may arrive in
  // pieces.
  EXPECT_EQ(Crc32Update(Crc32Update(0, "1234", 4), "56789", 5), 0xCBF43926u);
}

TEST(Rng, SequenceFollowsTheRecurrence) {
  Rng a, b;
  a.Seed(12345);
  b.Seed(12345);
  uint32_t seed = 12345;
  for (int i = 0; i < 100; ++i) {
    // Unsigned arithmetic wraps modulo 2^32, which the recurrence relies on. The returned value is
    // mixed from the seed, but the unmixed seed carries on.
    seed = seed * 214013u + 2531011u;
    uint32_t expected = seed ^ (seed >> 15);
    EXPECT_EQ(a.Next(), expected);
    EXPECT_EQ(b.Next(), expected);
  }
  Rng fresh1, fresh2;
  EXPECT_EQ(fresh1.Next(), fresh2.Next());
}

TEST(Rng, RandRange) {
  Rng a, b;
  a.Seed(9);
  b.Seed(9);
  for (int i = 0; i < 50; ++i) {
    EXPECT_EQ(a.RandRange(5, 5), 5);
    b.Next();
  }
  EXPECT_EQ(a.Next(), b.Next());  // (5, 5) still advances the generator
  for (int i = 0; i < 1000; ++i) {
    // The bounds may come in either order, and both ends are included.
    int32_t v = a.RandRange(48, 0);
    EXPECT_GE(v, 0);
    EXPECT_LE(v, 48);
    int32_t w = a.RandRange(0, 65535);
    EXPECT_GE(w, 0);
    EXPECT_LE(w, 65535);
    int32_t x = a.RandRange(-3, 3);
    EXPECT_GE(x, -3);
    EXPECT_LE(x, 3);
  }
  a.RandRange(INT32_MIN, INT32_MAX);  // the whole range: no division by zero
}

TEST(XorKeyStream, TwiceRestoresAndTailUsesOneMoreValue) {
  const uint8_t plain[6] = {1, 2, 3, 4, 5, 6};
  uint8_t data[6];
  std::memcpy(data, plain, 6);
  XorKeyStream(data, 6, 0x1234);
  Rng rng;
  rng.Seed(0x1234);
  uint32_t w0 = rng.Next(), w1 = rng.Next();
  // Each generator value covers four bytes, lowest byte first. Six bytes therefore use all of w0
  // and the low two bytes of w1.
  const uint8_t expected[6] = {
      static_cast<uint8_t>(1 ^ w0),         static_cast<uint8_t>(2 ^ (w0 >> 8)), static_cast<uint8_t>(3 ^ (w0 >> 16)),
      static_cast<uint8_t>(4 ^ (w0 >> 24)), static_cast<uint8_t>(5 ^ w1),        static_cast<uint8_t>(6 ^ (w1 >> 8))};
  EXPECT_EQ(std::memcmp(data, expected, 6), 0);
  XorKeyStream(data, 6, 0x1234);
  EXPECT_EQ(std::memcmp(data, plain, 6), 0);
}

TEST(ScrambleWithChecksum, RoundTripAndDetectsChange) {
  std::string text = "商城缓存 item mall cache";
  std::string data = text;
  uint16_t key = 0;
  EXPECT_TRUE(ScrambleWithChecksum(data.data(), data.size(), &key));
  // The first call hands back the checksum of the plain text as the key; the second call needs
  // that value to restore the text and check it.
  EXPECT_EQ(key, Crc16(text.data(), text.size()));
  EXPECT_NE(data, text);
  std::string copy = data;
  uint16_t stored = key;
  EXPECT_TRUE(ScrambleWithChecksum(data.data(), data.size(), &stored));
  EXPECT_EQ(data, text);
  copy[3] ^= 0x40;
  // Reloaded because the key is passed by pointer and the previous call had access to it.
  stored = key;
  EXPECT_FALSE(ScrambleWithChecksum(copy.data(), copy.size(), &stored));
}

TEST(Base64, Decode) {
  struct Case {
    const char* text;
    size_t outputSize;
    long result;
    std::string bytes;
  } cases[] = {
      {"TWFu", 8, 3, "Man"},
      {"TWE=", 8, 2, "Ma"},
      {"TQ==", 8, 1, "M"},
      {"TWFuTWE=", 8, 5, "ManMa"},
      {"", 1, 0, ""},
      {"TWFu", 4, 3, "Man"},  // exactly the bytes and the NUL
      {"TWFu", 3, -1, ""},    // no room for the NUL
      {"TWFuTWFu", 5, -1, ""},
      {"TWF", 8, 2, "Ma"},  // a short last group reads as filled
  };
  for (const auto& c : cases) {
    // Four extra bytes of 0xEE follow the size the decoder is told, so a write past the end is
    // caught, also when it returns -1.
    std::vector<uint8_t> out(c.outputSize + 4, 0xEE);
    long n = Base64Decode(out.data(), c.outputSize, c.text, std::strlen(c.text));
    EXPECT_EQ(n, c.result) << c.text;
    if (n >= 0) {
      EXPECT_EQ(std::string(out.begin(), out.begin() + n), c.bytes) << c.text;
      // The terminator is not counted in n. With "TWFu" and size 4 it lands at index 3, the last
      // byte allowed.
      EXPECT_EQ(out[n], 0) << c.text;
    }
    for (size_t i = c.outputSize; i < out.size(); ++i) EXPECT_EQ(out[i], 0xEE) << c.text;
  }
}

}  // namespace
