// The older music paths: streamed MP3 tracks on the wave output, their
// cross-fade, and the cache of named clips; played through the offline mixer
// with the timer's step driven by the test.
#include <gtest/gtest.h>

#include <fstream>

#include "client/src/media/StreamedMusic.h"
#include "client/src/media/WaveSound.h"
#include "client/src/media/musctrl.h"
#include "platform/sys/clock.h"
#include "tests/media/sound_support.h"

namespace {

// Plays streamed tracks, the fader and the clip cache on the wave output, with the test standing
// in for the media timer. PlayQuarters alternates a quarter second of rendering with one Tick,
// which refills the blocks just played. Open hands over a track that the test deletes, whereas the
// fader and the cache are locals that free theirs. All of them must be gone before TearDown shuts
// the wave output down.
constexpr int kQuarter = soundtest::kRate / 4;

class StreamedMusicTest : public soundtest::SoundFixture {
 protected:
  // The sound manager stays uninitialised because these paths use the wave output, which SetUp
  // starts itself.
  StreamedMusicTest() : SoundFixture(false) {}
  void SetUp() override {
    // Set before any track plays, so that no timer thread competes with the test's own Tick calls.
    // The flag is global, so TearDown puts it back.
    g_manualMediaTimers = true;
    ASSERT_TRUE(InitWaveSound());
  }
  void TearDown() override {
    ShutdownWaveSound();
    g_manualMediaTimers = false;
  }
};

// Renders a quarter of a second, then runs the timer's step; the loud
// frames of each quarter.
std::vector<int> PlayQuarters(StreamedMusic* music, int quarters, std::vector<int>* states = nullptr) {
  std::vector<int> loud;
  for (int i = 0; i < quarters; ++i) {
    // Rendering comes before the step, so each count shows what earlier fills produced and the
    // recorded state is the one after the refill.
    loud.push_back(soundtest::LoudFrames(soundtest::Render(kQuarter), 6000));
    music->Tick();
    if (states) states->push_back(music->state());
  }
  return loud;
}

TEST_F(StreamedMusicTest, PlaysAndLoopsFromMemoryAndFromAFile) {
  soundtest::WriteMp3("Loop.mp3", 440, 0.8);
  for (bool fromMemory : {true, false}) {
    SCOPED_TRACE(fromMemory);
    StreamedMusic* music = StreamedMusic::Open("loop.MP3", fromMemory);
    ASSERT_TRUE(music);
    EXPECT_EQ(soundtest::kRate, music->rate());
    EXPECT_FALSE(music->stereo());
    // A block is a quarter second of 16-bit mono: 22050 * 2 / 4 = 11025 bytes.
    EXPECT_EQ(static_cast<uint32_t>(soundtest::kRate * 2 / 4), music->blockBytes());
    ASSERT_TRUE(music->Play(255, true));
    EXPECT_FALSE(music->Play(255, true));  // already playing
    EXPECT_EQ(StreamedMusic::kPlaying, music->state());
    // Play at full volume has already filled blocks 0 and 1, so the next one to fill is 2.
    EXPECT_EQ(2, music->nextBlock());
    std::vector<int> states;
    std::vector<int> loud = PlayQuarters(music, 12, &states);
    // Three seconds of a 0.8-second track: it restarted and never fell silent.
    EXPECT_NE(std::find(states.begin(), states.end(), StreamedMusic::kRestarted), states.end());
    // A 12000-peak sine exceeds 6000 for two thirds of its samples, about 3675 of the 5512 frames.
    // The limit of 1378 leaves room for the quiet stretch at a restart.
    for (size_t i = 0; i < loud.size(); ++i) EXPECT_GT(loud[i], kQuarter / 4) << "quarter " << i;
    delete music;
  }
}

TEST_F(StreamedMusicTest, WithoutLoopItEndsAndStops) {
  soundtest::WriteMp3("once.mp3", 440, 0.5);
  StreamedMusic* music = StreamedMusic::Open("once.mp3", true);
  ASSERT_TRUE(music);
  ASSERT_TRUE(music->Play(255, false));
  std::vector<int> loud = PlayQuarters(music, 8);
  EXPECT_GT(loud[0], kQuarter / 3);
  EXPECT_EQ(StreamedMusic::kEnded, music->state());
  EXPECT_EQ(0, loud.back());
  EXPECT_EQ(3, GetWaveBufferStatus(music->buffer()));  // stopped
  delete music;
  EXPECT_EQ(nullptr, StreamedMusic::Open("missing.mp3", true));
  std::ofstream("junk.mp3") << "not an mp3 at all";
  EXPECT_EQ(nullptr, StreamedMusic::Open("junk.mp3", false));
}

TEST_F(StreamedMusicTest, TheTimerThreadStopsItselfAtTheEnd) {
  g_manualMediaTimers = false;
  soundtest::WriteMp3("short.mp3", 440, 0.2);
  StreamedMusic* music = StreamedMusic::Open("short.mp3", false);
  ASSERT_TRUE(music);
  ASSERT_TRUE(music->Play(255, false));
  // Nothing here calls Render or Tick, so the timer thread alone has to bring the track to its end
  // and stop the buffer. The wait gives up after about five seconds.
  for (int i = 0; i < 500 && GetWaveBufferStatus(music->buffer()) != 3; ++i) {
    plat::Sleep(10);
  }
  EXPECT_EQ(StreamedMusic::kEnded, music->state());
  EXPECT_EQ(3, GetWaveBufferStatus(music->buffer()));
  delete music;
  // Freed while its timer runs.
  music = StreamedMusic::Open("short.mp3", true);
  ASSERT_TRUE(music);
  ASSERT_TRUE(music->Play(255, true));
  // The track loops and its timer is still active, so the destructor has to cope with a step that
  // may be due or running.
  delete music;
}

TEST_F(StreamedMusicTest, FaderCrossFadesAndFreesTheOldTrack) {
  soundtest::WriteMp3("a.mp3", 440, 0.5);
  soundtest::WriteMp3("b.mp3", 660, 0.5);
  MusicFader fader;
  fader.Play("a.mp3", 0);
  StreamedMusic* a = fader.current();
  ASSERT_TRUE(a);
  for (int i = 0; i < 64; ++i) fader.FadeTick();
  EXPECT_EQ(255, fader.currentVolume());
  fader.Play("b.mp3", 0);
  EXPECT_EQ(a, fader.old());
  EXPECT_EQ(255, fader.oldVolume());
  // At 4 a step, 63 steps take the old track from 255 to 3. The next one would pass zero and frees
  // the track at once, whereas MusicPlayer keeps its silent old track for one more tick.
  for (int i = 0; i < 63; ++i) fader.FadeTick();
  EXPECT_EQ(a, fader.old());
  EXPECT_EQ(3, fader.oldVolume());
  fader.FadeTick();
  EXPECT_EQ(nullptr, fader.old());
  EXPECT_EQ(255, fader.currentVolume());
  fader.SetMaster(0);  // silent, still playing
  EXPECT_EQ(0, soundtest::LoudFrames(soundtest::Render(kQuarter), 100));
  fader.SetMaster(255);
  // Started at volume 0, the track filled nothing yet: the timer's steps do.
  std::vector<int> loud = PlayQuarters(fader.current(), 6);
  // The first four quarters are not checked, since the track has no sound to play until the steps
  // have filled its blocks.
  EXPECT_GT(loud[4], kQuarter / 4);
  EXPECT_GT(loud[5], kQuarter / 4);
  fader.Stop();
  // Stop does not free the playing track but moves it to the old slot.
  EXPECT_EQ(nullptr, fader.current());
  EXPECT_NE(nullptr, fader.old());
  fader.Play("missing.mp3", 10);  // nothing new plays
  EXPECT_EQ(nullptr, fader.current());
}

TEST_F(StreamedMusicTest, ClipCacheFindsNamesInAnyLetterCase) {
  for (const char* name : {"Click.wav", "bell.wav", "ALARM.wav"}) {
    std::ofstream(name, std::ios::binary) << soundtest::Wav(std::vector<int16_t>(4000, 12000));
  }
  ClipCache cache;
  WaveClip* click = cache.Get("CLICK.WAV");
  ASSERT_TRUE(click);
  WaveClip* bell = cache.Get("Bell.wav");
  WaveClip* alarm = cache.Get("alarm.wav");
  ASSERT_TRUE(bell && alarm);
  EXPECT_EQ(click, cache.Get("click.wav"));
  EXPECT_EQ(bell, cache.Get("BELL.WAV"));
  EXPECT_EQ(alarm, cache.Get("Alarm.Wav"));
  // Six lookups in different letter case still leave one entry per file.
  EXPECT_EQ(3, cache.count());
  EXPECT_EQ(4, click->count);
  EXPECT_EQ(nullptr, cache.Get("missing.wav"));
  EXPECT_EQ(3, cache.count());
  cache.Play("", 255, 128);
  EXPECT_EQ(0, soundtest::LoudFrames(soundtest::Render(1000), 100));
  cache.Play("cLiCk.WaV", 255, 128);
  // The clip is a constant 12000 for 4000 samples, so nearly every one of the 1000 frames counts
  // as loud; 128 is the centre pan.
  EXPECT_GT(soundtest::LoudFrames(soundtest::Render(1000), 6000), 900);
  cache.Free();
  EXPECT_EQ(0, cache.count());
}

}  // namespace
