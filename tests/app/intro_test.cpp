// The logo stage plays the intro video through the media graph: over a fake
// graph it waits for the video and goes on once Esc stops it; with the
// desktop's own graph and no "KV.avi" in the folder it goes on without a video.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "client/src/core/AppState.h"
#include "client/src/core/FileSystem.h"
#include "client/src/core/debug_def.h"
#include "client/src/core/Stage.h"
#include "client/src/app/GameApp.h"
#include "client/src/app/logo.h"
#include "client/src/data/GameConfig.h"
#include "client/src/media/VideoPlayer.h"
#include "platform/window/window.h"
#include "tests/media/FakeVideoGraph.h"
#include "tests/support/TempDir.h"
#include "tools/sampledata/sampledata.h"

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

// A damaged intro: its headers claim a picture of 60000 x 60000. The file
// is refused before anything is sized from it, the log says so and the
// login screen follows.
TEST_F(Intro, AnIntroClaimingAHugePictureIsSkippedWithALogLine) {
  ASSERT_TRUE(sampledata::WriteIntroVideo("KV.avi", 1));
  std::vector<uint8_t> bytes;
  {
    std::ifstream in("KV.avi", std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  auto put32 = [&](size_t at, uint32_t v) {
    ASSERT_LE(at + 4, bytes.size());
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  auto find = [&](const char* tag) {
    for (size_t i = 0; i + 4 <= bytes.size(); ++i)
      if (std::memcmp(bytes.data() + i, tag, 4) == 0) return i;
    return bytes.size();
  };
  const size_t avih = find("avih"), strf = find("strf");
  put32(avih + 8 + 32, 60000), put32(avih + 8 + 36, 60000);  // the main header's size
  put32(strf + 8 + 4, 60000), put32(strf + 8 + 8, 60000);    // the video format's size
  {
    std::ofstream out("KV.avi", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  g_systemLog = LogFile::Open("system.log");
  ASSERT_TRUE(LogoStage::Init(0));
  EXPECT_EQ(g_window.window->procedure(), &GameProc) << "no video window";
  JoinLoaderThread();
  RunToNextStage();
  ASSERT_TRUE(g_stageSwitch.pending);
  EXPECT_EQ(g_stageSwitch.next, &g_loginStage);
  LogFile::Close(g_systemLog);
  g_systemLog = nullptr;
  EXPECT_NE(dir_.Read("system.log").find("intro video KV.avi skipped"), std::string::npos) << dir_.Read("system.log");
}

}  // namespace
