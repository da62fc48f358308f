/*
 * Crashes forked children on purpose and checks, from the parent, how they ended and what the
 * crash handler left in the Errors folder. The fake clock is set before the fork, since the child
 * works on a copy of the parent's memory; the frozen time makes file names and time stamps
 * predictable. One test crashes a quiet child, another crashes children whose threads keep taking
 * library locks, where a careless handler would hang. Two plain tests cover the exception names
 * and the time format used in the report's file name.
 */
#include "client/src/core/crashHandler.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <pthread.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "platform/sys/clock.h"
#include "platform/sys/process.h"
#include "tests/support/Crash.h"
#include "tests/support/TempDir.h"

namespace {

TEST(CrashHandlerTest, NullReadLeavesReportAndDumpAndEndsWithCrashCode) {
  if (plat::sys::DebuggerAttached()) GTEST_SKIP() << "the handler stands aside under a debugger";
  testsupport::TempDir dir;
  plat::ScopedFakeClock clock;
  clock.SetLocal(2026, 12, 14, 14, 19, 14);

  const int status = testsupport::CrashChild(InstallCrashHandler);
  ASSERT_NE(status, -1);
  // The handler must end the process by a normal exit with its own code; a child killed by the
  // signal itself fails here.
  ASSERT_TRUE(WIFEXITED(status)) << "signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WEXITSTATUS(status), kCrashExitCode);

  const std::string dump = dir.Read("Errors/20261214.dump");
  const std::string time = "TIME2026/12/14 14:19:14";
  // Each entry is one unbroken piece of the dump, while other text may stand between entries. The
  // address after " offset:" varies, so it is left out; the last entry demands that CLOSE_PROCESS
  // follows LEAVE directly.
  const std::vector<std::string> inOrder = {
      time + "ENTER MY GLOBAL EXCEPT HANDLER\n",
      time + "DUMP_CALL_STACK\n",
      "SvnVersion:14878\n",
      "异常类型:EXCEPTION_ACCESS_VIOLATION\n",
      " offset:",
      "-------------------------------------------------\n",
      "LEAVE MY GLOBAL EXCEPT HANDLER\n" + time + "CLOSE_PROCESS\n",
  };
  EXPECT_TRUE(testsupport::PartsInOrder(dump, inOrder));

  const std::string report = dir.Read("Errors/Crash2026-12-14 14-19-14(14878).dmp");
  for (const char* part : {"14878", "SIGSEGV", "EXCEPTION_ACCESS_VIOLATION", "[stack]"})
    EXPECT_NE(report.find(part), std::string::npos) << part << "\n" << report;
}

// A child whose threads allocate, read the calendar and open files in a
// tight loop while it crashes: either its main thread reads through null, or
// a fatal signal is sent to one of the busy threads, which then most likely
// holds the allocator's, the time zone's or stdio's lock. The handler must still write its report and
// end. Returns the child's status, or -1 when it had to be killed.
int CrashUnderLoad(bool signalABusyThread, int delayMs) {
  pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    InstallCrashHandler();
    std::atomic<bool> stop{false};
    std::vector<std::thread> busy;
    for (int i = 0; i < 3; ++i) {
      // i is captured by value because the loop changes it while the thread runs; it gives each
      // thread one of the three jobs.
      busy.emplace_back([&stop, i] {
        volatile int sink = 0;
        while (!stop.load(std::memory_order_relaxed)) {
          if (i == 0) {  // the allocator's locks
            // Strings of 64 to 60,064 bytes make the allocator serve both small and large blocks.
            std::vector<std::string> v;
            for (int k = 0; k < 16; ++k) v.emplace_back(64 + k * 4000, 'x');
          } else if (i == 1) {  // the C library's time-zone lock
            sink = sink + plat::LocalNow().second;
          } else if (FILE* f = std::fopen("/dev/null", "w")) {  // stdio's
            std::fclose(f);
          }
        }
      });
    }
    usleep(static_cast<useconds_t>(delayMs) * 1000);
    // pthread_kill aims the signal at one thread, so the handler runs on that thread while it may
    // hold a lock. Delays of 1 to 5 ms pick threads 1, 2, 0, 1 and 2.
    if (signalABusyThread) pthread_kill(busy[delayMs % 3].native_handle(), SIGSEGV);
    else testsupport::ReadThroughNull();
    // When another thread got the signal, the main thread waits here for the handler to end the
    // process. The sleep outlasts the parent's limit of about ten seconds, so a hang is reported
    // as -1.
    sleep(30);
    // _exit runs no destructors; destroying the vector of threads that were never joined would
    // call std::terminate.
    _exit(100);
  }
  // Up to 2,000 polls 5 ms apart. With WNOHANG, waitpid returns 0 while the child still runs, so a
  // hung child can't block the test.
  for (int waited = 0; waited < 10000; waited += 5) {
    int status = 0;
    pid_t done = waitpid(child, &status, WNOHANG);
    if (done == child) return status;
    if (done < 0) return -1;
    usleep(5000);
  }
  kill(child, SIGKILL);
  // Collects the killed child so that it doesn't stay behind as a zombie.
  waitpid(child, nullptr, 0);
  return -1;
}

TEST(CrashHandlerTest, ReportsAndEndsWhileOtherThreadsAllocate) {
  if (plat::sys::DebuggerAttached()) GTEST_SKIP() << "the handler stands aside under a debugger";
  testsupport::TempDir dir;
  plat::ScopedFakeClock clock;
  clock.SetLocal(2026, 12, 14, 14, 19, 14);
  constexpr int kRuns = 24;
  for (int run = 0; run < kRuns; ++run) {
    const bool signalled = run % 2 == 1;
    // Odd and even runs both pass through all five delays, because the delay repeats every five
    // runs and the kind of crash every two.
    const int status = CrashUnderLoad(signalled, 1 + run % 5);
    ASSERT_NE(status, -1) << "run " << run << " hung in the handler";
    ASSERT_TRUE(WIFEXITED(status)) << "run " << run << " signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), kCrashExitCode) << "run " << run;
  }
  const std::string dump = dir.Read("Errors/20261214.dump");
  // The clock stands still, so all runs add to one day's dump and each must leave its own closing
  // line, 24 in total.
  size_t closes = 0;
  for (size_t at = dump.find("CLOSE_PROCESS\n"); at != std::string::npos; at = dump.find("CLOSE_PROCESS\n", at + 1))
    ++closes;
  EXPECT_EQ(closes, static_cast<size_t>(kRuns));
  const std::string report = dir.Read("Errors/Crash2026-12-14 14-19-14(14878).dmp");
  EXPECT_NE(report.find("SIGSEGV EXCEPTION_ACCESS_VIOLATION"), std::string::npos) << report;
  EXPECT_NE(report.find("[stack]"), std::string::npos) << report;
}

TEST(CrashHandlerTest, ExceptionNames) {
  struct Case {
    int signal;
    int code;
    const char* name;
  };
  // The name depends on the signal together with its code. Pairs without a name must give an empty
  // string, not null, which EXPECT_STREQ would tell apart.
  const std::vector<Case> cases = {
      {SIGSEGV, SEGV_MAPERR, "EXCEPTION_ACCESS_VIOLATION"},
      {SIGSEGV, SEGV_ACCERR, "EXCEPTION_ACCESS_VIOLATION"},
      {SIGBUS, BUS_ADRALN, "EXCEPTION_DATATYPE_MISALIGNMENT"},
      {SIGBUS, BUS_ADRERR, "EXCEPTION_IN_PAGE_ERROR"},
      {SIGILL, ILL_PRVOPC, "EXCEPTION_PRIV_INSTRUCTION"},
      {SIGILL, ILL_PRVREG, "EXCEPTION_PRIV_INSTRUCTION"},
      {SIGILL, ILL_ILLOPC, "EXCEPTION_ILLEGAL_INSTRUCTION"},
      {SIGFPE, FPE_INTDIV, "EXCEPTION_INT_DIVIDE_BY_ZERO"},
      {SIGFPE, FPE_INTOVF, "EXCEPTION_INT_OVERFLOW"},
      {SIGFPE, FPE_FLTDIV, "EXCEPTION_FLT_DIVIDE_BY_ZERO"},
      {SIGFPE, FPE_FLTOVF, "EXCEPTION_FLT_OVERFLOW"},
      {SIGFPE, FPE_FLTUND, "EXCEPTION_FLT_UNDERFLOW"},
      {SIGFPE, FPE_FLTRES, "EXCEPTION_FLT_INEXACT_RESULT"},
      {SIGFPE, FPE_FLTINV, "EXCEPTION_FLT_INVALID_OPERATION"},
      {SIGFPE, FPE_FLTSUB, "EXCEPTION_ARRAY_BOUNDS_EXCEEDED"},
      {SIGFPE, 0, ""},
      {SIGTRAP, TRAP_BRKPT, "EXCEPTION_BREAKPOINT"},
      {SIGTRAP, TRAP_TRACE, "EXCEPTION_SINGLE_STEP"},
      {SIGABRT, 0, ""},
      {0, 0, ""},
  };
  for (const Case& c : cases)
    EXPECT_STREQ(ExceptionName(c.signal, c.code), c.name) << c.signal << "/" << c.code;
}

// Month, day and time fields are padded to two digits, and the time is joined by dashes, as in the
// report's file name.
TEST(CrashHandlerTest, DumpTimeShape) {
  plat::LocalTime t;
  t.year = 2019;
  t.month = 3;
  t.day = 4;
  t.hour = 5;
  t.minute = 6;
  t.second = 7;
  EXPECT_EQ(FormatDumpTime(t), "2019-03-04 05-06-07");
}

}  // namespace
