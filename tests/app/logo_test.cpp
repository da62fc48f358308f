// The logo stage in process on the sample run folder: the loader thread
// behind the wallpaper and the loading bar, held at one step by the test.
#include <gtest/gtest.h>

#include <cstdio>

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "client/src/core/AppState.h"
#include "client/src/core/FileSystem.h"
#include "client/src/core/Stage.h"
#include "client/src/app/FrameScheduler.h"
#include "client/src/app/GameApp.h"
#include "client/src/app/logo.h"
#include "client/src/data/GameConfig.h"
#include "client/src/render/Bitmap16.h"
#include "client/src/render/Sprite.h"
#include "client/src/ui/interface.h"
#include "platform/window/window.h"
#include "tests/support/TempDir.h"
#include "tests/support/BuiltProgram.h"

namespace {

// Holds the loader at the step of one bar value until released.
struct Gate {
  // Guards the fields below once the loader thread runs. holdAt is set before that thread starts,
  // and its default of -1 is meant to match no bar value.
  std::mutex lock;
  std::condition_variable wake;
  int holdAt = -1;
  // The loader sets reached when it stops, and the test sets released to let it go on. Both
  // directions share the one condition variable.
  bool reached = false, released = false;
  std::vector<int> steps;
};
Gate g_gate;

// Runs on the loader thread at each step it reports. The value is recorded before the hold, so the
// held step is in the list too. Waiting gives up the mutex, which lets the test take it, and the
// predicate covers both stray wake-ups and a release that came first.
void HoldStep(int percent) {
  std::unique_lock<std::mutex> hold(g_gate.lock);
  g_gate.steps.push_back(percent);
  if (percent != g_gate.holdAt) return;
  g_gate.reached = true;
  g_gate.wake.notify_all();
  g_gate.wake.wait(hold, [] { return g_gate.released; });
}

class LogoStageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string command = std::string(SAMPLEDATA_PROGRAM) + " " + dir_.path() + " >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    // The bar and the loader, without the sample's intro video holding the stage.
    std::remove((dir_.path() + "/KV.avi").c_str());
    InitFileSystem();
    ASSERT_TRUE(MountPack("data.pak", true));
    AddGameSearchPaths();
    new FontConfig();
    screen_ = CreateBitmap16(g_screenWidth, g_screenHeight, 0);
    SetRenderTarget(screen_);
    g_stageSwitch = StageSwitch{};
    // Set before a test calls Init, so the loader thread finds the hook from its first step.
    SetLoaderStepHook(HoldStep);
  }
  void TearDown() override {
    {
      // A test that ended early at a failed ASSERT may have left the loader blocked in HoldStep.
      // It is let go first, because the steps below close the stage and free the data it works on.
      std::lock_guard<std::mutex> hold(g_gate.lock);
      g_gate.released = true;
    }
    g_gate.wake.notify_all();
    SetLoaderStepHook(nullptr);
    // The policy set by the test refers to a local vector that is gone by now, so it must not be
    // called again.
    plat::SetMessageBoxPolicy(nullptr);
    LogoStage::Exit();
    FreeLoadedData();
    InterfaceManager::Destroy();
    delete FontConfig::Instance();
    // Done before the bitmap is freed, so the renderer is not left pointing at it.
    ResetRenderTarget();
    FreeBitmap16(screen_);
    ShutdownFileSystem();
    g_stageSwitch = StageSwitch{};
  }
  uint16_t Pixel(int x, int y) const { return screen_->rows[y][x]; }

  testsupport::TempDir dir_;
  Bitmap16* screen_ = nullptr;
};

TEST_F(LogoStageTest, BarFillsItsShareWhileLoadingAndClosingWaitsForTheLoader) {
  g_gate.holdAt = 37;
  ASSERT_TRUE(LogoStage::Init(0));
  {
    // Returns at once if the step was already reached, and fails after 20 seconds instead of
    // hanging.
    std::unique_lock<std::mutex> hold(g_gate.lock);
    ASSERT_TRUE(g_gate.wake.wait_for(hold, std::chrono::seconds(20), [] { return g_gate.reached; }));
  }
  // Held at 37: the stage keeps waiting, and the bar shows 37/100 of its width.
  LogoStage::Update();
  EXPECT_FALSE(g_stageSwitch.pending);
  LogoStage::Draw();
  LoadingBar* bar = LoadingBar::Instance();
  ASSERT_NE(bar->sprite, nullptr) << "the sample data's LoadingBar.spr";
  int w = 0, h = 0;
  GetSpriteFrameSize(bar->sprite, 0, &w, &h);
  const int x0 = (g_screenWidth - w) / 2, y0 = g_screenHeight - 150, row = y0 + h / 2;
  // The two frames' own colours in the middle row, drawn alone.
  Bitmap16* probe = CreateBitmap16(w, h, 0);
  // The clip rectangle has to follow the target's size; both are put back before the screen is
  // used again.
  SetRenderTarget(probe);
  SetClipRect(0, 0, w, h);
  DrawSpriteFrame(bar->sprite, 0, 0, 0, 256, 0);
  std::vector<uint16_t> empty(probe->rows[h / 2], probe->rows[h / 2] + w);
  // Drawn over frame 0 without clearing, so pixels that frame 1 leaves alone keep the empty
  // colour.
  DrawSpriteFrame(bar->sprite, 1, 0, 0, 256, 0);
  std::vector<uint16_t> full(probe->rows[h / 2], probe->rows[h / 2] + w);
  FreeBitmap16(probe);
  SetRenderTarget(screen_);
  SetClipRect(0, 0, g_screenWidth, g_screenHeight);
  // Whole-number division rounds down: a bar 250 wide gives 9250 / 100 = 92 full columns, 0 to 91.
  const int filled = 37 * w / 100;
  int wrong = 0;
  for (int x = 2; x < w - 2; ++x) {
    uint16_t expected = x < filled ? full[x] : empty[x];
    // Columns where both frames have the same colour cannot tell full from empty and are passed
    // over.
    if (full[x] != empty[x] && Pixel(x0 + x, row) != expected) ++wrong;
  }
  EXPECT_EQ(wrong, 0) << "columns before " << filled << " full, the rest empty";
  // Without a difference at this column the two edge checks below would prove little.
  EXPECT_NE(full[filled - 1], empty[filled - 1]);
  EXPECT_EQ(Pixel(x0 + filled - 1, row), full[filled - 1]);
  EXPECT_EQ(Pixel(x0 + filled, row), empty[filled]);

  // Closing the window now is answered with "资料加载中" and loading goes on.
  std::vector<std::string> boxes;
  plat::SetMessageBoxPolicy([&](const std::string& text, const std::string& caption, plat::MsgBoxButtons) {
    boxes.push_back(caption + ": " + text);
    return plat::kIdOk;
  });
  RequestQuit();
  EXPECT_EQ(boxes, std::vector<std::string>{"提示: 资料加载中"});
  EXPECT_FALSE(g_stageSwitch.pending);
  {
    // Changed under the lock so the loader cannot test the flag, miss the notification and then
    // sleep on.
    std::lock_guard<std::mutex> hold(g_gate.lock);
    g_gate.released = true;
  }
  g_gate.wake.notify_all();
  // The loader runs to 100 and the login stage follows.
  for (int i = 0; i < 2000 && !g_stageSwitch.pending; ++i) {
    LogoStage::Update();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(bar->percent.load(), 100);
  EXPECT_TRUE(g_stageSwitch.pending);
  EXPECT_EQ(g_stageSwitch.next, &g_loginStage);
  EXPECT_EQ(g_stageSwitch.nextParameter, 0);
  EXPECT_FALSE(LoaderThreadRunning());
  // Local to the test body, so it is unlocked before TearDown takes the same mutex.
  std::lock_guard<std::mutex> hold(g_gate.lock);
  ASSERT_FALSE(g_gate.steps.empty());
  EXPECT_EQ(g_gate.steps.back(), 100);
  for (size_t i = 1; i < g_gate.steps.size(); ++i) EXPECT_LE(g_gate.steps[i - 1], g_gate.steps[i]);
}

// A text runs from the "]" closing a label to the next "[". In the second case the junk before the
// first label is dropped, a further "]" belongs to the text, and two adjacent labels give an empty
// text. In the third, the count of 2 cuts off "3".
TEST(DescriptionTexts, TextsBetweenALabelAndTheNextAreKeptUpToTheCount) {
  struct Case {
    const char* data;
    int count;
    std::vector<std::string> texts;
  } cases[] = {
      {"[a]one[b]two[c]three", 6, {"one", "two"}},  // the tail after the last label is not kept
      {"junk[a]x]y[b][c]z[", 6, {"x]y", "", "z"}},
      {"[a]1[b]2[c]3[", 2, {"1", "2"}},
      {"no labels", 6, {}},
  };
  for (const Case& c : cases) {
    char* out[6] = {};
    const std::string data = c.data;
    const int n = CollectDescriptionTexts(reinterpret_cast<const uint8_t*>(data.data()), data.size(), out, c.count);
    // Must stop the test on a mismatch, since n indexes the expected texts below.
    ASSERT_EQ(n, static_cast<int>(c.texts.size())) << c.data;
    for (int i = 0; i < n; ++i) {
      EXPECT_EQ(std::string(out[i]), c.texts[static_cast<size_t>(i)]) << c.data;
      // Each text is a separate allocation that the caller has to free.
      std::free(out[i]);
    }
  }
}

}  // namespace
