// Shared pieces of the network tests: a captured log and a started manager.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "client/src/net/INetClientMgr.h"

namespace nettest {

void CaptureLog(const char* text);
std::vector<std::string> LogLines();
void ClearLog();
// Index of the first captured line containing text at or after start, -1 when none.
int FindLog(const std::string& text, int start = 0);
// Waits until a captured line contains text.
bool WaitForLog(const std::string& text, int timeoutMs);

// Waits for a condition, polling every millisecond.
template <typename F>
bool WaitFor(F condition, int timeoutMs) {
  for (int i = 0; i < timeoutMs; ++i) {
    if (condition()) return true;
    usleep(1000);
  }
  return condition();
}

class NetFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  INetClientMgr* mgr = nullptr;
};

}  // namespace nettest
