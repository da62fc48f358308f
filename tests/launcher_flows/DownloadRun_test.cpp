// The progress texts and bars of a download run, driven by events and a
// clock of the test's own.
#include <gtest/gtest.h>

#include <string>

#include "launcher/app/LauncherFlows.h"
#include "platform/sys/clock.h"
#include "tests/launcher_flows/FlowsSupport.h"
#include "tests/support/TempDir.h"

namespace {

struct ClockInstalled {
  explicit ClockInstalled(plat::FakeClock* clock) { plat::SetClock(clock); }
  ~ClockInstalled() { plat::SetClock(nullptr); }
};

TEST(DownloadRunTest, FileOfFourMegabytesAtOneMegabytePerSecond) {
  testsupport::TempDir dir;
  flowtest::RecordingView view;
  CLauncherFlows flows(&view, LauncherSettings{});
  plat::FakeClock clock(0xFFFFFE00u);  // the run crosses the clock's wrap
  ClockInstalled installed(&clock);
  CLauncherFlows::ModuleFigures figures;
  figures.fileName = "big.pak";
  figures.fileSize = 4194304;
  flows.SetModuleFigures([&](const CDownloadModule*) { return figures; });
  flows.SetFilesQueued(3);

  flows.OnDownloadEvent({-1, DOWNLOAD_EVENT_REMOTE_SIZE, 4194304, nullptr});
  EXPECT_EQ(flows.progress().fileSize, "4M");
  EXPECT_EQ(flows.progress().filePercent, "0.0%");
  EXPECT_TRUE(view.Has("status:big.pak"));
  flows.OnDownloadEvent({-1, DOWNLOAD_EVENT_STARTED, 0, nullptr});
  EXPECT_EQ(flows.progress().files, "0/3");

  // A megabyte per second, an event every 100 ms.
  int32_t each = 0;
  for (int step = 0; step <= 10; ++step) {
    each = static_cast<int32_t>(1048576LL * step / 10);
    flows.OnDownloadEvent({0, DOWNLOAD_EVENT_TASK_DONE, each, nullptr});
    if (step == 10) break;
    clock.Advance(100);
    figures.elapsedMs += 100;
    figures.downloaded = each;
  }
  // One second: a quarter of the file; no speed before two seconds.
  EXPECT_EQ(flows.speedMeter().GetTotal(), 1048576u);
  EXPECT_EQ(flows.progress().filePercent, "25.0%");
  EXPECT_EQ(flows.progress().filePos, 25);
  EXPECT_EQ(flows.progress().speed, "");
  figures.elapsedMs = 2100;
  clock.Advance(100);
  flows.OnDownloadEvent({0, DOWNLOAD_EVENT_TASK_DONE, each + 1, nullptr});
  const std::string speed = flows.progress().speed;
  ASSERT_GE(speed.size(), 4u);
  EXPECT_EQ(speed.substr(speed.size() - 2), "/s");

  // A restarted object counts its new value whole; an index the engine
  // cannot have is ignored as an index.
  flows.OnDownloadEvent({1, DOWNLOAD_EVENT_TASK_DONE, 10, nullptr});  // a second object starts
  flows.OnDownloadEvent({1, DOWNLOAD_EVENT_TASK_DONE, 4, nullptr});   // and starts over: 4 more
  flows.OnDownloadEvent({99, DOWNLOAD_EVENT_TASK_DONE, 5, nullptr});
  flows.OnDownloadEvent({-1, DOWNLOAD_EVENT_TASK_DONE, 5, nullptr});
  EXPECT_EQ(flows.speedMeter().GetTotal(), 1048576u + 1 + 10 + 4 + 5 + 5);
  flows.speedMeter().Stop();
}

TEST(DownloadRunTest, SizeTexts) {
  struct Case {
    int64_t bytes;
    const char* text;
  };
  for (const Case& c : {Case{4194304, "4M"}, Case{1048575, "1023K"}, Case{1024, "1K"}, Case{1023, "1023B"},
                        Case{0, "0B"}}) {
    EXPECT_EQ(SizeText(c.bytes), c.text);
  }
}

}  // namespace
