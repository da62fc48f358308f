// Round-trip times to the game server, measured three ways; each meter
// reports the average, minimum and maximum of its last ten samples.
#pragma once
#include <cstdint>

class LatencyMeter {
 public:
  using Request = bool (*)(uint32_t now);
  LatencyMeter(const char* name, uint32_t intervalMs, Request request);

  void Tick();
  // 0: measure now (the time since the request).
  void AddSample(uint32_t ms);
  void Reset();

  uint32_t average() const { return average_; }
  uint32_t minimum() const { return minimum_; }
  uint32_t maximum() const { return maximum_; }
  int state() const { return state_; }
  uint32_t waited() const { return waited_; }
  const char* name() const { return name_; }

 private:
  uint32_t interval_;
  int state_ = 0;  // 0 waiting for the interval, 1 waiting for the reply
  uint32_t last_ = 0;
  uint32_t waited_ = 0;
  uint32_t average_ = 0, minimum_ = 0, maximum_ = 0;
  uint32_t runMin_ = 65535, runMax_ = 0, runSum_ = 0, count_ = 0;
  char name_[16] = {};
  Request request_;
};

class LatencyMeters {
 public:
  static LatencyMeters& Instance();
  void Tick();
  bool OnPacket(const uint8_t* frame);
  // kind 0 average, 1 minimum, 2 maximum; -1 for an index of 3 or more.
  int32_t GetValue(int index, int kind) const;
  void Reset();
  LatencyMeter& meter(int i) { return meters_[i]; }

 private:
  LatencyMeters();
  LatencyMeter meters_[3];
};
