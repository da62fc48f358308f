// The launcher's skinned main window: the area tree, the home page, the two
// progress bars with their texts, the status line, the version texts and the
// buttons. Worker flows call its text, bar and button operations directly
// (under the window's lock); the download engine's events are posted.
#pragma once
#include <atomic>
#include <cstdint>
#include <thread>

#include "launcher/app/AppStart.h"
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
inline constexpr int kLauncherWidth = 874;
inline constexpr int kLauncherHeight = 656;

class CLauncherDlg : public CSkinDialog {
 public:
  CLauncherDlg();
  ~CLauncherDlg() override;

  // Any thread.
  void SetStatusText(bool fill, const char16_t* text);
  void EnableButtons(bool on);
  void InvalidateControl(CWndCtrl* control);
  void SetFileBarRange(int max);
  void SetTotalBarRange(int max);
  void SetFileBarPos(int pos);
  void SetTotalBarPos(int pos);
  // Closes the window (the dialog's cancel).
  void CloseWindow() { EndDialog(2); }
  // The engine's sink: a heap copy of the event posted as WM_USER+256.
  static int PostDownloadEvent(const DownloadEvent* event, void* window);

  void LoadWeb();
  void LoadTreeAndWeb(bool withWeb);
  void LoadTreeList();
  void OnTvnSelchanged(HTREEITEM before, HTREEITEM item);
  void LayoutControls();

  CUpdateServerUrls& serverUrls() { return serverUrls_; }
  bool stopRequested() const { return stopStartup_; }
  // Ends the start-up thread: it stops at its next step; joined here.
  void JoinStartupThread();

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
  uint8_t m_taskKind = 0;
  int32_t m_restartNeeded = 0;
  int32_t m_filesDone = 0, m_filesQueued = 0;
  uint8_t m_voiceSwitch = 0;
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
  void OnDestroy();
  void RepaintVersions();

  CUpdateServerUrls serverUrls_;
  std::thread startup_;
  bool startupStarted_ = false;
  std::atomic<bool> stopStartup_{false};
  std::atomic<bool> startupDone_{false};
  bool destroyed_ = false;
};
