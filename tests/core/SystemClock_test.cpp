#include <gtest/gtest.h>

#include <thread>

#include "client/src/core/SystemClock.h"
#include "platform/sys/timer.h"

TEST(SystemClock, TimerRunsAndGuardedClockNeverRunsAheadOfRealTime) {
  SystemClock clock;
  EXPECT_EQ(g_systemClock, &clock);
  uint64_t realStart = plat::sys::PerformanceMilliseconds();
  uint32_t start = clock.clock().Tick();
  uint32_t now = start;
  // The timer's thread may be starved on a busy machine: wait for it to tick.
  for (int i = 0; i < 200 && now - start < 20; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    now = clock.clock().Tick();
  }
  uint64_t realElapsed = plat::sys::PerformanceMilliseconds() - realStart;
  EXPECT_GE(now - start, 20u);
  EXPECT_LE(now - start, realElapsed + 1);
}
