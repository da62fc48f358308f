// The music player: cross-fades on channel 1, driven on the sound thread.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "client/src/core/xnThread.h"
#include "client/src/media/Sound.h"
#include "client/src/media/SoundManager.h"
#include "tests/media/sound_support.h"

namespace {

// Tests the global music player's cross-fade in two ways: calls ending in 1 do the work at once on
// the test's thread, while calls ending in 0 post messages that the sound thread carries out.
// TearDown stops that thread before deleting the player, since a message still being handled could
// use it.
class Music : public soundtest::SoundFixture {
 protected:
  void SetUp() override {
    for (const char* name : {"a.mp3", "b.mp3", "c.mp3"}) soundtest::WriteMp3(name, 330, 0.3);
    g_musicPlayer = new MusicPlayer(nullptr);
  }
  void TearDown() override {
    StopSoundThread();
    delete g_musicPlayer;
    g_musicPlayer = nullptr;
  }
  size_t Owned(const char* name) { return SoundManager::GetInstance()->Preload(name, 0, 1)->owned.size(); }
};

// The player's work called as the sound thread calls it.
TEST_F(Music, FadeInReachesFullVolumeAndTheOldTrackGoesAfterFadingOut) {
  MusicPlayer* p = g_musicPlayer;
  EXPECT_EQ(SoundManager::GetInstance()->GetChannelVolume(1), 0);
  ASSERT_TRUE(p->Play("b.mp3", 255, 1));
  Sound* b = p->current();
  ASSERT_TRUE(p->Play("a.mp3", 0, 1));
  EXPECT_EQ(p->old(), b);
  EXPECT_EQ(p->current()->volume(), 0);
  // Each tick moves a volume by 4, so 64 ticks cap the new track at 255 (64 * 4 = 256) and bring
  // the old one from 255 to 0. Only the next tick releases the old track.
  for (int i = 0; i < 64; ++i) p->FadeTick(1);
  EXPECT_EQ(p->current()->volume(), 255);
  EXPECT_EQ(p->old(), b);
  EXPECT_EQ(b->volume(), 0);
  p->FadeTick(1);
  EXPECT_EQ(p->old(), nullptr);
  EXPECT_EQ(Owned("b.mp3"), 0u);
  EXPECT_TRUE(p->current()->IsPlaying());
}

TEST_F(Music, PlayOfTheCurrentNameDoesNothingEvenForAMissingFile) {
  MusicPlayer* p = g_musicPlayer;
  p->Play("a.mp3", 255, 1);
  Sound* a = p->current();
  p->Play("missing.mp3", 0, 1);
  EXPECT_EQ(p->current(), nullptr);
  EXPECT_EQ(p->old(), a);
  // The failed name is remembered, so this repeat returns early; otherwise the empty current slot
  // would displace a.
  p->Play("missing.mp3", 0, 1);
  EXPECT_EQ(p->old(), a);  // not cut off by a second request
  EXPECT_STREQ(p->name(), "missing.mp3");
  p->Play("a.mp3", 255, 1);
  Sound* again = p->current();
  p->Play("a.mp3", 255, 1);
  EXPECT_EQ(p->current(), again);
}

TEST_F(Music, TwoPlaysMidFadeCutTheFirstOldTrack) {
  MusicPlayer* p = g_musicPlayer;
  p->Play("a.mp3", 255, 1);
  p->Play("b.mp3", 0, 1);
  // Ten ticks of 4 bring b to 40, the level it must keep when c makes it the old track.
  for (int i = 0; i < 10; ++i) p->FadeTick(1);
  Sound* b = p->current();
  p->Play("c.mp3", 0, 1);
  EXPECT_EQ(Owned("a.mp3"), 0u);
  EXPECT_EQ(p->old(), b);
  EXPECT_EQ(p->oldVolume(), 40);
  EXPECT_EQ(p->currentVolume(), 0);
}

std::atomic<int> g_volumePosts{0};
std::atomic<int> g_ticks{0};
bool CountingProc(void* user, const xnMessage& m) {
  if (m.message == kMusicSetVolume) ++g_volumePosts;
  bool result = SoundThreadProc(user, m);
  // Counted after the handler returns, so a count of 3 means the third fade step has finished.
  if (m.message == kMusicFadeTick) ++g_ticks;
  return result;
}

TEST_F(Music, MainThreadPostsToTheSoundThread) {
  StartSoundThread();
  SetSoundThreadHandler(&CountingProc);
  MusicPlayer* p = g_musicPlayer;
  p->SetVolume(50, 0);
  // An unchanged volume posts nothing, hence one message for two calls.
  p->SetVolume(50, 0);
  EXPECT_TRUE(p->Play("a.mp3", 0, 0));
  for (int i = 0; i < 3; ++i) p->FadeTick(0);
  for (int i = 0; i < 500 && g_ticks < 3; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_EQ(g_ticks, 3);
  EXPECT_EQ(g_volumePosts, 1);
  EXPECT_EQ(p->channelVolume(), 50);
  EXPECT_EQ(SoundManager::GetInstance()->GetChannelVolume(1), 50);
  EXPECT_EQ(p->currentVolume(), 12);
  EXPECT_STREQ(p->name(), "a.mp3");
  StopSoundThread();
  p->StopAll();
  EXPECT_EQ(Owned("a.mp3"), 0u);
}

}  // namespace
