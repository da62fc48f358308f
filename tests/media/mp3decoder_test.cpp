// The MPEG audio decoder over data streams, on lame-made fixtures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "client/src/media/Mp3AudioDecoder.h"
#include "tests/support/TempDir.h"

namespace {

// Exercises the MPEG audio decoder from end to end: tones are synthesised, wrapped as WAV, encoded
// by lame or twolame as outside programs, then decoded. Encode makes the fixture bytes, Opened
// keeps them next to the stream and decoder that read them, and ReadAll drains a decoder into
// samples. Where samples are compared, the expected ones come from another decode rather than
// stored values, since the encoding is lossy. Numbers in the WAV header and samples are written
// least significant byte first.
void PutLe(std::string* s, uint32_t v, int n) {
  for (int i = 0; i < n; ++i) s->push_back(static_cast<char>(v >> (8 * i)));
}

// A 16-bit WAV of a tone per channel (different per side), encoded by the
// given program ("lame --quiet -t ..." or "twolame --quiet ...").
std::string Encode(const std::string& name, int rate, int channels, double seconds, const std::string& encoder) {
  const int frames = static_cast<int>(rate * seconds);
  std::string pcm;
  for (int i = 0; i < frames; ++i) {
    for (int c = 0; c < channels; ++c) {
      const double hz = c == 0 ? 440.0 : 660.0;
      // The sample goes through int16_t first, because converting a negative double straight to an
      // unsigned type is undefined. The second cast keeps its two's complement bits.
      PutLe(&pcm, static_cast<uint16_t>(static_cast<int16_t>(12000 * std::sin(2 * M_PI * hz * i / rate))), 2);
    }
  }
  std::string wav = "RIFF";
  // The RIFF size leaves out its own 8 bytes, so the 44-byte header counts as 36 plus the samples.
  PutLe(&wav, 36 + static_cast<uint32_t>(pcm.size()), 4);
  wav += "WAVEfmt ";
  PutLe(&wav, 16, 4);
  PutLe(&wav, 1, 2);
  PutLe(&wav, channels, 2);
  PutLe(&wav, rate, 4);
  // Bytes per second, then bytes per sample frame: 44100 Hz stereo gives 176400 and 4.
  PutLe(&wav, rate * channels * 2, 4);
  PutLe(&wav, channels * 2, 2);
  PutLe(&wav, 16, 2);
  wav += "data";
  PutLe(&wav, static_cast<uint32_t>(pcm.size()), 4);
  // The unnamed stream closes at the end of this statement, so the file is complete before the
  // encoder reads it.
  std::ofstream(name + ".wav", std::ios::binary) << wav << pcm;
  const std::string cmd = encoder + " " + name + ".wav " + name;
  // A non-zero status also covers a missing encoder. ASSERT cannot be used in a function that
  // returns a value, so the bytes, possibly none, are returned all the same.
  EXPECT_EQ(0, std::system(cmd.c_str())) << "lame and twolame make the fixtures: " << cmd;
  std::ifstream in(name, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

std::string MakeMp3(const std::string& name, int rate, int channels, double seconds, const char* lameArgs) {
  // With -t lame leaves out its information frame, so the first frame is audio.
  return Encode(name, rate, channels, seconds, std::string("lame --quiet -t ") + lameArgs);
}

// Layer II, from twolame.
std::string MakeMp2(const std::string& name, int rate, int channels, double seconds, const char* args) {
  return Encode(name, rate, channels, seconds, std::string("twolame --quiet ") + args);
}

// Declaration order matters: the decoder reads from source and source from bytes, so they are
// destroyed in the reverse order. After changing bytes, call Open again, since the stream was
// given the old pointer and size.
struct Opened {
  std::string bytes;
  MemoryDataStream source;
  Mp3AudioDecoder decoder;
  int rate = 0;
  bool stereo = false;
  // Attaches afresh each time, so one object can be opened repeatedly with other settings. In
  // these tests a shift of 1 halves the rate; channels 0 keeps the source's layout, 1 gives mono,
  // 2 gives stereo and -2 gives stereo carrying the mono mix.
  int Open(bool integer, int shift, int channels) {
    source.Attach(bytes.data(), static_cast<int64_t>(bytes.size()), 0);
    return decoder.Open(&source, &rate, &stereo, integer, shift, channels);
  }
};

// Collects samples from the current position until a read comes back short, which it takes as the
// end. Read counts bytes, so half of got is the number of samples.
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
  // A 1152-sample frame at half rate is 576 samples, times 2 channels and 2 bytes: 2304.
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
    // Two silent channels would also be equal, so this makes sure the tone, with its peak near
    // 12000, is really there.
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
    // The two decodes round separately, so a difference up to 2 is ignored and a small share of
    // larger ones is allowed by the limit below.
    differs += std::abs((lr[i] + lr[i + 1]) / 2 - mix[i]) > 2;
  }
  EXPECT_LT(differs, static_cast<int>(lr.size() / 100));

  Opened tagged;
  // Valid frames follow 24 bytes in, yet opening fails: the decoder does not skip a tag at the
  // start.
  tagged.bytes = "ID3\x03" + std::string(20, '\0') + stereo.bytes;
  EXPECT_EQ(-1, tagged.Open(true, 0, 0));
  Opened junk;
  // A frame header starts with eleven set bits, which this repeated byte never contains.
  junk.bytes = std::string(200, '\x11');
  EXPECT_EQ(-1, junk.Open(true, 0, 0));
}

TEST_F(Mp3Decoder, SeeksMatchTheLinearDecode) {
  // Layers III and II, full and half rate; stereo output of stereo and mono.
  const struct {
    std::string bytes;
    int shift;
  } cases[] = {
      {MakeMp3("x1.mp3", 44100, 2, 1.0, "-m s -b 128"), 0},
      {MakeMp3("x2.mp3", 44100, 2, 1.0, "-m m -b 64 --resample 16"), 0},
      {MakeMp3("x3.mp3", 44100, 2, 1.0, "-m j -b 128"), 1},
      {MakeMp2("x4.mp2", 44100, 2, 1.0, "-m j -b 192"), 0},
      {MakeMp2("x5.mp2", 48000, 1, 1.0, "-m m -b 96"), 1},
  };
  int index = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(index++);
    Opened o;
    o.bytes = c.bytes;
    // Asking for 2 channels gives mono sources stereo output too, so a sample frame is 4 bytes in
    // each case.
    ASSERT_EQ(0, o.Open(true, c.shift, 2));
    std::vector<int16_t> linear = ReadAll(&o.decoder);
    ASSERT_EQ(static_cast<int64_t>(linear.size() * 2), o.decoder.Control(4, nullptr, 0));
    // The fixed seed makes a failure repeatable.
    std::mt19937 random(7);
    for (int i = 0; i < 12; ++i) {
      // Leaves at least 300 frames after the target, more than the 200 stereo frames read below.
      const int64_t frame = random() % (linear.size() / 2 - 300);
      ASSERT_EQ(frame * 4, o.decoder.Seek(frame * 4));
      int16_t got[400];
      ASSERT_EQ(static_cast<int64_t>(sizeof got), o.decoder.Read(got, sizeof got));
      // The match must be exact. Layer III frames depend on those before them, so a decoder that
      // started cold at the target would give different samples here.
      for (int k = 0; k < 400; ++k) ASSERT_EQ(linear[frame * 2 + k], got[k]) << frame << " " << k;
    }
    // Odd byte counts across frame ends read the same bytes.
    ASSERT_EQ(0, o.decoder.Seek(0));
    std::vector<int16_t> pieces(linear.size());
    auto* bytes = reinterpret_cast<char*>(pieces.data());
    int64_t at = 0;
    // The sizes run 1, 8, 57, 400, 2801, 4599 and so on up to 5003, so reads end in the middle of
    // samples and frames. The min trims the last one to the bytes left.
    for (int64_t step = 1; at < static_cast<int64_t>(pieces.size() * 2); step = step * 7 % 5003 + 1) {
      const int64_t got = o.decoder.Read(bytes + at, std::min<int64_t>(step, pieces.size() * 2 - at));
      ASSERT_GT(got, 0);
      at += got;
    }
    // Finds the first wrong sample, which helps more than printing two long vectors.
    const auto differ = std::mismatch(linear.begin(), linear.end(), pieces.begin());
    EXPECT_TRUE(differ.first == linear.end()) << "from sample " << (differ.first - linear.begin());
  }
}

// Crossings of one channel between -1000 and 1000, as a rough frequency.
int Crossings(const std::vector<int16_t>& pcm, int channels, int channel) {
  // side remembers the last clear sign. Samples within 1000 of zero leave it alone, so small noise
  // around zero is not counted as crossings.
  int n = 0, side = 0;
  // Starts at the channel's own offset and steps over the others in the interleaved data.
  for (size_t i = channel; i < pcm.size(); i += channels) {
    const int now = pcm[i] > 1000 ? 1 : pcm[i] < -1000 ? -1 : 0;
    if (now != 0 && side != 0 && now != side) ++n;
    if (now != 0) side = now;
  }
  return n;
}

TEST_F(Mp3Decoder, EveryVersionLayerAndChannelMode) {
  // Left 440 Hz, right 660 Hz, one second.
  const struct {
    const char* name;
    int rate;
    int channels;
    const char* args;
    bool layer2;
    int versionBits;  // 3 MPEG-1, 2 MPEG-2, 0 the extension
    int samples;      // a frame
  } cases[] = {
      {"a", 22050, 1, "-m m -b 32", false, 2, 576},     {"b", 22050, 2, "-m s -b 64", false, 2, 576},
      {"c", 24000, 2, "-m j -b 64", false, 2, 576},     {"d", 11025, 1, "-m m -b 16", false, 0, 576},
      {"e", 11025, 2, "-m s -b 32", false, 0, 576},     {"f", 8000, 2, "-m j -b 24", false, 0, 576},
      {"g", 48000, 2, "-m s -b 192", true, 3, 1152},    {"h", 32000, 1, "-m m -b 64", true, 3, 1152},
      {"i", 24000, 2, "-m j -b 96", true, 2, 1152},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Opened o;
    o.bytes = c.layer2 ? MakeMp2(c.name, c.rate, c.channels, 1.0, c.args) : MakeMp3(c.name, c.rate, c.channels, 1.0, c.args);
    // The header checks read byte 1, which would be out of range if the encoder had produced
    // nothing.
    ASSERT_GE(o.bytes.size(), 4u);
    // Confirms that the encoder made what the row asks for. Byte 1 holds the version in bits 3 and
    // 4 and the layer in bits 1 and 2, where 2 means Layer II and 1 means Layer III: 0xFD gives
    // version 3 and layer 2.
    ASSERT_EQ(c.versionBits, (static_cast<uint8_t>(o.bytes[1]) >> 3) & 3);
    ASSERT_EQ(c.layer2 ? 2 : 1, (static_cast<uint8_t>(o.bytes[1]) >> 1) & 3);
    ASSERT_EQ(0, o.Open(true, 0, 0));
    EXPECT_EQ(c.rate, o.rate);
    EXPECT_EQ(c.channels == 2, o.stereo);
    // The length is whole frames: 576 * 1 * 2 = 1152 bytes for row a, 1152 * 2 * 2 = 4608 for row
    // g.
    EXPECT_EQ(0, o.decoder.Control(4, nullptr, 0) % (c.samples * c.channels * 2));
    std::vector<int16_t> pcm = ReadAll(&o.decoder);
    const int frames = static_cast<int>(pcm.size()) / c.channels;
    EXPECT_GE(frames, c.rate);
    // Encoders pad the sound, so the output may run up to six frames over the second.
    EXPECT_LE(frames, c.rate + 6 * c.samples);
    // A sine changes sign twice per cycle, so 440 Hz gives 880 crossings in a second and 660 Hz
    // gives 1320.
    EXPECT_NEAR(880, Crossings(pcm, c.channels, 0), 30);
    if (c.channels == 2) { EXPECT_NEAR(1320, Crossings(pcm, c.channels, 1), 40); }
  }
}

TEST_F(Mp3Decoder, FramesOfAnotherRateMidStreamAreSkipped) {
  Opened one;
  one.bytes = MakeMp3("r1.mp3", 44100, 2, 0.5, "-m s -b 128");
  ASSERT_EQ(0, one.Open(true, 0, 0));
  std::vector<int16_t> alone = ReadAll(&one.decoder);
  const std::string foreign = MakeMp3("r2.mp3", 48000, 2, 0.5, "-m s -b 128");
  const std::string mono = MakeMp3("r3.mp3", 44100, 1, 0.5, "-m m -b 64");
  Opened joined;
  joined.bytes = one.bytes + foreign + mono + one.bytes;
  ASSERT_EQ(0, joined.Open(true, 0, 0));
  std::vector<int16_t> both = ReadAll(&joined.decoder);
  // Exactly two copies: the 48000 Hz and the mono frames add nothing, not even silence. The
  // comparison below skips 4 * 1152 samples, two stereo frames, at the start of the second copy.
  ASSERT_EQ(alone.size() * 2, both.size());
  // Past the first frames of the second copy, the same samples again.
  for (size_t i = 4 * 1152; i < alone.size(); ++i) ASSERT_NEAR(alone[i], both[alone.size() + i], 1) << i;
}

TEST_F(Mp3Decoder, ChannelMix) {
  const std::string bytes = MakeMp3("c.mp3", 44100, 2, 0.5, "-m s -b 128");
  Opened plain;
  plain.bytes = bytes;
  ASSERT_EQ(0, plain.Open(true, 0, 0));
  const std::vector<int16_t> lr = ReadAll(&plain.decoder);

  // For stereo output the first two values of row one weigh left and right into the left channel,
  // and those of row two into the right. The first two of row three make the mono mix.
  const float identity[9] = {1, 0, 1, 0, 1, 1, 0.5f, 0.5f, 1};
  const float swap[9] = {0, 1, 1, 1, 0, 1, 0.5f, 0.5f, 1};
  const float leftOnly[9] = {1, 0, 1, 0, 1, 1, 1, 0, 1};
  const float quieter[9] = {1, 0, 0.5f, 0, 1, 0.25f, 0.5f, 0.5f, 0.5f};
  // A null matrix must behave exactly like the identity, and both must equal a decode on which
  // none was set.
  for (const float* mix : {static_cast<const float*>(nullptr), identity}) {
    Opened o;
    o.bytes = bytes;
    ASSERT_EQ(0, o.Open(true, 0, 0));
    EXPECT_EQ(1, o.decoder.Control(Mp3AudioDecoder::kChannelMix, const_cast<float*>(mix), 0));
    EXPECT_EQ(lr, ReadAll(&o.decoder));
  }
  Opened swapped;
  swapped.bytes = bytes;
  ASSERT_EQ(0, swapped.Open(true, 0, 0));
  swapped.decoder.Control(Mp3AudioDecoder::kChannelMix, const_cast<float*>(swap), 0);
  std::vector<int16_t> s = ReadAll(&swapped.decoder);
  ASSERT_EQ(lr.size(), s.size());
  for (size_t i = 0; i < s.size(); i += 2) ASSERT_TRUE(s[i] == lr[i + 1] && s[i + 1] == lr[i]) << i;

  Opened down;  // mixed to mono by m6 and m7
  down.bytes = bytes;
  ASSERT_EQ(0, down.Open(true, 0, 1));
  down.decoder.Control(Mp3AudioDecoder::kChannelMix, const_cast<float*>(leftOnly), 0);
  std::vector<int16_t> m = ReadAll(&down.decoder);
  ASSERT_EQ(lr.size() / 2, m.size());
  for (size_t i = 0; i < m.size(); ++i) ASSERT_EQ(lr[2 * i], m[i]) << i;

  Opened spread;  // a mono source: x m8, then x m2 left and x m5 right
  spread.bytes = MakeMp3("cm.mp3", 44100, 1, 0.5, "-m m -b 64");
  // The same bytes are opened twice: first plain mono for reference, then as stereo with the
  // matrix.
  ASSERT_EQ(0, spread.Open(true, 0, 1));
  const std::vector<int16_t> mono = ReadAll(&spread.decoder);
  ASSERT_EQ(0, spread.Open(true, 0, 2));
  spread.decoder.Control(Mp3AudioDecoder::kChannelMix, const_cast<float*>(quieter), 0);
  std::vector<int16_t> q = ReadAll(&spread.decoder);
  ASSERT_EQ(mono.size() * 2, q.size());
  for (size_t i = 0; i < mono.size(); ++i) {
    // The scales are 0.5 * 0.5 = 1/4 on the left and 0.5 * 0.25 = 1/8 on the right. Integer
    // division here drops the fraction, hence the tolerance of 1.
    ASSERT_NEAR(mono[i] / 4, q[2 * i], 1) << i;
    ASSERT_NEAR(mono[i] / 8, q[2 * i + 1], 1) << i;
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
  // Gains of one must change nothing, so the samples have to equal the untouched decode exactly.
  std::vector<float> ones(576, 1.0f);
  flat.decoder.Control(Mp3AudioDecoder::kSubbandGains, ones.data(), 0);
  flat.decoder.Control(Mp3AudioDecoder::kLineGains, ones.data(), 0);
  float unity = 1.0f;
  flat.decoder.Control(Mp3AudioDecoder::kOutputGain, &unity, 0);
  EXPECT_EQ(reference, ReadAll(&flat.decoder));

  // A file read without seeking: the decoder cannot seek either.
  Opened piped;
  FileDataStream file;
  // Reads the file that MakeMp3 left behind under this name.
  ASSERT_EQ(0, file.Open("e.mp3", 0));
  ASSERT_EQ(0, piped.decoder.Open(&file, nullptr, nullptr, true, 0, 0));
  // Without seeking the length cannot be found beforehand and is reported as 0.
  EXPECT_EQ(0, piped.decoder.Control(4, nullptr, 0));
  int16_t first[1000];
  ASSERT_EQ(2000, piped.decoder.Read(first, sizeof first));
  const int64_t at = piped.decoder.Control(0, nullptr, 0);
  EXPECT_EQ(0, piped.decoder.Seek(5000));
  EXPECT_EQ(0, piped.decoder.SeekRelative(-100));
  EXPECT_EQ(at, piped.decoder.Control(0, nullptr, 0));  // nothing moved
  int16_t next[1000];
  ASSERT_EQ(2000, piped.decoder.Read(next, sizeof next));
  // Had a refused seek gone back to the start, this second block would repeat the first.
  EXPECT_NE(0, std::memcmp(first, next, sizeof next));

  // Damage after the first frames ends or skips, never crashes.
  Opened damaged;
  damaged.bytes = bytes;
  std::mt19937 random(3);
  // At 128 kbit/s and 44100 Hz a frame is about 418 bytes, so the first 1000 bytes keep two whole
  // frames for Open to recognise.
  for (size_t i = 1000; i < damaged.bytes.size(); i += 37) damaged.bytes[i] = static_cast<char>(random());
  ASSERT_EQ(0, damaged.Open(true, 0, 0));
  const std::vector<int16_t> rest = ReadAll(&damaged.decoder);
  EXPECT_GT(rest.size(), 0u);
  // Damage can cost frames but must not add any.
  EXPECT_LE(rest.size(), reference.size());
  EXPECT_EQ(0, damaged.decoder.Read(first, sizeof first));  // ended, and stays ended
  EXPECT_EQ(1, damaged.decoder.Control(9, nullptr, 0));     // the short read is flagged
  // Cuts the stream inside its second frame. Nothing is asserted about the samples; the decode
  // only has to come to an end.
  damaged.bytes.resize(700);
  ASSERT_EQ(0, damaged.Open(true, 0, 0));
  ReadAll(&damaged.decoder);
}

TEST_F(Mp3Decoder, IntegerOutputSaturates) {
  Opened loud;
  loud.bytes = MakeMp3("g.mp3", 44100, 1, 0.3, "-m m -b 64");
  ASSERT_EQ(0, loud.Open(true, 0, 1));
  // The tone peaks near 12000, so four times that is about 48000, beyond the 16-bit range on both
  // sides.
  float gain = 4.0f;
  ASSERT_EQ(1, loud.decoder.Control(Mp3AudioDecoder::kOutputGain, &gain, 0));
  std::vector<int16_t> pcm = ReadAll(&loud.decoder);
  ASSERT_FALSE(pcm.empty());
  EXPECT_EQ(32767, *std::max_element(pcm.begin(), pcm.end()));
  EXPECT_EQ(-32768, *std::min_element(pcm.begin(), pcm.end()));
  // Floats are stored unclamped.
  ASSERT_EQ(0, loud.Open(false, 0, 1));
  loud.decoder.Control(Mp3AudioDecoder::kOutputGain, &gain, 0);
  float f[4096];
  float top = 0;
  for (int64_t got; (got = loud.decoder.Read(f, sizeof f)) > 0;) {
    for (int64_t i = 0; i < got / 4; ++i) top = std::max(top, std::abs(f[i]));
  }
  // As floats the peak is about 12000 / 32768 * 4 = 1.46, so a value over 1.2 shows that nothing
  // was clamped to 1.
  EXPECT_GT(top, 1.2f);
  for (size_t i = 1; i < pcm.size(); ++i) {  // clipped, never wrapped round
    // At this gain the tone moves by about 3000 between neighbouring samples, while a wrap-round
    // would jump by more than 60000, so 30000 separates the two.
    ASSERT_LT(std::abs(pcm[i] - pcm[i - 1]), 30000) << i;
  }
  // The gain holds across a seek.
  ASSERT_EQ(0, loud.Open(true, 0, 1));
  loud.decoder.Control(Mp3AudioDecoder::kOutputGain, &gain, 0);
  int16_t some[3000];
  // Decodes a little first, so that the seek has earlier state to throw away; the full decode must
  // still match, with the gain applied.
  loud.decoder.Read(some, sizeof some);
  ASSERT_EQ(0, loud.decoder.Seek(0));
  EXPECT_EQ(pcm, ReadAll(&loud.decoder));
}

}  // namespace
