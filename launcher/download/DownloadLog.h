// The download engine's own diagnostic log ("log\update.log" for the module,
// "log\update%d.log" per download object) and the small text helpers the
// engine shares.
#pragma once
#include <cstdarg>
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Log levels.
enum { LOG_DETAIL = 0, LOG_NORMAL = 1, LOG_WARNING = 2, LOG_ERROR = 3, LOG_DEBUG = 4 };

// Appends one line "[time] <level> message" to the log of the id (-1: the
// general log). A line that cannot be written is lost silently.
void DownloadLog(int id, int level, const char* format, ...) __attribute__((format(printf, 3, 4)));
void DownloadLogGeneral(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The same with the text already formatted (never read as a format).
void DownloadLogText(int id, int level, std::string_view text);
// Lines of one thread's busy loop, held and written to the id's log
// together: when they fill 16 KB, by Flush (and when the batch ends), and
// before any other line of that file, so the file holds the same lines in
// the same order as with DownloadLog.
struct DownloadLogFile;
class DownloadLogBatch {
 public:
  explicit DownloadLogBatch(int id);
  ~DownloadLogBatch();
  DownloadLogBatch(const DownloadLogBatch&) = delete;
  DownloadLogBatch& operator=(const DownloadLogBatch&) = delete;

  void Add(int level, const char* format, ...) __attribute__((format(printf, 3, 4)));
  void Flush();
  // Flush, unless the batch already wrote in the current second.
  void FlushUnlessRecent();

 private:
  int m_id;
  std::shared_ptr<DownloadLogFile> m_file;
  time_t m_fileSecond = -1;
  time_t m_writtenSecond = -1;
};

// Formats a log message into out as vsnprintf would, keeping at most room
// characters (out needs room + 1 bytes); returns the count kept.
int FormatLogMessage(char* out, int room, const char* format, va_list args);

// The level's name as written in the log.
const char* LogLevelName(int level);

// Local time as "%Y-%m-%d %H:%M:%S" (time 0: now); returns the count written.
int FormatTime(char out[20], int64_t time);
std::string TimeText(int64_t time);

// Takes the text before the first CR LF off the text (with the CR LF).
// Without a CR LF: returns "" and leaves the text alone.
std::string CutFirstLine(std::string& text);

// The text without the given characters at either end.
std::string_view Trim(std::string_view text, std::string_view blanks = " \t");
// The text with A-Z as a-z.
std::string AsciiLower(std::string_view text);

// Formats into buffer with at most size-1 characters; returns the length.
int SafeFormat(char* buffer, int size, const char* format, ...) __attribute__((format(printf, 3, 4)));

// The system's message for an error code; "" when it has none.
std::string FormatSystemError(int code);

// 1..12 for the English month abbreviations (any case), 13 for "", -1 else.
int MonthFromName(std::string_view name);

// Reads a date and/or time out of free text as local time. Returns 1 (date
// and time), 2 (date only), 3 (time only, on 1 January 1971) or 0 (nothing;
// out is untouched).
int ParseDateTime(std::string_view text, int64_t* out);

int FindStringInArray(const std::vector<std::string>& list, std::string_view text);
int CountChar(std::string_view text, char c);
std::string HexDump(long startOffset, const uint8_t* bytes, int count);
std::string FormatSize(double bytes);
