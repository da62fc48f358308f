#include <gtest/gtest.h>

#include <thread>

#include "client/src/core/SystemClock.h"

TEST(SystemClock, TimerRunsAndGuardedClockFollowsTheSlowerClock) {
  SystemClock clock;
  EXPECT_EQ(g_systemClock, &clock);
  uint32_t before = clock.clock().Tick();
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  uint32_t after = clock.clock().Tick();
  // Neither clock can run ahead of real time; the timer may lag under load.
  EXPECT_GT(after - before, 5u);
  EXPECT_LE(after - before, 70u);
}
