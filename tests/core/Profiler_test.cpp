/*
 * Drives the profiler with a hand-moved clock, so every share in its report can be worked out
 * exactly. Tests open a frame, nest Begin and End pairs while advancing the shared g_now, close
 * the frame and then compare the report text line by line. The first two report lines are
 * headings, and the sections follow from index 2.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "client/src/core/Profiler.h"

namespace {

uint64_t g_now = 0;
uint64_t FakeMicroseconds() { return g_now; }

std::vector<std::string> Lines(const char* report) {
  std::vector<std::string> lines;
  std::istringstream in(report);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

class ProfilerTest : public ::testing::Test {
 protected:
  // g_now is global and keeps the value the previous test left, so each test puts it back to the
  // same start.
  void SetUp() override { g_now = 1000000; }
  Profiler profiler_{FakeMicroseconds};
};

TEST_F(ProfilerTest, NestedSectionsAndRepeatedNames) {
  profiler_.StartFrame();
  profiler_.Begin("更新");  // 0 .. 1000
  g_now += 100;
  profiler_.Begin("地图更新");  // 100 .. 400: nested, not counted in the outer share
  g_now += 300;
  profiler_.End();
  g_now += 100;
  profiler_.Begin("包处理");  // twice: 100 + 200
  g_now += 100;
  profiler_.End();
  profiler_.Begin("包处理");
  g_now += 200;
  profiler_.End();
  g_now += 200;
  profiler_.End();
  profiler_.EndFrame();

  std::vector<std::string> lines = Lines(profiler_.GetReport());
  // Two heading lines plus three names: the section entered twice shares one line, with count 2
  // and the summed time 100 + 200 = 300.
  ASSERT_EQ(lines.size(), 5u) << profiler_.GetReport();
  EXPECT_EQ(lines[0], "  平均:   最小:   最大:   # : 标识[1000]  ");
  EXPECT_EQ(lines[1], "--------------------------------------------");
  // Outer: 1000 - 600 nested = 40 %; the first frame sets all three values.
  EXPECT_EQ(lines[2], " 40.0 :  40.0 :  40.0 :   1 : 更新[1000]");
  EXPECT_EQ(lines[3], " 30.0 :  30.0 :  30.0 :   1 :    地图更新[300]");
  EXPECT_EQ(lines[4], " 30.0 :  30.0 :  30.0 :   2 :    包处理[300]");
}

TEST_F(ProfilerTest, HistoryFollowsLongFramesWithoutSmoothing) {
  // Runs one frame in which section "a" takes the given microseconds and the rest passes outside
  // it. The values are unsigned, so section must not exceed length.
  auto frame = [&](uint64_t length, uint64_t section) {
    profiler_.StartFrame();
    profiler_.Begin("a");
    g_now += section;
    profiler_.End();
    g_now += length - section;
    profiler_.EndFrame();
  };
  frame(2000000, 1000000);  // 50 %
  frame(2000000, 500000);   // the previous frame took 2 s: weight 1000, no smoothing
  std::vector<std::string> lines = Lines(profiler_.GetReport());
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[2], " 25.0 :  25.0 :  25.0 :   1 : a[500000]");
  frame(20000, 20000);  // previous frame 2 s again: the maximum jumps to 100 %
  EXPECT_EQ(Lines(profiler_.GetReport())[2], "100.0 : 100.0 : 100.0 :   1 : a[20000]");
  // The maximum falls with the same weighting as the average, since the new value 0 lies below it.
  frame(20000, 0);  // previous frame 20 ms: weight 16
  // average = (10000 x 984 + 0) / 1000 = 9840; the minimum takes the new value 0.
  EXPECT_EQ(Lines(profiler_.GetReport())[2], " 98.4 :   0.0 :  98.4 :   1 : a[0]");
}

TEST_F(ProfilerTest, UnusedSlotGoesToANewNameAndOutsideAFrameNothingIsMeasured) {
  profiler_.StartFrame();
  profiler_.Begin("old");
  profiler_.End();
  profiler_.EndFrame();
  profiler_.StartFrame();
  profiler_.Begin("new");
  g_now += 10;
  profiler_.End();
  profiler_.EndFrame();
  std::vector<std::string> lines = Lines(profiler_.GetReport());
  // Two headings and one section: "old" was not entered in the second frame, so its line is gone.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_NE(lines[2].find("new[10]"), std::string::npos);

  // Kept as a std::string so that the later comparison is with the text as it stood here, not with
  // a pointer to the report.
  std::string before = profiler_.GetReport();
  profiler_.Begin("x");
  profiler_.End();
  profiler_.EndFrame();
  EXPECT_EQ(profiler_.GetReport(), before);
  // The frames above were measured although this is still false: measuring does not wait for
  // SetShown.
  EXPECT_FALSE(profiler_.IsEnabled());
  profiler_.SetShown(true);
  EXPECT_TRUE(profiler_.IsEnabled());
}

}  // namespace
