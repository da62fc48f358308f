/*
 * Switches PLAT_DEBUG_OUTPUT on and off around captured standard error to see when debug text
 * appears, then checks that the memory figures agree with each other.
 */
#include "platform/sys/debug.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(DebugOutputTest, WritesTheTextAsItIsOnlyWhenWatched) {
  for (const char* watched : {"", "0"}) {
    setenv("PLAT_DEBUG_OUTPUT", watched, 1);
    ::testing::internal::CaptureStderr();
    plat::sys::DebugOutput("quiet\n");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << watched;
  }
  unsetenv("PLAT_DEBUG_OUTPUT");
  ::testing::internal::CaptureStderr();
  plat::sys::DebugOutput("quiet\n");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  setenv("PLAT_DEBUG_OUTPUT", "1", 1);
  ::testing::internal::CaptureStderr();
  // Percent signs must come out unchanged; taken as a format, %s and %n would use arguments that
  // were not passed. The null call after it must add nothing to the output.
  plat::sys::DebugOutput("100% %s %n done\n");
  plat::sys::DebugOutput(nullptr);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "100% %s %n done\n");
}

TEST(MemoryStatusTest, ReportsConsistentFigures) {
  plat::sys::MemoryStatus s;
  ASSERT_TRUE(plat::sys::GetMemoryStatus(&s));
  EXPECT_GT(s.totalPhys, 0u);
  EXPECT_GT(s.availPhys, 0u);
  EXPECT_LE(s.availPhys, s.totalPhys);
  EXPECT_GE(s.totalVirtual, s.totalPhys);
  EXPECT_GE(s.availVirtual, s.availPhys);
  EXPECT_LE(s.availVirtual, s.totalVirtual);
  EXPECT_FALSE(plat::sys::GetMemoryStatus(nullptr));
}

}  // namespace
