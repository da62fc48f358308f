#include "platform/sys/timer.h"

#include <time.h>

namespace plat::sys {

bool PeriodicTimer::Start(uint32_t periodMs, Callback callback, void* user) {
  Stop();
  stop_ = false;
  try {
    thread_ = std::thread([this, periodMs, callback, user] {
      timespec next{};
      clock_gettime(CLOCK_MONOTONIC, &next);
      while (!stop_.load(std::memory_order_relaxed)) {
        next.tv_nsec += static_cast<long>(periodMs) * 1000000L;
        while (next.tv_nsec >= 1000000000L) {
          next.tv_nsec -= 1000000000L;
          ++next.tv_sec;
        }
        // Sleep in short slices so Stop never waits a whole long period.
        for (;;) {
          timespec now{};
          clock_gettime(CLOCK_MONOTONIC, &now);
          timespec slice = now;
          slice.tv_nsec += 50000000L;
          if (slice.tv_nsec >= 1000000000L) {
            slice.tv_nsec -= 1000000000L;
            ++slice.tv_sec;
          }
          const bool last = slice.tv_sec > next.tv_sec || (slice.tv_sec == next.tv_sec && slice.tv_nsec >= next.tv_nsec);
          clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, last ? &next : &slice, nullptr);
          if (last || stop_.load(std::memory_order_relaxed)) break;
        }
        if (stop_.load(std::memory_order_relaxed)) break;
        callback(user);
      }
    });
  } catch (...) {
    return false;
  }
  return true;
}

void PeriodicTimer::Stop() {
  if (!thread_.joinable()) return;
  stop_ = true;
  thread_.join();
}

uint64_t PerformanceMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC_RAW, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
}

uint64_t MonotonicMicroseconds() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000000u + static_cast<uint64_t>(ts.tv_nsec) / 1000u;
}

}  // namespace plat::sys
