// The process clock: 32-bit milliseconds (compared as unsigned differences),
// the local calendar time and sleeping. One source serves the whole process;
// tests install a FakeClock to drive time by hand.
#pragma once
#include <atomic>
#include <cstdint>
#include <ctime>

namespace plat {

struct LocalTime {
  int year = 0;    // e.g. 2026
  int month = 0;   // 1..12
  int day = 0;     // 1..31
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
  int dayOfWeek = 0;  // 0 = Sunday
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual uint32_t Milliseconds() = 0;
  virtual LocalTime Now() = 0;
  virtual void Sleep(uint32_t ms) = 0;
  // Local calendar time as milliseconds since 1970, when the clock can tell
  // it without locks (used by LocalNowSignalSafe); false otherwise.
  virtual bool LocalEpochMs(int64_t* ms) { return false; }
};

// Milliseconds since an arbitrary start, wrapping at 2^32.
uint32_t TimeGetTime();
LocalTime LocalNow();
void Sleep(uint32_t ms);
// True while the system clock runs (no test clock installed): waits may
// block on real time.
bool SystemClockInstalled();

// The system's calendar time as seconds and microseconds since 1970 (UTC),
// whatever clock is installed.
void WallTime(int64_t* seconds, int32_t* microseconds);

// The local calendar time for a fatal-signal handler: no locks, no
// allocation. The system clock's time is shifted by the offset from UTC noted
// by the last PrepareSignalSafeTime (a zone change after it is not seen).
LocalTime LocalNowSignalSafe();
void PrepareSignalSafeTime();

// Installs a clock for the whole process; null restores the system clock.
// The caller keeps ownership and must outlive its installation.
void SetClock(Clock* clock);

// A clock that moves only when told to. Sleep advances it without waiting.
// Its calendar is taken as local time as it stands (no time zone applied).
class FakeClock : public Clock {
 public:
  explicit FakeClock(uint32_t startMs = 0);
  uint32_t Milliseconds() override { return ms_.load(); }
  LocalTime Now() override;
  void Sleep(uint32_t ms) override { Advance(ms); }

  void Advance(uint32_t ms);
  void SetMilliseconds(uint32_t ms) { ms_ = ms; }
  void SetLocal(int year, int month, int day, int hour, int minute, int second);
  bool LocalEpochMs(int64_t* ms) override { return *ms = epochMs_.load(), true; }

 private:
  std::atomic<uint32_t> ms_;
  std::atomic<int64_t> epochMs_;  // calendar time as milliseconds since 1970
};

// Installs a FakeClock for the lifetime of the object (tests).
class ScopedFakeClock : public FakeClock {
 public:
  explicit ScopedFakeClock(uint32_t startMs = 0) : FakeClock(startMs) { SetClock(this); }
  ~ScopedFakeClock() override { SetClock(nullptr); }
};

}  // namespace plat

namespace plat {
// The local calendar of a moment given as seconds since 1970 (UTC).
LocalTime LocalTimeOf(int64_t secondsSince1970);
}  // namespace plat
