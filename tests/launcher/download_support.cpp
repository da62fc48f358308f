/*
 * Records what the download engine reports and runs downloads with short engine waits. The
 * recorder registers a static callback with itself as context; the callback appends to a list
 * under a mutex and wakes the waiting methods, which test that same list. RunDownload builds on
 * this: it starts a module, waits for the finished event and takes the result from it, so its
 * recorder must already be alive. EngineTest sets the shared timings before a test and puts the
 * defaults back after it.
 */
#include "tests/launcher/download_support.h"

#include <ctime>
#include <map>

#include "launcher/download/DownloadTimings.h"
#include "launcher/download/HttpDownloadObject.h"

namespace dltest {

EventRecorder::EventRecorder() { SetDownloadEventSink(&EventRecorder::Sink, this); }
EventRecorder::~EventRecorder() { SetDownloadEventSink(nullptr, nullptr); }

int EventRecorder::Sink(const DownloadEvent* event, void* self) {
  auto* r = static_cast<EventRecorder*>(self);
  {
    std::lock_guard<std::mutex> lock(r->mutex_);
    r->events_.push_back(Recorded{event->threadIndex, event->kind, event->value});
  }
  r->arrived_.notify_all();
  return 0;
}

std::vector<Recorded> EventRecorder::Events() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return events_;
}

std::vector<Recorded> EventRecorder::Of(uint32_t kind, int thread) const {
  std::vector<Recorded> out;
  for (const Recorded& e : Events()) {
    if (e.kind == kind && (thread == -2 || e.thread == thread)) out.push_back(e);
  }
  return out;
}

bool EventRecorder::WaitUntil(const std::function<bool(const std::vector<Recorded>&)>& ok, int timeoutMs) const {
  std::unique_lock<std::mutex> lock(mutex_);
  // The predicate runs with the mutex held, so it must read the list it is given and never call
  // Events or Of on this recorder, which would lock again.
  return arrived_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return ok(events_); });
}

bool EventRecorder::WaitFinished(int timeoutMs) const {
  return WaitUntil(
      [](const std::vector<Recorded>& events) {
        for (const Recorded& e : events)
          if (e.kind == DOWNLOAD_EVENT_FINISHED) return true;
        return false;
      },
      timeoutMs);
}

bool EventRecorder::WaitDone(int64_t bytes, int timeoutMs) const {
  return WaitUntil(
      [bytes](const std::vector<Recorded>& events) {
        // Done counts are running totals: 100 then 300 from object 0 and 200 from object 1 make
        // 500, not 600.
        std::map<int, int> done;  // object -> its last done count
        for (const Recorded& e : events)
          if (e.kind == DOWNLOAD_EVENT_TASK_DONE) done[e.thread] = e.value;
        int64_t sum = 0;
        for (const auto& [object, count] : done) sum += count;
        return sum >= bytes;
      },
      timeoutMs);
}

int EventRecorder::Result() const {
  auto finished = Of(DOWNLOAD_EVENT_FINISHED);
  return finished.empty() ? -1 : finished.back().value;
}

void EngineTest::SetUp() {
  DownloadTimings& t = Timings();
  t = DownloadTimings{};
  t.retryWaitMs = 50;
  t.objectStopWaitMs = 5000;
  t.moduleStopWaitMs = 10000;
  t.failedEndWaitMs = 10000;
  t.receiveAttempts = 80;  // 2 s of silence ends a waiting receive
  t.raceCleanupMs = 20;
}

void EngineTest::TearDown() {
  WaitForServerRaces(5000);
  Timings() = DownloadTimings{};
}

DownloadServerSet ServerSet(const std::vector<std::string>& serverUrls, const std::string& currentFile) {
  DownloadServerSet set;
  for (const std::string& url : serverUrls) {
    auto server = std::make_unique<CDownloadServer>(url);
    // A URL that does not resolve is dropped, so the set can end up smaller than the list.
    if (server->Resolve()) set.AddServer(std::move(server));
  }
  set.SetCurrentFile(currentFile);
  return set;
}

int RunDownload(const DownloadServerSet& set, const std::string& url, const std::string& folder, int threads, bool force,
                EventRecorder* events, int timeoutMs) {
  CDownloadModule module(&set);
  module.SetThreadCount(threads);
  if (!module.Download(url.c_str(), folder.c_str(), nullptr, nullptr, nullptr, force)) return -1;
  // An older finished event in the recorder would end this wait at once, so each run needs a fresh
  // one.
  if (!events->WaitFinished(timeoutMs)) return -1;
  module.WaitFinished(timeoutMs);
  return events->Result();
}

std::string HostPathOf(const std::string& folder, const std::string& name) { return folder + "/" + name; }

int64_t Local(int y, int mo, int d, int h, int mi, int s) {
  std::tm tm{};
  tm.tm_year = y - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = mi;
  tm.tm_sec = s;
  // -1 leaves it to mktime to work out whether daylight saving applies on that date.
  tm.tm_isdst = -1;
  return mktime(&tm);
}

}  // namespace dltest
