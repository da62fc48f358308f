// The process-wide clock: a millisecond counter of a 1 ms periodic timer
// and a clock from the performance counter, combined into a clock that
// advances by the smaller of the two steps. Built before the program's
// entry runs and destroyed at exit.
#pragma once
#include <cstdint>

// The 1 ms timer's count: the whole periods since it started, read from
// the system's steady clock when asked (a thread woken every millisecond
// to count them kept a tenth of a core busy for nothing).
class MMTimerClock {
 public:
  MMTimerClock();
  uint32_t Now() const;

 private:
  uint64_t start_ = 0;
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
