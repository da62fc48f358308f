/*
 * Sends the server's last value back as beats, through a three-state machine driven by a window
 * timer. OnPacket stores the value and sets state 0, the next Tick takes a start time and enters
 * state 1, and later Ticks send until state 2 stops them.
 */
#include "client/src/net/HeartBeat.h"

#include "client/src/core/AppState.h"
#include "client/src/net/INetClientMgr.h"
#include "client/src/net/MainCmd.h"
#include "client/src/net/protocol.h"
#include "platform/sys/clock.h"
#include "platform/window/window.h"

namespace {
HeartBeat* g_heartBeat = nullptr;
}

HeartBeat* HeartBeat::Instance() {
  if (!g_heartBeat) {
    g_heartBeat = new HeartBeat();
    g_heartBeat->StartTimer();
  }
  return g_heartBeat;
}

void HeartBeat::Free() {
  delete g_heartBeat;
  g_heartBeat = nullptr;
}

void HeartBeat::OnTimer(uint32_t id) {
  if (id == kTimerId && g_heartBeat) g_heartBeat->Tick();
}

HeartBeat::~HeartBeat() {
  if (timerSet_ && g_window.window) plat::KillTimer(g_window.window, kTimerId);
}

void HeartBeat::StartTimer() {
  // Without a window timerSet_ stays false, so a later call can still set the timer.
  if (timerSet_ || !g_window.window) return;
  plat::SetTimer(g_window.window, kTimerId, 1000);
  timerSet_ = true;
}

void HeartBeat::Tick() {
  uint32_t now = plat::TimeGetTime();
  if (state_ == 0) {
    start_ = now;
    beats_ = 0;
    nextOffset_ = 5000;
    state_ = 1;
  } else if (state_ == 1) {
    // A late tick catches up: 11 seconds after the start with no beat sent, it sends those due at
    // 5000 and 10000 ms and leaves nextOffset_ at 15000.
    while (state_ == 1 && now - start_ >= nextOffset_) {
      uint8_t frame[kSendBufferSize] = {};
      WriteFrameHeader(frame, 4, static_cast<uint8_t>(MainCmd::HeartBeat), kSubHeartBeat);
      PutU32(frame + kFrameHeaderSize, value_);
      if (g_tcpClient) g_tcpClient->sendPacket(frame, true, true);
      ++beats_;
      nextOffset_ += 5000;
      if (beats_ >= 6) state_ = 2;
    }
  }
}

bool HeartBeat::OnPacket(const uint8_t* frame) {
  if (FrameMain(frame) != static_cast<uint8_t>(MainCmd::HeartBeat)) return false;
  if (FrameSub(frame) != kSubHeartBeat) return true;
  if (FrameLength(frame) < 4) return true;  // too short to carry a value
  value_ = GetU32(FrameBody(frame));
  state_ = 0;
  return true;
}
