#include "platform/sys/process.h"

#include <gtest/gtest.h>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <errno.h>
#include <fcntl.h>
#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <string>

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

// Programs started side by side by tests count only their own run's
// processes: a scope set in the environment hides every process of another.
TEST(ProcessTest, AScopeListsOnlyTheProcessesOfTheSameScope) {
  // Each start returns once the child has run execve (its end of the pipe
  // closes then): only from there is the environment the child's own.
  auto start = [](const char* scope) {
    int execed[2];
    if (pipe2(execed, O_CLOEXEC) != 0) return pid_t(-1);
    const pid_t pid = fork();
    if (pid == 0) {
      char* argv[] = {const_cast<char*>("sleep"), const_cast<char*>("30"), nullptr};
      char* envp[] = {const_cast<char*>(scope), nullptr};
      execve("/bin/sleep", argv, envp);
      _exit(127);
    }
    close(execed[1]);
    char byte;
    while (pid > 0 && read(execed[0], &byte, 1) < 0 && errno == EINTR) {
    }
    close(execed[0]);
    return pid;
  };
  const pid_t same = start("PLAT_PROCESS_SCOPE=scope-test");
  const pid_t other = start("PLAT_PROCESS_SCOPE=scope-test-2");
  const pid_t none = start("HOME=/");
  ASSERT_GT(same, 0);
  ASSERT_GT(other, 0);
  ASSERT_GT(none, 0);
  auto listed = [](const std::vector<plat::sys::ProcessInfo>& list, pid_t pid) {
    return std::any_of(list.begin(), list.end(), [pid](const auto& p) { return p.pid == pid; });
  };
  setenv("PLAT_PROCESS_SCOPE", "scope-test", 1);
  const auto scoped = plat::sys::ListProcesses();
  unsetenv("PLAT_PROCESS_SCOPE");
  const auto unscoped = plat::sys::ListProcesses();
  for (pid_t pid : {same, other, none}) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  EXPECT_TRUE(listed(scoped, same));
  EXPECT_FALSE(listed(scoped, other));
  EXPECT_FALSE(listed(scoped, none));
  EXPECT_FALSE(listed(scoped, getpid()));  // the test itself holds no scope in /proc
  EXPECT_TRUE(listed(unscoped, same) && listed(unscoped, other) && listed(unscoped, none));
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
