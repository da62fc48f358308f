// The launcher's flows, apart from its window: the start-up with its
// update-server addresses, redirect and self update; the game update, repair
// and START flows; the download run driven by the engine's events; the start
// of the game client and the voice plug-in. The
// window drives them and they report back through LauncherView. Each long
// flow runs on a worker thread of its own, one at a time; a worker stops
// at its next step when the window asks (no thread is ever killed).
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "launcher/app/DownLoadManage.h"
#include "launcher/app/GrowArray.h"
#include "launcher/app/IniFile.h"
#include "launcher/app/LauncherSettings.h"
#include "launcher/app/LauncherView.h"
#include "launcher/app/SpeedMeter.h"
#include "launcher/app/UsageReport.h"
#include "launcher/download/DownloadEvent.h"

class CServerList;

// The update-server addresses of "Servers.cfg" and the launcher's questions
// to the update server.
class CUpdateServerUrls {
 public:
  // False when the file cannot be read. Each call appends to the address lists.
  bool Load(const char* fileName);
  // "pv=<crc of the launcher's program>" / "lv=<crc of Servers.cfg>" asked
  // of every update-server address; the first reply wins.
  std::optional<std::string> IsGameUpdate();
  std::optional<std::string> IsListUpdate();
  // "/gm01/cmp.php" on the first redirect server, then the second when the
  // first gives no reply at all; an empty reply counts as none.
  std::optional<std::string> AskBuiltinServers() const;

  void SetRedirectServers(const std::string& first, const std::string& second) {
    redirect1_ = first;
    redirect2_ = second;
  }
  // The launcher's own program file (the running program by default).
  void SetProgramPath(const std::string& hostPath) { programPath_ = hostPath; }

  int32_t programCrc = 0;
  int32_t listCrc = 0;
  std::string UpdateServerUrl;
  std::string DownLoadServerUrl;
  std::string HomePage;
  GrowArray<std::string> updateUrls;
  GrowArray<std::string> downloadUrls;
  bool loaded = false;
  CIniFile ini;

 private:
  std::optional<std::string> Ask(const char* query);

  std::string redirect1_, redirect2_;
  std::string programPath_;
};

enum TaskKind : uint8_t {
  kTaskNone = 0,
  kTaskSelfUpdate = 1,  // the launcher or the server list
  kTaskGameUpdate = 2,
  kTaskStartGame = 3,   // update before starting
  kTaskRepair = 4,
};

// Start-up states read by the window's timer.
enum StartupState : uint8_t { kStartupRunning = 0, kStartupReady = 1, kStartupListReloaded = 2 };

// Reads a reply of the update server as a decimal number; a reply that does
// not begin with a number reads as 0.
int32_t ReplyNumber(const std::string& reply);
// "%dM", "%dK" or "%dB" of a byte count.
std::string SizeText(int64_t bytes);

class CLauncherFlows {
 public:
  CLauncherFlows(LauncherView* view, const LauncherSettings& settings);
  ~CLauncherFlows();  // asks the workers to stop and waits for them
  CLauncherFlows(const CLauncherFlows&) = delete;
  CLauncherFlows& operator=(const CLauncherFlows&) = delete;

  // ---- start-up and self update
  void StartStartup();  // _ThreadProc_TheAppStart on its own thread, once
  void Update_TheAppStart();
  bool LoadServersCfg();
  // The server list singleton and its branch folders.
  void CreateServerList();
  void CheckUpdateUrlFile();
  void _ThreadProc_CheckUpdateServer();
  void _DelAllBak();
  bool _GetMySelfFile();
  bool _CheckMySelfProgram();
  bool _CheckMySelfList();
  // Checks a fetched launcher program before it is put in place: size and
  // CRC-32 as the update server gave them and, with a public key set, its
  // detached signature "Corvane.exe.sig"; then sets its run bit.
  bool CheckNewLauncher(const char* placedFile);
  // Starts "Launcher.exe" with no arguments; true when it started.
  bool StartLauncher();

  // ---- game update, repair and START
  void OnBtnStart();
  void OnBtnUpd();
  void OnBtnClickedBtnRepair();
  void Update_UpdateOrRepairGame(bool repair);
  void Update_StartGame();
  bool _IsSameVersionWithCS();
  bool _GetUpdateGameInfo(bool repair);
  int _LoadFilterUpdateFile(bool repair);
  bool _BuildDownloadList();
  void AddClientBinToBak(const std::string& name);
  bool LoadClientBinFromBak(const std::string& path, const std::string& crc);
  // The start of a download run (on its own thread): up to 11 tries to
  // start the manager per round, then Retry or Cancel; Cancel closes the
  // launcher. True when the manager started.
  bool _download();
  // The download run on the window thread, driven by the engine's events.
  void OnDownloadEvent(const DownloadEvent& event);
  void _DownLoadOneFileEnd(const DownloadEvent& event);
  void _DownLoadFail(const DownloadEvent* event);
  void _DownLoadEnd();
  // What the run reads of the module that sent an event.
  struct ModuleFigures {
    std::string fileName;
    int fileSize = 0;
    uint32_t elapsedMs = 0;
    int downloaded = 0;
  };
  void SetModuleFigures(std::function<ModuleFigures(const CDownloadModule*)> figures) {
    moduleFigures_ = std::move(figures);
  }
  const DownloadProgress& progress() const { return progress_; }
  CSpeedMeter& speedMeter() { return speedMeter_; }
  // What a finished download run does by its task kind.
  void _EndDoSomethingByType();

  // ---- start of the game client
  bool _RunGame();
  bool StartVoicePlugin();
  void LoadVoiceSwitch();
  void ToggleVoiceSwitch();

  // Asks the running flow to stop at its next step and waits for it.
  void Stop();
  void WaitForFlows();  // waits for every worker started so far

  uint8_t startupState() const { return startupState_.load(); }
  uint8_t taskKind() const { return taskKind_; }
  void SetTaskKind(uint8_t kind) { taskKind_ = kind; }
  bool restartNeeded() const { return restartNeeded_; }
  int filesQueued() const { return filesQueued_; }
  void SetFilesQueued(int n) { filesQueued_ = n; }
  const std::string& localVersion() const { return localVersion_; }
  void SetLocalVersion(const std::string& text) { localVersion_ = text; }
  bool voiceSwitch() const { return voiceSwitch_; }
  CDownLoadManage& manager() { return manager_; }
  CUpdateServerUrls& urls() { return urls_; }
  CUsageReport& reports() { return reports_; }
  CServerList* serverList() const { return serverList_.get(); }

 private:
  // Runs a flow on a worker; false when another flow still runs.
  bool RunFlow(void (CLauncherFlows::*flow)(), const char* name);
  void ChooseBranch();
  void StartGameFlow();
  void UpdateGameFlow();
  void RepairGameFlow();
  bool stopping() const { return stop_.load(); }
  void Status(const char16_t* text) { view_->SetStatusText(true, text); }

  LauncherView* view_;
  LauncherSettings settings_;
  CUsageReport reports_;
  CUpdateServerUrls urls_;
  CDownLoadManage manager_;
  std::unique_ptr<CServerList> serverList_;
  std::atomic<uint8_t> startupState_{kStartupRunning};
  uint8_t taskKind_ = kTaskNone;
  bool restartNeeded_ = false;
  int filesQueued_ = 0;
  std::string localVersion_;
  bool voiceSwitch_ = false;
  // What the update server said of the new launcher program.
  int32_t newProgramCrc_ = 0;
  int64_t newProgramSize_ = -1;

  void ShowTotalBar();
  void ClearRun();

  // The download run.
  DownloadProgress progress_;
  int filesDone_ = 0;
  int32_t lastValues_[16] = {};
  uint32_t lastRefresh_ = 0;
  bool refreshClock_ = false;
  CSpeedMeter speedMeter_;
  std::function<ModuleFigures(const CDownloadModule*)> moduleFigures_;

  std::atomic<bool> stop_{false};
  std::mutex threadLock_;
  std::thread startup_;
  std::thread redirect_;
  std::thread flow_;
  std::atomic<bool> flowRunning_{false};
};
