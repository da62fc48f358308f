// The sound manager and static WAV instances on the offline mixer.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "client/src/media/Sound.h"
#include "client/src/media/SoundManager.h"
#include "client/src/media/WaveSound.h"
#include "tests/media/sound_support.h"

namespace {

using soundtest::Render;
using soundtest::Tone;
using soundtest::Wav;

// Checks volume arithmetic, WAV parsing and the sound manager's handling of static sounds. The
// parsing tests feed byte strings straight to WaveFileSound::Create, while the pool tests write
// files and go through the manager, then inspect its entries, its log and the mixed samples. Time
// in the offline mixer moves only when a test calls Render, so a sound that was started stays
// playing until enough frames have been pulled. One-shots from PlaySound sit in an entry's pooled
// list, and instances from CreateSound sit in its owned list until released.
TEST(SoundVolume, DecibelConversions) {
  struct Case {
    int volume, channel, db;
  } cases[] = {{0, 100, -10000}, {255, 0, -10000}, {255, 100, 0}, {128, 100, -598}, {-5, 100, -10000}, {255, 50, -602}};
  // Results are hundredths of a decibel, cut toward zero, with -10000 as silence. Volume 128 on a
  // full channel gives 2000 * log10(128 / 255) = -598.7, so -598; full volume on a channel at 50
  // gives 2000 * log10(0.5), so -602.
  for (const Case& c : cases) EXPECT_EQ(VolumeToDb(c.volume, c.channel), c.db) << c.volume << "," << c.channel;
  EXPECT_EQ(WaveVolumeToDb(128), -2510);
  EXPECT_EQ(WaveVolumeToDb(0), -10000);
  EXPECT_EQ(WaveVolumeToDb(255), 0);
  EXPECT_EQ(WavePanToDs(128), 0);
  SetWaveVolume(300);
  EXPECT_EQ(GetWaveVolume(), 255);
  SetWaveVolume(-1);
  EXPECT_EQ(GetWaveVolume(), 0);
  // The wave volume is global and would stay at 0 for later tests.
  SetWaveVolume(255);
}

class WavFormat : public soundtest::SoundFixture {};

// The stated length is separate from the body so that a case can claim more bytes than it holds.
// No pad byte is added for odd bodies; the caller appends it.
std::string Chunk(const char* id, const std::string& body, uint32_t statedLength) {
  std::string out(id, 4);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(statedLength >> (8 * i)));
  return out + body;
}

std::string Riff(const std::string& chunks, uint32_t extra = 0) {
  std::string out = "RIFF";
  // The RIFF length covers the 4 bytes of WAVE plus the chunks; extra makes it overstate the real
  // size.
  uint32_t n = static_cast<uint32_t>(chunks.size()) + 4 + extra;
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(n >> (8 * i)));
  return out + "WAVE" + chunks;
}

TEST_F(WavFormat, ChunkWalkRefusesBadFilesAndStaysInsideTheBytes) {
  const std::string good = Wav(Tone(440, 0.1));
  const std::string fmt16 = good.substr(12, 24);  // "fmt " chunk of 16 bytes
  const std::string samples(400, '\x10');
  struct Case {
    const char* what;
    std::string bytes;
    bool ok;
    int dataSize;
  } cases[] = {
      {"canonical", good, true, 4410},
      {"no RIFF", "RIFX" + good.substr(4), false, 0},
      {"no WAVE", good.substr(0, 8) + "WAVX" + good.substr(12), false, 0},
      {"12-byte fmt", Riff(Chunk("fmt ", fmt16.substr(8, 12), 12) + Chunk("data", samples, 400)), false, 0},
      {"data before fmt", Riff(Chunk("data", samples, 400) + fmt16), false, 0},
      {"data length past the end", Riff(fmt16 + Chunk("data", samples, 100000)), true, 400},
      {"RIFF length past the end", Riff(fmt16 + Chunk("data", samples, 400), 5000), true, 400},
      {"odd chunk padded", Riff(fmt16 + Chunk("LIST", "abc", 3) + std::string(1, '\0') + Chunk("data", samples, 400)), true, 400},
      {"only a header", good.substr(0, 12), false, 0},
  };
  // A stated length beyond the end is cut to the bytes present, so a claim of 100000 yields the
  // 400 that exist. A 3-byte LIST chunk is followed by one pad byte, which the walk must skip to
  // land on the data header. The canonical case holds 2205 samples of 2 bytes, hence 4410.
  for (const Case& c : cases) {
    WaveFileSound sound("t.wav", 0);
    const auto* bytes = reinterpret_cast<const uint8_t*>(c.bytes.data());
    EXPECT_EQ(sound.Create(bytes, c.bytes.size()), c.ok) << c.what;
    if (c.ok && sound.buffer()) {
      EXPECT_EQ(static_cast<int>(sound.buffer()->size()), c.dataSize) << c.what;
    }
  }
}

TEST_F(WavFormat, RefusesFormatsTheMixerCannotPlay) {
  std::string wav = Wav(Tone(440, 0.05));
  std::string threeChannels = wav, twelveBits = wav, noRate = wav, compressed = wav;
  // Each copy breaks one header field of a valid file: channels at byte 22, bits per sample at 34,
  // the rate at 24 to 27 and the format tag at 20, where 1 means PCM.
  threeChannels[22] = 3;
  twelveBits[34] = 12;
  noRate.replace(24, 4, std::string(4, '\0'));
  compressed[20] = 2;
  for (const std::string* w : {&threeChannels, &twelveBits, &noRate, &compressed}) {
    WaveFileSound sound("t.wav", 0);
    EXPECT_FALSE(sound.Create(reinterpret_cast<const uint8_t*>(w->data()), w->size()));
  }
}

class SoundPool : public soundtest::SoundFixture {
 protected:
  // Two seconds is longer than any partial render below, so instances stay busy until a test plays
  // the whole file.
  void SetUp() override { dir_->Write("long.wav", Wav(Tone(440, 2.0))); }
};

TEST_F(SoundPool, OneShotsArePooledAndTheThirtyFirstCutsTheOldest) {
  SoundManager* m = SoundManager::GetInstance();
  Sound* first = m->PlaySound("long.wav", 255, 0, 0, 0);
  Sound* second = m->PlaySound("long.wav", 255, 0, 0, 0);
  ASSERT_TRUE(first && second);
  EXPECT_NE(first, second);  // the first is still playing
  EXPECT_TRUE(first->IsPlaying() && second->IsPlaying());
  // These 29 plays and the two above make 31, one more than the pool holds. From here on first is
  // only compared as a pointer, never dereferenced, because its instance has been dropped from the
  // pool.
  for (int i = 2; i < 31; ++i) ASSERT_NE(m->PlaySound("long.wav", 255, 0, 0, 0), nullptr);
  SoundEntry* entry = m->Preload("long.wav", 0, 0);
  EXPECT_EQ(entry->pooled.size(), 30u);
  EXPECT_EQ(std::find(entry->pooled.begin(), entry->pooled.end(), first), entry->pooled.end());
  EXPECT_NE(std::find(entry->pooled.begin(), entry->pooled.end(), second), entry->pooled.end());
  // Once they have played, an idle instance is reused.
  Render(2 * soundtest::kRate + 512);
  // All 30 instances are idle by now, and the front one is chosen without the pool growing.
  EXPECT_EQ(m->PlaySound("long.wav", 255, 0, 0, 0), entry->pooled.front());
  EXPECT_EQ(entry->pooled.size(), 30u);
}

TEST_F(SoundPool, EntriesByExactPathAndChannel) {
  SoundManager* m = SoundManager::GetInstance();
  EXPECT_NE(m->PlaySound("long.wav", 255, 0, 0, 0), nullptr);
  EXPECT_NE(m->PlaySound("LONG.WAV", 255, 0, 0, 0), nullptr);  // the folder lookup ignores case
  EXPECT_NE(m->PlaySound("long.wav", 255, 0, 0, 1), nullptr);
  EXPECT_EQ(m->EntryCount(0), 2u);
  EXPECT_EQ(m->EntryCount(1), 1u);
  // A missing file is read once and never plays.
  EXPECT_EQ(m->PlaySound("missing.wav", 255, 0, 0, 0), nullptr);
  EXPECT_EQ(m->PlaySound("missing.wav", 255, 0, 0, 0), nullptr);
  const std::string log = SystemLog();
  size_t loads = 0;
  for (size_t at = log.find("LoadFile file: "); at != std::string::npos; at = log.find("LoadFile file: ", at + 1)) ++loads;
  // One load each for long.wav on channel 0, LONG.WAV on channel 0, long.wav on channel 1 and
  // missing.wav. The repeated request for the missing file adds none.
  EXPECT_EQ(loads, 4u);
  EXPECT_NE(log.find("LoadFile file: missing.wav, data: 0\n"), std::string::npos);
  EXPECT_NE(log.find("_Play file: LONG.WAV, channel: 0, volume: 255, mainvolume: 100\n"), std::string::npos);
  // A sound played again is not logged again.
  EXPECT_NE(m->PlaySound("long.wav", 255, 0, 0, 0), nullptr);
  const std::string again = SystemLog();
  size_t plays = 0;
  for (size_t at = again.find("_Play file: long.wav, channel: 0"); at != std::string::npos;
       at = again.find("_Play file: long.wav, channel: 0", at + 1))
    ++plays;
  EXPECT_EQ(plays, 1u);
}

TEST_F(SoundPool, MixesVolumePlacementAndChannelVolume) {
  SoundManager* m = SoundManager::GetInstance();
  dir_->Write("quiet.wav", Wav(std::vector<int16_t>(22050, 8000)));  // a constant level
  Sound* centre = m->PlaySound("quiet.wav", 255, 0, 0, 0);
  ASSERT_TRUE(centre);
  std::vector<int16_t> out = Render(256);
  // Samples are interleaved, so index 100 is the left side of frame 50 and 101 its right side. The
  // constant input makes the result independent of the play position.
  EXPECT_EQ(out[100], 8000);
  EXPECT_EQ(out[101], 8000);
  // Stopped so that the next render holds the placed sound alone.
  centre->Stop();
  // 400 pixels to the right: rolloff 5 beyond 300 gives 300 / 800; the left side is silent.
  Sound* right = m->PlaySoundAt("quiet.wav", 400, 0, 255, 0, 0);
  ASSERT_TRUE(right);
  out = Render(256);
  // 300 / (300 + 5 * (400 - 300)) = 0.375, so about 3000 of the 8000 remain.
  EXPECT_NEAR(out[101], 8000 * 0.375, 2);
  EXPECT_EQ(out[100], 0);
  // Channel volume applies to playing and idle instances alike.
  m->SetChannelVolume(50, 0);
  EXPECT_EQ(centre->buffer()->GetVolume(), -602);
  EXPECT_EQ(right->buffer()->GetVolume(), -602);
  out = Render(256);
  EXPECT_NEAR(out[101], 8000 * 0.375 * 0.5, 3);
}

TEST_F(SoundPool, StaticInstanceRestartsWhenPlayedAgain) {
  SoundManager* m = SoundManager::GetInstance();
  Sound* s = m->CreateSound("long.wav", 200, 0, 0);
  ASSERT_TRUE(s);
  EXPECT_FALSE(s->IsPlaying());
  EXPECT_EQ(s->volume(), 200);
  ASSERT_TRUE(s->Play(false));
  Render(4096);
  EXPECT_GT(s->buffer()->GetPosition(), 0u);
  // Unlike a streamed instance, which refuses Play while it is playing, a static one accepts it
  // and starts again from position 0.
  EXPECT_TRUE(s->Play(false));
  EXPECT_EQ(s->buffer()->GetPosition(), 0u);
  EXPECT_TRUE(s->IsPlaying());
  m->ReleaseSound(s);
  EXPECT_TRUE(m->Preload("long.wav", 0, 0)->owned.empty());
}

class NotReady : public soundtest::SoundFixture {
 protected:
  NotReady() : SoundFixture(false) {}
};

TEST_F(NotReady, PlayReturnsNullAndLogsOnlyThePlayLine) {
  dir_->Write("long.wav", Wav(Tone(440, 0.1)));
  EXPECT_EQ(SoundManager::GetInstance()->PlaySound("long.wav", 255, 0, 0, 0), nullptr);
  std::string log = SystemLog();
  ASSERT_GT(log.size(), 20u);
  // Past the first 20 characters the whole log must be this one line, so a LoadFile line would
  // fail the test: the manager gives up before reading the file. The size check above keeps substr
  // from throwing on a short log.
  EXPECT_EQ(log.substr(20), "_Play file: long.wav, channel: 0, volume: 255, mainvolume: 100\n");
}

}  // namespace
