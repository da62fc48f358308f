/*
 * Keeps the manager's log lines for tests to search, and starts and stops a manager around each
 * test. CaptureLog is the callback given to init; g_lock guards the lines, so any thread may log.
 */
#include "tests/net/NetTestSupport.h"

#include <unistd.h>

#include <mutex>

#include "client/src/net/protocol.h"

namespace nettest {
namespace {
std::mutex g_lock;
std::vector<std::string> g_lines;
}  // namespace

void CaptureLog(const char* text) {
  std::lock_guard<std::mutex> g(g_lock);
  g_lines.emplace_back(text);
}

std::vector<std::string> LogLines() {
  std::lock_guard<std::mutex> g(g_lock);
  return g_lines;
}

void ClearLog() {
  std::lock_guard<std::mutex> g(g_lock);
  g_lines.clear();
}

int FindLog(const std::string& text, int start) {
  std::lock_guard<std::mutex> g(g_lock);
  for (size_t i = static_cast<size_t>(start); i < g_lines.size(); ++i)
    if (g_lines[i].find(text) != std::string::npos) return static_cast<int>(i);
  return -1;
}

bool WaitForLog(const std::string& text, int timeoutMs) {
  return WaitFor([&] { return FindLog(text) >= 0; }, timeoutMs);
}

void NetFixture::SetUp() {
  // Cleared before init, so lines logged while the manager starts are kept for the test.
  ClearLog();
  mgr = INetClientMgr::init(kProtocolConstant, CaptureLog);
  ASSERT_NE(mgr, nullptr);
}

void NetFixture::TearDown() { INetClientMgr::uninit(); }

}  // namespace nettest
