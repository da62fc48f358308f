// The client's text logs: "system.log" (LogFile), the daily logs (DailyLog)
// and the error dump "Errors\YYYYMMDD.dump". Outside text reaches these only
// as a "%s" argument, never as the format.
#pragma once
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>

#include "platform/sys/clock.h"

struct LogFile {
  char* name = nullptr;
  FILE* file = nullptr;
  uint32_t startTime = 0;

  // Opens (truncating) the file; the record exists even when the file does not open.
  static LogFile* Open(const char* name);
  static void Close(LogFile* log);  // null is ignored
  // One line "YYYY-MM-DD hh:mm:ss text\n", flushed at once. Null log: nothing.
  static void Printf(LogFile* log, const char* format, ...) __attribute__((format(printf, 2, 3)));
};

class DailyLog {
 public:
  using Echo = void (*)(const char* text);
  DailyLog(uint32_t flushInterval, Echo echo, bool daily);
  ~DailyLog();
  DailyLog(const DailyLog&) = delete;
  DailyLog& operator=(const DailyLog&) = delete;

  // Opens "<base>_<year>_<month>_<day>.txt" for appending.
  bool Open(const char* baseName);
  // The files opened from now on are readable and writable by their owner only.
  void SetOwnerOnly(bool on) { ownerOnly_ = on; }
  // Callers end their texts with "\n"; no newline is added.
  void Write(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void Flush();

 private:
  void OpenDayFile();

  std::mutex lock_;
  uint32_t flushInterval_;
  uint32_t lastFlushTime_ = 0;
  FILE* file_ = nullptr;
  Echo echo_;
  std::string baseName_;
  plat::LocalTime date_{};
  bool daily_;
  bool ownerOnly_ = false;
};

// Appends length bytes to today's dump file, after "TIMEyyyy/mm/dd hh:mm:ss"
// when withTime. Returns 1 when written, 0 otherwise.
int WriteErrorDump(const void* bytes, size_t length, bool withTime);
void ErrorLogPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Text for a developer watching the process (not a log file).
void DebugPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
