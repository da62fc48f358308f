#include "client/src/core/crashHandler.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>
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
  ASSERT_TRUE(WIFEXITED(status)) << "signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WEXITSTATUS(status), kCrashExitCode);

  const std::string dump = dir.Read("Errors/20261214.dump");
  const std::string time = "TIME2026/12/14 14:19:14";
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

TEST(CrashHandlerTest, ExceptionNames) {
  struct Case {
    int signal;
    int code;
    const char* name;
  };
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
