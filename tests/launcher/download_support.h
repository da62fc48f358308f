// Shared fixture pieces for the download engine's tests: an event recorder
// installed as the sink, short engine timings, and a download run to its end.
#pragma once
#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "launcher/download/DownloadEvent.h"
#include "launcher/download/DownloadModule.h"
#include "launcher/download/DownloadServer.h"
#include "tests/support/TempDir.h"

namespace dltest {

struct Recorded {
  int thread;
  uint32_t kind;
  int value;
};

// Collects every event raised while it lives.
class EventRecorder {
 public:
  EventRecorder();
  ~EventRecorder();
  std::vector<Recorded> Events() const;
  std::vector<Recorded> Of(uint32_t kind, int thread = -2) const;
  // Until the events so far pass the test (checked as each one arrives);
  // false once timeoutMs have gone by.
  bool WaitUntil(const std::function<bool(const std::vector<Recorded>&)>& ok, int timeoutMs) const;
  bool WaitFinished(int timeoutMs) const;  // until a kind-3 event arrives
  // Until the objects' done counts (their last task-done events) add up to
  // at least the given bytes.
  bool WaitDone(int64_t bytes, int timeoutMs) const;
  int Result() const;  // value of the last kind-3 event, -1 without one

 private:
  static int Sink(const DownloadEvent* event, void* self);
  mutable std::mutex mutex_;
  mutable std::condition_variable arrived_;
  std::vector<Recorded> events_;
};

// Short waits for every test; restored afterwards.
class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  testsupport::TempDir dir_;
};

// A server set holding one server URL (resolved).
DownloadServerSet ServerSet(const std::vector<std::string>& serverUrls, const std::string& currentFile);

// Runs one download to its end; returns the result (-1 when none came).
int RunDownload(const DownloadServerSet& set, const std::string& url, const std::string& folder, int threads, bool force,
                EventRecorder* events, int timeoutMs = 60000);

std::string HostPathOf(const std::string& folder, const std::string& name);

// Seconds since the epoch of a local date and time.
int64_t Local(int y, int mo, int d, int h, int mi, int s);

}  // namespace dltest
