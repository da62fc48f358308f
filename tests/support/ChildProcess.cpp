/*
 * Runs a program with fork and execve, sends its standard error to a file in the run folder, and
 * lets tests wait for text in that file or for the end of the process. Waits for text go through
 * WaitForFile and waits for the end through WaitForExit; both sleep in the kernel until something
 * happens or the time is up. status_ stays negative until Wait() has reaped the child, and the pid
 * is signalled or waited for only until then, since the system may reuse it afterwards.
 */
#include "tests/support/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace testsupport {
namespace {

// A file that does not exist reads as empty text, so callers can ask before the program has
// created it.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Waits until ok holds for the file's text. The run folder and the file's
// own folder are watched, so the text is read again only when something
// there is written or created (the file and its folder may not exist yet).
bool WaitForFile(const std::string& root, const std::string& path, const std::function<bool(const std::string&)>& ok,
                 int timeoutMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  const std::string folder = path.substr(0, path.rfind('/'));
  constexpr uint32_t kChanges = IN_MODIFY | IN_CREATE | IN_CLOSE_WRITE | IN_MOVED_TO;
  // Non-blocking, because the loop that empties the queue below ends only when read() finds
  // nothing left.
  const int watch = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  // Without a working watch there is nothing to wait on, so the text is checked once and that
  // answer returned.
  if (watch < 0 || inotify_add_watch(watch, root.c_str(), kChanges) < 0) {
    std::perror("inotify");
    if (watch >= 0) close(watch);
    return ok(ReadFile(path));
  }
  bool watchingFolder = false, met = false;
  for (;;) {
    // Tried on each pass until it succeeds: the folder may appear later, and the watch on the root
    // wakes the loop when it is created there.
    if (!watchingFolder) watchingFolder = inotify_add_watch(watch, folder.c_str(), kChanges) >= 0;
    // The text is read after the watches are set. A write between this read and poll() is then
    // already queued and wakes poll() at once; the opposite order could miss it. It also means one
    // check is made even with a time-out of 0.
    if ((met = ok(ReadFile(path)))) break;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd p{watch, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) > 0) {
      char events[4096];
      // The events only say that something changed, so they are thrown away. Left in the queue,
      // they would make each later poll() return immediately.
      while (read(watch, events, sizeof events) > 0) {
      }
    }
  }
  close(watch);
  return met;
}

}  // namespace

// The object's address in the file name keeps the error files of several children in one folder
// apart.
ChildProcess::ChildProcess(const std::string& program, const std::string& folder, const std::vector<std::string>& env)
    : folder_(folder), stderrPath_(folder + "/.stderr-" + std::to_string(reinterpret_cast<uintptr_t>(this))) {
  std::vector<std::string> envStrings;
  // Entries given by the test replace the inherited ones of the same name.
  auto name = [](const std::string& e) { return e.substr(0, e.find('=') + 1); };
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    bool replaced = false;
    for (const std::string& given : env) replaced = replaced || name(given) == name(entry);
    if (!replaced) envStrings.push_back(entry);
  }
  for (const std::string& e : env) envStrings.push_back(e);
  // Programs of this test run count only each other as running copies, so
  // whole-program tests can run side by side.
  const std::string scope = "PLAT_PROCESS_SCOPE=";
  // The default is added only when neither the test nor the inherited environment sets the name.
  // getpid() runs before the fork, so all children of one test program get the same scope.
  if (std::none_of(envStrings.begin(), envStrings.end(), [&](const std::string& e) { return e.rfind(scope, 0) == 0; }))
    envStrings.push_back(scope + "test-" + std::to_string(getpid()));
  // The programs' debug lines are what many tests wait for.
  const std::string debug = "PLAT_DEBUG_OUTPUT=";
  if (std::none_of(envStrings.begin(), envStrings.end(), [&](const std::string& e) { return e.rfind(debug, 0) == 0; }))
    envStrings.push_back(debug + "1");
  // These pointers lead into envStrings, so they are taken after its last push_back. The list is
  // also finished before the fork, as allocating in the child of a threaded program can deadlock.
  std::vector<char*> envp;
  for (std::string& e : envStrings) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_ = fork();
  if (pid_ == 0) {
    // The child leaves with _exit, so that it does not flush buffers or run exit handlers copied
    // from the test. 127 is the shell's code for a command that could not be run.
    if (chdir(folder.c_str()) != 0) _exit(127);
    int fd = open(stderrPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) dup2(fd, 2);
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    execve(program.c_str(), argv, envp.data());
    _exit(127);
  }
}

ChildProcess::~ChildProcess() {
  // Killing alone would leave a zombie; waitpid collects it before the error file is removed.
  if (pid_ > 0 && status_ < 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  unlink(stderrPath_.c_str());
}

void ChildProcess::Signal(int signal) {
  if (pid_ > 0 && status_ < 0) kill(pid_, signal);
}

int ChildProcess::Wait(int timeoutMs) {
  // WaitForExit limits the time, so the waitpid below finds an ended child and does not block. The
  // result is kept for later calls; a child ended by SIGKILL (9) gives 137.
  if (status_ < 0 && pid_ > 0 && WaitForExit(pid_, timeoutMs)) {
    int status = 0;
    if (waitpid(pid_, &status, 0) == pid_) status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  return status_;
}

bool WaitForExit(pid_t pid, int timeoutMs) {
  // A pidfd becomes readable when its process ends, which works for processes that are not
  // children too. It does not reap the child.
  const int fd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  if (fd < 0) return errno == ESRCH;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  int ready = 0;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    pollfd p{fd, POLLIN, 0};
    // Clamped at 0, because poll() takes a negative time-out as waiting forever.
    ready = poll(&p, 1, static_cast<int>(std::max<int64_t>(0, left.count())));
    if (ready >= 0 || errno != EINTR) break;
  }
  close(fd);
  return ready > 0;
}

void KillAndWait(pid_t pid, int timeoutMs) {
  kill(pid, SIGKILL);
  WaitForExit(pid, timeoutMs);
}

std::string ChildProcess::Stderr() const { return ReadFile(stderrPath_); }

bool ChildProcess::WaitForText(const std::string& file, const std::string& text, int timeoutMs) const {
  // An empty file name stands for the child's standard error.
  const std::string path = file.empty() ? stderrPath_ : folder_ + "/" + file;
  return WaitForFile(folder_, path, [&](const std::string& t) { return t.find(text) != std::string::npos; }, timeoutMs);
}

bool ChildProcess::WaitForStderr(const std::function<bool(const std::string&)>& ok, int timeoutMs) const {
  return WaitForFile(folder_, stderrPath_, ok, timeoutMs);
}

namespace {
int CountIn(const std::string& text, const std::string& part) {
  int n = 0;
  // Counts without overlap, so "aa" occurs once in "aaa". The part must not be empty, or the
  // search would never move on.
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}
}  // namespace

bool WaitForClientInput(const ChildProcess& client, int ms) {
  return client.WaitForStderr(
      [](const std::string& err) {
        // Only the last line of each kind matters: held, open, held again is still held. With no
        // "input held" at all, the input counts as open.
        const size_t held = err.rfind("input held\n"), open = err.rfind("input open\n");
        return held == std::string::npos || (open != std::string::npos && open > held);
      },
      ms);
}

int StderrCount(const ChildProcess& child, const std::string& text) { return CountIn(child.Stderr(), text); }

bool WaitForStderrCount(const ChildProcess& child, const std::string& text, int n, int ms) {
  return child.WaitForStderr([&](const std::string& err) { return CountIn(err, text) >= n; }, ms);
}

std::string CommandOutput(const std::string& command) {
  std::string out;
  // Lines longer than the buffer arrive in pieces and are joined again. If the command cannot be
  // started, the result is empty.
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[256];
    while (fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
  }
  return out;
}

}  // namespace testsupport
