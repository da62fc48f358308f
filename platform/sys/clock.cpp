/*
 * Supplies time to the process through one atomic clock pointer, which normally leads to the
 * system clock and can be switched to another. The free functions forward to the installed clock,
 * except for those that read the system's time directly. The signal-handler path avoids the C
 * library's time zone code: an offset is noted beforehand, added to the raw time, and turned into
 * a calendar by plain arithmetic.
 */
#include "platform/sys/clock.h"

#include <chrono>
#include <thread>

namespace plat {
namespace {

LocalTime FromTm(const std::tm& tm, int ms) {
  LocalTime t;
  t.year = tm.tm_year + 1900;
  t.month = tm.tm_mon + 1;
  t.day = tm.tm_mday;
  t.hour = tm.tm_hour;
  t.minute = tm.tm_min;
  t.second = tm.tm_sec;
  t.millisecond = ms;
  t.dayOfWeek = tm.tm_wday;
  return t;
}

class SystemClock final : public Clock {
 public:
  uint32_t Milliseconds() override {
    // The steady clock does not jump when the system time is changed, so differences between two
    // readings stay meaningful.
    auto d = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
  }
  LocalTime Now() override {
    auto now = std::chrono::system_clock::now();
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    std::time_t secs = static_cast<std::time_t>(ms / 1000);
    std::tm tm{};
    localtime_r(&secs, &tm);
    return FromTm(tm, static_cast<int>(ms % 1000));
  }
  void Sleep(uint32_t ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
  bool LocalEpochMs(int64_t* ms) override;
};

std::atomic<int64_t> g_utcOffsetSeconds{0};

bool SystemClock::LocalEpochMs(int64_t* ms) {
  timespec ts{};
  if (clock_gettime(CLOCK_REALTIME, &ts) != 0) return false;
  *ms = (static_cast<int64_t>(ts.tv_sec) + g_utcOffsetSeconds.load()) * 1000 + ts.tv_nsec / 1000000;
  return true;
}

// The calendar of milliseconds since 1970 taken as they stand (days to
// year, month and day by whole eras of 400 years).
LocalTime CalendarOf(int64_t ms) {
  int64_t secs = ms / 1000, milli = ms % 1000;
  // Division truncates toward zero, so a negative remainder borrows from the next unit. For ms =
  // -1 this gives 999 ms and second -1, and the days step then yields 23:59:59 on day -1.
  if (milli < 0) milli += 1000, --secs;
  int64_t days = secs / 86400, rest = secs % 86400;
  if (rest < 0) rest += 86400, --days;
  LocalTime t;
  t.hour = static_cast<int>(rest / 3600);
  t.minute = static_cast<int>(rest / 60 % 60);
  t.second = static_cast<int>(rest % 60);
  t.millisecond = static_cast<int>(milli);
  // Adding 11 shifts by Thursday's 4 plus a full week, which keeps negative days positive: day 0
  // gives 4, and day -1 gives 10 % 7 = 3, Wednesday.
  t.dayOfWeek = static_cast<int>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
  // Days are recounted from 1 March of year 0, so the leap day falls at the end of a counting
  // year. Day 0 gives z 719468, era 4, doe 135080, yoe 369, doy 306 and mp 10, hence day 1, month
  // 1. January and February belong to the previous counting year, so one is added: 369 + 1600 + 1
  // = 1970.
  const int64_t z = days + 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  t.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  t.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  t.year = static_cast<int>(yoe + era * 400 + (t.month <= 2));
  return t;
}

SystemClock g_systemClock;
std::atomic<Clock*> g_clock{&g_systemClock};

}  // namespace

uint32_t TimeGetTime() { return g_clock.load()->Milliseconds(); }
LocalTime LocalNow() { return g_clock.load()->Now(); }
void Sleep(uint32_t ms) { g_clock.load()->Sleep(ms); }
bool SystemClockInstalled() { return g_clock.load() == &g_systemClock; }
void WallTime(int64_t* seconds, int32_t* microseconds) {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  if (seconds) *seconds = static_cast<int64_t>(ts.tv_sec);
  if (microseconds) *microseconds = static_cast<int32_t>(ts.tv_nsec / 1000);
}

LocalTime LocalNowSignalSafe() {
  int64_t ms = 0;
  // A clock that cannot tell the time without locks yields an all-zero LocalTime, whose month and
  // day 0 are no real date.
  if (!g_clock.load()->LocalEpochMs(&ms)) return LocalTime{};
  return CalendarOf(ms);
}

void PrepareSignalSafeTime() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  // localtime_r may take locks and load zone data, so it runs here, ahead of any signal. If it
  // fails, the previous offset stays.
  if (localtime_r(&now, &tm)) g_utcOffsetSeconds = tm.tm_gmtoff;
}

void SetClock(Clock* clock) { g_clock = clock ? clock : &g_systemClock; }

FakeClock::FakeClock(uint32_t startMs) : ms_(startMs), epochMs_(0) {
  SetLocal(2026, 1, 1, 12, 0, 0);
}

// Both counters move together, so elapsed time and the calendar agree while the clock is advanced.
void FakeClock::Advance(uint32_t ms) {
  ms_ += ms;
  epochMs_ += ms;
}

void FakeClock::SetLocal(int year, int month, int day, int hour, int minute, int second) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  // timegm applies no time zone and Now reads back with gmtime_r, so the fields come out as they
  // were given, whatever zone the machine uses.
  epochMs_ = static_cast<int64_t>(timegm(&tm)) * 1000;
}

LocalTime FakeClock::Now() {
  int64_t ms = epochMs_.load();
  std::time_t secs = static_cast<std::time_t>(ms / 1000);
  std::tm tm{};
  gmtime_r(&secs, &tm);
  return FromTm(tm, static_cast<int>(ms % 1000));
}

}  // namespace plat

namespace plat {
LocalTime LocalTimeOf(int64_t secondsSince1970) {
  std::time_t secs = static_cast<std::time_t>(secondsSince1970);
  std::tm tm{};
  localtime_r(&secs, &tm);
  LocalTime t;
  t.year = tm.tm_year + 1900, t.month = tm.tm_mon + 1, t.day = tm.tm_mday;
  t.hour = tm.tm_hour, t.minute = tm.tm_min, t.second = tm.tm_sec, t.dayOfWeek = tm.tm_wday;
  return t;
}
}  // namespace plat
