// The launcher's skinned main window: the area tree, the home page, the two
// progress bars with their texts, the status line, the version texts and the
// buttons. It drives the launcher's flows (start-up, update, repair, START)
// and is their view: worker flows call its text, bar and button operations
// directly (under the window's lock); the download engine's events, the
// window's closing and a settings dialog asked by a worker are posted to the
// window's thread.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "launcher/app/LauncherFlows.h"
#include "launcher/app/LauncherView.h"
#include "launcher/app/SkinControls.h"
#include "launcher/app/SkinTreeCtrl.h"
#include "launcher/download/DownloadEvent.h"

struct AreaEntry;

// Control numbers of the main window.
enum : int {
  IDC_BTN_START = 1004,
  IDC_BTN_REPAIR = 1029,
  IDC_BTN_SETTING = 1015,
  IDC_BTN_REGISTER = 1017,
  IDC_BTN_MANAGE = 1018,
  IDC_BTN_FILLMONEY = 1019,
  IDC_BTN_OFFICAL = 1020,
  IDC_BTN_CLOSE = 1013,
  IDC_BTN_UPDATE = 1014,
  IDC_BTN_QUIT = 1016,
  IDC_BTN_VOICESWITCH = 1021,
  IDC_TREE_AREA = 1005,
  IDC_PROGRESS_FILE = 1002,
  IDC_PROGRESS_TOTAL = 1001,
  IDC_WEB = 1008,
  IDC_STATIC_STATUS = 1022,
  IDC_STATIC_SPEED = 1024,
  IDC_STATIC_SERVERVER = 1009,
  IDC_STATIC_LOCALVER = 1010,
};

inline constexpr uint32_t WM_DOWNLOAD_EVENT = 0x0400 + 256;  // WM_USER+256
// A flow's close of the window and its settings dialog, run on the window's thread.
inline constexpr uint32_t WM_LAUNCHER_CLOSE = 0x0400 + 257;
inline constexpr uint32_t WM_LAUNCHER_SETTINGS = 0x0400 + 258;
inline constexpr uint32_t WM_LAUNCHER_STOPPED = 0x0400 + 259;  // the flows have stopped
inline constexpr int kLauncherWidth = 874;
inline constexpr int kLauncherHeight = 656;

class CLauncherDlg : public CSkinDialog, public LauncherView {
 public:
  CLauncherDlg();
  ~CLauncherDlg() override;

  // LauncherView: any thread.
  void SetStatusText(bool fill, const char16_t* text) override;
  void EnableButtons(bool on) override;
  // The chosen area's versions and the buttons it allows.
  void ShowChosenArea();
  void ShowLocalVersion(const std::string& text) override;
  void ShowDownloadProgress(const DownloadProgress& progress) override;
  void LoadTreeAndWeb(bool withWeb) override;
  // _ThreadProc_DownLoad: _download on a thread of its own.
  void StartDownloadRun() override;
  void CloseWindow() override;
  bool ShowSettingsDialog() override;
  void ShowVoiceSwitch(bool on) override;
  bool ShowBox(const char16_t* text, const char16_t* caption, bool retryCancel) override;

  void InvalidateControl(CWndCtrl* control);
  void SetFileBarRange(int max);
  void SetTotalBarRange(int max);
  void SetFileBarPos(int pos);
  void SetTotalBarPos(int pos);
  // The engine's sink: a heap copy of the event posted as WM_USER+256.
  static int PostDownloadEvent(const DownloadEvent* event, void* window);

  void LoadWeb();
  void LoadTreeList();
  void OnTvnSelchanged(HTREEITEM before, HTREEITEM item);
  void LayoutControls();

  // The flows the window drives (made by OnInitDialog).
  CLauncherFlows* flows() const { return flows_.get(); }
  // Asks every flow and the download run to stop and waits for their
  // threads, running the window's pending work (boxes they wait for)
  // meanwhile. No thread is killed.
  void StopFlows();
  // Asks them to stop without waiting; the window closes when they have.
  void BeginStop();

  // The controls and texts (tests look at them).
  CSkinButton m_btnStart, m_btnRepair, m_btnSetting, m_btnRegister, m_btnManage, m_btnFillMoney, m_btnOffical,
      m_btnClose, m_btnUpdate, m_btnQuit, m_btnVoiceSwitch;
  CSkinTreeCtrl m_tree;
  CSkinProgressCtrl m_fileBar, m_totalBar;
  CLinkStatic m_status, m_speed, m_serverVersion, m_localVersion, m_label1023, m_label1025, m_label1026, m_label1027;
  char m_localVersionText[260] = {};
  char m_serverVersionText[260] = {};
  char m_statusText[260] = {};
  char m_speedText[260] = {};
  char m_filePercentText[260] = {};
  char m_fileSizeText[260] = {};
  char m_filesText[260] = {};
  char m_totalSizeText[260] = {};
  int32_t m_totalBarMax = 0, m_fileBarMax = 0;
  HTREEITEM m_selectedItem = nullptr;
  HTREEITEM m_lastExpanded = nullptr;
  char m_startFolder[260] = {};
  std::unique_ptr<StatusMarks> m_statusMarks;

  // Counted deliveries of posted engine events (each copy freed once).
  std::atomic<int> m_eventsHandled{0};

 protected:
  bool OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override;
  void OnCommand(int id) override;
  void OnDialogTimer(uint32_t id) override;
  void OnUserMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override;
  // The engine's event on the window's thread; the caller frees it.
  virtual void OnDownloadEvent(const DownloadEvent& event);

 private:
  void OnBtnSetting();
  void OpenPage(const char* logName, const std::string& url);
  void OnBtnClose();
  void OnBtnQuit();
  void OnBtnIsSwitch();
  // The dialog's cancel: the flows stop, then the window closes.
  void CloseLauncher();
  void OnDestroy();
  void RepaintVersions();

  struct SettingsAsk;
  std::unique_ptr<CLauncherFlows> flows_;
  std::mutex downloadLock_;
  std::thread download_;
  std::thread stopper_;
  std::atomic<bool> closing_{false};
  std::atomic<bool> stopped_{false};
  bool destroyed_ = false;
};
