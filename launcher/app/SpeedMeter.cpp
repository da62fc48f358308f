/*
 * Averages the growth of a running byte total over a ring of samples; Start and Stop halt the
 * timer before resetting the ring that Tick writes.
 */
#include "launcher/app/SpeedMeter.h"

void CSpeedMeter::SetSlots(uint32_t n) {
  if (n == 0) n = 1;  // a ring needs a slot to average over
  slots_ = n;
  ring_.assign(n + 1, 0);
  position_ = 0;
}

bool CSpeedMeter::Start() {
  timer_.Stop();
  count_ = 0;
  ring_.assign(slots_ + 1, 0);
  speed_ = 0;
  position_ = 0;
  latest_ = 0;
  oldest_ = 0;
  const uint32_t periodMs = (period_ ? period_ : 1) * 1000;
  return timer_.Start(periodMs, &CSpeedMeter::OnTimer, this);
}

void CSpeedMeter::Stop() {
  timer_.Stop();
  slots_ = 1;
  period_ = 1;
  ring_.assign(2, 0);
  position_ = 0;
  latest_ = 0;
  oldest_ = 0;
  count_ = 0;
  speed_ = 0;
}

void CSpeedMeter::Tick() {
  if (ring_.empty()) return;
  const uint32_t count = count_.load(std::memory_order_relaxed);
  ring_[position_++] = count;
  latest_ = count;
  // With 2 slots the ring has 3 places: after place 2 the position returns to 0, which holds the
  // sample from two periods earlier.
  if (position_ > slots_) position_ = 0;
  if (ring_[position_] != 0) oldest_ = ring_[position_];
  const uint32_t span = slots_ * (period_ ? period_ : 1);
  speed_ = (latest_ - oldest_) / span;
}
