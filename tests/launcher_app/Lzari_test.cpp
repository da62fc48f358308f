/*
 * Feeds LzariDecode and UnpackPatchFile handmade input instead of encoder output. Le32, Concat and
 * PatchFile build streams and patch files byte by byte, so a size field can disagree with the data
 * behind it. Refused input must leave the output buffer untouched or the output file absent.
 */
#include "launcher/app/Lzari.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"

namespace {

// Low byte first, as the stream and the patch header store their sizes: 300 gives 2C 01 00 00.
std::vector<uint8_t> Le32(uint32_t v) {
  return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
          static_cast<uint8_t>(v >> 24)};
}

// The first argument is taken by value, so appending to it leaves the caller's vector alone.
std::vector<uint8_t> Concat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::string AsText(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// A patch file around a stream: tag, unpacked size, packed size, stream.
std::vector<uint8_t> PatchFile(uint32_t unpacked, uint32_t packed, const std::vector<uint8_t>& stream) {
  std::vector<uint8_t> file = {'p', 'K', 'L', 'a'};
  file = Concat(file, Le32(unpacked));
  file = Concat(file, Le32(packed));
  return Concat(file, stream);
}

TEST(LzariDecodeTest, DeclaredSizeZeroOrAboveTheBufferIsRefusedUntouched) {
  std::vector<uint8_t> out(16, 0xEE);
  const std::vector<uint8_t> zero = Concat(Le32(0), {1, 2, 3});
  int started = 0;
  // The callback lambda captures nothing, so it reaches the local counter through this static
  // pointer, which is set again on each run.
  static int* startedPtr;
  startedPtr = &started;
  EXPECT_EQ(LzariDecode(out.data(), out.size(), zero.data(), zero.size(), [](int) { ++*startedPtr; }), -1);
  EXPECT_EQ(started, 0);
  // One more than the 16 bytes the buffer holds.
  const std::vector<uint8_t> big = Concat(Le32(17), {1, 2, 3});
  EXPECT_EQ(LzariDecode(out.data(), out.size(), big.data(), big.size()), -1);
  EXPECT_EQ(LzariDecode(out.data(), out.size(), big.data(), 3), -1);  // no room for the size
  EXPECT_EQ(out, std::vector<uint8_t>(16, 0xEE));
}

TEST(LzariDecodeTest, ArbitraryStreamsStayInsideTheirBuffers) {
  // Whatever the bits say, nothing is read past the stream (ASan watches the
  // exact-size copy) and nothing written past the declared size.
  std::mt19937 random(7);
  for (int round = 0; round < 300; ++round) {
    const uint32_t declared = 1 + random() % 300;
    std::vector<uint8_t> stream = Le32(declared);
    // At most 63 coded bytes for up to 300 declared ones, so many rounds run out of input before
    // the output is full.
    const size_t coded = random() % 64;
    for (size_t i = 0; i < coded; ++i) stream.push_back(static_cast<uint8_t>(random()));
    std::vector<uint8_t> exact(stream);
    // The 64 extra bytes hold a marker value; the decoder is told only the declared size, so a
    // changed marker means it wrote too far.
    std::vector<uint8_t> out(declared + 64, 0xEE);
    const int n = LzariDecode(out.data(), declared, exact.data(), exact.size());
    EXPECT_TRUE(n == -1 || n == static_cast<int>(declared)) << n;
    for (size_t i = declared; i < out.size(); ++i) ASSERT_EQ(out[i], 0xEE) << round;
  }
}

TEST(LzariDecodeTest, StartAndProgressCallbacks) {
  static std::vector<int> calls;
  calls.clear();
  const std::vector<uint8_t> stream = Concat(Le32(95), std::vector<uint8_t>(40, 0x55));
  std::vector<uint8_t> out(95);
  // Both callbacks write to one list to show their order. The start count is negated to tell it
  // from a step, so -10 in front means that start came first and announced 10 steps.
  const int n = LzariDecode(out.data(), out.size(), stream.data(), stream.size(),
                            [](int steps) { calls.push_back(-steps); }, [](int step) { calls.push_back(step); });
  ASSERT_EQ(n, 95);
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.front(), -10);
  EXPECT_EQ(calls[1], 0);
  for (size_t i = 2; i < calls.size(); ++i) EXPECT_GT(calls[i], calls[i - 1]);  // steps only move on
  EXPECT_LE(calls.back(), 10);
}

TEST(UnpackPatchFileTest, HeadersThatLieAboutTheirSizesAreRefused) {
  testsupport::TempDir dir;
  // 34 bytes in all: the four-byte size and 30 coded bytes. The packed size in the header counts
  // both parts.
  const std::vector<uint8_t> stream = Concat(Le32(20), std::vector<uint8_t>(30, 0x55));
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    bool ok;
  };
  // Each refused case breaks one rule. The header's 21 disagrees with the stream's 20, 35 packed
  // bytes run past the 34 present, and 3 cannot hold the size field. In the cap case both sizes
  // agree, so a mismatch cannot be what refuses it.
  const std::vector<Case> cases = {
      {"sizes agree", PatchFile(20, static_cast<uint32_t>(stream.size()), stream), true},
      {"unpacked size differs from the stream's", PatchFile(21, static_cast<uint32_t>(stream.size()), stream), false},
      {"packed size past the end of the file", PatchFile(20, static_cast<uint32_t>(stream.size()) + 1, stream), false},
      {"packed size too small for the stream's size", PatchFile(20, 3, stream), false},
      {"unpacked size above the cap", PatchFile(kPatchSizeCap + 1, static_cast<uint32_t>(stream.size()),
                                                 Concat(Le32(kPatchSizeCap + 1), std::vector<uint8_t>(30, 0x55))),
       false},
      {"header cut short", {'p', 'K', 'L', 'a', 20, 0, 0}, false},
  };
  for (const Case& c : cases) {
    dir.Write("in.patch", AsText(c.file));
    // Removes the last case's output, so that the existence check below speaks for this case
    // alone.
    std::remove("out.bin");
    EXPECT_EQ(UnpackPatchFile("in.patch", "out.bin"), c.ok) << c.what;
    EXPECT_EQ(dir.Exists("out.bin"), c.ok) << c.what;
    if (c.ok) {
      EXPECT_EQ(dir.Read("out.bin").size(), 20u) << c.what;
    }
  }
}

TEST(UnpackPatchFileTest, UntaggedFilesAreCopiedAndEmptyPatchGivesEmptyFile) {
  testsupport::TempDir dir;
  dir.Write("plain.patch", "plain bytes");
  dir.Write("out.bin", "old");
  EXPECT_TRUE(UnpackPatchFile("plain.patch", "out.bin"));
  EXPECT_EQ(dir.Read("out.bin"), "plain bytes");
  EXPECT_TRUE(UnpackPatchFile("plain.patch", "PLAIN.patch"));  // the same file: nothing to do
  EXPECT_EQ(dir.Read("plain.patch"), "plain bytes");
  EXPECT_FALSE(UnpackPatchFile("missing.patch", "x.bin"));

  // Packed size 4 covers the stream's size field and nothing else. LzariDecode answers -1 to a
  // declared size of zero, yet an empty patch must succeed and leave an empty file.
  dir.Write("empty.patch", AsText(PatchFile(0, 4, Le32(0))));
  EXPECT_TRUE(UnpackPatchFile("empty.patch", "empty.bin"));
  EXPECT_TRUE(dir.Exists("empty.bin"));
  EXPECT_EQ(dir.Read("empty.bin"), "");
}

}  // namespace
