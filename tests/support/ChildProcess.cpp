#include "tests/support/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace testsupport {
namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace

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
  if (std::none_of(envStrings.begin(), envStrings.end(), [&](const std::string& e) { return e.rfind(scope, 0) == 0; }))
    envStrings.push_back(scope + "test-" + std::to_string(getpid()));
  // The programs' debug lines are what many tests wait for.
  const std::string debug = "PLAT_DEBUG_OUTPUT=";
  if (std::none_of(envStrings.begin(), envStrings.end(), [&](const std::string& e) { return e.rfind(debug, 0) == 0; }))
    envStrings.push_back(debug + "1");
  std::vector<char*> envp;
  for (std::string& e : envStrings) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_ = fork();
  if (pid_ == 0) {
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
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (status_ < 0) {
    int status = 0;
    pid_t r = waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      break;
    }
    if (std::chrono::steady_clock::now() > end) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return status_;
}

std::string ChildProcess::Stderr() const { return ReadFile(stderrPath_); }

bool ChildProcess::WaitForText(const std::string& file, const std::string& text, int timeoutMs) const {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  std::string path = file.empty() ? stderrPath_ : folder_ + "/" + file;
  while (std::chrono::steady_clock::now() < end) {
    if (ReadFile(path).find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

bool WaitForClientInput(const ChildProcess& client, int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    const std::string err = client.Stderr();
    const size_t held = err.rfind("input held\n"), open = err.rfind("input open\n");
    if (held == std::string::npos || (open != std::string::npos && open > held)) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

int StderrCount(const ChildProcess& child, const std::string& text) {
  const std::string err = child.Stderr();
  int n = 0;
  for (size_t at = err.find(text); at != std::string::npos; at = err.find(text, at + text.size())) ++n;
  return n;
}

bool WaitForStderrCount(const ChildProcess& child, const std::string& text, int n, int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (StderrCount(child, text) < n) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

std::string CommandOutput(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[256];
    while (fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
  }
  return out;
}

}  // namespace testsupport
