/*
 * Writes time-stamped log lines to one file per id, and holds small text, time and number helpers.
 * A line is formatted on the caller's stack and goes to a file found through a per-thread cache,
 * backed by a shared table. DownloadLog and its siblings write at once, while DownloadLogBatch
 * gathers lines in the file's held buffer, which goes out ahead of the next direct line.
 * g_logMutex guards the table; each file's own mutex guards its held text and its writes.
 */
#include "launcher/download/DownloadLog.h"

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "platform/fs/file.h"
#include "platform/fs/host.h"

// Open log files by host path. Each line is one append write; the files
// stay open so a busy download does not reopen its log for every line. A
// file removed meanwhile (a purged log folder) is opened anew.
// A batch may hold lines of a file for a while; they are written, in
// order, before any other line of that file.
struct DownloadLogFile {
  explicit DownloadLogFile(int f) : fd(f) {}
  // Runs when the last shared_ptr goes. The table, the per-thread caches and the batches can each
  // hold one, so a file dropped from the table stays open for whoever still uses it.
  ~DownloadLogFile() { plat::fs::CloseFile(fd); }
  int fd;
  std::mutex mutex;
  std::string held;
};

namespace {

using LogFile = DownloadLogFile;

// Never destroyed: threads that outlive main (a race's cleanup) may still log.
std::mutex& g_logMutex = *new std::mutex;
auto& g_logFiles = *new std::unordered_map<std::string, std::shared_ptr<LogFile>>;

// Built from the current folder at each call, so a change of folder sends later lines to another
// file. Id -1 gives update.log, id 3 gives update3.log.
std::string LogPath(int id) {
  const std::string cwd = plat::fs::CurrentFolder();
  std::string base = !cwd.empty() ? cwd : std::string(".");
  if (id == -1) return base + "/log/update.log";
  return base + "/log/update" + std::to_string(id) + ".log";
}

int OpenLog(const std::string& path) {
  std::string folder = path.substr(0, path.rfind('/'));
  plat::fs::MakeHostFolder(folder);
  return plat::fs::OpenHostFile(path, plat::fs::HostOpen::kAppend);
}

std::shared_ptr<LogFile> FileFor(const std::string& path) {
  std::lock_guard<std::mutex> lock(g_logMutex);
  auto it = g_logFiles.find(path);
  if (it != g_logFiles.end()) {
    if (!plat::fs::OpenFileLinked(it->second->fd)) {
      g_logFiles.erase(it);
      it = g_logFiles.end();
    }
  }
  if (it == g_logFiles.end()) {
    int fd = OpenLog(path);
    // A failed open is not stored, so the next line tries again.
    if (fd < 0) return nullptr;
    it = g_logFiles.emplace(path, std::make_shared<LogFile>(fd)).first;
  }
  return it->second;
}

// The open file of the id's log below the current folder (null when it
// cannot be opened). Each thread mostly writes to one file: it keeps that
// one at hand and goes to the shared table only for another file or a
// removed one.
std::shared_ptr<LogFile> CurrentFile(int id) {
  thread_local std::string lastPath;
  thread_local std::shared_ptr<LogFile> lastFile;
  std::string path = LogPath(id);
  // lastFile is null after a failed open; the shared table is then asked again even for the same
  // path.
  if (lastFile && path == lastPath) {
    if (plat::fs::OpenFileLinked(lastFile->fd)) return lastFile;
  }
  std::shared_ptr<LogFile> file = FileFor(path);
  lastPath = std::move(path);
  lastFile = file;
  return file;
}

void WriteAll(int fd, const char* bytes, size_t size) {
  // One append write per call: lines of different threads never mix.
  long r = plat::fs::WriteFile(fd, bytes, size);
  (void)r;
}

// The time text of the current second, made once per second and thread.
const char* NowText(time_t* second = nullptr) {
  thread_local time_t cachedSecond = -1;
  // Room for 19 characters and the closing zero. Callers get a pointer to this buffer, whose text
  // changes when the same thread asks in a later second.
  thread_local char text[20] = {};
  const time_t now = time(nullptr);
  if (cachedSecond != now) {
    FormatTime(text, now);
    cachedSecond = now;
  }
  if (second) *second = now;
  return text;
}

// The conversions log lines use, written without the stdio machinery:
// %d %i %u %x %X %c %s %% with an optional '0' or '-' flag and a width.
// Returns -1 at anything else (a length modifier, a precision, '*'), which
// is left to vsnprintf.
int QuickFormat(char* out, int room, const char* format, va_list args) {
  // out gets no closing zero and text beyond room is dropped. The result is the number of bytes
  // stored, not the length wanted as with vsnprintf.
  int n = 0;
  auto putRun = [&](const char* text, size_t size) {
    if (size > static_cast<size_t>(room - n)) size = static_cast<size_t>(room - n);
    memcpy(out + n, text, size);
    n += static_cast<int>(size);
  };
  auto putFill = [&](char c, size_t count) {
    if (count > static_cast<size_t>(room - n)) count = static_cast<size_t>(room - n);
    memset(out + n, c, count);
    n += static_cast<int>(count);
  };
  auto putPadded = [&](const char* text, size_t size, bool left, char pad, size_t width) {
    // The fill is worked out from the full size, sign included, before the sign is split off:
    // "%05d" with -42 has size 3 and fill 2, which gives "-0042".
    const size_t fill = width > size ? width - size : 0;
    if (left) {
      putRun(text, size);
      putFill(' ', fill);
      return;
    }
    // Zeros go between a sign and the digits.
    if (pad == '0' && size > 0 && text[0] == '-') {
      putRun(text, 1);
      ++text;
      --size;
    }
    putFill(pad, fill);
    putRun(text, size);
  };
  const char* p = format;
  for (;;) {
    // strchrnul points at the closing zero when no '%' is left, so the last plain run needs no
    // case of its own.
    const char* mark = strchrnul(p, '%');
    putRun(p, static_cast<size_t>(mark - p));
    if (*mark == 0) return n;
    p = mark + 1;
    if (*p == '%') {
      putRun(p, 1);
      ++p;
      continue;
    }
    bool left = false;
    char pad = ' ';
    // Only one flag is taken. In "%-05d" the zero is read as part of the width 5, while "%0-5d"
    // ends in the default case.
    if (*p == '0') {
      pad = '0';
      ++p;
    } else if (*p == '-') {
      left = true;
      ++p;
    }
    size_t width = 0;
    while (*p >= '0' && *p <= '9') width = width * 10 + static_cast<size_t>(*p++ - '0');
    char digits[24];
    char* const end = digits + sizeof digits;
    // Digits come out lowest first, so they are stored backwards from end. A sign and ten decimal
    // digits fit.
    char* q = end;
    switch (*p) {
      case 'd':
      case 'i': {
        const int v = va_arg(args, int);
        // Negating as unsigned is defined even for -2147483648, which becomes 2147483648; negating
        // the int would overflow.
        unsigned u = v < 0 ? 0u - static_cast<unsigned>(v) : static_cast<unsigned>(v);
        // The body runs once even for 0, which gives "0".
        do *--q = static_cast<char>('0' + u % 10); while (u /= 10);
        if (v < 0) *--q = '-';
        putPadded(q, static_cast<size_t>(end - q), left, pad, width);
        break;
      }
      case 'u': {
        unsigned u = va_arg(args, unsigned);
        do *--q = static_cast<char>('0' + u % 10); while (u /= 10);
        putPadded(q, static_cast<size_t>(end - q), left, pad, width);
        break;
      }
      case 'x':
      case 'X': {
        const char* hex = *p == 'x' ? "0123456789abcdef" : "0123456789ABCDEF";
        unsigned u = va_arg(args, unsigned);
        do *--q = hex[u & 15]; while (u >>= 4);
        putPadded(q, static_cast<size_t>(end - q), left, pad, width);
        break;
      }
      case 'c': {
        const char c = static_cast<char>(va_arg(args, int));
        putPadded(&c, 1, left, ' ', width);
        break;
      }
      case 's': {
        const char* text = va_arg(args, const char*);
        if (!text) text = "(null)";
        putPadded(text, strlen(text), left, ' ', width);
        break;
      }
      // A format that ends right after '%' also lands here, before p could step past the closing
      // zero.
      default:
        return -1;
    }
    ++p;
  }
}

constexpr int kLineSize = 4096;
constexpr size_t kHeldSize = 16384;  // a batch writes its lines once they fill this much

// Formats one line into out (kLineSize bytes): "[time] <level> " then the
// message, cut to keep within 4093 characters, then "\n". Returns its
// length, 0 when nothing could be formatted.
int FormatLine(char* out, int level, const char* format, va_list args) {
  const char* when = NowText();
  const char* name = LogLevelName(level);
  const size_t whenSize = strlen(when);
  const size_t nameSize = strlen(name);
  int n = 0;
  out[n++] = '[';
  memcpy(out + n, when, whenSize);
  n += static_cast<int>(whenSize);
  out[n++] = ']';
  out[n++] = ' ';
  out[n++] = '<';
  memcpy(out + n, name, nameSize);
  n += static_cast<int>(nameSize);
  out[n++] = '>';
  out[n++] = ' ';
  // A 19-character time and the name "INVALID" make a prefix of 32 bytes, which leaves 4061 for
  // the message.
  const int room = 4093 - n;
  if (room > 0) n += FormatLogMessage(out + n, room, format, args);
  // Index 4093 at most. It overwrites the closing zero that vsnprintf may have put here.
  out[n++] = '\n';
  return n;
}

void LogV(int id, int level, const char* format, va_list args) {
  char line[kLineSize];
  // Formatting comes before the file's mutex is taken, so other threads wait only for the write.
  const int n = FormatLine(line, level, format, args);
  std::shared_ptr<LogFile> file = CurrentFile(id);
  if (!file) return;
  std::lock_guard<std::mutex> lock(file->mutex);
  if (file->held.empty()) {
    WriteAll(file->fd, line, n);
  } else {
    // The held lines and the new one go out in a single write, oldest first.
    file->held.append(line, n);
    WriteAll(file->fd, file->held.data(), file->held.size());
    file->held.clear();
  }
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
// For short texts only: anything beyond 63 characters is cut.
std::string Format(const char* format, ...) {
  char buf[64];
  va_list args;
  va_start(args, format);
  int n = vsnprintf(buf, sizeof buf, format, args);
  va_end(args);
  return std::string(buf, n < 0 ? 0 : (n < (int)sizeof buf ? n : (int)sizeof buf - 1));
}

}  // namespace

// Tries QuickFormat first and turns to vsnprintf when that gives up. out must have room + 1 bytes,
// because vsnprintf adds a closing zero; the quick path adds none, so callers rely on the returned
// length.
int FormatLogMessage(char* out, int room, const char* format, va_list args) {
  if (!out || room <= 0 || !format) return 0;
  va_list copy;
  // Each attempt reads its own copy: QuickFormat may have taken arguments before it returns -1,
  // and the second attempt has to start at the first one again.
  va_copy(copy, args);
  int m = QuickFormat(out, room, format, copy);
  va_end(copy);
  if (m >= 0) return m;
  va_copy(copy, args);
  m = vsnprintf(out, static_cast<size_t>(room) + 1, format, copy);
  va_end(copy);
  // vsnprintf returns the length it wanted, so a cut message is reported as room.
  return m <= 0 ? 0 : m < room ? m : room;
}

DownloadLogBatch::DownloadLogBatch(int id) : m_id(id) {}

DownloadLogBatch::~DownloadLogBatch() { Flush(); }

void DownloadLogBatch::Add(int level, const char* format, ...) {
  char line[kLineSize];
  va_list args;
  va_start(args, format);
  const int n = FormatLine(line, level, format, args);
  va_end(args);
  // The file is looked up again (current folder, removed file) once a
  // second; in between the lines go to the file found last.
  time_t now = 0;
  NowText(&now);
  if (!m_file || now != m_fileSecond) {
    std::shared_ptr<DownloadLogFile> file = CurrentFile(m_id);
    // Flush writes to the old m_file and locks it itself, so it has to come before the replacement
    // and before the lock below; a std::mutex cannot be taken twice by one thread.
    if (file != m_file) Flush();
    m_file = std::move(file);
    m_fileSecond = now;
    // The line is dropped when there is no file. m_file stays null, so the next Add looks again.
    if (!m_file) return;
  }
  std::lock_guard<std::mutex> lock(m_file->mutex);
  // 16384 + 4096 = 20480 bytes. held is below 16384 before each append here and a line is shorter
  // than 4096, so the append does not reallocate.
  if (m_file->held.capacity() < kHeldSize + kLineSize) m_file->held.reserve(kHeldSize + kLineSize);
  m_file->held.append(line, n);
  if (m_file->held.size() >= kHeldSize) {
    WriteAll(m_file->fd, m_file->held.data(), m_file->held.size());
    m_file->held.clear();
    m_writtenSecond = now;
  }
}

// The held text belongs to the file, not to the batch, so lines that another batch added to the
// same file go out too.
void DownloadLogBatch::Flush() {
  if (!m_file) return;
  std::lock_guard<std::mutex> lock(m_file->mutex);
  if (m_file->held.empty()) return;
  WriteAll(m_file->fd, m_file->held.data(), m_file->held.size());
  m_file->held.clear();
  NowText(&m_writtenSecond);
}

void DownloadLogBatch::FlushUnlessRecent() {
  time_t now = 0;
  NowText(&now);
  // Clock seconds are compared, not elapsed time. Lines skipped here stay held until a later
  // flush, a full buffer, a direct line to the file or the destructor.
  if (now != m_writtenSecond) Flush();
}

// The names mean detailed, normal, warning, error and debug for levels 0 to 4.
const char* LogLevelName(int level) {
  switch (level) {
    case 0: return "详细";
    case 1: return "普通";
    case 2: return "警告";
    case 3: return "错误";
    case 4: return "调试";
    default: return "INVALID";
  }
}

void DownloadLog(int id, int level, const char* format, ...) {
  va_list args;
  va_start(args, format);
  LogV(id, level, format, args);
  va_end(args);
}

void DownloadLogGeneral(int level, const char* format, ...) {
  va_list args;
  va_start(args, format);
  LogV(-1, level, format, args);
  va_end(args);
}

void DownloadLogText(int id, int level, std::string_view text) {
  // The text is passed as an argument, so a '%' in it is not read as a conversion, and the
  // precision spares it a closing zero. QuickFormat refuses a precision, so vsnprintf does this
  // one.
  DownloadLog(id, level, "%.*s", static_cast<int>(text.size() > 4096 ? 4096 : text.size()), text.data());
}

// Gives local time. Time 0 stands for now, so the epoch itself cannot be printed. On failure out
// is empty and the result is 0.
int FormatTime(char out[20], int64_t time) {
  time_t t = time == 0 ? ::time(nullptr) : static_cast<time_t>(time);
  std::tm tm{};
  if (!localtime_r(&t, &tm)) {
    out[0] = 0;
    return 0;
  }
  return static_cast<int>(strftime(out, 20, "%Y-%m-%d %H:%M:%S", &tm));
}

std::string TimeText(int64_t time) {
  char buf[20];
  int n = FormatTime(buf, time);
  return std::string(buf, n);
}

// "a\r\nb" returns "a" and leaves "b". Without "\r\n" the result is empty and text is unchanged;
// an empty first line also returns empty, but its two bytes are removed.
std::string CutFirstLine(std::string& text) {
  size_t pos = text.find("\r\n");
  if (pos == std::string::npos) return {};
  std::string line = text.substr(0, pos);
  text.erase(0, pos + 2);
  return line;
}

// The result is a view into text and must not outlive it.
std::string_view Trim(std::string_view text, std::string_view blanks) {
  const size_t first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

std::string AsciiLower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

int SafeFormat(char* buffer, int size, const char* format, ...) {
  if (!buffer || size < 1) return 0;
  // The buffer is cleared before the arguments are read, so it must not be one of them.
  memset(buffer, 0, size);
  va_list args;
  va_start(args, format);
  int n = vsnprintf(buffer, size, format, args);
  va_end(args);
  if (n < 0) return 0;
  return n < size ? n : size - 1;
}

std::string FormatSystemError(int code) {
  if (code == 0) return {};
  char buf[256];
  // This is the GNU form, which returns the text and may leave buf unused.
  const char* text = strerror_r(code, buf, sizeof buf);
  return text ? text : "";
}

// Returns 1 to 12, 13 for an empty name and -1 for an unknown one.
int MonthFromName(std::string_view name) {
  if (name.empty()) return 13;
  static const char* const kMonths[] = {"jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"};
  if (name.size() != 3) return -1;
  for (int m = 0; m < 12; ++m) {
    bool same = true;
    for (int i = 0; i < 3; ++i) {
      char c = name[i];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      same = same && c == kMonths[m][i];
    }
    if (same) return m + 1;
  }
  return -1;
}

// Collects up to six digit runs, whatever lies between them, and reads them by range. Returns 1
// for date and time, 2 for a date, 3 for a time, and 0 with *out untouched when nothing fits.
int ParseDateTime(std::string_view text, int64_t* out) {
  long numbers[6] = {};
  int count = 0;
  for (size_t i = 0; i < text.size() && count < 6;) {
    if (!IsDigit(text[i])) {
      ++i;
      continue;
    }
    long value = 0;
    int digits = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
      // Digits after the seventh are skipped but still consumed, so a long run cannot overflow
      // value.
      if (digits < 7) value = value * 10 + (text[i] - '0');
      ++digits;
    }
    numbers[count++] = value;
  }
  if (count < 3) return 0;
  if (CountChar(text, '-') < 2 && CountChar(text, '/') < 2 && CountChar(text, ':') < 2) return 0;

  auto validDate = [](const long* n) { return n[0] >= 1000 && n[0] <= 9998 && n[1] >= 1 && n[1] <= 12 && n[2] >= 1 && n[2] <= 31; };
  auto validTime = [](const long* n) { return n[0] >= 0 && n[0] <= 23 && n[1] >= 0 && n[1] <= 59 && n[2] >= 0 && n[2] <= 59; };
  long year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  int kind = 0;
  // Six numbers with a valid date but an hour such as 25 fall to the next branch and give the date
  // at midnight.
  if (count == 6 && validDate(numbers) && validTime(numbers + 3)) {
    kind = 1;
    year = numbers[0], month = numbers[1], day = numbers[2];
    hour = numbers[3], minute = numbers[4], second = numbers[5];
  } else if (validDate(numbers)) {
    kind = 2;
    year = numbers[0], month = numbers[1], day = numbers[2];
  }
  // Cannot undo a date found above: a year is at least 1000, an hour at most 23.
  if (validTime(numbers)) {
    kind = 3;
    hour = numbers[0], minute = numbers[1], second = numbers[2];
  }
  if (kind == 0) return 0;
  // A time alone has year 0, so "12:30:45" becomes that time on 1 January 1971.
  if (year <= 1970) year = 1971;
  if (month == 0) month = 1;
  if (day == 0) day = 1;
  std::tm tm{};
  tm.tm_year = static_cast<int>(year - 1900);
  tm.tm_mon = static_cast<int>(month - 1);
  tm.tm_mday = static_cast<int>(day);
  tm.tm_hour = static_cast<int>(hour);
  tm.tm_min = static_cast<int>(minute);
  tm.tm_sec = static_cast<int>(second);
  // -1 lets mktime work out daylight saving. mktime also carries a day the month lacks: 2021-02-31
  // becomes 3 March.
  tm.tm_isdst = -1;
  *out = static_cast<int64_t>(mktime(&tm));
  return kind;
}

int FindStringInArray(const std::vector<std::string>& list, std::string_view text) {
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i] == text) return static_cast<int>(i);
  }
  return -1;
}

int CountChar(std::string_view text, char c) {
  int n = 0;
  for (char x : text) n += x == c;
  return n;
}

std::string HexDump(long startOffset, const uint8_t* bytes, int count) {
  std::string out;
  // A negative startOffset leaves out the offset column.
  if (startOffset >= 0) out += Format("%08lxh: ", startOffset);
  for (int i = 0; i < count; ++i) {
    out += Format("%02X ", bytes[i]);
    if ((i + 1) % 16 == 0) {
      out += "\r\n";
      // i + 1 is the index of the next row's first byte: from offset 0 the second row starts with
      // "00000010h: ".
      if (startOffset >= 0) out += Format("%08lxh: ", startOffset + i + 1);
    }
  }
  return out;
}

std::string FormatSize(double bytes) {
  if (bytes < 1024) return Format("%d b", static_cast<int>(bytes));
  // The unit is chosen before rounding: 1536 gives "1.50 K", and 1048575 gives "1024.00 K" rather
  // than "1.00 M".
  if (bytes < 1048576) return Format("%.2f K", bytes / 1024);
  if (bytes < 1073741824) return Format("%.2f M", bytes / 1048576);
  return Format("%.2f G", bytes / 1073741824);
}
