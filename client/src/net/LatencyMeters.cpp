/*
 * Times requests to the server and publishes the figures in blocks of ten samples. Each Tick lets
 * the meters that have a request function send one when their interval is over; OnPacket then
 * recognises the replies and feeds the samples. A login latency reply feeds two meters: the first
 * measures up to the moment OnPacket runs, the third up to the arrival time that NetDispatcher
 * wrote into the frame.
 */
#include "client/src/net/LatencyMeters.h"

#include <cstring>

#include "client/src/net/INetClientMgr.h"
#include "client/src/net/MainCmd.h"
#include "client/src/net/protocol.h"
#include "platform/sys/clock.h"

namespace {

bool SendRequest(uint8_t main, uint8_t sub, uint16_t length, uint32_t now) {
  if (!g_tcpClient) return false;
  uint8_t frame[kSendBufferSize] = {};
  WriteFrameHeader(frame, length, main, sub);
  PutU32(frame + kFrameHeaderSize, now);
  return g_tcpClient->sendPacket(frame, true, true);
}

bool RequestLatency(uint32_t now) { return SendRequest(static_cast<uint8_t>(MainCmd::Login), kSubLatency, 17, now); }
bool RequestGameEcho(uint32_t now) {
  return SendRequest(static_cast<uint8_t>(MainCmd::Character), kSubGameEcho, 4, now);
}

}  // namespace

LatencyMeter::LatencyMeter(const char* name, uint32_t intervalMs, Request request)
    : interval_(intervalMs), request_(request) {
  std::strncpy(name_, name, sizeof name_ - 1);
}

void LatencyMeter::Tick() {
  // A meter without a request function never sends; it lives on the samples OnPacket gives it.
  if (!request_) return;
  uint32_t now = plat::TimeGetTime();
  if (state_ == 0) {
    // Strictly greater: with an interval of 1000, a request goes out at 1001 ms, not at 1000.
    if (now - last_ > interval_) {
      if (request_(now)) state_ = 1;
      // Moved on even when the request failed, so the next try waits a full interval instead of
      // running on every tick.
      last_ = now;
    }
  } else {
    // No new request is sent in this state; only AddSample or Reset ends it.
    waited_ = now - last_;
  }
}

void LatencyMeter::AddSample(uint32_t ms) {
  uint32_t now = plat::TimeGetTime();
  if (ms == 0) ms = now - last_;
  ++count_;
  if (ms < runMin_) runMin_ = ms;
  if (ms > runMax_) runMax_ = ms;
  runSum_ += ms;
  // The tenth sample publishes the block and starts a new one: ten samples with a sum of 450 give
  // an average of 45. Until then the getters keep the previous figures.
  if (count_ > 9) {
    average_ = runSum_ / count_;
    minimum_ = runMin_;
    maximum_ = runMax_;
    runMin_ = 65535;
    runMax_ = 0;
    runSum_ = 0;
    count_ = 0;
  }
  // A reply ends the wait; one nobody asked for does not start another.
  state_ = 0;
  last_ = now;
}

void LatencyMeter::Reset() {
  average_ = 0;
  state_ = 0;
  waited_ = 0;
  last_ = plat::TimeGetTime();
}

LatencyMeters& LatencyMeters::Instance() {
  static LatencyMeters meters;
  return meters;
}

LatencyMeters::LatencyMeters()
    : meters_{LatencyMeter("CG2SN", 1000, RequestLatency), LatencyMeter("CG2SG", 1000, RequestGameEcho),
              LatencyMeter("CN2SN", 1000, nullptr)} {}

void LatencyMeters::Tick() {
  for (LatencyMeter& m : meters_) m.Tick();
}

bool LatencyMeters::OnPacket(const uint8_t* frame) {
  uint8_t main = FrameMain(frame);
  uint8_t sub = FrameSub(frame);
  if (main == static_cast<uint8_t>(MainCmd::Login) && sub == kSubLatency) {
    meters_[0].AddSample(0);
    if (FrameLength(frame) >= 17) {
      const uint8_t* body = FrameBody(frame);
      uint32_t d = GetU32(body + 13) - GetU32(body);
      // Zero would make AddSample measure by its own clock, so a difference under one millisecond
      // is passed as 1.
      meters_[2].AddSample(d == 0 ? 1 : d);
    }
    return true;
  }
  if (main == static_cast<uint8_t>(MainCmd::Character) && sub == kSubGameEcho) {
    meters_[1].AddSample(0);
    return true;
  }
  return false;
}

int32_t LatencyMeters::GetValue(int index, int kind) const {
  if (index < 0 || index >= 3) return -1;
  const LatencyMeter& m = meters_[index];
  switch (kind) {
    case 0:
      return static_cast<int32_t>(m.average());
    case 1:
      return static_cast<int32_t>(m.minimum());
    case 2:
      return static_cast<int32_t>(m.maximum());
    default:
      return -1;
  }
}

void LatencyMeters::Reset() {
  for (LatencyMeter& m : meters_) m.Reset();
}
