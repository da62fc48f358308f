/*
 * Runs data through LzariEncode and back through LzariDecode and expects the same bytes, from one
 * byte up to a text of 200000. Decode is the shared step and also checks the returned length. The
 * later tests record progress steps, cut an encoded stream short, and take a whole patch file from
 * WritePatchFile to UnpackPatchFile.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "launcher/app/Lzari.h"
#include "tests/support/TempDir.h"
#include "tools/formats/pack/LzariEncoder.h"
#include "tools/formats/patch/PatchWriter.h"

namespace {

std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

std::vector<uint8_t> Decode(const std::vector<uint8_t>& stream, size_t declared) {
  std::vector<uint8_t> exact(stream);  // exact size, so a read past it is caught
  std::vector<uint8_t> out(declared);
  EXPECT_EQ(LzariDecode(out.data(), out.size(), exact.data(), exact.size()), static_cast<int>(declared));
  return out;
}

TEST(LzariRoundTripTest, EncodedDataDecodesByteIdentical) {
  // The fixed seed gives the same noise and text on each run, so a failure can be repeated.
  std::mt19937 random(11);
  std::vector<std::pair<std::string, std::vector<uint8_t>>> inputs = {
      {"one byte", Bytes("x")},
      {"spaces reaching into the initial window", Bytes(std::string(500, ' '))},
      {"short text", Bytes("abcabcabcabc hello hello hello")},
      {"longest match and one more", Bytes(std::string(61, 'q') + std::string(61, 'q'))},
  };
  std::vector<uint8_t> noise(70000);
  for (auto& b : noise) b = static_cast<uint8_t>(random());
  inputs.push_back({"noise", noise});
  std::string text;
  while (text.size() < 200000) text += "[data" + std::to_string(random() % 50) + ".pak]\r\nsize=" + std::to_string(random() % 9999) + "\r\n";
  inputs.push_back({"repetitive text past the model's rescale", Bytes(text)});
  for (const auto& [what, data] : inputs) {
    const std::vector<uint8_t> stream = LzariEncode(data.data(), data.size());
    // Comparing inside EXPECT_TRUE keeps a failure from printing both buffers, which can hold
    // 200000 bytes.
    EXPECT_TRUE(Decode(stream, data.size()) == data) << what;
  }
}

TEST(LzariRoundTripTest, ShortDeclaredSizeMakesEveryStepAProgressStep) {
  // A static can be used by a lambda that captures nothing; it outlives the test, so it is cleared
  // first.
  static std::vector<int> steps;
  steps.clear();
  const std::vector<uint8_t> data = Bytes("abcd");
  std::vector<uint8_t> stream = LzariEncode(data.data(), data.size());
  std::vector<uint8_t> out(4);
  ASSERT_EQ(LzariDecode(out.data(), out.size(), stream.data(), stream.size(), nullptr,
                        [](int step) { steps.push_back(step); }),
            4);
  EXPECT_EQ(steps, (std::vector<int>{0, 1, 2, 3}));
}

TEST(LzariRoundTripTest, TruncatedStreamNeverReadsOrWritesOutside) {
  std::string text;
  for (int i = 0; i < 3000; ++i) text += static_cast<char>('a' + i * 7 % 26);
  const std::vector<uint8_t> data = Bytes(text);
  const std::vector<uint8_t> stream = LzariEncode(data.data(), data.size());
  // A cut of 4 leaves just the size field, and 5 leaves one coded byte after it.
  for (size_t cut : {size_t{4}, size_t{5}, stream.size() / 2, stream.size() - 1}) {
    std::vector<uint8_t> part(stream.begin(), stream.begin() + static_cast<long>(cut));
    std::vector<uint8_t> out(data.size() + 32, 0xEE);
    const int n = LzariDecode(out.data(), data.size(), part.data(), part.size());
    // Losing the tail may or may not cost output, so both results pass, but a partial count does
    // not.
    EXPECT_TRUE(n == -1 || n == static_cast<int>(data.size()));
    for (size_t i = data.size(); i < out.size(); ++i) ASSERT_EQ(out[i], 0xEE);
  }
}

TEST(LzariRoundTripTest, PatchFileUnpacksByteIdentical) {
  testsupport::TempDir dir;
  std::string content;
  for (int i = 0; i < 5000; ++i) content += "Client.ocx line " + std::to_string(i % 97) + "\n";
  ASSERT_TRUE(WritePatchFile(dir.path() + "/Client.ocx.patch", content));
  // The bare names resolve only because TempDir's folder is the working directory.
  ASSERT_TRUE(UnpackPatchFile("Client.ocx.patch", "Client.ocx"));
  EXPECT_TRUE(dir.Read("Client.ocx") == content);

  // The same patch with its header's unpacked size off by one is refused.
  std::string patch = dir.Read("Client.ocx.patch");
  // Byte 4 is the low byte of the unpacked size, right after the four-byte tag. The content is
  // 94480 bytes (0x17110), so 0x10 becomes 0x11 with no carry.
  patch[4] = static_cast<char>(patch[4] + 1);
  dir.Write("bad.patch", patch);
  EXPECT_FALSE(UnpackPatchFile("bad.patch", "bad.bin"));
  EXPECT_FALSE(dir.Exists("bad.bin"));
}

}  // namespace
