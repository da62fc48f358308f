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
};

SystemClock g_systemClock;
std::atomic<Clock*> g_clock{&g_systemClock};

}  // namespace

uint32_t TimeGetTime() { return g_clock.load()->Milliseconds(); }
LocalTime LocalNow() { return g_clock.load()->Now(); }
void Sleep(uint32_t ms) { g_clock.load()->Sleep(ms); }
void SetClock(Clock* clock) { g_clock = clock ? clock : &g_systemClock; }

FakeClock::FakeClock(uint32_t startMs) : ms_(startMs), epochMs_(0) {
  SetLocal(2026, 1, 1, 12, 0, 0);
}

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
