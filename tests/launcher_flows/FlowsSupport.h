// Test helpers of the launcher's flows: a window stand-in that records what
// the flows asked of it, stand-in programs that record how they were
// started, and a small driver that runs queued downloads to their end the
// way the window's event handling does.
#pragma once
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "launcher/app/LauncherView.h"
#include "launcher/download/DownloadEvent.h"

class CLauncherFlows;

namespace flowtest {

class RecordingView : public LauncherView {
 public:
  void SetStatusText(bool fill, const char16_t* text) override;
  void EnableButtons(bool on) override;
  void ShowLocalVersion(const std::string& text) override;
  void ShowDownloadProgress(const DownloadProgress& progress) override;
  void LoadTreeAndWeb(bool withWeb) override;
  void StartDownloadRun() override;
  void CloseWindow() override;
  bool ShowSettingsDialog() override;
  void ShowVoiceSwitch(bool on) override;
  bool ShowBox(const char16_t* text, const char16_t* caption, bool retryCancel) override;

  // Forgets everything recorded (a later run of the launcher).
  void Clear();
  // Answers of the next Retry/Cancel boxes (true = Retry); Cancel when none is left.
  void AnswerRetry(std::vector<bool> answers);

  // Everything asked, in order: "status:<text>", "enable:1", "close",
  // "box:<caption>:<text>", "run", "settings", "tree:0", "voice:1",
  // "version:<text>", "total:<text>" when the total size text changes (texts in UTF-8).
  std::vector<std::string> Events() const;
  bool Has(const std::string& event) const;
  // Every progress shown, in order.
  std::vector<DownloadProgress> Progress() const;
  int Count(const std::string& event) const;
  // Waits until the event has been recorded.
  bool WaitFor(const std::string& event, int timeoutMs) const;

 private:
  void Add(const std::string& event);

  mutable std::mutex lock_;
  std::vector<std::string> events_;
  std::deque<bool> retry_;
  std::vector<DownloadProgress> progress_;
};

std::string Utf8(const char16_t* text);
// The recorded event of a box and of a status text.
inline std::string BoxEvent(const char16_t* caption, const char16_t* text) {
  return "box:" + Utf8(caption) + ":" + Utf8(text);
}
inline std::string StatusEvent(const char16_t* text) { return "status:" + Utf8(text); }

// Writes an executable shell script at path (host path) that records its
// arguments, one per line after "$0" and the count, then its working folder,
// into recordPath, written at once when the script ends.
void WriteRecorder(const std::string& path, const std::string& recordPath);
// The record's lines once it exists (empty after the time-out).
std::vector<std::string> WaitForRecord(const std::string& recordPath, int timeoutMs);

std::string ReadFile(const std::string& path);

// Runs the queued downloads as the window does: the start of the run, then
// the engine's events handed to the flows one at a time on this thread,
// until the run has ended. beforeRetry runs when a file has failed, before
// the flows see its end (the view's Retry/Cancel answers decide what
// follows). False when the run ended as a failure.
bool RunDownloads(CLauncherFlows& flows, RecordingView& view, const std::function<void()>& beforeRetry = {},
                  int timeoutMs = 30000);

}  // namespace flowtest
