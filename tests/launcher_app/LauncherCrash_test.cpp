/*
 * Tests the launcher through separate processes. One test lets a child crash with the handler
 * installed and reads the report it leaves; the other runs the built program on a virtual display
 * and reads its daily log. Both check how the process ended before they look at the text it wrote.
 */
#include "launcher/app/LauncherCrash.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/sys/clock.h"
#include "platform/sys/process.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/Crash.h"
#include "tests/support/TempDir.h"
#include "tests/support/Xvfb.h"
#include "tests/support/BuiltProgram.h"

namespace {

TEST(LauncherCrashTest, CrashAppendsReportToTheDayDumpAndEndsNonZero) {
  if (plat::sys::DebuggerAttached()) GTEST_SKIP() << "the handler stands aside under a debugger";
  testsupport::TempDir dir;
  plat::ScopedFakeClock clock;
  // Set before the child runs, because the date picks the dump's name and the time stamps its
  // lines. Month, day, hour, minute and second are padded to two digits: 9, 8, 7 becomes 09:08:07.
  clock.SetLocal(2026, 12, 14, 9, 8, 7);
  // An existing dump for that day, to prove that the report is appended and not written over it.
  dir.Write("Corvane20261214.dump", "earlier\n");

  const int status = testsupport::CrashChild(InstallCrashHandler);
  ASSERT_NE(status, -1);
  // The handler has to end the process by a normal exit; death by signal would carry no exit code.
  ASSERT_TRUE(WIFEXITED(status)) << "signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WEXITSTATUS(status), kLauncherCrashExitCode);
  EXPECT_NE(WEXITSTATUS(status), 0);

  const std::string dump = dir.Read("Corvane20261214.dump");
  const std::string time = "TIME2026/12/14 09:08:07";
  const std::vector<std::string> inOrder = {
      "earlier\n",
      time + "ENTER MY GLOBAL EXCEPT HANDLER\n",
      time + "DUMP_CALL_STACK\n",
      "AppCreateTime:",
      "异常类型:EXCEPTION_ACCESS_VIOLATION\n",
      " offset:",
      "-------------------------------------------------\n",
      "LEAVE MY GLOBAL EXCEPT HANDLER\n" + time + "COLSE_PROCESS\n",
  };
  EXPECT_TRUE(testsupport::PartsInOrder(dump, inOrder));
  EXPECT_FALSE(dir.Exists("Errors"));
}

TEST(LauncherProgramTest, StartsAndOpensItsDailyLog) {
  // Without "Servers.cfg" the start-up reports it (the box is answered) and
  // the window closes.
  testsupport::TempDir dir;
  testsupport::Xvfb xvfb;
  ASSERT_TRUE(xvfb.ok());
  // The variable answers the message box with ok, as nobody is there to click it.
  testsupport::ChildProcess launcher(LAUNCHER_PROGRAM, dir.path(), {"DISPLAY=" + xvfb.display(), "PLAT_MESSAGEBOX_ANSWER=ok"});
  EXPECT_EQ(launcher.Wait(60000), 0) << launcher.Stderr();  // slow under the sanitizers on a busy machine
  EXPECT_NE(launcher.Stderr().find("message box: "), std::string::npos) << launcher.Stderr();
  plat::LocalTime now = plat::LocalNow();
  // Month and day are not padded here: 5 March 2026 gives lancher_2026_3_5.txt.
  const std::string log = dir.Read("log/lancher_" + std::to_string(now.year) + "_" + std::to_string(now.month) +
                                   "_" + std::to_string(now.day) + ".txt");
  EXPECT_NE(log.find("OnDestroy\n======================\n"), std::string::npos) << log;
  EXPECT_TRUE(dir.Exists("Config"));
}

}  // namespace
