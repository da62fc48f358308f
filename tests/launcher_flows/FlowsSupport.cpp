/*
 * Supports the launcher flow tests with a recording view, self-recording shell scripts and a pump
 * for download events. What the flows ask of the view is turned into text events kept in order
 * under one mutex, which tests then query or poll. RunDownloads puts a queue behind the engine's
 * event sink, starts the run and passes the events to the flows one at a time on the calling
 * thread. It judges the outcome from the status texts the view has recorded.
 */
#include "tests/launcher_flows/FlowsSupport.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "launcher/app/LauncherFlows.h"
#include "launcher/app/ServerList.h"
#include "launcher/app/UpdateFileList.h"

namespace flowtest {

// A null text gives an empty string. A surrogate without its partner is not joined and falls into
// the three-byte branch.
std::string Utf8(const char16_t* text) {
  std::string out;
  for (const char16_t* p = text; p && *p; ++p) {
    uint32_t c = *p;
    if (c >= 0xD800 && c < 0xDC00 && p[1] >= 0xDC00 && p[1] < 0xE000) {
      // Joins a surrogate pair: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The extra step
      // of p skips the low half.
      c = 0x10000 + ((c - 0xD800) << 10) + (p[1] - 0xDC00);
      ++p;
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// Takes lock_ itself, and std::mutex is not recursive, so a caller must have released it first.
void RecordingView::Add(const std::string& event) {
  std::lock_guard<std::mutex> guard(lock_);
  events_.push_back(event);
}

void RecordingView::SetStatusText(bool, const char16_t* text) { Add("status:" + Utf8(text)); }
void RecordingView::EnableButtons(bool on) { Add(on ? "enable:1" : "enable:0"); }
void RecordingView::ShowLocalVersion(const std::string& text) { Add("version:" + text); }
void RecordingView::ShowDownloadProgress(const DownloadProgress& progress) {
  bool changed;
  {
    std::lock_guard<std::mutex> guard(lock_);
    // With nothing shown before, only a non-empty total counts as a change, so a first progress
    // with no total adds no event.
    changed = progress_.empty() ? !progress.totalSize.empty() : progress_.back().totalSize != progress.totalSize;
    progress_.push_back(progress);
  }
  if (changed) Add("total:" + progress.totalSize);
}

std::vector<DownloadProgress> RecordingView::Progress() const {
  std::lock_guard<std::mutex> guard(lock_);
  return progress_;
}
void RecordingView::LoadTreeAndWeb(bool withWeb) { Add(withWeb ? "tree:1" : "tree:0"); }
void RecordingView::StartDownloadRun() { Add("run"); }
void RecordingView::CloseWindow() { Add("close"); }
bool RecordingView::ShowSettingsDialog() {
  Add("settings");
  return false;
}
void RecordingView::ShowVoiceSwitch(bool on) { Add(on ? "voice:1" : "voice:0"); }

bool RecordingView::ShowBox(const char16_t* text, const char16_t* caption, bool retryCancel) {
  Add("box:" + Utf8(caption) + ":" + Utf8(text));
  // A plain box is recorded and returns true without using up one of the prepared Retry/Cancel
  // answers.
  if (!retryCancel) return true;
  std::lock_guard<std::mutex> guard(lock_);
  if (retry_.empty()) return false;
  const bool answer = retry_.front();
  retry_.pop_front();
  return answer;
}

// Prepared retry answers survive; only events and progress are dropped.
void RecordingView::Clear() {
  std::lock_guard<std::mutex> hold(lock_);
  events_.clear();
  progress_.clear();
}

void RecordingView::AnswerRetry(std::vector<bool> answers) {
  std::lock_guard<std::mutex> guard(lock_);
  retry_.assign(answers.begin(), answers.end());
}

std::vector<std::string> RecordingView::Events() const {
  std::lock_guard<std::mutex> guard(lock_);
  return events_;
}

bool RecordingView::Has(const std::string& event) const { return Count(event) > 0; }

int RecordingView::Count(const std::string& event) const {
  std::lock_guard<std::mutex> guard(lock_);
  int n = 0;
  for (const std::string& e : events_) n += e == event;
  return n;
}

bool RecordingView::WaitFor(const std::string& event, int timeoutMs) const {
  // Looks before it checks the time, so a time-out of 0 still tests once.
  for (int waited = 0;; waited += 10) {
    if (Has(event)) return true;
    if (waited >= timeoutMs) return false;
    usleep(10000);
  }
}

void WriteRecorder(const std::string& path, const std::string& recordPath) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  // The record is written under a ".part" name and then renamed, so a reader that polls for the
  // final name finds it complete. The path stands in single quotes and must not contain one.
  out << "#!/bin/sh\n"
      << "{ printf '%s\\n' \"$0\" \"$#\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; pwd; } > '"
      << recordPath << ".part'\n"
      << "mv '" << recordPath << ".part' '" << recordPath << "'\n";
  out.close();
  chmod(path.c_str(), 0755);
}

std::vector<std::string> WaitForRecord(const std::string& recordPath, int timeoutMs) {
  for (int waited = 0; waited < timeoutMs; waited += 20) {
    if (access(recordPath.c_str(), F_OK) == 0) {
      std::vector<std::string> lines;
      std::istringstream in(ReadFile(recordPath));
      std::string line;
      while (std::getline(in, line)) lines.push_back(line);
      return lines;
    }
    usleep(20000);
  }
  return {};
}

// A missing file reads as an empty string, the same as an empty file.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

namespace {

// The engine's events, queued as the window's message queue would hold them.
class EventQueue {
 public:
  EventQueue() { SetDownloadEventSink(&EventQueue::Sink, this); }
  ~EventQueue() { SetDownloadEventSink(nullptr, nullptr); }
  bool Next(DownloadEvent* event, int timeoutMs) {
    for (int waited = 0; waited < timeoutMs; waited += 5) {
      {
        std::lock_guard<std::mutex> hold(lock_);
        if (!events_.empty()) {
          *event = events_.front();
          events_.pop_front();
          return true;
        }
      }
      usleep(5000);
    }
    return false;
  }

 private:
  // Copies the event under the lock, so Next can take it later from the test's thread.
  static int Sink(const DownloadEvent* event, void* self) {
    auto* me = static_cast<EventQueue*>(self);
    std::lock_guard<std::mutex> hold(me->lock_);
    me->events_.push_back(*event);
    return event->value;
  }
  std::mutex lock_;
  std::deque<DownloadEvent> events_;
};

}  // namespace

bool RunDownloads(CLauncherFlows& flows, RecordingView& view, const std::function<void()>& beforeRetry,
                  int timeoutMs) {
  // The sink must be in place before _download starts the run, or its first events would be lost.
  EventQueue events;
  if (!flows._download()) return false;
  for (;;) {
    DownloadEvent event{};
    // The time-out applies to each wait for an event, not to the whole run.
    if (!events.Next(&event, timeoutMs)) return false;
    const bool fileEnd = event.kind == DOWNLOAD_EVENT_FINISHED && event.threadIndex == -1;
    if (fileEnd && event.value == 1 && beforeRetry) beforeRetry();
    flows.OnDownloadEvent(event);
    // The flows may have begun a retry or the next file while handling this end, so the manager is
    // asked only afterwards.
    if (fileEnd && !flows.manager().started()) break;
  }
  // Searches everything recorded since the last Clear, so a failure text from an earlier run also
  // makes this false.
  return !view.Has(StatusEvent(u"更新失败,请重试！"));
}

}  // namespace flowtest
