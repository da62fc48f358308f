// Real video files: the sample's intro (MJPEG frames and PCM sound in an
// AVI) read by the AVI source, played by the AVI player, and played by the
// intro player's graph to its end, its sound mixed offline.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "client/src/media/AviPlayer.h"
#include "client/src/media/StreamedMusic.h"
#include "client/src/media/VideoPlayer.h"
#include "client/src/media/WaveSound.h"
#include "platform/window/window.h"
#include "tests/media/sound_support.h"
#include "tools/sampledata/sampledata.h"

namespace {

constexpr int kWidth = 320, kHeight = 240;

class VideoFiles : public soundtest::SoundFixture {
 protected:
  VideoFiles() : SoundFixture(false) {}
  void SetUp() override { ASSERT_TRUE(sampledata::WriteIntroVideo("KV.avi", 1)); }  // 12 frames
};

// The pixel at (x, y) of a bottom-up RGB565 frame, as 8-bit RGB.
void At(const std::vector<uint16_t>& frame, int x, int y, int rgb[3]) {
  const uint16_t p = frame[static_cast<size_t>(kHeight - 1 - y) * kWidth + x];
  rgb[0] = (p >> 11) << 3, rgb[1] = ((p >> 5) & 63) << 2, rgb[2] = (p & 31) << 3;
}

TEST_F(VideoFiles, TheAviSourceDecodesFramesInAnyOrderAndTheSound) {
  std::unique_ptr<AviSource> source = OpenAviSource("kv.AVI");  // names as the game spells them
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(OpenAviSource("missing.avi"), nullptr);
  AviVideoInfo info;
  ASSERT_TRUE(source->GetVideoInfo(&info));
  EXPECT_EQ(info.width, kWidth);
  EXPECT_EQ(info.height, kHeight);
  EXPECT_EQ(info.rate / info.scale, 12u);
  EXPECT_EQ(info.length, 12);

  AviTargetFormat target;
  target.width = kWidth, target.height = kHeight;
  target.redMask = 0x00FF0000, target.greenMask = 0x0000FF00, target.blueMask = 0xFF;  // not a 16-bit layout
  target.imageSize = kWidth * kHeight * 2;
  EXPECT_FALSE(source->SetTarget(target));
  target.redMask = 0xF800, target.greenMask = 0x07E0, target.blueMask = 0x001F;
  ASSERT_TRUE(source->SetTarget(target));

  // In order, then jumping ahead and back: the same frame decodes the same.
  std::vector<uint16_t> f0(kWidth * kHeight), f5(f0.size()), f10(f0.size()), again(f0.size());
  ASSERT_TRUE(source->DecodeFrame(0, f0.data()));
  for (int f = 1; f <= 5; ++f) ASSERT_TRUE(source->DecodeFrame(f, f5.data()));
  ASSERT_TRUE(source->DecodeFrame(10, f10.data()));
  ASSERT_TRUE(source->DecodeFrame(5, again.data()));
  EXPECT_EQ(f5, again);
  EXPECT_FALSE(source->DecodeFrame(40, again.data()));
  // The square crosses from the left: at frame 0 it covers (30, 120), at
  // frame 10 it has left it for the sweep behind.
  int rgb[3];
  At(f0, 30, 120, rgb);
  EXPECT_GT(rgb[0], 220);
  EXPECT_GT(rgb[1], 200);
  At(f10, 30, 120, rgb);
  EXPECT_LT(rgb[1], 100);

  AviAudioFormat audio;
  ASSERT_TRUE(source->GetAudioFormat(&audio));
  EXPECT_EQ(audio.rate, 22050);
  EXPECT_EQ(audio.channels, 1);
  EXPECT_EQ(audio.bits, 16);
  std::vector<int16_t> second(22050);
  ASSERT_EQ(source->ReadAudio(0, 22050, reinterpret_cast<uint8_t*>(second.data())), 12 * (22050 / 12));
  int loudest = 0;
  for (int16_t s : second) loudest = std::max(loudest, std::abs(static_cast<int>(s)));
  EXPECT_GT(loudest, 5000);
  EXPECT_EQ(source->ReadAudio(22050, 100, reinterpret_cast<uint8_t*>(second.data())), 0);  // past the end
}

// The decoding libraries are mapped while a file is open and closed with the
// last one; opened again, a file decodes as before.
TEST_F(VideoFiles, TheDecodingLibrariesAreMappedOnlyWhileAFileIsOpen) {
  auto mapped = [] {
    FILE* f = std::fopen("/proc/self/maps", "r");
    if (!f) return false;
    char line[1024];
    bool found = false;
    while (!found && std::fgets(line, sizeof line, f)) found = std::strstr(line, "libavcodec") != nullptr;
    std::fclose(f);
    return found;
  };
  AviTargetFormat target;
  target.width = kWidth, target.height = kHeight;
  target.redMask = 0xF800, target.greenMask = 0x07E0, target.blueMask = 0x001F;
  target.imageSize = kWidth * kHeight * 2;
  std::vector<uint16_t> first(kWidth * kHeight), again(first.size());
  for (int round = 0; round < 2; ++round) {
    std::unique_ptr<AviSource> a = OpenAviSource("KV.avi"), b = OpenAviSource("KV.avi");
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(mapped());
    a.reset();
    EXPECT_TRUE(mapped()) << "one file still open";
    ASSERT_TRUE(b->SetTarget(target));
    ASSERT_TRUE(b->DecodeFrame(3, round == 0 ? first.data() : again.data()));
    b.reset();
    EXPECT_FALSE(mapped()) << "round " << round;
  }
  EXPECT_EQ(first, again);
}

TEST_F(VideoFiles, TheAviPlayerShowsTheFirstFrameAndPlaysItsSound) {
  g_manualMediaTimers = true;
  ASSERT_TRUE(InitWaveSound());
  AviPlayer* p = AviPlayer::Open("KV.avi");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->framesPerSecond(), 12);
  AviPlayer::Play(p, 255, false);
  const AviImage* image = AviPlayer::GetImage(p);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->width, kWidth);
  EXPECT_EQ(image->height, kHeight);
  EXPECT_GT(soundtest::LoudFrames(soundtest::Render(11025), 2000), 1000);
  AviPlayer::Close(p);
  ShutdownWaveSound();
  g_manualMediaTimers = false;
}

TEST_F(VideoFiles, TheIntroPlayerPlaysTheFileToItsEndWithItsSound) {
  plat::ResetMessageQueue();
  plat::WindowParams params;
  params.width = kWidth, params.height = kHeight;
  plat::Window* window = plat::Window::Create(params, plat::DefaultWindowProc);
  ASSERT_NE(window, nullptr);
  {
    VideoPlayer missing;
    ASSERT_EQ(missing.CreateGraph(), kVideoOk);
    EXPECT_EQ(missing.Open("nothing.avi", false), kVideoCannotRender);
  }
  auto player = std::make_unique<VideoPlayer>();
  ASSERT_EQ(player->CreateGraph(), kVideoOk);
  ASSERT_EQ(player->Open("KV.avi", false), kVideoOk);
  player->AttachWindow(window);  // a picture window only where the desktop gives child windows
  player->SetNotifyWindow(window);
  HookVideoWndProc(window, true);
  SetVideoSkippable(true);
  player->Play();
  EXPECT_GT(soundtest::LoudFrames(soundtest::Render(11025), 2000), 1000);
  // The graph's notifications end it: pumped by the clock, a second of video.
  const uint32_t until = SDL_GetTicks() + 20000;
  while (player->IsPlaying() && SDL_GetTicks() < until) {
    plat::Message m;
    while (plat::PeekMessage(&m, true)) plat::DispatchMessage(m);
    SDL_Delay(10);
  }
  EXPECT_FALSE(player->IsPlaying());
  std::vector<uint8_t> image;
  ASSERT_EQ(player->GrabFrame(&image), kVideoOk);
  ASSERT_EQ(image.size(), 40u + kWidth * kHeight * 4);
  int32_t width = 0;
  std::memcpy(&width, image.data() + 4, 4);
  EXPECT_EQ(width, kWidth);
  SetVideoSkippable(false);
  player->Stop();
  player->ReleaseAll();
  player.reset();
  HookVideoWndProc(window, false);
  plat::Window::Destroy(window);
  plat::ResetMessageQueue();
}

}  // namespace
