// The AVI player over a synthetic source: frame steps on the injectable
// clock, the sound fed one second at a time into alternate halves, loops,
// and the frame handed from the timer thread to the drawing thread.
#include <gtest/gtest.h>

#include <mutex>
#include <utility>
#include <vector>

#include "client/src/media/AviPlayer.h"
#include "client/src/media/StreamedMusic.h"
#include "client/src/media/WaveSound.h"
#include "platform/sys/clock.h"
#include "tests/media/sound_support.h"

namespace {

// Frame f paints bitmap row r with f * 16 + r; sound sample s is 1000 x
// (its second + 1).
struct Synthetic : AviSource {
  AviVideoInfo info;
  bool audio = true;
  // Guards the two lists below, because frames may be decoded on the timer thread while the test
  // runs on its own.
  std::mutex lock;
  std::vector<int> decoded;
  std::vector<std::pair<int64_t, int>> reads;
  AviTargetFormat target;

  bool GetVideoInfo(AviVideoInfo* out) override {
    *out = info;
    // A length of 0 stands for a file without video, which makes Open fail.
    return info.length > 0;
  }
  bool SetTarget(const AviTargetFormat& t) override {
    target = t;
    return true;
  }
  bool DecodeFrame(int frame, uint16_t* pixels) override {
    // Fills the whole stride, so any padding at the end of a row has the row's value too.
    for (int r = 0; r < target.height; ++r)
      for (int x = 0; x < target.stride(); ++x) pixels[r * target.stride() + x] = static_cast<uint16_t>(frame * 16 + r);
    std::lock_guard<std::mutex> guard(lock);
    decoded.push_back(frame);
    return true;
  }
  bool GetAudioFormat(AviAudioFormat* out) override {
    *out = {8000, 1, 16};
    return audio;
  }
  int ReadAudio(int64_t sample, int count, uint8_t* out) override {
    auto* s = reinterpret_cast<int16_t*>(out);
    // Integer division gives the second: sample 7999 yields 1000 and sample 8000 yields 2000, so a
    // played value tells which second it came from.
    for (int i = 0; i < count; ++i) s[i] = static_cast<int16_t>(1000 * ((sample + i) / 8000 + 1));
    std::lock_guard<std::mutex> guard(lock);
    reads.emplace_back(sample, count);
    return count;
  }
};

// Timers are manual, so playback advances only when a test calls TimerProc. The factory copies
// info_ and audio_ into each new source, so a test must set them before Open.
class Avi : public soundtest::SoundFixture {
 protected:
  Avi() : SoundFixture(false) {}
  void SetUp() override {
    g_manualMediaTimers = true;
    ASSERT_TRUE(InitWaveSound());
    previous_ = SetAviSourceFactory([this](const char*) -> std::unique_ptr<AviSource> {
      auto s = std::make_unique<Synthetic>();
      s->info = info_;
      s->audio = audio_;
      // The player receives ownership of the source; this is only a borrowed pointer for looking
      // at its lists while the player is open.
      source_ = s.get();
      return s;
    });
  }
  void TearDown() override {
    SetAviSourceFactory(previous_);
    ShutdownWaveSound();
    g_manualMediaTimers = false;
  }
  AviVideoInfo info_{8, 4, 1, 10, 0, 60};  // 10 frames a second
  bool audio_ = true;
  Synthetic* source_ = nullptr;
  AviSourceFactory previous_;
};

TEST_F(Avi, OpeningNeedsASourceWithVideo) {
  // Setting a factory returns the one before it, which is kept here and put back for the second
  // half of the test.
  AviSourceFactory synthetic = SetAviSourceFactory(nullptr);  // the desktop's reader: no such file
  EXPECT_EQ(nullptr, AviPlayer::Open("intro.avi"));
  EXPECT_EQ(0, AviPlayer::OpenCount());
  SetAviSourceFactory(synthetic);
  info_.length = 0;
  EXPECT_EQ(nullptr, AviPlayer::Open("intro.avi"));
  EXPECT_EQ(0, AviPlayer::OpenCount());
  EXPECT_EQ(-1, AviPlayer::GetFrame(nullptr));
  EXPECT_EQ(nullptr, AviPlayer::GetImage(nullptr));
}

TEST_F(Avi, AFrameIsSkippedWhenMoreThanOneAndAHalfIntervalsLate) {
  plat::ScopedFakeClock clock(0xFFFFFF00u);  // crosses the wrap
  AviPlayer* p = AviPlayer::Open("a.avi");
  ASSERT_TRUE(p);
  EXPECT_EQ(1, AviPlayer::OpenCount());
  EXPECT_EQ(nullptr, AviPlayer::GetImage(p));
  AviPlayer::Play(p, 0, false);
  EXPECT_EQ(100u, p->interval());
  // Play has decoded frame 0. Delays of 100 and 150 ms give frames 1 and 2; 151 ms is over the
  // limit, so 3 is dropped and 4 decoded. 100 ms gives 5, and 300 ms drops only frame 6 and
  // decodes 7.
  for (uint32_t late : {100u, 150u, 151u, 100u, 300u}) {
    clock.Advance(late);
    AviPlayer::TimerProc(p);
  }
  EXPECT_EQ((std::vector<int>{0, 1, 2, 4, 5, 7}), source_->decoded);
  // GetFrame names the frame due next, one past the last decoded.
  EXPECT_EQ(8, AviPlayer::GetFrame(p));
  const AviImage* image = AviPlayer::GetImage(p);
  ASSERT_TRUE(image);
  ASSERT_EQ(4, image->height);
  EXPECT_EQ(7 * 16 + 3, image->rows[0][0]);  // the bitmap's last row first
  EXPECT_EQ(7 * 16 + 0, image->rows[3][7]);
  AviPlayer::Close(p);
  EXPECT_EQ(0, AviPlayer::OpenCount());
}

TEST_F(Avi, AudioHalvesGoAtMultiplesOfTheFrameRate) {
  plat::ScopedFakeClock clock;
  AviPlayer* p = AviPlayer::Open("a.avi");
  ASSERT_TRUE(p);
  ASSERT_TRUE(p->audio());
  EXPECT_EQ(16000u, p->audioBytesPerSecond());
  AviPlayer::Play(p, 255, false);
  // Play reads the whole first second, 8000 samples or 16000 bytes, before any timer step, and the
  // next half to fill is then 1.
  EXPECT_EQ((std::vector<std::pair<int64_t, int>>{{0, 8000}}), source_->reads);
  EXPECT_EQ(0, GetWaveBufferPosition(p->audio()));
  EXPECT_EQ(1, p->half());
  std::vector<int> positions;
  for (int step = 1; step <= 25; ++step) {
    clock.Advance(100);
    // Comparing the count before and after the step shows exactly which steps read sound.
    const size_t before = source_->reads.size();
    AviPlayer::TimerProc(p);
    if (source_->reads.size() != before) {
      EXPECT_EQ(0, step % 10) << step;  // frames 10, 20: whole seconds
      positions.push_back(GetWaveBufferPosition(p->audio()));
    }
  }
  EXPECT_EQ((std::vector<std::pair<int64_t, int>>{{0, 8000}, {8000, 8000}, {16000, 8000}}), source_->reads);
  EXPECT_EQ((std::vector<int>{16000, 0}), positions);  // second 1 into the second half, second 2 the first
  EXPECT_EQ(1, p->half());
  // The sound of second 2 (1000 x 3) plays from the first half.
  std::vector<int16_t> out = soundtest::Render(2000);
  EXPECT_NEAR(3000, out[3000], 200);
  // Silent: no sound is read.
  AviPlayer::SetVolume(p, 0);
  // Step 25 plus ten more passes step 30, where the next second would be due; the count of 3 shows
  // that volume 0 skips the read.
  for (int step = 0; step < 10; ++step) AviPlayer::TimerProc(p);
  EXPECT_EQ(3u, source_->reads.size());
  AviPlayer::Close(p);
}

TEST_F(Avi, TheEndStopsOrLoops) {
  plat::ScopedFakeClock clock;
  info_.length = 3;
  audio_ = false;
  for (bool loop : {false, true}) {
    SCOPED_TRACE(loop);
    AviPlayer* p = AviPlayer::Open("a.avi");
    ASSERT_TRUE(p);
    AviPlayer::Play(p, 0, loop);
    // Frame 0 comes from Play, and two steps decode 1 and 2. The third step meets the end: it
    // stops there, or wraps to frame 0 and the fourth decodes 1.
    for (int i = 0; i < 4; ++i) {
      clock.Advance(100);
      AviPlayer::TimerProc(p);
    }
    if (loop) {
      EXPECT_EQ((std::vector<int>{0, 1, 2, 0, 1}), source_->decoded);
      EXPECT_EQ(AviPlayer::kLooped, p->state());
    } else {
      EXPECT_EQ((std::vector<int>{0, 1, 2}), source_->decoded);
      EXPECT_EQ(AviPlayer::kStopped, p->state());
    }
    // A frame number past the end is held to the last frame, 2 of 3.
    AviPlayer::SetFrame(p, 99);
    EXPECT_EQ(2, AviPlayer::GetFrame(p));
    AviPlayer::Close(p);
  }
}

TEST_F(Avi, TheDrawingThreadNeverSeesAHalfWrittenFrame) {
  // Here the real timer thread decodes while this thread draws. It must be set before Play.
  g_manualMediaTimers = false;
  info_ = {64, 64, 1, 200, 0, 100000};  // 5 ms a frame
  audio_ = false;
  AviPlayer* p = AviPlayer::Open("a.avi");
  ASSERT_TRUE(p);
  AviPlayer::Play(p, 0, true);
  int seen = 0;
  for (int i = 0; i < 2000 && seen < 40; ++i) {
    const AviImage* image = AviPlayer::GetImage(p);
    // Null means there is no picture to take, so the round does not count as seen.
    if (!image) continue;
    // The bottom image row is bitmap row 0, whose value is exactly frame * 16. Every other pixel
    // must then belong to that same frame, or two frames were mixed.
    const int frame = image->rows[63][0] / 16;
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) ASSERT_EQ(frame * 16 + (63 - y) , image->rows[y][x] ) << frame;
    ++seen;
    plat::Sleep(1);
  }
  AviPlayer::Stop(p);
  AviPlayer::Close(p);
  EXPECT_GT(seen, 0);
}

}  // namespace
