#include "client/src/core/SystemClock.h"

#include "platform/sys/clock.h"

SystemClock* g_systemClock = nullptr;

MMTimerClock::MMTimerClock() {
  timer_.Start(1, [](void* self) { static_cast<MMTimerClock*>(self)->counter_.fetch_add(1); }, this);
}

MMTimerClock::~MMTimerClock() { timer_.Stop(); }

uint32_t MMTimerClock::Now() const {
  if (timer_.running()) return counter_.load();
  int64_t seconds = 0;
  int32_t microseconds = 0;
  plat::WallTime(&seconds, &microseconds);
  return static_cast<uint32_t>(seconds * 1000 + microseconds / 1000);
}

uint32_t PerfCounterClock::Now() const { return static_cast<uint32_t>(plat::sys::PerformanceMilliseconds()); }

GuardedClock::GuardedClock() : lastTimer_(timer_.Now()), lastCounter_(counter_.Now()) {}

uint32_t GuardedClock::Tick() {
  uint32_t t = timer_.Now();
  uint32_t c = counter_.Now();
  uint32_t dt = t - lastTimer_;
  uint32_t dc = c - lastCounter_;
  total_ += dt < dc ? dt : dc;
  lastTimer_ = t;
  lastCounter_ = c;
  return total_;
}

SystemClock::SystemClock() { g_systemClock = this; }

SystemClock::~SystemClock() {
  if (g_systemClock == this) g_systemClock = nullptr;
}
