#include "platform/sys/timer.h"

#include <time.h>

#include <chrono>

namespace plat::sys {

bool PeriodicTimer::Start(uint32_t periodMs, Callback callback, void* user) {
  Stop();
  stop_ = false;
  try {
    thread_ = std::thread([this, periodMs, callback, user] {
      const auto period = std::chrono::milliseconds(periodMs);
      auto next = std::chrono::steady_clock::now();
      std::unique_lock<std::mutex> lock(mutex_);
      for (;;) {
        next += period;
        // Stop wakes the wait at once: it never waits for a period to end.
        if (wake_.wait_until(lock, next, [this] { return stop_.load(); })) break;
        lock.unlock();
        callback(user);
        lock.lock();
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
  // The callback stopping its own timer: the thread ends when the callback
  // returns and is joined by the next Start, Stop or the destructor.
  if (std::this_thread::get_id() == thread_.get_id()) return;
  {
    std::lock_guard<std::mutex> guard(mutex_);
  }
  wake_.notify_all();
  thread_.join();
}

uint64_t SteadyMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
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
