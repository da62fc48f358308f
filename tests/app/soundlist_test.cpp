// The interface sound list read at start-up from "sound\sound.txt".
#include <gtest/gtest.h>

#include <string>

#include "client/src/core/AppState.h"
#include "client/src/app/logo.h"
#include "client/src/media/SoundManager.h"
#include "platform/audio/audio.h"
#include "tests/support/TempDir.h"

namespace {

// Both sections number their slots from 0, so [b] replaces the three names of [a] in g_soundList
// and slot 3 stays null.
TEST(SoundList, SlotsCountPerSectionAndNamesArePreloaded) {
  testsupport::TempDir dir;
  plat::SetOfflineAudio(true);
  ASSERT_TRUE(SoundManager::GetInstance()->Init(nullptr));
  EXPECT_FALSE(LoadSoundList("sound\\sound.txt"));
  const std::string longName(60, 'n');
  dir.Write("sound/sound.txt", "[a]\nx=a0.wav\ny=a1.wav\nz=a2.wav\n[b]\nx=b0.wav\ny=b1.wav\nz=" + longName + "\n");
  dir.Write("b0.wav", "not a wave");
  ASSERT_TRUE(LoadSoundList("sound\\sound.txt"));
  EXPECT_STREQ(g_soundList[0], "b0.wav");
  EXPECT_STREQ(g_soundList[1], "b1.wav");
  // The 60-character name is cut to its first 49 characters.
  EXPECT_EQ(std::string(g_soundList[2]), longName.substr(0, 49));
  EXPECT_EQ(g_soundList[3], nullptr);
  // The names of [a] lose their slots but stay preloaded, which makes 3 + 3 = 6 entries.
  EXPECT_EQ(SoundManager::GetInstance()->EntryCount(0), 6u);
  EXPECT_NE(SoundManager::GetInstance()->Preload("b0.wav", 0, 0)->data.load(), nullptr);
  SoundManager::DestroyInstance();
}

}  // namespace
