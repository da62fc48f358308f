/*
 * Feeds CSpeedMeter byte counts and checks the average over its ring of samples. Most tests call
 * Tick by hand, so no time passes; the last one lets the meter's own timer do it.
 */
#include "launcher/app/SpeedMeter.h"
#include "platform/sys/clock.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(CSpeedMeterTest, SteadyRateAveragesOverTheRing) {
  CSpeedMeter meter;
  meter.Configure(5, 1);
  std::vector<uint32_t> speeds;
  for (int second = 0; second < 8; ++second) {
    meter.Add(1000);
    meter.Tick();
    speeds.push_back(meter.GetSpeed());
  }
  // The sum is divided by all five slots even while some are empty: 1000 / 5 = 200 after one tick,
  // and 1000 from the fifth on.
  EXPECT_EQ(speeds, (std::vector<uint32_t>{200, 400, 600, 800, 1000, 1000, 1000, 1000}));
  EXPECT_EQ(meter.GetTotal(), 8000u);
}

TEST(CSpeedMeterTest, NothingReceivedForFiveSecondsReadsZero) {
  CSpeedMeter meter(5, 1);
  for (int i = 0; i < 6; ++i) {
    meter.Add(500);
    meter.Tick();
  }
  for (int i = 0; i < 6; ++i) meter.Tick();
  EXPECT_EQ(meter.GetSpeed(), 0u);
}

TEST(CSpeedMeterTest, PeriodDividesAndStopResets) {
  CSpeedMeter meter(2, 3);
  meter.Add(600);
  meter.Tick();
  EXPECT_EQ(meter.GetSpeed(), 100u);  // 600 bytes over 2 slots of 3 seconds
  meter.Stop();
  EXPECT_EQ(meter.GetSpeed(), 0u);
  EXPECT_EQ(meter.GetTotal(), 0u);
}

TEST(CSpeedMeterTest, StartedTimerSamplesOnItsOwnThread) {
  CSpeedMeter meter(1, 1);
  ASSERT_TRUE(meter.Start());
  meter.Add(5000);
  // Waits up to 3 seconds for the first sample.
  for (int i = 0; i < 300 && meter.GetSpeed() == 0; ++i) plat::Sleep(10);
  EXPECT_EQ(meter.GetSpeed(), 5000u);
  meter.Stop();
  EXPECT_EQ(meter.GetSpeed(), 0u);
}

}  // namespace
