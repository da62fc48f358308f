// What the launcher's flows need of the main window: its status line,
// buttons, texts, the start of a download run and its closing. The window
// implements it; the flows call it from their worker threads as they go.
#pragma once
#include <string>

// The texts and bars of a download run, shown together.
struct DownloadProgress {
  std::string speed;        // "%dM/s", "%dK/s" or "%dB/s"
  std::string filePercent;  // "25.0%"
  std::string fileSize;     // "4M"
  std::string files;        // "%d/%d": files done, files queued
  std::string totalSize;
  int fileRange = 100, filePos = 0;
  int totalRange = 100, totalPos = 0;
};

class LauncherView {
 public:
  virtual ~LauncherView() = default;

  // The status line; fill runs the file bar behind the text.
  virtual void SetStatusText(bool fill, const char16_t* text) = 0;
  virtual void EnableButtons(bool on) = 0;
  // Shows the local version text (the flows keep the text).
  virtual void ShowLocalVersion(const std::string& text) = 0;
  virtual void ShowDownloadProgress(const DownloadProgress& progress) = 0;
  // Fills the area tree from the server list, and the web page when asked.
  virtual void LoadTreeAndWeb(bool withWeb) = 0;
  // Starts the download run of the queued files on a thread of its own.
  virtual void StartDownloadRun() = 0;
  // The window's cancel: the window closes and the launcher ends. May be
  // called from a flow's worker: the window closes on its own thread.
  virtual void CloseWindow() = 0;
  // The settings dialog, modal; true when the player confirmed it.
  virtual bool ShowSettingsDialog() = 0;
  virtual void ShowVoiceSwitch(bool on) = 0;
  // A modal box; retryCancel offers Retry and Cancel instead of OK.
  // True for OK or Retry. The default shows the platform's box.
  virtual bool ShowBox(const char16_t* text, const char16_t* caption, bool retryCancel);
};
