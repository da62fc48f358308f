/*
 * Formats printf-style text into fixed stack buffers and sends it to a log kept open, a log whose
 * file can change with the date, a dump file reopened for each entry, or the debug output. The
 * variadic functions share FormatCut, so overlong text is shortened rather than overflowing.
 * DailyLog guards its file, date and flush time with one mutex and drops text while no file is
 * open. LogFile has no lock of its own.
 */
#include "client/src/core/debug_def.h"
#include "platform/fs/host.h"
#include "platform/fs/path.h"

#include <cstring>

#include "client/src/core/PtrArray.h"
#include "platform/fs/path.h"
#include "platform/sys/debug.h"

namespace {

// Formats into buf (size bytes). A text longer than the buffer is cut at the
// buffer's end, and never in the middle of a double-byte character. Returns
// the length of the text in buf.
size_t FormatCut(char* buf, size_t size, const char* format, va_list args) {
  buf[0] = '\0';
  if (!format) return 0;
  int n = vsnprintf(buf, size, format, args);
  if (n < 0) {
    buf[0] = '\0';
    return 0;
  }
  // vsnprintf returns the length of the whole text, not of what it stored: with size 1024 and n =
  // 1500, 1,023 bytes are kept.
  size_t len = static_cast<size_t>(n);
  if (len < size) return len;
  len = size - 1;
  // Walk the kept bytes double-byte aware; a lead byte whose trail byte was
  // cut off is dropped.
  size_t i = 0;
  // The walk starts at the front because a trail byte can have a lead byte's value, so the last
  // byte alone tells nothing. With len = 7 and a lead byte at index 6, its trail byte is gone and
  // len becomes 6.
  while (i < len) {
    unsigned char c = static_cast<unsigned char>(buf[i]);
    if (c >= 0x81 && c <= 0xFE) {
      if (i + 1 >= len) {
        len = i;
        break;
      }
      i += 2;
    } else {
      ++i;
    }
  }
  buf[len] = '\0';
  return len;
}

bool SameDate(const plat::LocalTime& a, const plat::LocalTime& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day;
}

}  // namespace

// ---------------------------------------------------------------- LogFile

LogFile* LogFile::Open(const char* name) {
  // The record owns its copy of the name and the FILE; Close releases both and the record itself.
  LogFile* log = new LogFile;
  log->name = MemStrDup(name);
  if (name) log->file = plat::fs::OpenFile(name, "w");
  log->startTime = plat::TimeGetTime();
  return log;
}

void LogFile::Close(LogFile* log) {
  if (!log) return;
  MemFree(log->name);
  if (log->file) fclose(log->file);
  delete log;
}

void LogFile::Printf(LogFile* log, const char* format, ...) {
  if (!log) return;
  char text[1024];
  va_list args;
  va_start(args, format);
  FormatCut(text, sizeof text, format, args);
  va_end(args);
  if (!log->file) return;
  plat::LocalTime t = plat::LocalNow();
  fprintf(log->file, "%04d-%02d-%02d %02d:%02d:%02d %s\n", t.year, t.month, t.day, t.hour, t.minute,
          t.second, text);
  // Flushing each line hands it to the system, so it survives if the process dies afterwards.
  fflush(log->file);
}

// ---------------------------------------------------------------- DailyLog

DailyLog::DailyLog(uint32_t flushInterval, Echo echo, bool daily)
    : flushInterval_(flushInterval), echo_(echo), daily_(daily) {}

// Takes no lock, so no other thread may still be using the log.
DailyLog::~DailyLog() {
  if (file_) fclose(file_);
}

// Call with lock_ held, date_ set and the old file closed, since file_ is overwritten. Month and
// day are not padded: "base_2026_3_7.txt". On failure file_ is null, and Write does nothing until
// Open succeeds.
void DailyLog::OpenDayFile() {
  char name[512];
  snprintf(name, sizeof name, "%s_%d_%d_%d.txt", baseName_.c_str(), date_.year, date_.month,
           date_.day);
  file_ = plat::fs::OpenFile(name, "a");
  if (file_ && ownerOnly_) plat::fs::SetHostMode(plat::fs::ResolvePath(name), 0600);
}

bool DailyLog::Open(const char* baseName) {
  std::lock_guard<std::mutex> hold(lock_);
  if (file_) {
    fclose(file_);
    file_ = nullptr;
  }
  baseName_.assign(baseName ? baseName : "");
  // The cap leaves room for the date suffix in OpenDayFile's 512-byte name.
  if (baseName_.size() > 259) baseName_.resize(259);
  date_ = plat::LocalNow();
  OpenDayFile();
  if (!file_) return false;
  lastFlushTime_ = plat::TimeGetTime();
  return true;
}

void DailyLog::Write(const char* format, ...) {
  std::lock_guard<std::mutex> hold(lock_);
  if (!file_) return;
  char text[4096] = {};
  va_list args;
  va_start(args, format);
  FormatCut(text, sizeof text, format, args);
  va_end(args);
  // The echo runs with lock_ held and must not call back into this log: std::mutex is not
  // recursive, so that would deadlock.
  if (echo_) echo_(text);

  plat::LocalTime now = plat::LocalNow();
  fprintf(file_, "%4d-%02d-%02d %02d:%02d:%02d %s", now.year, now.month, now.day, now.hour,
          now.minute, now.second, text);

  // Checked after the line is written, so the first line past midnight still lands in the previous
  // day's file, stamped with the new date.
  if (daily_ && !SameDate(now, date_)) {
    // The line that noticed the new day closes the old day's file.
    fclose(file_);
    date_ = now;
    OpenDayFile();
    lastFlushTime_ = plat::TimeGetTime();
  } else if (plat::TimeGetTime() - lastFlushTime_ > flushInterval_) {
    // The interval is tested only when a line arrives; a quiet log keeps its last text buffered
    // until the next Write, Flush or close.
    fflush(file_);
    lastFlushTime_ = plat::TimeGetTime();
  }
}

void DailyLog::Flush() {
  std::lock_guard<std::mutex> hold(lock_);
  if (!file_) return;
  fflush(file_);
  lastFlushTime_ = plat::TimeGetTime();
}

// ---------------------------------------------------------------- error dump

int WriteErrorDump(const void* bytes, size_t length, bool withTime) {
  if (!bytes) return 0;
  plat::LocalTime t = plat::LocalNow();
  char name[64];
  snprintf(name, sizeof name, "Errors\\%04d%02d%02d.dump", t.year, t.month, t.day);
  FILE* f = plat::fs::OpenFile(name, "a+");
  if (!f) return 0;
  if (withTime) {
    fprintf(f, "TIME%02d/%02d/%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
            t.second);
  }
  // Written by length, so the bytes may contain NULs and need no terminator. They follow the time
  // stamp directly, with no separator.
  if (length) fwrite(bytes, 1, length, f);
  fclose(f);
  return 1;
}

void ErrorLogPrintf(const char* format, ...) {
  char text[4096];
  va_list args;
  va_start(args, format);
  size_t len = FormatCut(text, sizeof text, format, args);
  va_end(args);
  WriteErrorDump(text, len, true);
}

void DebugPrintf(const char* format, ...) {
  char text[4000];
  va_list args;
  va_start(args, format);
  FormatCut(text, sizeof text, format, args);
  va_end(args);
  plat::sys::DebugOutput(text);
}
