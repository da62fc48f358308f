/*
 * Checks the launcher's dated text log under a fake clock and in a temporary folder. Open picks
 * the file by the clock's date and purges old logs once a month, with a flag file marking the
 * month as done; Write then stamps each line and moves on to a new file when the day changes. The
 * clock therefore has to be set before Open.
 */
#include "launcher/app/DebugLog.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/sys/clock.h"
#include "tests/support/TempDir.h"

namespace {

TEST(CDebugLogTest, LinesBeforeOpenAreDroppedAndFileIsNamedByDate) {
  testsupport::TempDir dir;
  plat::ScopedFakeClock clock;
  clock.SetLocal(2020, 3, 7, 9, 5, 3);
  CDebugLog log;
  log.Write("dropped %d", 1);
  ASSERT_TRUE(log.Open("lancher"));
  log.Write("hello %s", "world");
  EXPECT_EQ(dir.Read("log/lancher_2020_3_7.txt"), "2020- 3- 7  9: 5: 3 hello world\n");
  EXPECT_TRUE(dir.Exists("log/rmlogflag_2020_3.txt"));
}

TEST(CDebugLogTest, DayChangeSwitchesFileAfterTheLineThatNoticedIt) {
  testsupport::TempDir dir;
  plat::ScopedFakeClock clock;
  clock.SetLocal(2020, 3, 7, 23, 59, 59);
  CDebugLog log;
  ASSERT_TRUE(log.Open("lancher"));
  log.Write("one");
  clock.SetLocal(2020, 3, 8, 0, 0, 1);
  log.Write("two");
  log.Write("three");
  // The date change takes effect only after a line is written: "two" still lands in the old file
  // with the new day's stamp, and "three" is the first in the new one.
  EXPECT_EQ(dir.Read("log/lancher_2020_3_7.txt"), "2020- 3- 7 23:59:59 one\n2020- 3- 8  0: 0: 1 two\n");
  EXPECT_EQ(dir.Read("log/lancher_2020_3_8.txt"), "2020- 3- 8  0: 0: 1 three\n");
}

TEST(CDebugLogTest, MonthlyPurgeRunsOncePerMonth) {
  testsupport::TempDir dir;
  plat::ScopedFakeClock clock;
  dir.Write("log/update.log", "old engine log");
  dir.Write("log/rmlogflag_2020_2.txt", "");
  clock.SetLocal(2020, 3, 1, 8, 0, 0);
  {
    CDebugLog log;
    ASSERT_TRUE(log.Open("lancher"));
    log.Write("first start");
  }
  EXPECT_FALSE(dir.Exists("log/update.log"));
  EXPECT_FALSE(dir.Exists("log/rmlogflag_2020_2.txt"));
  CDebugLog again;
  // The flag for March is there by now, so this second Open purges nothing and the first start's
  // line survives.
  ASSERT_TRUE(again.Open("lancher"));
  EXPECT_NE(dir.Read("log/lancher_2020_3_1.txt").find("first start"), std::string::npos);
}

TEST(CDebugLogTest, LongMessageIsCut) {
  testsupport::TempDir dir;
  plat::ScopedFakeClock clock;
  clock.SetLocal(2021, 1, 2, 3, 4, 5);
  CDebugLog log;
  ASSERT_TRUE(log.Open("x"));
  log.Write("%s", std::string(10000, 'a').c_str());
  const std::string text = dir.Read("log/x_2021_1_2.txt");
  // 20 bytes of stamp with its closing space, 4095 of message and the newline.
  EXPECT_EQ(text.size(), 20 + 4095 + 1);
}

}  // namespace
