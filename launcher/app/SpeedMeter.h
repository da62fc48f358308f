// The download speed shown by the launcher: a periodic timer samples the
// running byte count into a ring of n + 1 samples; the speed is the growth
// over the last n periods divided by their length.
#pragma once
#include <atomic>
#include <cstdint>
#include <vector>

#include "platform/sys/timer.h"

class CSpeedMeter {
 public:
  CSpeedMeter() { SetSlots(1); }
  CSpeedMeter(uint32_t slots, uint32_t seconds) { Configure(slots, seconds); }
  ~CSpeedMeter() { timer_.Stop(); }
  CSpeedMeter(const CSpeedMeter&) = delete;
  CSpeedMeter& operator=(const CSpeedMeter&) = delete;

  void Configure(uint32_t slots, uint32_t seconds) {
    SetSlots(slots);
    SetPeriod(seconds);
  }
  void SetSlots(uint32_t n);
  void SetPeriod(uint32_t seconds) { period_ = seconds; }
  // Count 0, zeroed ring, speed 0; the timer ticks every period.
  bool Start();
  void Add(uint32_t bytes) { count_.fetch_add(bytes, std::memory_order_relaxed); }
  uint32_t GetSpeed() const { return speed_.load(std::memory_order_relaxed); }
  uint32_t GetTotal() const { return count_.load(std::memory_order_relaxed); }
  // Stops the timer and returns to the state of a new meter.
  void Stop();
  // One sample (the timer's work; tests call it directly).
  void Tick();

 private:
  static void OnTimer(void* self) { static_cast<CSpeedMeter*>(self)->Tick(); }

  std::atomic<uint32_t> count_{0};
  uint32_t slots_ = 1;
  uint32_t period_ = 1;
  std::vector<uint32_t> ring_;
  uint32_t position_ = 0;
  uint32_t latest_ = 0;
  uint32_t oldest_ = 0;
  std::atomic<uint32_t> speed_{0};
  plat::sys::PeriodicTimer timer_;
};
