// The intro video player over a fake media graph, driven through the game
// window's real message queue: keys arrive as desktop key events, graph
// notifications as posted messages.
#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "client/src/media/VideoPlayer.h"
#include "tests/media/FakeVideoGraph.h"
#include "platform/window/window.h"

namespace {

using testsupport::FakeGraph;
using testsupport::GraphLog;

// Each test runs VideoPlayer over a FakeGraph that writes to log_, acts on it through the window's
// queue and checks the log. StartIntro gives the start-up order of calls; Key and Emit then put in
// a key or a graph event, and Pump dispatches what is waiting. GameProc notes in g_reached what
// the hooked video procedure passes on, so a key missing there was taken by the video.
std::vector<std::pair<uint32_t, uintptr_t>> g_reached;

// The game window's own procedure: records what reaches it.
intptr_t GameProc(plat::Window* w, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  g_reached.push_back({message, wParam});
  return plat::DefaultWindowProc(w, message, wParam, lParam);
}

// Looks through all messages since SetUp cleared the list, so false means the message has not
// arrived at any point in the test.
bool Reached(uint32_t message, uintptr_t wParam) {
  for (auto& r : g_reached)
    if (r.first == message && r.second == wParam) return true;
  return false;
}

class VideoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::ResetMessageQueue();
    plat::WindowParams p;
    p.width = 320;
    p.height = 240;
    window_ = plat::Window::Create(p, GameProc);
    ASSERT_NE(window_, nullptr);
    // Creating the window can itself queue messages and call GameProc, so both the queue and the
    // record are emptied once more before the test starts.
    plat::ResetMessageQueue();
    g_reached.clear();
    // The lambda captures this fixture, so TearDown has to put the previous factory back before
    // the fixture goes away.
    previousFactory_ = SetVideoBackendFactory([this](std::unique_ptr<VideoBackend>* graph) {
      *graph = std::make_unique<FakeGraph>(&log_);
      return kVideoOk;
    });
  }
  void TearDown() override {
    SetVideoSkippable(false);
    // The hook comes off while the window still exists; Destroy follows later.
    HookVideoWndProc(window_, false);
    SetVideoBackendFactory(previousFactory_);
    plat::Window::Destroy(window_);
    plat::ResetMessageQueue();
  }

  // The intro sequence of start-up loading.
  std::unique_ptr<VideoPlayer> StartIntro(bool loop) {
    auto player = std::make_unique<VideoPlayer>();
    EXPECT_GE(player->CreateGraph(), 0);
    EXPECT_GE(player->Open("KV.avi", loop), 0);
    EXPECT_GE(player->AttachWindow(window_), 0);
    // Given no window, the player notifies the attached one, so this call comes after
    // AttachWindow.
    player->SetNotifyWindow();
    HookVideoWndProc(window_, true);
    SetVideoSkippable(true);
    player->Play();
    return player;
  }
  void Key(SDL_Keycode key) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    // The window id routes the key to window_ as the desktop would; only the press is sent, with
    // no release.
    e.key.windowID = window_->id();
    e.key.keysym.sym = key;
    e.key.state = SDL_PRESSED;
    e.common.timestamp = SDL_GetTicks();
    SDL_PushEvent(&e);
  }
  // What a graph does when events are waiting.
  void Emit(int32_t code) {
    testsupport::EmitVideoEvent(&log_, code);
  }
  void Pump() {
    plat::Message m;
    while (plat::PeekMessage(&m, true)) plat::DispatchMessage(m);
  }

  plat::Window* window_ = nullptr;
  GraphLog log_;
  VideoBackendFactory previousFactory_;
};

TEST_F(VideoTest, TheDesktopsGraphRefusesAMissingFileAndAWindowWithoutOne) {
  // A null factory selects the desktop's own graph instead of the fake one from SetUp.
  SetVideoBackendFactory(nullptr);
  VideoPlayer player;
  ASSERT_EQ(player.CreateGraph(), kVideoOk);
  EXPECT_EQ(player.Open("no-such-intro.avi", false), kVideoCannotRender);
  EXPECT_TRUE(VideoFailed(player.AttachWindow(window_)));
}

TEST_F(VideoTest, IntroCoversTheWindowAndNotifiesTheOwnerNamingThePlayer) {
  auto player = StartIntro(false);
  EXPECT_EQ(log_.rendered, u"KV.avi");
  EXPECT_EQ(log_.owner, window_);
  EXPECT_EQ(log_.styles, kVideoStyleChild | kVideoStyleClipSiblings);
  EXPECT_TRUE(log_.visible);
  EXPECT_EQ(log_.width, 320);
  EXPECT_EQ(log_.height, 240);
  EXPECT_EQ(log_.notifyWindow, window_);
  EXPECT_EQ(log_.notifyMessage, kMsgVideoNotify);
  EXPECT_EQ(log_.notifyParam, reinterpret_cast<intptr_t>(player.get()));
  // Exactly one seek, to 0: Play rewinds before the first run.
  EXPECT_EQ(log_.seeks, std::vector<int64_t>{0});
  EXPECT_TRUE(player->IsPlaying());
  EXPECT_EQ(window_->procedure(), &VideoWndProc);

  // Stopping hides the video window and lets go of the owner.
  EXPECT_GE(player->Stop(), 0);
  EXPECT_FALSE(log_.visible);
  EXPECT_EQ(log_.owner, nullptr);
  EXPECT_EQ(player->owner(), nullptr);
  HookVideoWndProc(window_, false);
  EXPECT_EQ(window_->procedure(), &GameProc);
}

TEST_F(VideoTest, GbkPathIsWidenedAndAnOverlongPathRefused) {
  VideoPlayer player;
  ASSERT_GE(player.CreateGraph(), 0);
  EXPECT_GE(player.Open("视频\\开场.avi", false), 0);
  EXPECT_EQ(log_.rendered, u"视频\\开场.avi");
  log_.rendered.clear();
  EXPECT_GE(player.Open(std::string(259, 'a').c_str(), false), 0);
  EXPECT_EQ(log_.rendered.size(), 259u);
  log_.rendered.clear();
  // 259 characters pass and 260 are refused before the graph is asked, which is why rendered stays
  // empty.
  EXPECT_TRUE(VideoFailed(player.Open(std::string(260, 'a').c_str(), false)));
  EXPECT_TRUE(log_.rendered.empty());
  // A file the graph cannot render fails Open and keeps the loop flag.
  log_.renderResult = kVideoCannotRender;
  EXPECT_TRUE(VideoFailed(player.Open("missing.avi", true)));
  // The failed Open asked for looping, but the flag keeps the false that the earlier successful
  // calls set.
  EXPECT_FALSE(player.IsLooping());
}

// Esc acts on a player only after a notification, whose parameter carries the player's address.
// Until then the key is swallowed and the video runs on.
TEST_F(VideoTest, EscBeforeAnyNotificationDoesNothing) {
  auto player = StartIntro(false);
  Key(SDLK_ESCAPE);
  Pump();
  EXPECT_EQ(log_.stops, 0);
  EXPECT_TRUE(player->IsPlaying());
  EXPECT_FALSE(Reached(plat::kMsgKeyDown, plat::kVkEscape));  // taken by the video, not the game
}

TEST_F(VideoTest, EscAfterANotificationStopsThePlayer) {
  auto player = StartIntro(false);
  Emit(0x0E);  // some event that does not end the video
  Pump();
  EXPECT_TRUE(player->IsPlaying());
  Key(SDLK_ESCAPE);
  Pump();
  EXPECT_EQ(log_.stops, 1);
  EXPECT_FALSE(player->IsPlaying());
}

TEST_F(VideoTest, KeysTheVideoDoesNotTakeReachTheGameWindow) {
  auto player = StartIntro(false);
  Emit(0x0E);
  Pump();
  Key(SDLK_SPACE);  // any other key, even while skippable
  Pump();
  EXPECT_TRUE(Reached(plat::kMsgKeyDown, plat::kVkSpace));
  SetVideoSkippable(false);
  Key(SDLK_ESCAPE);
  Pump();
  EXPECT_TRUE(Reached(plat::kMsgKeyDown, plat::kVkEscape));
  // Once skipping is off, Esc goes to the game like other keys, even though a notification has
  // already named the player.
  EXPECT_EQ(log_.stops, 0);
  EXPECT_TRUE(player->IsPlaying());
}

TEST_F(VideoTest, CompletionEndsAPlayerThatDoesNotLoop) {
  auto player = StartIntro(false);
  Emit(kVideoEventComplete);
  Pump();
  EXPECT_FALSE(player->IsPlaying());
  EXPECT_EQ(log_.stops, 1);
  EXPECT_EQ(log_.runs, 1);
}

TEST_F(VideoTest, LoopingPlayerRestartsAtEachCompletionAndEndsOnlyByStop) {
  auto player = StartIntro(true);
  for (int i = 1; i <= 3; ++i) {
    // The second round sends a user abort, which restarts a looping player just as completion
    // does. After round 3 the log shows 4 runs and 4 seeks: the first Play plus one for each
    // event.
    Emit(i == 2 ? kVideoEventUserAbort : kVideoEventComplete);
    Pump();
    EXPECT_TRUE(player->IsPlaying());
    EXPECT_EQ(log_.runs, 1 + i);
    EXPECT_EQ(log_.seeks.size(), static_cast<size_t>(1 + i));
    EXPECT_EQ(log_.seeks.back(), 0);
  }
  // Restarting seeks and runs again without stopping the graph; the stop message below is what
  // gives the single stop.
  EXPECT_EQ(log_.stops, 0);
  plat::PostMessage(window_, kMsgVideoStop, 0, 0);
  Pump();
  EXPECT_FALSE(player->IsPlaying());
  EXPECT_EQ(log_.stops, 1);
}

TEST_F(VideoTest, NotificationOfADeletedPlayerIsIgnored) {
  auto player = StartIntro(false);
  // Only the address is kept, as a number, to stand for a notification still in the queue when its
  // player is deleted.
  const intptr_t stale = reinterpret_cast<intptr_t>(player.get());
  player->Stop();
  player->ReleaseAll();
  player.reset();
  plat::PostMessage(window_, kMsgVideoNotify, 0, stale);
  Key(SDLK_ESCAPE);
  Pump();  // neither touches the freed player
  // The one stop is the explicit call above; neither the stale notification nor Esc adds another.
  EXPECT_EQ(log_.stops, 1);
}

}  // namespace
