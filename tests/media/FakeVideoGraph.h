// A media graph for tests: records what the player asks of it and hands
// out the events a test queues.
#pragma once
#include <deque>
#include <string>
#include <vector>

#include "client/src/media/VideoBackend.h"
#include "platform/window/window.h"

namespace testsupport {

// What the fake graphs did, kept beyond their lifetime.
struct GraphLog {
  std::u16string rendered;
  int runs = 0, stops = 0;
  std::vector<int64_t> seeks;
  plat::Window* owner = nullptr;
  uint32_t styles = 0;
  bool visible = false;
  int width = 0, height = 0;
  // Null until the player calls SetNotifyWindow; EmitVideoEvent posts to whatever is stored here.
  plat::Window* notifyWindow = nullptr;
  uint32_t notifyMessage = 0;
  intptr_t notifyParam = 0;
  std::deque<VideoEvent> events;
  // What RenderFile returns. A test sets it to a failure code before the file is opened to reach
  // the player's error path.
  int32_t renderResult = kVideoOk;
};

// The graph's only member is the pointer to the log, which the test owns and must keep alive
// longer than the graph. Calls of interest are written there, and the setters simply report
// success.
class FakeGraph : public VideoBackend {
 public:
  explicit FakeGraph(GraphLog* log) : log_(log) {}
  int32_t RenderFile(const std::u16string& path) override {
    log_->rendered = path;
    return log_->renderResult;
  }
  // The comma operator records the call first and then yields the result code; the one-line
  // methods below do the same.
  int32_t Run() override { return ++log_->runs, kVideoOk; }
  int32_t Pause() override { return kVideoOk; }
  int32_t Stop() override { return ++log_->stops, kVideoOk; }
  int32_t SetCurrentPosition(int64_t p) override { return log_->seeks.push_back(p), kVideoOk; }
  int32_t GetCurrentPosition(int64_t* p) override { return *p = 0, kVideoOk; }
  // Position 0 of 100 never changes, so polling the position never shows an end; a test signals
  // that with an event.
  int32_t GetStopPosition(int64_t* p) override { return *p = 100, kVideoOk; }
  int32_t SetRate(double) override { return kVideoOk; }
  int32_t GetRate(double* r) override { return *r = 1.0, kVideoOk; }
  int32_t SetVolume(int32_t) override { return kVideoOk; }
  int32_t GetVolume(int32_t* v) override { return *v = 0, kVideoOk; }
  int32_t SetOwner(plat::Window* w) override { return log_->owner = w, kVideoOk; }
  int32_t SetWindowStyle(uint32_t s) override { return log_->styles = s, kVideoOk; }
  int32_t SetWindowPosition(int, int, int w, int h) override {
    log_->width = w, log_->height = h;
    return kVideoOk;
  }
  int32_t SetVisible(bool v) override { return log_->visible = v, kVideoOk; }
  int32_t SetFullScreen(bool) override { return kVideoOk; }
  int32_t GetFullScreen(bool* on) override { return *on = false, kVideoOk; }
  int32_t GetCurrentImage(std::vector<uint8_t>*) override { return kVideoNotImplemented; }
  int32_t SetNotifyWindow(plat::Window* w, uint32_t m, intptr_t p) override {
    log_->notifyWindow = w, log_->notifyMessage = m, log_->notifyParam = p;
    return kVideoOk;
  }
  bool GetEvent(VideoEvent* e) override {
    // An empty queue returns false and leaves the caller's event untouched, which ends a loop that
    // drains events.
    if (log_->events.empty()) return false;
    *e = log_->events.front();
    log_->events.pop_front();
    return true;
  }
  // Reports completion at once and does not block.
  int32_t WaitForCompletion(int32_t* code) override { return *code = kVideoEventComplete, kVideoOk; }

 private:
  GraphLog* log_;
};

// Queues an event and posts the notification, as a graph does when events wait.
inline void EmitVideoEvent(GraphLog* log, int32_t code) {
  // Queued before the message is posted, so the window's handler finds the event when it asks the
  // graph.
  log->events.push_back({code, 0, 0});
  plat::PostMessage(log->notifyWindow, log->notifyMessage, 0, log->notifyParam);
}

}  // namespace testsupport
