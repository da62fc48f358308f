/*
 * Writes through the three kinds of log, the system log, the error dump and the dated logs, and
 * compares the files byte for byte. Each test gets a fresh folder and a fake clock from the
 * fixture, so time stamps, date changes and flush intervals are exact and need no waiting. Dated
 * logs hold their lines back until a flush, so the tests read those files after Flush, after the
 * interval or once the log object is gone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/src/core/debug_def.h"
#include "platform/fs/path.h"
#include "platform/sys/clock.h"
#include "tests/support/TempDir.h"

namespace {

class LogsTest : public ::testing::Test {
 protected:
  // Members are built before this body runs, so the clock already exists. It starts at 1000 ms,
  // the value the system log test expects as its start time.
  LogsTest() { clock.SetLocal(2026, 12, 14, 9, 5, 7); }
  testsupport::TempDir dir;
  plat::ScopedFakeClock clock{1000};
};

// True when text splits into whole GBK characters and single bytes.
bool WholeDoubleBytes(const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    // Without the cast, a signed char would make 0x81 negative and no lead byte would be
    // recognised.
    auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x81 && c <= 0xFE) {
      // A lead byte at the very end has lost its trail byte: the character was cut in half.
      if (i + 1 >= text.size()) return false;
      ++i;
    }
  }
  return true;
}

TEST_F(LogsTest, SystemLogHoldsOnlyTheLastStartAndStampsEachLine) {
  LogFile* first = LogFile::Open("system.log");
  LogFile::Printf(first, "first start %d", 1);
  LogFile::Close(first);

  LogFile* second = LogFile::Open("system.log");
  ASSERT_NE(second->file, nullptr);
  EXPECT_EQ(second->startTime, 1000u);
  LogFile::Printf(second, "second start");
  clock.Advance(61000);
  // The text holds a percent sign but is passed as data, so it must not be formatted a second
  // time.
  LogFile::Printf(second, "%s", "100%d");
  // Written and flushed at once: readable while the log is still open.
  EXPECT_EQ(dir.Read("system.log"),
            "2026-12-14 09:05:07 second start\n"
            "2026-12-14 09:06:08 100%d\n");
  LogFile::Close(second);

  LogFile::Printf(nullptr, "ignored");
  LogFile::Close(nullptr);
}

TEST_F(LogsTest, LogFileThatCannotOpenWritesNothing) {
  // Open doesn't create the missing folder, yet it returns an object. That object accepts Printf
  // and still has to be closed.
  LogFile* log = LogFile::Open("missing\\system.log");
  ASSERT_NE(log, nullptr);
  EXPECT_EQ(log->file, nullptr);
  LogFile::Printf(log, "lost");
  LogFile::Close(log);
  EXPECT_FALSE(dir.Exists("missing"));
}

TEST_F(LogsTest, ErrorDumpAppendsOverStartsWithTimePrefix) {
  ASSERT_TRUE(plat::fs::MakeDirectory("Errors"));
  ErrorLogPrintf("x");
  clock.Advance(1000);
  ErrorLogPrintf("%s", "%s%n%d");  // outside text as data stays literal
  // Passing false leaves out the TIME prefix, and the length is given explicitly. No line breaks
  // are added either, which is why the pieces run together below.
  EXPECT_EQ(WriteErrorDump("raw\n", 4, false), 1);
  EXPECT_EQ(dir.Read("Errors/20261214.dump"),
            "TIME2026/12/14 09:05:07x"
            "TIME2026/12/14 09:05:08%s%n%d"
            "raw\n");
}

TEST_F(LogsTest, ErrorDumpRefusesNullTextAndMissingFolder) {
  EXPECT_EQ(WriteErrorDump(nullptr, 4, true), 0);
  EXPECT_EQ(WriteErrorDump("text", 4, true), 0);  // no "Errors" folder yet
  ASSERT_TRUE(plat::fs::MakeDirectory("Errors"));
  // Repeated now that the folder exists, so the refusal can come from the null text alone; it must
  // not leave an empty file behind.
  EXPECT_EQ(WriteErrorDump(nullptr, 4, true), 0);
  EXPECT_FALSE(dir.Exists("Errors/20261214.dump"));
}

TEST_F(LogsTest, LongTextsAreCutAtTheBufferWithoutSplittingACharacter) {
  ASSERT_TRUE(plat::fs::MakeDirectory("Errors"));
  ASSERT_TRUE(plat::fs::MakeDirectory("log"));
  const std::string ascii(5000, 'a');
  std::string chinese;
  for (int i = 0; i < 2500; ++i) chinese += "中";  // two bytes each at run time

  struct Case {
    const char* name;
    std::string text;
    size_t systemLogLength;  // buffer of 1024
    size_t otherLength;      // buffers of 4096
  };
  // A buffer of 1024 holds 1,023 bytes and the terminator. For two-byte characters that is 511
  // whole ones and a lone lead byte, which is dropped, leaving 1,022; likewise 4,095 becomes
  // 4,094.
  const std::vector<Case> cases = {
      {"ascii", ascii, 1023, 4095},
      // An odd cut point: the lead byte whose trail was cut off goes too.
      {"chinese", chinese, 1022, 4094},
  };

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogFile* log = LogFile::Open("system.log");
    LogFile::Printf(log, "%s", c.text.c_str());
    LogFile::Close(log);
    std::string line = dir.Read("system.log");
    const std::string logPrefix = "2026-12-14 09:05:07 ";
    ASSERT_EQ(line.substr(0, logPrefix.size()), logPrefix);
    // Takes off the time stamp in front and the line break that Printf added at the end.
    std::string body = line.substr(logPrefix.size(), line.size() - logPrefix.size() - 1);
    EXPECT_EQ(body.size(), c.systemLogLength);
    EXPECT_TRUE(WholeDoubleBytes(body));
    EXPECT_EQ(body, c.text.substr(0, body.size()));

    {
      // The interval of 60,000 ms doesn't pass here, so the text reaches the file when the block
      // ends and the log is destroyed.
      DailyLog daily(60000, nullptr, true);
      ASSERT_TRUE(daily.Open("log\\cut"));
      daily.Write("%s", c.text.c_str());
    }
    std::string dailyText = dir.Read("log/cut_2026_12_14.txt");
    // These files are appended to, so they are emptied before the next case measures its own text.
    dir.Write("log/cut_2026_12_14.txt", "");
    dailyText = dailyText.substr(logPrefix.size());
    EXPECT_EQ(dailyText.size(), c.otherLength);
    EXPECT_TRUE(WholeDoubleBytes(dailyText));

    ErrorLogPrintf("%s", c.text.c_str());
    std::string dump = dir.Read("Errors/20261214.dump");
    dir.Write("Errors/20261214.dump", "");
    const std::string dumpPrefix = "TIME2026/12/14 09:05:07";
    ASSERT_EQ(dump.substr(0, dumpPrefix.size()), dumpPrefix);
    std::string dumpBody = dump.substr(dumpPrefix.size());
    EXPECT_EQ(dumpBody.size(), c.otherLength);
    EXPECT_TRUE(WholeDoubleBytes(dumpBody));
  }
}

TEST_F(LogsTest, DailyLogFirstLineAfterMidnightEndsTheOldDaysFile) {
  clock.SetLocal(2026, 12, 31, 23, 59, 58);
  ASSERT_TRUE(plat::fs::MakeDirectory("log"));
  {
    DailyLog log(60000, nullptr, true);
    ASSERT_TRUE(log.Open("log\\net_status"));
    log.Write("before %d\n", 1);
    // The clock moves from 23:59:58 to 00:00:01 of the new year. The line that notices the new day
    // still goes to the old file, and the next one opens the new file, whose name has no padded
    // zeros.
    clock.Advance(3000);
    log.Write("first\n");
    clock.Advance(1000);
    log.Write("later\n");
    log.Flush();
    EXPECT_EQ(dir.Read("log/net_status_2027_1_1.txt"), "2027-01-01 00:00:02 later\n");
  }
  EXPECT_EQ(dir.Read("log/net_status_2026_12_31.txt"),
            "2026-12-31 23:59:58 before 1\n"
            "2027-01-01 00:00:01 first\n");
}

TEST_F(LogsTest, NonDailyLogKeepsItsFileOverMidnight) {
  clock.SetLocal(2026, 3, 4, 23, 59, 59);
  {
    // With false as the last argument, the file chosen at Open stays in use whatever the date.
    DailyLog log(60000, nullptr, false);
    ASSERT_TRUE(log.Open("chat"));
    log.Write("a\n");
    clock.Advance(2000);
    log.Write("b\n");
  }
  EXPECT_EQ(dir.Read("chat_2026_3_4.txt"), "2026-03-04 23:59:59 a\n2026-03-05 00:00:01 b\n");
  EXPECT_FALSE(dir.Exists("chat_2026_3_5.txt"));
}

// The echo callback receives just the text, so the collected lines have to live in a global that
// each test using it clears first.
std::vector<std::string> g_echoed;
void Echo(const char* text) { g_echoed.emplace_back(text); }

TEST_F(LogsTest, DailyLogFlushesOnlyAfterMoreThanTheIntervalAcrossTheClockWrap) {
  // This is 512 ms before the 32-bit counter wraps. After 1,000 ms it reads 488, and unsigned
  // subtraction still gives 1,000, which isn't more than the interval; one more millisecond gives
  // 1,001 and flushes.
  clock.SetMilliseconds(0xFFFFFE00u);
  g_echoed.clear();
  DailyLog log(1000, &Echo, true);
  ASSERT_TRUE(log.Open("net"));
  const std::string file = "net_2026_12_14.txt";

  log.Write("a\n");
  EXPECT_EQ(dir.Read(file), "");
  clock.Advance(1000);  // exactly the interval: not yet
  log.Write("b\n");
  EXPECT_EQ(dir.Read(file), "");
  clock.Advance(1);  // past the interval, across the 32-bit wrap
  log.Write("%s", "%d\n");
  EXPECT_EQ(dir.Read(file),
            "2026-12-14 09:05:07 a\n"
            "2026-12-14 09:05:08 b\n"
            "2026-12-14 09:05:08 %d\n");
  const std::string flushed = dir.Read(file);
  log.Write("d\n");  // the interval starts again at the last flush
  EXPECT_EQ(dir.Read(file), flushed);
  log.Flush();
  EXPECT_EQ(dir.Read(file), flushed + "2026-12-14 09:05:08 d\n");

  // The echo gets the formatted text without the time stamp, including the line that had not yet
  // been due for a flush.
  EXPECT_EQ(g_echoed, (std::vector<std::string>{"a\n", "b\n", "%d\n", "d\n"}));
}

TEST_F(LogsTest, DailyLogWithoutFileWritesNothing) {
  g_echoed.clear();
  DailyLog log(0, &Echo, true);
  // Without an open file, neither the file nor the echo gets the text, both before Open and after
  // it failed.
  log.Write("never\n");
  log.Flush();
  EXPECT_FALSE(log.Open("nofolder\\x"));
  log.Write("never\n");
  EXPECT_TRUE(g_echoed.empty());
}

}  // namespace
