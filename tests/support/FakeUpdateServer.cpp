/*
 * Runs the Python update server as a child process in a temporary folder and learns its ports from
 * a file the script writes. The constructor returns once that file exists, the script has ended or
 * 20 seconds have passed; the port table stays empty if start-up failed. The destructor kills the
 * server before removing the folder it works in.
 */
#include "tests/support/FakeUpdateServer.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

namespace testsupport {
namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace

FakeUpdateServer::FakeUpdateServer(const std::string& script, const std::string& config) {
  char tmpl[] = "/tmp/tessaly-fakeupd-XXXXXX";
  if (!mkdtemp(tmpl)) return;
  folder_ = tmpl;
  const std::string configPath = folder_ + "/config.json";
  const std::string readyPath = folder_ + "/ready.json";
  std::ofstream(configPath) << config;
  pid_ = fork();
  if (pid_ == 0) {
    // Without the system Python, the bare name lets execlp search PATH.
    const char* python = access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
    execlp(python, python, script.c_str(), configPath.c_str(), readyPath.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < end) {
    if (std::filesystem::exists(readyPath)) break;
    // Notices a script that ended early instead of waiting out the limit. This call also reaps it,
    // so pid_ is reset to keep the destructor from killing a reused pid.
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
      pid_ = -1;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  const std::string ready = ReadAll(readyPath);
  // Picks out each quoted name followed by a number, so {"main": 8080} gives port 8080 under
  // "main".
  std::regex entry("\"([^\"]+)\":\\s*(\\d+)");
  for (auto it = std::sregex_iterator(ready.begin(), ready.end(), entry); it != std::sregex_iterator(); ++it) {
    ports_[(*it)[1]] = std::atoi((*it)[2].str().c_str());
  }
}

FakeUpdateServer::~FakeUpdateServer() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (!folder_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
}

int FakeUpdateServer::Port(const std::string& name) const {
  auto it = ports_.find(name);
  // An unknown name gives 0.
  return it == ports_.end() ? 0 : it->second;
}

std::string FakeUpdateServer::Url(const std::string& name, const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(Port(name)) + path;
}

std::string FakeUpdateServer::Requests(const std::string& name) const {
  return ReadAll(folder_ + "/requests-" + name + ".log");
}

}  // namespace testsupport
