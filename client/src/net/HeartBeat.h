// Keeps the game connection alive: after each server 130/0 the client
// beats every five seconds with the server's value, six times at most.
#pragma once
#include <cstdint>

class HeartBeat {
 public:
  static constexpr uint32_t kTimerId = 1026;

  // Made (idle, with its timer) on the first call.
  static HeartBeat* Instance();
  static void Free();
  // The window timer's message: runs Tick for the heartbeat's timer.
  static void OnTimer(uint32_t id);

  void StartTimer();
  void Tick();
  // Offered every received frame; true when consumed.
  bool OnPacket(const uint8_t* frame);

  int state() const { return state_; }
  uint32_t value() const { return value_; }

 private:
  HeartBeat() = default;
  ~HeartBeat();

  uint32_t value_ = 0;
  int state_ = 2;  // 0 restart requested, 1 beating, 2 idle
  uint32_t start_ = 0;
  int beats_ = 0;
  uint32_t nextOffset_ = 0;
  bool timerSet_ = false;
};
