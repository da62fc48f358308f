/*
 * Appends timestamped lines to a log file named after the day, and converts text between UTF-16
 * and code page 936. Opening the log purges old files and stores the name and date from which the
 * file's path is built; writing compares the date after each line and changes files when the day
 * does. The public log calls share one recursive mutex, which the private opening step expects its
 * caller to hold. The converter returns pointers into its own strings, and the next conversion in
 * the same direction overwrites them.
 */
#include "launcher/app/DebugLog.h"

#include <cstdarg>
#include <cstring>

#include "launcher/app/FileUtil.h"
#include "platform/fs/path.h"
#include "platform/sys/clock.h"
#include "platform/text/codepage.h"

CDebugLog g_xDebugLog;

namespace {

// Deletes the whole "log" folder once a month: the first open of a month
// finds no flag file for that month.
void PurgeMonthly(const plat::LocalTime& now) {
  if (!FileExists("log")) {
    MakeFolderPath("log");
  } else {
    char flag[260];
    snprintf(flag, sizeof flag, "log\\rmlogflag_%d_%d.txt", now.year, now.month);
    if (!FileExists(flag)) {
      RemoveWholeDir("log");
      MakeFolderPath("log");
    }
  }
  char flag[260];
  snprintf(flag, sizeof flag, "log\\rmlogflag_%d_%d.txt", now.year, now.month);
  // Created after the purge, which would otherwise delete it with the folder. Opening for append
  // is enough to make the file, and its presence stops further purges this month.
  if (FILE* f = OpenOwnFileToAppend(flag)) fclose(f);
}

}  // namespace

CDebugLog::~CDebugLog() { Close(); }

bool CDebugLog::Open(const char* name) {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  const plat::LocalTime now = plat::LocalNow();
  PurgeMonthly(now);
  if (file_) {
    fclose(file_);
    file_ = nullptr;
  }
  // The cut to 259 bytes keeps the whole path, date included, well within the 600 bytes of
  // OpenDayFile. A null name becomes an empty one.
  name_ = name ? std::string(name).substr(0, 259) : std::string();
  year_ = now.year;
  month_ = now.month;
  day_ = now.day;
  return OpenDayFile();
}

bool CDebugLog::OpenDayFile() {
  if (!FileExists("log")) MakeFolderPath("log");
  char path[600];
  snprintf(path, sizeof path, "log\\%s_%d_%d_%d.txt", name_.c_str(), year_, month_, day_);
  file_ = OpenOwnFileToAppend(path);
  return file_ != nullptr;
}

void CDebugLog::Write(const char* format, ...) {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  if (!file_ || !format) return;
  char message[4096];
  va_list args;
  va_start(args, format);
  // Text beyond 4095 bytes is cut off, still with a closing zero.
  vsnprintf(message, sizeof message, format, args);
  va_end(args);

  const plat::LocalTime now = plat::LocalNow();
  fprintf(file_, "%4d-%2d-%2d %2d:%2d:%2d %s\n", now.year, now.month, now.day, now.hour, now.minute,
          now.second, message);
  if (daily_ && now.day != day_) {
    // The line that noticed the new day stays in the old day's file.
    fclose(file_);
    file_ = nullptr;
    year_ = now.year;
    month_ = now.month;
    day_ = now.day;
    // The file is null here, and fflush on null would flush every open output stream. Later lines
    // are dropped until Open succeeds.
    if (!OpenDayFile()) return;
  }
  // Flushed after each line, so that what was logged survives a crash of the program.
  fflush(file_);
}

void CDebugLog::Flush() {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  if (file_) fflush(file_);
}

void CDebugLog::Close() {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  if (file_) {
    fclose(file_);
    file_ = nullptr;
  }
}

const char* TextConverter::ToNarrow(const char16_t* text) {
  if (!text) return nullptr;
  size_t units = 0;
  while (text[units]) ++units;
  return ToNarrow(text, units);
}

const char* TextConverter::ToNarrow(const char16_t* text, size_t units) {
  if (!text) return nullptr;
  // The copy only sets the length; the loop then overwrites each byte, low half first: 0x4E2D
  // becomes 2D 4E.
  std::string bytes(reinterpret_cast<const char*>(text), units * 2);
  for (size_t i = 0; i < units; ++i) {  // UTF-16LE regardless of the host's byte order
    bytes[2 * i] = static_cast<char>(text[i] & 0xFF);
    bytes[2 * i + 1] = static_cast<char>(text[i] >> 8);
  }
  narrow_ = plat::text::Convert(bytes, plat::text::kUtf16Le, plat::text::kCp936);
  // A zero unit ends the text as it would a C string.
  narrow_.resize(strnlen(narrow_.c_str(), narrow_.size()));
  return narrow_.c_str();
}

const char16_t* TextConverter::ToWide(const char* text) {
  if (!text) return nullptr;
  const std::string bytes = plat::text::Convert(text, plat::text::kCp936, plat::text::kUtf16Le);
  wide_.clear();
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    // The casts to unsigned stop a byte of 0x80 or more from spreading its sign over the upper
    // bits. The bytes 2D 4E give 0x4E2D.
    wide_.push_back(static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) |
                                          (static_cast<uint8_t>(bytes[i + 1]) << 8)));
  }
  return wide_.c_str();
}
