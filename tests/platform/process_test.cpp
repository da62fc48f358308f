#include "platform/sys/process.h"

#include <gtest/gtest.h>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

namespace {

TEST(ProcessTest, ListContainsThisProcess) {
  const auto list = plat::sys::ListProcesses();
  auto self = std::find_if(list.begin(), list.end(), [](const auto& p) { return p.pid == getpid(); });
  ASSERT_NE(self, list.end());
  EXPECT_EQ(self->exePath, "/proc/" + std::to_string(getpid()) + "/exe");

  struct stat a {}, b {};
  ASSERT_EQ(stat(self->exePath.c_str(), &a), 0);
  ASSERT_EQ(stat(plat::sys::SelfExePath().c_str(), &b), 0);
  EXPECT_EQ(a.st_dev, b.st_dev);
  EXPECT_EQ(a.st_ino, b.st_ino);
}

TEST(ProcessTest, SourceCanBeReplaced) {
  plat::sys::SetProcessListSource([] {
    return std::vector<plat::sys::ProcessInfo>{{42, "/somewhere/game"}, {43, "/bin/other"}};
  });
  const auto fake = plat::sys::ListProcesses();
  plat::sys::SetProcessListSource({});
  ASSERT_EQ(fake.size(), 2u);
  EXPECT_EQ(fake[0].pid, 42);
  EXPECT_EQ(fake[1].exePath, "/bin/other");

  const auto real = plat::sys::ListProcesses();
  EXPECT_TRUE(std::any_of(real.begin(), real.end(), [](const auto& p) { return p.pid == getpid(); }));
}

TEST(ProcessTest, DebuggerAttachedSeesATracer) {
  if (plat::sys::DebuggerAttached()) GTEST_SKIP() << "the tests themselves run under a tracer";
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    const bool before = plat::sys::DebuggerAttached();
    if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) _exit(10);
    const bool after = plat::sys::DebuggerAttached();
    _exit((before ? 2 : 0) | (after ? 1 : 0));
  }
  int status = 0;
  while (waitpid(pid, &status, 0) == pid && WIFSTOPPED(status)) {
    ptrace(PTRACE_CONT, pid, nullptr, reinterpret_cast<void*>(static_cast<intptr_t>(WSTOPSIG(status))));
  }
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 10) GTEST_SKIP() << "ptrace is not permitted here";
  EXPECT_EQ(WEXITSTATUS(status), 1);  // not traced before, traced after
}

}  // namespace
