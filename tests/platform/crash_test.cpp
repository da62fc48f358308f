/*
 * Crashes happen in death-test child processes: each child installs a handler, faults, and is
 * judged by its exit status and by the line it leaves on standard error. ReportAndEnd compares the
 * captured addresses with the small functions that fault and prints only numbers and flags, so the
 * expected text holds no addresses. The later tests call the stack capture and the module lookup
 * directly in the test process.
 */
#include "platform/sys/crash.h"

#include <gnu/libc-version.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr uintptr_t kFunctionSpan = 1024;  // generous size of the small functions below

// The range is half-open: for a function at 0x1000, 0x13FF is inside and 0x1400 is not. A
// neighbour within the span matches too, so true means close to the start, not surely inside.
bool Within(uintptr_t address, const void* function) {
  const auto start = reinterpret_cast<uintptr_t>(function);
  return address >= start && address - start < kFunctionSpan;
}

// Volatile forces a real load of the pointer, so the compiler can't see the null and drop the
// access or replace it with a trap that raises another signal.
int* volatile g_null = nullptr;

__attribute__((noinline, no_sanitize_undefined)) int FaultHere() { return *g_null + 1; }

__attribute__((noinline)) int CallFault() {
  int r = FaultHere();
  asm volatile("" ::: "memory");  // keeps the call from becoming a jump
  return r * 3;
}

volatile int g_depth = 0;
// Nothing changes g_depth, so the recursion has no end, but its volatile read hides that from the
// compiler. With pad each call takes at least 512 bytes: an 8 MB stack holds fewer than 16384
// calls.
__attribute__((noinline)) int Recurse(int n) {
  volatile char pad[512];
  pad[0] = static_cast<char>(n);
  if (g_depth >= 0) n += Recurse(n + 1);
  return n + pad[0];
}

// Reports what the handler saw on standard error, then ends with code 3.
void ReportAndEnd(const plat::sys::CrashInfo& info) {
  uintptr_t frames[64];
  const int n = plat::sys::CaptureStack(&info, frames, 64);
  char text[256];
  const int len = std::snprintf(text, sizeof text, "signal=%d first_is_pc=%d pc_in_fault=%d caller=%d\n",
                                info.signal, n > 0 && frames[0] == info.pc,
                                Within(info.pc, reinterpret_cast<const void*>(&FaultHere)),
                                n > 1 && Within(frames[1], reinterpret_cast<const void*>(&CallFault)));
  // Plain write, because the crash may have left stdio locked or damaged.
  if (len > 0) (void)!write(STDERR_FILENO, text, static_cast<size_t>(len));
  plat::sys::EndProcess(3);
}

class CrashSignalsTest : public ::testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(CrashSignalsTest, NullDereferenceReachesTheHandlerWithItsStack) {
  EXPECT_EXIT(
      {
        plat::sys::InstallCrashSignals(ReportAndEnd);
        CallFault();
      },
      ::testing::ExitedWithCode(3), "signal=11 first_is_pc=1 pc_in_fault=1 caller=1");
}

TEST_F(CrashSignalsTest, AbortIsReported) {
  EXPECT_EXIT(
      {
        plat::sys::InstallCrashSignals(ReportAndEnd);
        std::abort();
      },
      ::testing::ExitedWithCode(3), "signal=6 first_is_pc=1");
}

TEST_F(CrashSignalsTest, StackOverflowIsReportedOnTheAlternateStack) {
  // The handler can't run on the exhausted stack: its own frame would fault again, and the child
  // would die of the signal instead of leaving with code 3.
  EXPECT_EXIT(
      {
        plat::sys::InstallCrashSignals(ReportAndEnd);
        Recurse(0);
      },
      ::testing::ExitedWithCode(3), "signal=11 first_is_pc=1");
}

TEST_F(CrashSignalsTest, HandlerThatReturnsStillEndsTheProcess) {
  EXPECT_EXIT(
      {
        plat::sys::InstallCrashSignals([](const plat::sys::CrashInfo&) {});
        CallFault();
      },
      ::testing::KilledBySignal(SIGSEGV), "");
}

__attribute__((noinline)) int CaptureFromHere(uintptr_t* frames, int maximum) {
  int n = plat::sys::CaptureStack(nullptr, frames, maximum);
  asm volatile("" ::: "memory");
  return n;
}

TEST(CaptureStackTest, WithoutInfoStartsAtTheCaller) {
  uintptr_t frames[32] = {};
  const int n = CaptureFromHere(frames, 32);
  ASSERT_GE(n, 2);
  EXPECT_TRUE(Within(frames[0], reinterpret_cast<const void*>(&CaptureFromHere)));
  EXPECT_EQ(CaptureFromHere(frames, 1), 1);
  EXPECT_EQ(plat::sys::CaptureStack(nullptr, frames, 0), 0);
}

TEST(ModuleOfAddressTest, FindsTheExecutableAndLibraries) {
  char exe[PATH_MAX];
  const ssize_t len = readlink("/proc/self/exe", exe, sizeof exe - 1);
  ASSERT_GT(len, 0);
  const std::string self(exe, static_cast<size_t>(len));

  const auto code = reinterpret_cast<uintptr_t>(&CallFault);
  std::string path;
  int segment = 0;
  uintptr_t offset = 0;
  ASSERT_TRUE(plat::sys::ModuleOfAddress(code, &path, &segment, &offset));
  EXPECT_EQ(path, self);
  EXPECT_GE(segment, 1);

  std::string path2;
  int segment2 = 0;
  uintptr_t offset2 = 0;
  ASSERT_TRUE(plat::sys::ModuleOfAddress(code + 4, &path2, &segment2, &offset2));
  EXPECT_EQ(segment2, segment);
  EXPECT_EQ(offset2, offset + 4);

  ASSERT_TRUE(plat::sys::ModuleOfAddress(reinterpret_cast<uintptr_t>(&gnu_get_libc_version), &path, &segment,
                                         &offset));
  EXPECT_NE(path.find("libc.so"), std::string::npos) << path;

  // A miss leaves nothing of the last hit behind.
  EXPECT_FALSE(plat::sys::ModuleOfAddress(16, &path, &segment, &offset));
  EXPECT_TRUE(path.empty());
  EXPECT_EQ(segment, 0);
  EXPECT_EQ(offset, 0u);
}

}  // namespace
