// The process-wide clock: a millisecond counter driven by a 1 ms periodic
// timer and a clock from the performance counter, combined into a clock
// that advances by the smaller of the two steps. Built before the program's
// entry runs and destroyed at exit; its timer runs all the while.
#pragma once
#include <atomic>
#include <cstdint>

#include "platform/sys/timer.h"

class MMTimerClock {
 public:
  MMTimerClock();
  ~MMTimerClock();
  uint32_t Now() const;
  bool hasTimer() const { return timer_.running(); }

 private:
  plat::sys::PeriodicTimer timer_;
  std::atomic<uint32_t> counter_{0};
};

class PerfCounterClock {
 public:
  uint32_t Now() const;
};

class GuardedClock {
 public:
  GuardedClock();
  // Advances by the smaller of the two clocks' steps; returns the total.
  uint32_t Tick();

 private:
  MMTimerClock timer_;
  PerfCounterClock counter_;
  uint32_t lastTimer_ = 0;
  uint32_t lastCounter_ = 0;
  uint32_t total_ = 0;
};

class SystemClock {
 public:
  SystemClock();
  ~SystemClock();
  GuardedClock& clock() { return clock_; }

 private:
  GuardedClock clock_;
};
extern SystemClock* g_systemClock;
