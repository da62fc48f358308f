// The update log and the engine's text helpers.
#include <gtest/gtest.h>

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>
#include <vector>

#include "launcher/download/DownloadLog.h"
#include "tests/launcher/download_support.h"
#include "tests/support/TempDir.h"

namespace {

using dltest::Local;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(DownloadLogTest, LinesGoToTheFileOfTheirIdWithTimeAndLevel) {
  testsupport::TempDir dir;
  // Id 3 goes to update3.log, while id -1 and DownloadLogGeneral both go to update.log. Level 7
  // has no name and is shown as INVALID.
  DownloadLog(3, LOG_WARNING, "object %d says %s", 3, "hi");
  DownloadLog(-1, LOG_NORMAL, "module");
  DownloadLogGeneral(7, "odd level");
  const std::string three = ReadAll(dir.path() + "/log/update3.log");
  EXPECT_EQ(three.substr(0, 1), "[");
  // The stamp opens with "[" and 19 characters of time, so position 20 is the closing bracket.
  EXPECT_EQ(three.substr(20), "] <警告> object 3 says hi\n");
  const std::string general = ReadAll(dir.path() + "/log/update.log");
  EXPECT_NE(general.find("] <普通> module\n"), std::string::npos);
  EXPECT_NE(general.find("] <INVALID> odd level\n"), std::string::npos);
}

TEST(DownloadLogTest, ALongLineIsCutAndStillEnds) {
  testsupport::TempDir dir;
  DownloadLog(1, LOG_DETAIL, "%s", std::string(10000, 'x').c_str());
  const std::string line = ReadAll(dir.path() + "/log/update1.log");
  // The limit covers the whole line: stamp, level and text are cut to 4093 bytes, and the newline
  // follows.
  EXPECT_EQ(line.size(), 4094u);
  EXPECT_EQ(line.back(), '\n');
}

TEST(DownloadLogTest, ALogFolderRemovedMeanwhileIsMadeAgain) {
  testsupport::TempDir dir;
  DownloadLog(2, LOG_DETAIL, "first");
  // std::remove deletes a folder only when it is empty, so the file goes first.
  std::remove((dir.path() + "/log/update2.log").c_str());
  std::remove((dir.path() + "/log").c_str());
  DownloadLog(2, LOG_DETAIL, "second");
  EXPECT_NE(ReadAll(dir.path() + "/log/update2.log").find("second"), std::string::npos);
}

// Lines without their "[time] " stamp.
std::vector<std::string> UnstampedLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  // "[", 19 characters of time and "] " make the 22 that are dropped. The second half of a message
  // with a newline inside has no stamp and stays whole.
  for (std::string line; std::getline(in, line);) lines.push_back(line.size() >= 22 && line[0] == '[' ? line.substr(22) : line);
  return lines;
}

TEST(DownloadLogTest, ABatchWritesWhatSingleLinesWouldInTheSameOrder) {
  testsupport::TempDir dir;
  const std::string longText(10000, 'y');
  const std::string piece(300, 'z');
  // One list of calls runs through both loggers, so the two files can be compared line by line. It
  // covers a leading newline, an unknown level, an overlong text and more than 24000 bytes in a
  // row (80 lines of over 300 each).
  auto logAll = [&](auto&& log, auto&& between) {
    log(LOG_DETAIL, "\n一次读取");
    log(LOG_DETAIL, "对象.%d, 收到 %d 字节，我的任务是 %d (0x%08x)字节", 4, 4096, 20971520, 20971520);
    log(7, "%s", longText.c_str());
    for (int i = 0; i < 80; ++i) log(LOG_NORMAL, "%d %s", i, piece.c_str());  // more than one buffer full
    between();
    // The two percent signs are in the argument, not in the format, so both have to appear in the
    // file.
    log(LOG_WARNING, "%s保存文件", "下载超过80%%缓冲区");
  };
  logAll([](int level, const char* format, auto... args) { DownloadLog(4, level, format, args...); },
         [] { DownloadLog(4, LOG_ERROR, "between"); });
  const std::string single = ReadAll(dir.path() + "/log/update4.log");
  std::remove((dir.path() + "/log/update4.log").c_str());
  {
    // The block ends the batch, so that the lines it still holds, such as the warning after
    // "between", are in the file before it is read.
    DownloadLogBatch batch(4);
    logAll([&](int level, const char* format, auto... args) { batch.Add(level, format, args...); },
           [] { DownloadLog(4, LOG_ERROR, "between"); });  // the held lines go first
  }
  const std::string batched = ReadAll(dir.path() + "/log/update4.log");
  EXPECT_EQ(UnstampedLines(batched), UnstampedLines(single));
  EXPECT_EQ(batched.size(), single.size());
}

int LogMessage(std::string* out, int room, const char* format, ...) {
  std::vector<char> buffer(room + 1);
  va_list args;
  va_start(args, format);
  const int n = FormatLogMessage(buffer.data(), room, format, args);
  va_end(args);
  out->assign(buffer.data(), n);
  return n;
}

std::string Printf(int room, const char* format, ...) {
  std::vector<char> buffer(room + 1);
  va_list args;
  va_start(args, format);
  const int m = vsnprintf(buffer.data(), buffer.size(), format, args);
  va_end(args);
  // vsnprintf returns the length it would have needed, not what it wrote: for 13 characters in a
  // room of 4 it returns 13, and 4 are kept.
  return std::string(buffer.data(), m < 0 ? 0 : m < room ? m : room);
}

TEST(DownloadLogTest, MessagesAreFormattedAsPrintfWould) {
  // INT_MIN is among the values because its negation does not fit an int.
  const int values[] = {0, 7, -1, -42, 4096, 20971520, INT_MIN, INT_MAX};
  const char* const numberFormats[] = {"%d|%i", "%4d|%-4d|", "%05d %-5d.", "0x%08x (%X)", "%u %x", "%3u%02x", "对象.%d, 收到 %d 字节"};
  for (const char* format : numberFormats) {
    for (int a : values) {
      for (int b : values) {
        std::string got;
        LogMessage(&got, 4093, format, a, b);
        EXPECT_EQ(got, Printf(4093, format, a, b)) << format << " " << a << " " << b;
      }
    }
  }
  const char* const texts[] = {"", "x", "保存文件", "a %d b"};
  const char* const textFormats[] = {"%s", "[%6s]", "[%-6s]", "%s%%", "100%% %c", "%.2s|", "%lld"};
  for (const char* format : textFormats) {
    for (const char* text : texts) {
      std::string got;
      // A variadic call does not convert its argument to suit the format, so each conversion needs
      // its own type: a character for %c, a long long for %lld, the text for the others.
      if (std::string(format).find("%c") != std::string::npos) {
        LogMessage(&got, 4093, format, 'q');
        EXPECT_EQ(got, Printf(4093, format, 'q'));
      } else if (std::string(format) == "%lld") {
        LogMessage(&got, 4093, format, 1LL << 40);
        EXPECT_EQ(got, Printf(4093, format, 1LL << 40));
      } else {
        LogMessage(&got, 4093, format, text);
        EXPECT_EQ(got, Printf(4093, format, text)) << format << " " << text;
      }
    }
  }
  // Cut to the room given, whichever way it is formatted.
  for (int room : {1, 4, 9}) {
    std::string got;
    // "123456-abcdef" has 13 characters; the three rooms keep "1", "1234" and "123456-ab".
    EXPECT_EQ(LogMessage(&got, room, "%d-%s", 123456, "abcdef"), static_cast<int>(Printf(room, "%d-%s", 123456, "abcdef").size()));
    EXPECT_EQ(got, Printf(room, "%d-%s", 123456, "abcdef"));
    LogMessage(&got, room, "%.3s %lld", "abcdef", 5LL);
    EXPECT_EQ(got, Printf(room, "%.3s %lld", "abcdef", 5LL));
  }
}

TEST(TextTest, CutFirstLine) {
  std::string text = "one\r\ntwo";
  EXPECT_EQ(CutFirstLine(text), "one");
  EXPECT_EQ(text, "two");
  // Without a line end nothing is cut: the result is empty, as it is for an empty line, but the
  // text stays as it was.
  EXPECT_EQ(CutFirstLine(text), "");
  EXPECT_EQ(text, "two");
  text = "\r\nrest";
  EXPECT_EQ(CutFirstLine(text), "");
  EXPECT_EQ(text, "rest");
}

TEST(TextTest, SafeFormatKeepsWithinTheBuffer) {
  char buffer[8];
  // Seven characters and the terminating zero fill the buffer; the return value is the length
  // kept, not the 20 that snprintf would give.
  EXPECT_EQ(SafeFormat(buffer, sizeof buffer, "%s", "abcdefghijklmnopqrst"), 7);
  EXPECT_STREQ(buffer, "abcdefg");
  EXPECT_EQ(SafeFormat(buffer, 0, "%s", "x"), 0);
}

TEST(TextTest, MonthNames) {
  // Three letters match in upper or lower case. An unknown name gives -1 but an empty one 13, so a
  // caller that tests only for -1 would take 13 for a month.
  struct Case {
    const char* name;
    int month;
  } cases[] = {{"jan", 1}, {"NOV", 11}, {"Dec", 12}, {"November", -1}, {"", 13}, {"xyz", -1}};
  for (const Case& c : cases) EXPECT_EQ(MonthFromName(c.name), c.month) << c.name;
}

TEST(TextTest, ParseDateTime) {
  // The kind is 1 for date and time, 2 for a date alone (at midnight) and 3 for a time alone (on 1
  // January 1971). A refused text gives 0 and leaves the output, here -5, alone. The year 1960 is
  // raised to 1971 with month, day and time kept.
  struct Case {
    const char* text;
    int kind;
    int64_t time;
  } cases[] = {
      {"2019-11-08 07:19:30", 1, Local(2019, 11, 8, 7, 19, 30)},
      {"2019/11/08", 2, Local(2019, 11, 8, 0, 0, 0)},
      {"07:19:30", 3, Local(1971, 1, 1, 7, 19, 30)},
      {"2019-11", 0, -5},
      {"2019-11-00", 0, -5},  // day 0 is no date
      {"2019-11-40", 0, -5},
      {"1960-01-02 03:04:05", 1, Local(1971, 1, 2, 3, 4, 5)},
  };
  for (const Case& c : cases) {
    int64_t out = -5;
    EXPECT_EQ(ParseDateTime(c.text, &out), c.kind) << c.text;
    EXPECT_EQ(out, c.time) << c.text;
  }
}

TEST(TextTest, SizesAndDumps) {
  EXPECT_EQ(FormatSize(500), "500 b");
  EXPECT_EQ(FormatSize(1536), "1.50 K");
  EXPECT_EQ(FormatSize(3 * 1048576.0), "3.00 M");
  EXPECT_EQ(FormatSize(2 * 1073741824.0), "2.00 G");
  const uint8_t bytes[17] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0xAB};
  EXPECT_EQ(HexDump(-1, bytes, 2), "00 01 ");
  // The first argument labels the first row and grows by 16 per row, 0x10 and then 0x20; -1 leaves
  // the label out. The last row gets no line end.
  EXPECT_EQ(HexDump(16, bytes, 17),
            "00000010h: 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F \r\n00000020h: AB ");
  EXPECT_EQ(CountChar("a-b-c", '-'), 2);
  EXPECT_EQ(FindStringInArray({"a", "b"}, "b"), 1);
  EXPECT_EQ(FindStringInArray({"a", "b"}, "B"), -1);
}

}  // namespace
