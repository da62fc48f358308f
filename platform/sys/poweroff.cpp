/*
 * Switches the computer off by starting a configured command, or by handing that command to a
 * replacement runner. Command and runner are globals under one lock. PowerOff copies both out
 * first, so neither the runner nor the bounded wait holds it.
 */
#include "platform/sys/poweroff.h"

#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <sstream>

#include "platform/sys/spawn.h"

namespace plat::sys {
namespace {
constexpr uint32_t kWaitMs = 10000;

std::mutex g_lock;
std::vector<std::string> g_command;
std::function<bool(const std::vector<std::string>&)> g_runner;

const std::vector<std::string>& DefaultCommand() {
  static const std::vector<std::string> command = {"systemctl", "poweroff"};
  return command;
}

std::string FindOnPath(const std::string& program) {
  if (program.find('/') != std::string::npos) return program;
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    // An empty PATH entry, which a shell takes as the current folder, is skipped.
    if (dir.empty()) continue;
    std::string full = dir + "/" + program;
    if (access(full.c_str(), X_OK) == 0) return full;
  }
  return "";
}
}  // namespace

void SetPowerOffCommand(const std::vector<std::string>& argv) {
  std::lock_guard<std::mutex> hold(g_lock);
  g_command = argv;
}

std::vector<std::string> PowerOffCommand() {
  std::lock_guard<std::mutex> hold(g_lock);
  // The result has at least one word, which PowerOff relies on when it takes command[0].
  return g_command.empty() ? DefaultCommand() : g_command;
}

std::vector<std::string> SplitCommandLine(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream in(text);
  std::string word;
  while (in >> word) out.push_back(word);
  return out;
}

void SetPowerOffRunner(std::function<bool(const std::vector<std::string>&)> runner) {
  std::lock_guard<std::mutex> hold(g_lock);
  g_runner = std::move(runner);
}

bool PowerOff() {
  const std::vector<std::string> command = PowerOffCommand();
  std::function<bool(const std::vector<std::string>&)> runner;
  {
    std::lock_guard<std::mutex> hold(g_lock);
    // Calling a copy after the lock is released lets the runner use the setters here, which take
    // the same non-recursive mutex.
    runner = g_runner;
  }
  if (runner) return runner(command);
  const std::string program = FindOnPath(command[0]);
  if (program.empty()) return false;
  const int pid = StartProgram(program, std::vector<std::string>(command.begin() + 1, command.end()));
  if (pid < 0) return false;
  // The result is dropped: true means started, even when the command fails or outlasts the wait.
  WaitProgram(pid, kWaitMs);
  return true;
}

}  // namespace plat::sys
