#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/src/core/AppState.h"
#include "client/src/core/Stage.h"
#include "client/src/app/FrameScheduler.h"
#include "platform/sys/clock.h"
#include "tests/support/TempDir.h"

namespace {

std::vector<std::string> g_calls;
uint32_t g_updateCost = 0;  // ms each update takes on the fake clock
plat::FakeClock* g_clock = nullptr;
bool g_initResult = true;

Stage MakeStage() {
  Stage s;
  s.Init = [](int p) {
    g_calls.push_back("init " + std::to_string(p));
    return g_initResult;
  };
  s.Exit = [] { g_calls.push_back("exit"); };
  s.Update = [] {
    g_calls.push_back("update");
    if (g_clock) g_clock->Advance(g_updateCost);
  };
  s.Draw = [] {};
  return s;
}

class SchedulerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_calls.clear();
    g_updateCost = 0;
    g_initResult = true;
    g_clock = &clock_;
    g_stageSwitch = StageSwitch{};
    g_frameScheduler = FrameScheduler{};
    g_frameTime = 40;
    g_updateMode = 3;
    stageA_ = MakeStage();
    stageB_ = MakeStage();
  }
  void TearDown() override {
    g_clock = nullptr;
    g_stageSwitch = StageSwitch{};
  }
  plat::ScopedFakeClock clock_{1000};
  Stage stageA_, stageB_;
};

TEST_F(SchedulerTest, SwitchHappensAtNextLogicStepAndLastRequestWins) {
  RequestStage(&stageA_, 1);
  RequestStage(&stageB_, 7);
  EXPECT_TRUE(g_calls.empty());
  EXPECT_TRUE(LogicTick());
  EXPECT_EQ(g_stageSwitch.current, &stageB_);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"init 7", "update"}));

  g_calls.clear();
  RequestStage(&stageA_, 2);
  EXPECT_TRUE(LogicTick());
  EXPECT_EQ(g_calls, (std::vector<std::string>{"exit", "init 2", "update"}));
}

TEST_F(SchedulerTest, FailedInitOrQuitEndsTheLoop) {
  g_initResult = false;
  RequestStage(&stageA_, 0);
  EXPECT_FALSE(LogicTick());
  EXPECT_EQ(g_frameScheduler.windowUpdates, 0);

  g_initResult = true;
  RequestStage(&stageA_, 0);
  EXPECT_TRUE(LogicTick());
  g_calls.clear();
  RequestMainLoopQuit();
  EXPECT_FALSE(LogicTick());
  EXPECT_EQ(g_calls, (std::vector<std::string>{"exit"}));
  EXPECT_EQ(g_stageSwitch.current, nullptr);
  EXPECT_FALSE(g_stageSwitch.quit);
}

int CountUpdates() {
  int n = 0;
  for (const auto& c : g_calls) n += c == "update";
  return n;
}

TEST_F(SchedulerTest, Mode3RunsLogicAtTheFrameTimeAndSleepsBetween) {
  RequestStage(&stageA_, 0);
  g_frameScheduler.lastTime = clock_.Milliseconds();
  // The scheduler starts with 20 ms intervals and 40 ms targets: the frame
  // time of 40 ms changes nothing; each change of the frame time does.
  while (clock_.Milliseconds() < 1500) ASSERT_TRUE(RunFrame());  // idle passes wait for the next step
  EXPECT_NEAR(CountUpdates(), 25, 1);
  EXPECT_EQ(g_frameScheduler.logicInterval, 20u);
  g_calls.clear();
  SetFrameRate(50);
  while (clock_.Milliseconds() < 2000) ASSERT_TRUE(RunFrame());
  EXPECT_NEAR(CountUpdates(), 25, 1);
  g_calls.clear();
  SetFrameRate(25);
  while (clock_.Milliseconds() < 3000) ASSERT_TRUE(RunFrame());  // one second
  EXPECT_EQ(g_frameScheduler.logicInterval, 40u);
  EXPECT_NEAR(CountUpdates(), 25, 1);
}

// A frame rate above 1000 (FPS=5000 in the settings) keeps a frame time of
// 1 ms: mode 3 divides by it.
TEST_F(SchedulerTest, FrameRatesAbove1000KeepOneMillisecond) {
  SetFrameRate(5000);
  EXPECT_EQ(g_frameTime, 1u);
  RequestStage(&stageA_, 0);
  g_frameScheduler.lastTime = clock_.Milliseconds();
  g_updateCost = 1;
  while (clock_.Milliseconds() < 1100) ASSERT_TRUE(RunFrame());
  EXPECT_EQ(g_frameScheduler.logicInterval, 1u);
  EXPECT_GT(CountUpdates(), 10);
}

TEST_F(SchedulerTest, SlowMachineFallsBackToMode2AndRecovers) {
  RequestStage(&stageA_, 0);
  g_frameScheduler.lastTime = clock_.Milliseconds();
  SetFrameRate(50);
  g_updateCost = 125;  // 8 steps a second
  for (int i = 0; i < 200 && g_updateMode == 3; ++i) ASSERT_TRUE(RunFrame());
  ASSERT_EQ(g_updateMode, 2);
  EXPECT_EQ(g_frameScheduler.renderInterval, 100u);

  // Each further second of at most 9 steps draws 5 ms less often.
  std::vector<uint32_t> intervals;
  for (int i = 0; i < 40 && intervals.size() < 3; ++i) {
    uint32_t before = g_frameScheduler.renderInterval;
    ASSERT_TRUE(RunFrame());
    if (g_frameScheduler.renderInterval != before) intervals.push_back(g_frameScheduler.renderInterval);
  }
  EXPECT_EQ(intervals, (std::vector<uint32_t>{105, 110, 115}));
  EXPECT_EQ(g_frameScheduler.logicInterval, 50u);

  // A fast machine: 20 steps a second bring mode 3 back.
  g_updateCost = 0;
  for (int i = 0; i < 3000 && g_updateMode == 2; ++i) ASSERT_TRUE(RunFrame());
  EXPECT_EQ(g_updateMode, 3);
}

TEST_F(SchedulerTest, PassLongerThan50msIsLoggedWithTheStatusText) {
  testsupport::TempDir dir;
  g_systemLog = LogFile::Open("system.log");
  RequestStage(&stageA_, 0);
  g_frameScheduler.lastTime = clock_.Milliseconds();
  SetFrameRate(50);
  ASSERT_TRUE(RunFrame());  // nothing due: waits the 20 ms until the step is due
  EXPECT_EQ(clock_.Milliseconds() - g_frameScheduler.lastTime, 20u);
  clock_.Advance(30);       // the next pass starts 50 ms after this one did
  ASSERT_TRUE(RunFrame());  // runs a step, no sleep
  EXPECT_EQ(dir.Read("system.log").find("更新方式"), std::string::npos);  // no slow pass yet
  clock_.Advance(51);
  ASSERT_TRUE(RunFrame());
  std::string log = dir.Read("system.log");
  LogFile::Close(g_systemLog);
  g_systemLog = nullptr;
  // The previous pass's status, then the step of the whole pass.
  EXPECT_NE(log.find("更新方式3：0050 更新 绘制  51 ms\n"), std::string::npos) << log;
}

}  // namespace
