// Streamed MP3 instances: the refill thread keeps the 32 KB ring fed while
// the offline mixer plays it.
#include <cstdlib>
#include <gtest/gtest.h>

#include <thread>

#include "client/src/media/Sound.h"
#include "client/src/media/SoundManager.h"
#include "tests/media/sound_support.h"

namespace {

using soundtest::kRate;
using soundtest::LoudFrames;
using soundtest::Peaks;
using soundtest::Render;

class Mp3Stream : public soundtest::SoundFixture {};

// Decoded 16-bit mono: 0.25 s is 11025 bytes (under one half of the ring),
// 0.6 s is 26460 bytes (between one half and the whole ring).
TEST_F(Mp3Stream, OneShotsPlayWholeAndStop) {
  struct Case {
    const char* name;
    double seconds;
  } cases[] = {{"short.mp3", 0.25}, {"medium.mp3", 0.6}, {"long.mp3", 1.3}};
  for (const Case& c : cases) {
    soundtest::WriteMp3(c.name, 440, c.seconds);
    Sound* s = SoundManager::GetInstance()->PlaySound(c.name, 255, 0, 0, 0);
    ASSERT_TRUE(s) << c.name;
    std::vector<int16_t> out = Render(2 * kRate);
    double heard = LoudFrames(out, 3000) / static_cast<double>(kRate);
    // A sine lies above a quarter of its peak for 84% of its samples.
    EXPECT_NEAR(heard, c.seconds * 0.839, 0.03) << c.name;
    EXPECT_FALSE(s->IsPlaying()) << c.name;
  }
}

TEST_F(Mp3Stream, LoopingStreamRestartsWithoutAGap) {
  soundtest::WriteMp3("loop.mp3", 440, 0.5);
  Sound* s = SoundManager::GetInstance()->PlayStream("loop.mp3", 255, 0, 0, 0);
  ASSERT_TRUE(s);
  std::vector<int16_t> out = Render(3 * kRate);
  EXPECT_TRUE(s->IsPlaying());
  std::vector<int> peaks = Peaks(out, kRate / 100);  // 10 ms windows
  for (size_t i = 5; i < peaks.size(); ++i) EXPECT_GT(peaks[i], 8000) << "silent 10 ms at window " << i;
  SoundManager::GetInstance()->ReleaseSound(s);
}

TEST_F(Mp3Stream, PlayingAPlayingStreamFails) {
  soundtest::WriteMp3("loop.mp3", 440, 0.5);
  SoundManager* m = SoundManager::GetInstance();
  Sound* s = m->CreateSound("loop.mp3", 255, 0, 0);
  ASSERT_TRUE(s);
  EXPECT_TRUE(s->Play(true));
  EXPECT_FALSE(s->Play(true));
  s->Stop();
  EXPECT_TRUE(s->Play(false));
  m->ReleaseSound(s);
}

TEST_F(Mp3Stream, BytesThatAreNoMp3AreRefused) {
  dir_->Write("noise.mp3", std::string(5000, 'x'));
  EXPECT_EQ(SoundManager::GetInstance()->PlaySound("noise.mp3", 255, 0, 0, 0), nullptr);
}

class RealDevice : public soundtest::SoundFixture {
 protected:
  RealDevice() : SoundFixture(true, false) {}
  // SDL's dummy driver still runs the audio thread that calls back; on a
  // machine without a sound server it is the only device there is.
  static void SetUpTestSuite() { setenv("SDL_AUDIODRIVER", "dummy", 0); }
};

// The same streams in SDL's audio thread: the callback notifies, the refill
// threads keep the rings fed while the owner changes volumes.
TEST_F(RealDevice, StreamsStayFedFromTheAudioCallback) {
  soundtest::WriteMp3("loop.mp3", 440, 0.3);
  soundtest::WriteMp3("once.mp3", 660, 0.2);
  SoundManager* m = SoundManager::GetInstance();
  Sound* loop = m->PlayStream("loop.mp3", 255, 0, 0, 0);
  Sound* once = m->PlaySound("once.mp3", 255, 0, 0, 0);
  ASSERT_TRUE(loop && once);
  for (int i = 0; i < 60; ++i) {
    m->SetChannelVolume(50 + i % 50, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(loop->IsPlaying());
  for (int i = 0; i < 200 && once->IsPlaying(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_FALSE(once->IsPlaying());
  m->ReleaseSound(loop);
}

}  // namespace
