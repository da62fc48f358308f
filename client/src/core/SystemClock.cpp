/*
 * Offers two millisecond clocks and a guarded total that advances by the more cautious of them.
 */
#include "client/src/core/SystemClock.h"

#include "platform/sys/timer.h"

SystemClock* g_systemClock = nullptr;

MMTimerClock::MMTimerClock() : start_(plat::sys::SteadyMilliseconds()) {}

uint32_t MMTimerClock::Now() const { return static_cast<uint32_t>(plat::sys::SteadyMilliseconds() - start_); }

uint32_t PerfCounterClock::Now() const { return static_cast<uint32_t>(plat::sys::PerformanceMilliseconds()); }

GuardedClock::GuardedClock() : lastTimer_(timer_.Now()), lastCounter_(counter_.Now()) {}

uint32_t GuardedClock::Tick() {
  uint32_t t = timer_.Now();
  uint32_t c = counter_.Now();
  uint32_t dt = t - lastTimer_;
  uint32_t dc = c - lastCounter_;
  // The smaller advance wins, so one clock's jump stays out: 40 against 5000 adds 40. Unsigned
  // differences survive a counter's wrap.
  total_ += dt < dc ? dt : dc;
  lastTimer_ = t;
  lastCounter_ = c;
  return total_;
}

SystemClock::SystemClock() { g_systemClock = this; }

SystemClock::~SystemClock() {
  if (g_systemClock == this) g_systemClock = nullptr;
}
