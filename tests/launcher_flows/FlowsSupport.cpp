#include "tests/launcher_flows/FlowsSupport.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "launcher/app/LauncherFlows.h"
#include "launcher/app/ServerList.h"
#include "launcher/app/UpdateFileList.h"

namespace flowtest {

std::string Utf8(const char16_t* text) {
  std::string out;
  for (const char16_t* p = text; p && *p; ++p) {
    uint32_t c = *p;
    if (c >= 0xD800 && c < 0xDC00 && p[1] >= 0xDC00 && p[1] < 0xE000) {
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

void RecordingView::Add(const std::string& event) {
  std::lock_guard<std::mutex> guard(lock_);
  events_.push_back(event);
}

void RecordingView::SetStatusText(bool, const char16_t* text) { Add("status:" + Utf8(text)); }
void RecordingView::EnableButtons(bool on) { Add(on ? "enable:1" : "enable:0"); }
void RecordingView::ShowLocalVersion(const std::string& text) { Add("version:" + text); }
void RecordingView::ShowTotalSize(const std::string& text) { Add("total:" + text); }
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
  if (!retryCancel) return true;
  std::lock_guard<std::mutex> guard(lock_);
  if (retry_.empty()) return false;
  const bool answer = retry_.front();
  retry_.pop_front();
  return answer;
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
  for (int waited = 0;; waited += 10) {
    if (Has(event)) return true;
    if (waited >= timeoutMs) return false;
    usleep(10000);
  }
}

void WriteRecorder(const std::string& path, const std::string& recordPath) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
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

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

namespace {

class FinishedEvents {
 public:
  FinishedEvents() { SetDownloadEventSink(&FinishedEvents::Sink, this); }
  ~FinishedEvents() { SetDownloadEventSink(nullptr, nullptr); }
  bool Next(int* result, int timeoutMs) {
    for (int waited = 0; waited < timeoutMs; waited += 10) {
      {
        std::lock_guard<std::mutex> hold(lock_);
        if (!finished_.empty()) {
          *result = finished_.front();
          finished_.pop_front();
          return true;
        }
      }
      usleep(10000);
    }
    return false;
  }

 private:
  static int Sink(const DownloadEvent* event, void* self) {
    auto* me = static_cast<FinishedEvents*>(self);
    if (event->kind == DOWNLOAD_EVENT_FINISHED && event->threadIndex == -1) {
      std::lock_guard<std::mutex> hold(me->lock_);
      me->finished_.push_back(event->value);
    }
    return event->value;
  }
  std::mutex lock_;
  std::deque<int> finished_;
};

}  // namespace

bool RunDownloads(CLauncherFlows& flows, int retries, const std::function<void()>& beforeRetry, int timeoutMs) {
  FinishedEvents events;
  CDownLoadManage& manager = flows.manager();
  if (!manager.StartDownload()) return false;
  CUpdateListComparer* comparer = CUpdateListComparer::Instance();
  for (;;) {
    int result = -1;
    if (!events.Next(&result, timeoutMs)) return false;
    manager.FreeModule();
    if (result == 1) {
      if (retries-- <= 0) return false;
      manager.SetFailedMode();
      if (beforeRetry) beforeRetry();
      manager.StartNext();
      continue;
    }
    UpdateFileList* branchList =
        comparer->branch() && comparer->newList() ? comparer->branch()->files.get() : nullptr;
    if (manager.SaveAndNext(branchList, comparer->newList())) continue;
    if (manager.started()) return false;  // a file could not be placed
    break;
  }
  if (flows.restartNeeded()) return flows.StartLauncher();
  flows._EndDoSomethingByType();
  return true;
}

}  // namespace flowtest
