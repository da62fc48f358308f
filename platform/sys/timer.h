// A periodic timer on its own thread (the stand-in for the desktop's
// multimedia timer). The callback runs on the timer's thread.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace plat::sys {

class PeriodicTimer {
 public:
  using Callback = void (*)(void* user);
  PeriodicTimer() = default;
  ~PeriodicTimer() { Stop(); }
  PeriodicTimer(const PeriodicTimer&) = delete;
  PeriodicTimer& operator=(const PeriodicTimer&) = delete;

  // Starts (or restarts) the timer; false when the thread cannot be made.
  bool Start(uint32_t periodMs, Callback callback, void* user);
  // May be called from the callback itself: no callback follows.
  void Stop();
  bool running() const { return thread_.joinable() && !stop_; }

 private:
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::condition_variable wake_;
};

// Milliseconds of the monotonic high-resolution counter.
uint64_t PerformanceMilliseconds();
// Milliseconds of the system's steady clock (a source apart from the one above).
uint64_t SteadyMilliseconds();
// Microseconds of the monotonic clock.
uint64_t MonotonicMicroseconds();

}  // namespace plat::sys
