// The logo stage plays the intro video through the media graph: over a fake
// graph it waits for the video and goes on once Esc stops it; with the
// desktop's own graph and no "KV.avi" in the folder it goes on without a video.
#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>

#include "client/src/core/AppState.h"
#include "client/src/core/FileSystem.h"
#include "client/src/core/Stage.h"
#include "client/src/app/GameApp.h"
#include "client/src/app/logo.h"
#include "client/src/data/GameConfig.h"
#include "client/src/media/VideoPlayer.h"
#include "platform/window/window.h"
#include "tests/media/FakeVideoGraph.h"
#include "tests/support/TempDir.h"

namespace {

intptr_t GameProc(plat::Window* w, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  return plat::DefaultWindowProc(w, message, wParam, lParam);
}

class Intro : public ::testing::Test {
 protected:
  void SetUp() override {
    InitFileSystem();
    new FontConfig();
    plat::ResetMessageQueue();
    plat::WindowParams p;
    p.width = 320;
    p.height = 240;
    g_window.window = plat::Window::Create(p, GameProc);
    ASSERT_NE(g_window.window, nullptr);
    plat::ResetMessageQueue();
    g_stageSwitch = StageSwitch{};
  }
  void TearDown() override {
    LogoStage::Exit();
    FreeLoadedData();
    delete FontConfig::Instance();
    SetVideoBackendFactory(nullptr);
    plat::Window::Destroy(g_window.window);
    g_window = GameWindowState{};
    g_stageSwitch = StageSwitch{};
    plat::ResetMessageQueue();
    ShutdownFileSystem();
  }
  void Pump() {
    plat::Message m;
    while (plat::PeekMessage(&m, true)) plat::DispatchMessage(m);
  }
  // Runs the stage until it asks for the next one.
  void RunToNextStage() {
    for (int i = 0; i < 1000 && !g_stageSwitch.pending; ++i) {
      Pump();
      LogoStage::Update();
    }
  }
  testsupport::TempDir dir_;
};

TEST_F(Intro, StageWaitsForTheVideoUntilEscStopsIt) {
  testsupport::GraphLog log;
  SetVideoBackendFactory([&log](std::unique_ptr<VideoBackend>* graph) {
    *graph = std::make_unique<testsupport::FakeGraph>(&log);
    return kVideoOk;
  });
  ASSERT_TRUE(LogoStage::Init(0));
  EXPECT_EQ(log.rendered, u"KV.avi");
  EXPECT_EQ(log.owner, g_window.window);
  EXPECT_EQ(log.runs, 1);
  EXPECT_EQ(g_window.window->procedure(), &VideoWndProc);
  JoinLoaderThread();  // the data is read; only the video holds the stage now
  for (int i = 0; i < 20; ++i) {
    Pump();
    LogoStage::Update();
  }
  EXPECT_FALSE(g_stageSwitch.pending);

  testsupport::EmitVideoEvent(&log, 0x0E);  // the graph speaks first
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.windowID = g_window.window->id();
  e.key.keysym.sym = SDLK_ESCAPE;
  e.key.state = SDL_PRESSED;
  SDL_PushEvent(&e);
  RunToNextStage();
  EXPECT_EQ(log.stops, 2);  // Esc halts the graph, the stage stops it on its way out
  EXPECT_EQ(log.owner, nullptr);
  EXPECT_FALSE(log.visible);
  EXPECT_EQ(g_window.window->procedure(), &GameProc);
  ASSERT_TRUE(g_stageSwitch.pending);
  EXPECT_EQ(g_stageSwitch.next, &g_loginStage);
}

TEST_F(Intro, WithoutTheFileTheStageGoesOnWithoutVideo) {
  ASSERT_TRUE(LogoStage::Init(0));
  EXPECT_EQ(g_window.window->procedure(), &GameProc);
  JoinLoaderThread();
  RunToNextStage();
  ASSERT_TRUE(g_stageSwitch.pending);
  EXPECT_EQ(g_stageSwitch.next, &g_loginStage);
}

}  // namespace
