// The MPEG audio decoder over data streams, on lame-made fixtures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "client/src/media/Mp3AudioDecoder.h"
#include "tests/support/TempDir.h"

namespace {

void PutLe(std::string* s, uint32_t v, int n) {
  for (int i = 0; i < n; ++i) s->push_back(static_cast<char>(v >> (8 * i)));
}

// A 16-bit WAV of a tone per channel (different per side), made into MP3.
std::string MakeMp3(const std::string& name, int rate, int channels, double seconds, const char* lameArgs) {
  const int frames = static_cast<int>(rate * seconds);
  std::string pcm;
  for (int i = 0; i < frames; ++i) {
    for (int c = 0; c < channels; ++c) {
      const double hz = c == 0 ? 440.0 : 660.0;
      PutLe(&pcm, static_cast<uint16_t>(static_cast<int16_t>(12000 * std::sin(2 * M_PI * hz * i / rate))), 2);
    }
  }
  std::string wav = "RIFF";
  PutLe(&wav, 36 + static_cast<uint32_t>(pcm.size()), 4);
  wav += "WAVEfmt ";
  PutLe(&wav, 16, 4);
  PutLe(&wav, 1, 2);
  PutLe(&wav, channels, 2);
  PutLe(&wav, rate, 4);
  PutLe(&wav, rate * channels * 2, 4);
  PutLe(&wav, channels * 2, 2);
  PutLe(&wav, 16, 2);
  wav += "data";
  PutLe(&wav, static_cast<uint32_t>(pcm.size()), 4);
  std::ofstream(name + ".wav", std::ios::binary) << wav << pcm;
  const std::string cmd = std::string("lame --quiet -t ") + lameArgs + " " + name + ".wav " + name;
  EXPECT_EQ(0, std::system(cmd.c_str())) << "lame is needed for the MP3 fixtures";
  std::ifstream in(name, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

struct Opened {
  std::string bytes;
  MemoryDataStream source;
  Mp3AudioDecoder decoder;
  int rate = 0;
  bool stereo = false;
  int Open(bool integer, int shift, int channels) {
    source.Attach(bytes.data(), static_cast<int64_t>(bytes.size()), 0);
    return decoder.Open(&source, &rate, &stereo, integer, shift, channels);
  }
};

std::vector<int16_t> ReadAll(DataStream* s) {
  std::vector<int16_t> out;
  int16_t buf[4096];
  for (;;) {
    int64_t got = s->Read(buf, sizeof buf);
    out.insert(out.end(), buf, buf + got / 2);
    if (got < static_cast<int64_t>(sizeof buf)) break;
  }
  return out;
}

class Mp3Decoder : public ::testing::Test {
 protected:
  testsupport::TempDir dir_;
};

TEST_F(Mp3Decoder, RatesChannelsAndTags) {
  Opened stereo;
  stereo.bytes = MakeMp3("s.mp3", 44100, 2, 0.5, "-m j -b 128");
  ASSERT_EQ(0, stereo.Open(true, 1, 0));
  EXPECT_EQ(22050, stereo.rate);
  EXPECT_TRUE(stereo.stereo);
  EXPECT_EQ(0, stereo.decoder.Control(4, nullptr, 0) % 2304);  // whole half-rate frames
  EXPECT_GT(stereo.decoder.Control(4, nullptr, 0), 0);

  Opened mono;
  mono.bytes = MakeMp3("m.mp3", 22050, 1, 0.5, "-m m -b 64");
  ASSERT_EQ(0, mono.Open(true, 0, 2));
  EXPECT_EQ(22050, mono.rate);
  ASSERT_TRUE(mono.stereo);
  std::vector<int16_t> pcm = ReadAll(&mono.decoder);
  ASSERT_GT(pcm.size(), 10000u);
  int loud = 0;
  for (size_t i = 0; i < pcm.size(); i += 2) {
    ASSERT_EQ(pcm[i], pcm[i + 1]) << i;
    loud += std::abs(pcm[i]) > 8000;
  }
  EXPECT_GT(loud, 1000);

  Opened mixed;  // stereo carrying the mono mix of a stereo source
  mixed.bytes = stereo.bytes;
  ASSERT_EQ(0, mixed.Open(true, 0, -2));
  ASSERT_TRUE(mixed.stereo);
  std::vector<int16_t> mix = ReadAll(&mixed.decoder);
  ASSERT_EQ(static_cast<int64_t>(mix.size() * 2), mixed.decoder.Control(4, nullptr, 0));
  int differs = 0;
  for (size_t i = 0; i < mix.size(); i += 2) ASSERT_EQ(mix[i], mix[i + 1]) << i;
  Opened both;
  both.bytes = stereo.bytes;
  ASSERT_EQ(0, both.Open(true, 0, 0));
  std::vector<int16_t> lr = ReadAll(&both.decoder);
  ASSERT_EQ(lr.size(), mix.size());
  for (size_t i = 0; i < lr.size(); i += 2) {
    differs += std::abs((lr[i] + lr[i + 1]) / 2 - mix[i]) > 2;
  }
  EXPECT_LT(differs, static_cast<int>(lr.size() / 100));

  Opened tagged;
  tagged.bytes = "ID3\x03" + std::string(20, '\0') + stereo.bytes;
  EXPECT_EQ(-1, tagged.Open(true, 0, 0));
  Opened junk;
  junk.bytes = std::string(200, '\x11');
  EXPECT_EQ(-1, junk.Open(true, 0, 0));
}

TEST_F(Mp3Decoder, SeeksMatchTheLinearDecode) {
  for (const char* args : {"-m s -b 128", "-m m -b 64 --resample 16"}) {
    SCOPED_TRACE(args);
    Opened o;
    o.bytes = MakeMp3("x.mp3", 44100, 2, 1.0, args);
    ASSERT_EQ(0, o.Open(true, 0, 2));
    std::vector<int16_t> linear = ReadAll(&o.decoder);
    ASSERT_EQ(static_cast<int64_t>(linear.size() * 2), o.decoder.Control(4, nullptr, 0));
    std::mt19937 random(7);
    for (int i = 0; i < 12; ++i) {
      const int64_t frame = random() % (linear.size() / 2 - 300);
      ASSERT_EQ(frame * 4, o.decoder.Seek(frame * 4));
      int16_t got[400];
      ASSERT_EQ(static_cast<int64_t>(sizeof got), o.decoder.Read(got, sizeof got));
      for (int k = 0; k < 400; ++k) ASSERT_EQ(linear[frame * 2 + k], got[k]) << frame << " " << k;
    }
  }
}

TEST_F(Mp3Decoder, NonSeekableSourceAndEqualiserAndDamage) {
  const std::string bytes = MakeMp3("e.mp3", 44100, 2, 0.5, "-m s -b 128");
  Opened plain;
  plain.bytes = bytes;
  ASSERT_EQ(0, plain.Open(true, 0, 0));
  std::vector<int16_t> reference = ReadAll(&plain.decoder);

  Opened flat;
  flat.bytes = bytes;
  ASSERT_EQ(0, flat.Open(true, 0, 0));
  std::vector<float> ones(576, 1.0f);
  flat.decoder.Control(Mp3AudioDecoder::kSubbandGains, ones.data(), 0);
  flat.decoder.Control(Mp3AudioDecoder::kLineGains, ones.data(), 0);
  float unity = 1.0f;
  flat.decoder.Control(Mp3AudioDecoder::kOutputGain, &unity, 0);
  EXPECT_EQ(reference, ReadAll(&flat.decoder));

  // A file read without seeking: the decoder cannot seek either.
  Opened piped;
  FileDataStream file;
  ASSERT_EQ(0, file.Open("e.mp3", 0));
  ASSERT_EQ(0, piped.decoder.Open(&file, nullptr, nullptr, true, 0, 0));
  EXPECT_EQ(0, piped.decoder.Control(4, nullptr, 0));
  int16_t first[1000];
  ASSERT_EQ(2000, piped.decoder.Read(first, sizeof first));
  const int64_t at = piped.decoder.Control(0, nullptr, 0);
  EXPECT_EQ(at, piped.decoder.Seek(0));
  EXPECT_EQ(at, piped.decoder.Control(0, nullptr, 0));

  // Damage after the first frames ends or skips, never crashes.
  Opened damaged;
  damaged.bytes = bytes;
  std::mt19937 random(3);
  for (size_t i = 1000; i < damaged.bytes.size(); i += 37) damaged.bytes[i] = static_cast<char>(random());
  ASSERT_EQ(0, damaged.Open(true, 0, 0));
  ReadAll(&damaged.decoder);
  damaged.bytes.resize(700);
  ASSERT_EQ(0, damaged.Open(true, 0, 0));
  ReadAll(&damaged.decoder);
}

TEST_F(Mp3Decoder, IntegerOutputSaturates) {
  Opened loud;
  loud.bytes = MakeMp3("g.mp3", 44100, 1, 0.3, "-m m -b 64");
  ASSERT_EQ(0, loud.Open(true, 0, 1));
  float gain = 4.0f;
  ASSERT_EQ(1, loud.decoder.Control(Mp3AudioDecoder::kOutputGain, &gain, 0));
  std::vector<int16_t> pcm = ReadAll(&loud.decoder);
  ASSERT_FALSE(pcm.empty());
  EXPECT_EQ(32767, *std::max_element(pcm.begin(), pcm.end()));
  EXPECT_EQ(-32768, *std::min_element(pcm.begin(), pcm.end()));
  for (size_t i = 1; i < pcm.size(); ++i) {  // clipped, never wrapped round
    ASSERT_LT(std::abs(pcm[i] - pcm[i - 1]), 30000) << i;
  }
}

}  // namespace
