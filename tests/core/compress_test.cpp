/*
 * Runs the LZSS and LZARI encoders of the packing tools against the client's decoders and checks
 * that the original bytes come back. Both decoders take the output buffer and its size, then the
 * stream and its size, and return the number of bytes decoded, or -1 for a fault. Round trips
 * alone would accept an encoder and a decoder that share one mistake, so the LZSS format is also
 * pinned by streams written by hand. In many tests known bytes placed behind the allowed output
 * show whether a decoder wrote too far.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "client/src/core/compress.h"
#include "tools/formats/pack/LzariEncoder.h"
#include "tools/formats/pack/LzssEncoder.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes FromText(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Varied data for the encoder/decoder cross-checks.
std::vector<std::pair<std::string, Bytes>> Samples() {
  std::vector<std::pair<std::string, Bytes>> out;
  out.push_back({"empty", {}});
  out.push_back({"one byte", {0x41}});
  out.push_back({"one space", {0x20}});
  out.push_back({"run of zeros", Bytes(10000, 0)});
  out.push_back({"run of spaces", Bytes(5000, 0x20)});
  // The fixed seed gives the same sequence on each run, so a failure can be repeated. The later
  // samples draw from the same generator, so an extra draw here changes them too.
  std::mt19937 rng(7);
  Bytes random(70000);
  for (auto& b : random) b = static_cast<uint8_t>(rng());
  out.push_back({"random", random});
  std::string text;
  const char* words[] = {"[Item]", "name=", "铁剑", "攻击", "=12\r\n", "Data\\Interface\\", "the ", "quick "};
  while (text.size() < 200000) text += words[rng() % 8];
  out.push_back({"text", FromText(text)});
  Bytes mixed;
  while (mixed.size() < (1u << 20)) {
    // Each run is 1 to 300 bytes of one kind: random, the counter 0 to 7 over and over, or the
    // start of the text. The text holds at least 200,000 bytes, so text[i] stays in range.
    size_t kind = rng() % 3, n = 1 + rng() % 300;
    for (size_t i = 0; i < n; ++i)
      mixed.push_back(kind == 0 ? static_cast<uint8_t>(rng()) : kind == 1 ? uint8_t(i & 7) : uint8_t(text[i]));
  }
  // The last run may overshoot by up to 299 bytes; this cuts the sample to exactly 1 MB.
  mixed.resize(1u << 20);
  out.push_back({"1 MB mixed", mixed});
  return out;
}

TEST(Lzss, EncoderAndDecoderAgreeOnVariedData) {
  for (const auto& [name, data] : Samples()) {
    Bytes packed = LzssEncode(data.data(), data.size());
    // The extra byte gives the decoder a real buffer even for the empty sample.
    Bytes out(data.size() + 1, 0xCC);
    long n = LzssDecode(out.data(), data.size(), packed.data(), packed.size());
    ASSERT_EQ(n, static_cast<long>(data.size())) << name;
    out.resize(data.size());
    EXPECT_TRUE(out == data) << name;
    // Random bytes have no repeats to exploit and tiny samples can't pay for their flags, so
    // neither has to shrink. The mixed sample is about one third random; at nine bits per literal
    // that part alone takes some 0.375 of the original size, still under the half allowed here.
    if (data.size() >= 10000 && name != "random") {
      EXPECT_LT(packed.size(), data.size() / 2) << name;
    }
  }
}

TEST(Lzari, EncoderAndDecoderAgreeOnVariedData) {
  for (const auto& [name, data] : Samples()) {
    Bytes packed = LzariEncode(data.data(), data.size());
    // Unlike LZSS, where an empty stream decodes to 0 bytes, the LZARI decoder answers -1 to the
    // encoded form of empty data.
    if (data.empty()) {
      uint8_t out[4];
      EXPECT_EQ(LzariDecode(out, sizeof out, packed.data(), packed.size()), -1);
      continue;
    }
    Bytes out(data.size() + 1, 0xCC);
    long n = LzariDecode(out.data(), data.size(), packed.data(), packed.size());
    ASSERT_EQ(n, static_cast<long>(data.size())) << name;
    EXPECT_EQ(out.back(), 0xCC) << name;
    out.resize(data.size());
    EXPECT_TRUE(out == data) << name;
    if (data.size() >= 10000 && name != "random") {
      EXPECT_LT(packed.size(), data.size() / 2) << name;
    }
  }
}

// Matches whose distance is shorter than their length repeat a pattern;
// every short period, at every match length, with the matches ending at
// varied distances from the end of the output.
TEST(Lzari, ShortPeriodRepeatsDecodeExactly) {
  std::mt19937 rng(11);
  for (size_t period = 1; period <= 17; ++period) {
    Bytes data;
    while (data.size() < 6000) {
      Bytes pattern(period);
      for (auto& b : pattern) b = static_cast<uint8_t>(rng());
      // The run is at least three bytes longer than the pattern, so there is something to match:
      // period 5 gives runs of 8 to 77 bytes.
      const size_t run = period + 3 + rng() % 70;
      for (size_t i = 0; i < run; ++i) data.push_back(pattern[i % period]);
      // One to three random bytes break the repetition before the next pattern starts.
      for (size_t i = 0, n = 1 + rng() % 3; i < n; ++i) data.push_back(static_cast<uint8_t>(rng()));
    }
    // The data holds at least 6,000 bytes, so none of these subtractions can wrap. The small cuts
    // move the end of the output through the last repeats.
    for (size_t cut : {data.size(), data.size() - 1, data.size() - 9, data.size() - 17}) {
      Bytes part(data.begin(), data.begin() + static_cast<long>(cut));
      Bytes packed = LzariEncode(part.data(), part.size());
      Bytes out(part.size() + 1, 0xCC);
      ASSERT_EQ(LzariDecode(out.data(), part.size(), packed.data(), packed.size()), static_cast<long>(part.size()))
          << period << " " << cut;
      EXPECT_EQ(out.back(), 0xCC) << period << " " << cut;
      out.resize(part.size());
      EXPECT_TRUE(out == part) << period << " " << cut;
    }
  }
}

// One stream with its expected return value. The output is compared when the decoder succeeds, so
// the fault cases leave it empty.
struct LzssCase {
  const char* what;
  Bytes stream;
  size_t outputSize;
  long result;
  std::string output;
};

TEST(Lzss, HandWrittenStreams) {
  // Flag bits are read from the lowest up: 1 means a literal byte, 0 a two-byte reference. The
  // reference holds the low eight bits of the ring position, then the high four bits beside the
  // length minus 3. So 0xED 0xF0 is position 0xFED = 4077, length 3, and 0xEE 0xFF is position
  // 4078, length 18.
  const LzssCase cases[] = {
      // Reference to position 0 at the start: the ring's spaces.
      {"reference below the start gives spaces", {0x00, 0x00, 0x02}, 16, 5, "     "},
      {"reference to 4077 of length 3", {0x00, 0xED, 0xF0}, 16, 3, "   "},
      // 'A' then a reference of length 18 at r - 1 (4078) repeats it.
      {"overlapping reference repeats the last byte", {0x01, 'A', 0xEE, 0xFF}, 32, 19, std::string(19, 'A')},
      // Three literals; the five high flag bits are ignored.
      {"short last group ignores spare flag bits", {0x07, 'a', 'b', 'c'}, 16, 3, "abc"},
      {"spare bits set", {0xFF, 'a', 'b', 'c'}, 16, 3, "abc"},
      {"a flag byte with no item", {0xFF, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 0x00}, 16, 8, "abcdefgh"},
      {"empty input", {}, 16, 0, ""},
      // Faults: the output is too small, the input ends inside a reference.
      {"literal past the output", {0x03, 'a', 'b'}, 1, -1, ""},
      {"reference past the output", {0x00, 0x00, 0x0F}, 17, -1, ""},
      {"input ends inside a reference", {0x00, 0x00}, 16, -1, ""},
  };
  for (const LzssCase& c : cases) {
    std::string out(c.outputSize + 8, '\x7F');
    long n = LzssDecode(reinterpret_cast<uint8_t*>(out.data()), c.outputSize, c.stream.data(), c.stream.size());
    EXPECT_EQ(n, c.result) << c.what;
    if (n >= 0) {
      EXPECT_EQ(out.substr(0, n), c.output) << c.what;
    }
    // Checked after faults as well: a refused stream must not have touched the eight bytes behind
    // the output either.
    EXPECT_EQ(out.substr(c.outputSize), std::string(8, '\x7F')) << c.what;
  }
}

TEST(Lzss, ReferenceToTheSlotAboutToBeWrittenReadsFourThousandBytesBack) {
  // 4,096 literals fill the ring once; a reference to r then repeats the
  // bytes written 4,096 earlier.
  Bytes data(4096);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7 + 1);
  Bytes stream;
  for (size_t i = 0; i < data.size(); i += 8) {
    // A flag byte of 0xFF announces eight literals, so the 4,096 bytes make 512 full groups.
    stream.push_back(0xFF);
    stream.insert(stream.end(), data.begin() + i, data.begin() + i + 8);
  }
  // Writing starts at 4078 and 4,096 writes lead once round the ring, so r is 4078 = 0xFEE again.
  // The reference becomes 0xEE 0xF2: the low nibble 2 means five bytes, which must be 1, 8, 15, 22
  // and 29.
  const unsigned r = (4078 + 4096) & 4095;
  stream.push_back(0x00);
  stream.push_back(static_cast<uint8_t>(r & 0xFF));
  stream.push_back(static_cast<uint8_t>(((r >> 4) & 0xF0) | 2));
  Bytes out(4096 + 5);
  ASSERT_EQ(LzssDecode(out.data(), out.size(), stream.data(), stream.size()), 4096 + 5);
  for (int k = 0; k < 5; ++k) EXPECT_EQ(out[4096 + k], data[k]);
}

TEST(Lzari, LengthZeroDecodesNothing) {
  const uint8_t stream[] = {0, 0, 0, 0, 0xAB, 0xCD};
  uint8_t out[4] = {1, 2, 3, 4};
  EXPECT_EQ(LzariDecode(out, sizeof out, stream, sizeof stream), -1);
  EXPECT_EQ(out[0], 1);
}

TEST(Lzari, RefusesLyingStreams) {
  Bytes data = FromText(std::string(3000, 'x') + "tail");
  Bytes packed = LzariEncode(data.data(), data.size());
  Bytes out(data.size());
  // A length larger than the output.
  EXPECT_EQ(LzariDecode(out.data(), out.size() - 1, packed.data(), packed.size()), -1);
  // A stream cut short runs on past its end.
  Bytes big(1u << 16);
  std::mt19937 rng(3);
  for (auto& b : big) b = static_cast<uint8_t>(rng());
  Bytes packedBig = LzariEncode(big.data(), big.size());
  Bytes outBig(big.size());
  // Random data barely shrinks, so half of the stream can't hold all 65,536 bytes and the decoder
  // has to notice that its input ran out.
  EXPECT_EQ(LzariDecode(outBig.data(), outBig.size(), packedBig.data(), packedBig.size() / 2), -1);
  // Fewer than four bytes.
  EXPECT_EQ(LzariDecode(out.data(), out.size(), packed.data(), 3), -1);
}

TEST(Lzari, FrequenciesAreHalvedOnLongStreams) {
  // Well over 32,767 symbols pass the halving many times; a literal-only
  // stream of skewed bytes keeps the model busy.
  Bytes data(200000);
  std::mt19937 rng(11);
  // The products give seven values from 0 to 136, and zero turns up in about 7 of 15 draws, which
  // makes the skew.
  for (auto& b : data) b = static_cast<uint8_t>((rng() % 5) * (rng() % 3) * 17);
  Bytes packed = LzariEncode(data.data(), data.size());
  Bytes out(data.size());
  ASSERT_EQ(LzariDecode(out.data(), out.size(), packed.data(), packed.size()), static_cast<long>(data.size()));
  EXPECT_TRUE(out == data);
}

TEST(Decoders, NeverWritePastTheOutputOnGarbage) {
  std::mt19937 rng(5);
  for (int round = 0; round < 200; ++round) {
    Bytes in(4 + rng() % 400);
    for (auto& b : in) b = static_cast<uint8_t>(rng());
    // Purely random length bytes would nearly always be refused at once. Odd rounds clear two of
    // them and keep a third below 8, so a length read low byte first is at most 2,047 and decoding
    // can get further.
    if (round % 2 && in.size() > 3) in[3] = 0, in[2] = 0, in[1] = static_cast<uint8_t>(rng() % 8);
    size_t size = rng() % 2048;
    Bytes out(size + 16, 0x5A);
    long a = LzssDecode(out.data(), size, in.data(), in.size());
    // Garbage may be refused with -1 or happen to decode; both pass as long as the result stays
    // within the output size.
    EXPECT_LE(a, static_cast<long>(size));
    long b = LzariDecode(out.data(), size, in.data(), in.size());
    EXPECT_LE(b, static_cast<long>(size));
    for (size_t i = size; i < out.size(); ++i) ASSERT_EQ(out[i], 0x5A);
  }
}

}  // namespace
