// The lag monitor: its settings file, its entries and the reports it
// appends while switched on.
#include <gtest/gtest.h>

#include <string>

#include "client/src/windows/hud/LagMonitor.h"
#include "platform/sys/clock.h"
#include "tests/support/TempDir.h"

namespace {

// Runs the monitor on a fake clock in a temporary folder and judges it by its public counters and
// by the exact text of its report file. A test first writes a settings file if it needs one, then
// takes a new instance through Fresh, feeds it entries, ticks or lag readings, and compares the
// file with a text built from kHead and kTail. TearDown drops the single instance before the clock
// and the folder go.
class LagMonitorTest : public ::testing::Test {
 protected:
  void SetUp() override { clock_.SetLocal(2026, 3, 4, 5, 6, 7); }
  void TearDown() override { LagMonitor::DestroyInstance(); }
  // The settings take effect when an instance is created, so the old one has to go before a
  // changed file counts.
  LagMonitor* Fresh() {
    LagMonitor::DestroyInstance();
    return LagMonitor::Instance();
  }
  // A file not yet written reads as empty, so its length can be compared before the first report.
  std::string Report() { return dir_.Exists("LagMonitor_ReadMe.txt") ? dir_.Read("LagMonitor_ReadMe.txt") : ""; }
  void Ticks(LagMonitor* m, int n) {
    for (int i = 0; i < n; ++i) m->Tick();
  }
  plat::ScopedFakeClock clock_{1000};
  testsupport::TempDir dir_;
};

// Date and time carry no leading zeros. The tests that compare reports never advance the clock, so
// one heading fits them all.
const char kHead[] = "| 2026-3-4 5:6:7 -------------\n";
const char kTail[] = "| ----------------------------\n\n";

TEST_F(LagMonitorTest, SettingsFileLinesSetThresholdsAndSwitch) {
  struct Case {
    const char* file;  // null: no file
    int fps, latency, enabled;
  } cases[] = {
      {nullptr, 20, 3000, 0},
      {"12\n", 12, 3000, 0},  // one line: only the frame rate
      {"12", 12, 3000, 0},
      {"15\r\n800\r\n1\r\n", 15, 800, 1},
      {"15\n\n7\n", 15, 3000, 1},  // a line without a number keeps its default
  };
  // The files stay in the folder from case to case, so the case without a file has to come first.
  for (const Case& c : cases) {
    if (c.file) dir_.Write("LagMonitor.ini", c.file);
    LagMonitor* m = Fresh();
    EXPECT_EQ(m->fpsThreshold(), c.fps) << (c.file ? c.file : "none");
    EXPECT_EQ(m->latencyThreshold(), c.latency) << (c.file ? c.file : "none");
    EXPECT_EQ(m->enabled, c.enabled) << (c.file ? c.file : "none");
  }
}

TEST_F(LagMonitorTest, SwitchedOffNothingHappens) {
  LagMonitor* m = Fresh();
  ASSERT_EQ(m->enabled, 0);
  m->SetEntry(1, 5, "a");
  m->AddToEntry(2, 5, "b");
  m->StartTimer(3);
  clock_.Advance(40);
  m->StopTimer(3, "c");
  Ticks(m, 300);
  // Both readings lie beyond the default thresholds of 20 and 3000, yet no report file may appear.
  m->Check(0, 100000);
  for (int i : {1, 2, 3}) EXPECT_EQ(m->entry(i).value, 0);
  EXPECT_EQ(m->watchCountdown(), LagMonitor::kWatchTicks);
  EXPECT_EQ(m->reportCountdown(), LagMonitor::kReportTicks);
  EXPECT_FALSE(dir_.Exists("LagMonitor_ReadMe.txt"));
}

TEST_F(LagMonitorTest, EntriesStayInRangeAndTextsAreCut) {
  LagMonitor* m = Fresh();
  m->enabled = 1;
  m->SetEntry(-1, 9, "x");
  m->SetEntry(LagMonitor::kEntries, 9, "x");
  m->AddToEntry(1000000, 9, "x");
  m->StartTimer(-5);
  m->StopTimer(LagMonitor::kEntries, "x");
  for (int i = 0; i < LagMonitor::kEntries; ++i) EXPECT_EQ(m->entry(i).value, 0) << i;

  // 254 single bytes then a double-byte character: the cut keeps it out whole.
  std::string text = std::string(254, 'a') + "\xD6\xD0" + "tail";
  // A text holds 255 bytes. The pair's first byte would be the 255th and its second the 256th, so
  // both are dropped and 254 remain.
  m->SetEntry(99, 1, "%s", text.c_str());
  EXPECT_EQ(std::string(m->entry(99).text), std::string(254, 'a'));
  m->SetEntry(0, 1, "%s", std::string(400, 'b').c_str());
  EXPECT_EQ(std::string(m->entry(0).text), std::string(255, 'b'));

  // The value adds up, 1 + 4 = 5, while the text is replaced.
  m->AddToEntry(0, 4, "sum %d", 5);
  EXPECT_EQ(m->entry(0).value, 5);
  EXPECT_STREQ(m->entry(0).text, "sum 5");
  m->StartTimer(7);
  clock_.Advance(35);
  m->StopTimer(7, "draw");
  EXPECT_EQ(m->entry(7).value, 35);
  EXPECT_STREQ(m->entry(7).text, "draw");
}

TEST_F(LagMonitorTest, AfterStartReportsAtTicks51To204WithoutZeroEntries) {
  LagMonitor* m = Fresh();
  m->enabled = 1;
  m->SetEntry(2, 7, "draw");
  m->SetEntry(5, 0, "idle");  // left out
  m->SetEntry(1, -3, "net");
  const std::string report = std::string(kHead) + "| net: -3\n| draw: 7\n" + kTail;
  int reports = 0;
  // Reports fall at ticks 51, 102, 153 and 204; running on to 260 shows that none comes at 255.
  for (int tick = 1; tick <= 260; ++tick) {
    m->Tick();
    std::string now = Report();
    if (now.size() != reports * report.size()) {
      ++reports;
      EXPECT_EQ(tick, 51 * reports) << "report " << reports;
    }
  }
  EXPECT_EQ(reports, 4);
  EXPECT_EQ(Report(), report + report + report + report);
  EXPECT_EQ(m->watchCountdown(), 0u);
}

TEST_F(LagMonitorTest, LagStartsANewWatchWithItsLine) {
  dir_.Write("LagMonitor.ini", "20\n3000\n1\n");
  LagMonitor* m = Fresh();
  ASSERT_EQ(m->enabled, 1);
  m->Check(5, 99999);  // still watching the start: nothing
  EXPECT_FALSE(dir_.Exists("LagMonitor_ReadMe.txt"));
  Ticks(m, 250);
  const std::string afterStart = Report();
  m->Check(20, 3000);  // at the thresholds: no lag
  EXPECT_EQ(Report(), afterStart);

  m->Check(19, 3001);
  const std::string lines = "卡了吼起：帧率低了&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&\n"
                            "卡了吼起：延迟高了%%%%%%%%%%%%%%%%%%%%%%\n";
  EXPECT_EQ(Report(), afterStart + lines);
  EXPECT_EQ(m->watchCountdown(), 100u);
  m->Tick();  // the first tick after a lag reports
  const std::string empty = std::string(kHead) + kTail;
  EXPECT_EQ(Report(), afterStart + lines + empty);
  Ticks(m, 50);
  EXPECT_EQ(Report(), afterStart + lines + empty);
  m->Tick();  // and the 52nd
  EXPECT_EQ(Report(), afterStart + lines + empty + empty);
  // With the lag's first report at tick 1 and the next at 52, a third would fall at 103, after the
  // 100-tick watch has ended.
  Ticks(m, 100);
  EXPECT_EQ(Report(), afterStart + lines + empty + empty);
}

}  // namespace
