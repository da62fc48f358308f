/*
 * Runs the launcher's main window: it places the controls, keeps the texts they show and hands the
 * work behind the buttons to CLauncherFlows. Workers change texts and bars under the window's
 * recursive lock, or post a message that OnUserMessage handles on the window's thread. Download
 * events travel this way as heap copies and end in the flows. Closing goes through BeginStop,
 * whose own thread winds the flows down and then posts WM_LAUNCHER_STOPPED, which ends the dialog.
 * downloadLock_ guards the download and stopper threads.
 */
#include "launcher/app/LauncherDlg.h"

#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "launcher/app/DebugLog.h"
#include "launcher/app/FileUtil.h"
#include "launcher/app/LauncherCrash.h"
#include "launcher/app/LauncherDialogs.h"
#include "launcher/app/LauncherSettings.h"
#include "launcher/app/ServerList.h"
#include "launcher/app/SettingDlg.h"
#include "platform/fs/file.h"
#include "platform/sys/clock.h"
#include "platform/sys/shell.h"

namespace {

constexpr plat::Color kWhiteText = RGB(255, 255, 255);

}  // namespace

// A settings dialog asked by a worker: shown on the window's thread while
// the worker waits for the answer.
struct CLauncherDlg::SettingsAsk {
  std::mutex lock;
  std::condition_variable done;
  // Kept apart from confirmed so that a refusal can be told from an answer not yet given.
  bool answered = false;
  bool confirmed = false;
  void Answer(bool ok) {
    std::lock_guard<std::mutex> guard(lock);
    confirmed = ok;
    answered = true;
    // Notified with the lock held: the ask lives on the waiting worker's stack, and the worker
    // cannot wake and destroy it until the guard lets go.
    done.notify_all();
  }
};

CLauncherDlg::CLauncherDlg() : CSkinDialog(kLauncherWidth, kLauncherHeight) {
  m_btnStart.SetBackground(208);
  m_btnRepair.SetBackground(151);
  m_btnSetting.SetBackground(151);
  m_btnRegister.SetBackground(155);
  m_btnManage.SetBackground(155);
  m_btnFillMoney.SetBackground(155);
  m_btnOffical.SetBackground(155);
  m_btnClose.SetBackground(188);
  m_btnUpdate.SetBackground(151);
  m_btnQuit.SetBackground(151);
  m_btnVoiceSwitch.SetBackground(222);
  m_fileBar.SetBitmap(149);
  m_totalBar.SetBitmap(148);
}

CLauncherDlg::~CLauncherDlg() {
  // The threads use flows_ and the window, so they must have ended before OnDestroy frees them.
  StopFlows();
  OnDestroy();
}

bool CLauncherDlg::OnInitDialog() {
  // The controls, in the order they lie on the window.
  Bind(IDC_TREE_AREA, &m_tree);
  Bind(IDC_PROGRESS_FILE, &m_fileBar);
  Bind(IDC_PROGRESS_TOTAL, &m_totalBar);
  Bind(IDC_STATIC_STATUS, &m_status);
  Bind(IDC_STATIC_SPEED, &m_speed);
  Bind(IDC_STATIC_SERVERVER, &m_serverVersion);
  Bind(IDC_STATIC_LOCALVER, &m_localVersion);
  Bind(1023, &m_label1023);
  Bind(1025, &m_label1025);
  Bind(1026, &m_label1026);
  Bind(1027, &m_label1027);
  CSkinButton* buttons[] = {&m_btnStart, &m_btnRepair, &m_btnSetting, &m_btnRegister, &m_btnManage, &m_btnFillMoney,
                            &m_btnOffical, &m_btnClose, &m_btnUpdate, &m_btnQuit, &m_btnVoiceSwitch};
  const int ids[] = {IDC_BTN_START, IDC_BTN_REPAIR, IDC_BTN_SETTING, IDC_BTN_REGISTER, IDC_BTN_MANAGE, IDC_BTN_FILLMONEY,
                     IDC_BTN_OFFICAL, IDC_BTN_CLOSE, IDC_BTN_UPDATE, IDC_BTN_QUIT, IDC_BTN_VOICESWITCH};
  // The two arrays run in parallel: buttons[i] gets ids[i], so a new button needs the same place
  // in both.
  for (size_t i = 0; i < std::size(buttons); ++i) {
    Bind(ids[i], buttons[i]);
    buttons[i]->PreSubclassWindow();
  }
  {
    const std::string cwd = plat::fs::CurrentFolder();
    // Copied with its closing zero. A path too long for the buffer leaves an empty string, which
    // LoadWeb takes as no folder to return to.
    if (cwd.size() < sizeof m_startFolder) std::memcpy(m_startFolder, cwd.c_str(), cwd.size() + 1);
    else m_startFolder[0] = 0;
  }
  // Must exist before LayoutControls, which asks the flows for the voice switch, and before the
  // first download event.
  flows_ = std::make_unique<CLauncherFlows>(this, LoadLauncherSettings());
  InstallCrashHandler();
  SetBackgroundBitmap(131);
  LayoutControls();
  SetRegionFromMask(150, plat::kBlack);
  // Both bars start empty: nothing has been downloaded before START.
  SetFileBarRange(100);
  SetFileBarPos(0);
  SetTotalBarRange(100);
  SetTotalBarPos(0);
  m_tree.ShowWindow(false);
  window()->CreateWebView(plat::Rect::Xywh(296, 234, 480, 302));
  window()->ShowWebView(false);
  // The updates below copy new text into these same buffers and repaint the control, without
  // calling these setters again.
  m_fileBar.SetTexts(m_filePercentText, m_fileSizeText, kWhiteText);
  m_totalBar.SetTexts(m_filesText, m_totalSizeText, kWhiteText);
  m_status.SetLink(m_statusText, kWhiteText, plat::kDtVCenter, 216, nullptr);
  m_speed.SetLink(m_speedText, kWhiteText, plat::kDtRight | plat::kDtVCenter, 215, nullptr);
  m_serverVersion.SetLink(m_serverVersionText, kWhiteText, plat::kDtVCenter, 213, nullptr);
  m_localVersion.SetLink(m_localVersionText, kWhiteText, plat::kDtVCenter, 214, nullptr);
  m_tree.OnSelChanged([this](HTREEITEM before, HTREEITEM after) { OnTvnSelchanged(before, after); });
  flows_->reports().ReportWindowOpened();  // on a worker of its own
  // Set once the window and the flows exist, as events are posted to the one and handled by the
  // other. OnDestroy removes it.
  SetDownloadEventSink(&CLauncherDlg::PostDownloadEvent, this);
  EnableButtons(false);
  // Looks every 500 ms whether startup is done; until then START, repair, update and settings stay
  // disabled.
  SetTimer(1, 500);
  window()->SetTitle("Vorden");
  if (!FileExists(".\\Config")) MakeFolderPath("Config");
  g_xDebugLog.Open("lancher");
  m_statusMarks = std::make_unique<StatusMarks>();
  m_tree.SetItemHeight(20);
  return true;
}

void CLauncherDlg::LayoutControls() {
  struct Place {
    CWndCtrl* control;
    int x, y, w, h;
  };
  const Place places[] = {
      {&m_btnStart, 615, 558, 180, 64},     {&m_btnRepair, 62, 505, 108, 36},     {&m_btnSetting, 176, 505, 108, 36},
      {&m_btnRegister, 212, 175, 104, 28},  {&m_btnManage, 320, 175, 104, 28},    {&m_btnFillMoney, 428, 175, 104, 28},
      {&m_btnOffical, 536, 175, 104, 28},   {&m_btnClose, 742, 86, 28, 28},       {&m_btnUpdate, 1000, 1000, 86, 46},
      {&m_btnQuit, 1000, 1000, 29, 24},     {&m_btnVoiceSwitch, 1000, 1800, 69, 19}, {&m_tree, 106, 270, 141, 224},
      {&m_fileBar, 72, 572, 520, 10},       {&m_totalBar, 72, 595, 520, 10},      {&m_status, 75, 554, 265, 12},
      {&m_speed, 540, 554, 58, 12},         {&m_serverVersion, 160, 612, 86, 12}, {&m_localVersion, 395, 612, 86, 12},
      {&m_label1023, 478, 581, 36, 12},     {&m_label1025, 581, 581, 36, 12},     {&m_label1026, 478, 599, 35, 12},
      {&m_label1027, 581, 599, 35, 12},
  };
  for (const Place& p : places) p.control->MoveWindow(p.x, p.y, p.w, p.h);
  m_btnStart.SetBitmaps(135, 168, 169, 190);
  m_btnRepair.SetBitmaps(212, 209, 210, 211);
  m_btnSetting.SetBitmaps(141, 170, 171, 191);
  m_btnRegister.SetBitmaps(145, 180, 181, 155);
  m_btnManage.SetBitmaps(143, 174, 179, 155);
  m_btnFillMoney.SetBitmaps(137, 186, 175, 155);
  m_btnOffical.SetBitmaps(140, 176, 177, 155);
  m_btnClose.SetBitmaps(134, 183, 182, 0);
  m_btnUpdate.SetBitmaps(136, 173, 167, 189);
  m_btnQuit.SetBitmaps(142, 172, 166, 151);
  m_tree.SetBackground(187);
  m_tree.ShowWindow(m_tree.IsWindowVisible());
  flows_->LoadVoiceSwitch();
}

// Shows a status text and, with fill, runs the file bar once. A worker shows 50 and 100 with a 50
// ms pause after each; the window's thread goes straight to 100. If the text is not empty, timer 2
// then keeps the bar moving from 0 as a sign of work.
void CLauncherDlg::SetStatusText(bool fill, const char16_t* text) {
  {
    // Held just for this block: the window's thread must be able to take the lock while a worker
    // sleeps in the fill below.
    std::lock_guard<std::recursive_mutex> guard(lock());
    TextConverter converter;
    const char* narrow = converter.ToNarrow(text ? text : u"");
    CopyText(m_statusText, narrow ? narrow : "", sizeof m_statusText);
    // Stops the moving bar of the text before, which would otherwise disturb the fill. Without
    // fill it stays stopped.
    KillTimer(2);
    InvalidateControl(&m_status);
  }
  if (!fill) return;
  SetFileBarRange(100);
  SetFileBarPos(0);
  // The fill runs step by step only on a worker: the window's thread never
  // sleeps (it shows the engine's events between files).
  const bool animate = window() && !window()->IsWindowThread();
  for (int pos = 0; animate && pos < 100;) {
    pos += 50;
    SetFileBarPos(pos);
    plat::Sleep(50);
  }
  SetFileBarPos(100);
  std::lock_guard<std::recursive_mutex> guard(lock());
  // Tested again under the lock, since another thread may have changed the text during the sleeps.
  // An empty text leaves the bar full and at rest.
  if (m_statusText[0] != 0) {
    SetTimer(2, 100);
    SetFileBarPos(0);
  }
}

void CLauncherDlg::EnableButtons(bool on) {
  std::lock_guard<std::recursive_mutex> guard(lock());
  if (on) {
    // Switching on is no promise for START and repair: they follow the chosen area and stay
    // disabled without one. The call takes the same lock again, which a recursive mutex allows.
    ShowChosenArea();
  } else {
    m_btnStart.EnableWindow(false);
    m_btnRepair.EnableWindow(false);
    m_btnUpdate.EnableWindow(false);
    InvalidateControl(&m_serverVersion);
  }
  m_btnSetting.EnableWindow(on);
}

void CLauncherDlg::ShowChosenArea() {
  std::lock_guard<std::recursive_mutex> guard(lock());
  CServerList* list = CServerList::Instance();
  // Both the list and the choice may be null; either way START and repair go off and the server
  // version is blanked.
  AreaEntry* area = list ? list->chosenArea() : nullptr;
  if (area) {
    CopyText(m_serverVersionText, list->ServerVersion().c_str(), sizeof m_serverVersionText);
    const BranchEntry* branch = list->CurrentBranchFolder();
    // An area may be chosen without a current branch folder: the local version is then blank, but
    // START stays enabled.
    CopyText(m_localVersionText, branch ? branch->version.c_str() : "", sizeof m_localVersionText);
    m_btnStart.EnableWindow(true);
    m_btnRepair.EnableWindow(true);
  } else {
    m_serverVersionText[0] = 0;
    m_btnStart.EnableWindow(false);
    m_btnRepair.EnableWindow(false);
    m_btnUpdate.EnableWindow(false);
  }
  InvalidateControl(&m_serverVersion);
}

void CLauncherDlg::InvalidateControl(CWndCtrl* control) { control->Invalidate(); }

void CLauncherDlg::SetFileBarRange(int max) {
  std::lock_guard<std::recursive_mutex> guard(lock());
  m_fileBar.SetRange(max);
  // Remembered as the cap for SetFileBarPos and so that ShowDownloadProgress can tell whether a
  // range is new.
  m_fileBarMax = max;
  m_fileBar.SetPos(0);
}

void CLauncherDlg::SetTotalBarRange(int max) {
  std::lock_guard<std::recursive_mutex> guard(lock());
  m_totalBar.SetRange(max);
  m_totalBarMax = max;
  m_totalBar.SetPos(0);
}

void CLauncherDlg::SetFileBarPos(int pos) {
  std::lock_guard<std::recursive_mutex> guard(lock());
  // Caps the position at the range: with a range of 100, 130 shows as 100.
  m_fileBar.SetPos(pos < m_fileBarMax ? pos : m_fileBarMax);
}

void CLauncherDlg::SetTotalBarPos(int pos) {
  std::lock_guard<std::recursive_mutex> guard(lock());
  m_totalBar.SetPos(pos < m_totalBarMax ? pos : m_totalBarMax);
}

// The sink given to SetDownloadEventSink; window is the dialog passed there. The event belongs to
// the caller, so a heap copy is posted and OnUserMessage frees it. Without a window it returns 0
// before a copy is made.
int CLauncherDlg::PostDownloadEvent(const DownloadEvent* event, void* window) {
  auto* dlg = static_cast<CLauncherDlg*>(window);
  if (!dlg || !dlg->window()) return 0;
  auto* copy = new DownloadEvent(*event);
  dlg->window()->Post(WM_DOWNLOAD_EVENT, reinterpret_cast<uintptr_t>(copy), 0);
  return 1;
}

void CLauncherDlg::OnUserMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (message == WM_LAUNCHER_CLOSE) {
    CloseLauncher();
    return;
  }
  if (message == WM_LAUNCHER_STOPPED) {
    g_xDebugLog.Write("OnCancel");
    EndDialog(2);
    return;
  }
  if (message == WM_LAUNCHER_SETTINGS) {
    // Points to a local of the waiting worker, so it must be answered on each path, or that worker
    // would wait forever.
    auto* ask = reinterpret_cast<SettingsAsk*>(wParam);
    // While the window closes the dialog is not shown: the asking flow is
    // being stopped.
    ask->Answer(!closing_ && ShowSettingsDialog());
    return;
  }
  if (message != WM_DOWNLOAD_EVENT) return;
  // Takes ownership before any test, so the copy is freed on both the handled and the dropped
  // path.
  std::unique_ptr<DownloadEvent> event(reinterpret_cast<DownloadEvent*>(wParam));
  if (!event) return;
  // Events still arriving while the window closes are only freed.
  if (!closing_) OnDownloadEvent(*event);
  // Counts events dropped while closing as well.
  m_eventsHandled.fetch_add(1);
}

void CLauncherDlg::OnDownloadEvent(const DownloadEvent& event) {
  if (flows_) flows_->OnDownloadEvent(event);
}

void CLauncherDlg::ShowLocalVersion(const std::string& text) {
  std::lock_guard<std::recursive_mutex> guard(lock());
  CopyText(m_localVersionText, text.c_str(), sizeof m_localVersionText);
  InvalidateControl(&m_localVersion);
}

void CLauncherDlg::ShowDownloadProgress(const DownloadProgress& progress) {
  std::lock_guard<std::recursive_mutex> guard(lock());
  // Compared before the copy below overwrites the old text, so the speed is repainted when it
  // differs.
  const bool speedChanged = progress.speed != m_speedText;
  CopyText(m_speedText, progress.speed.c_str(), sizeof m_speedText);
  CopyText(m_filePercentText, progress.filePercent.c_str(), sizeof m_filePercentText);
  CopyText(m_fileSizeText, progress.fileSize.c_str(), sizeof m_fileSizeText);
  CopyText(m_filesText, progress.files.c_str(), sizeof m_filesText);
  CopyText(m_totalSizeText, progress.totalSize.c_str(), sizeof m_totalSizeText);
  // A new range puts the bar back to 0: only a changed one is set.
  if (progress.fileRange != m_fileBarMax) SetFileBarRange(progress.fileRange);
  if (progress.totalRange != m_totalBarMax) SetTotalBarRange(progress.totalRange);
  // Positions come after the ranges. Going from range 100 to 500 with position 300, the other
  // order would cap it at 100 and then reset it to 0.
  SetFileBarPos(progress.filePos);
  SetTotalBarPos(progress.totalPos);
  InvalidateControl(&m_fileBar);
  InvalidateControl(&m_totalBar);
  if (speedChanged) InvalidateControl(&m_speed);
}

void CLauncherDlg::StartDownloadRun() {
  // BeginStop sets closing_ under the same lock, so no run can start once closing has begun.
  std::lock_guard<std::mutex> guard(downloadLock_);
  if (closing_ || !flows_) return;
  // The run before has ended once its manager started (or failed to).
  if (download_.joinable()) download_.join();
  // Assigning to a std::thread that is still joinable ends the process, so the join above has to
  // come first.
  download_ = std::thread([this] {
    g_xDebugLog.Write("_ThreadProc_DownLoad");
    flows_->_download();
  });
}

// Posts instead of closing directly, so a worker can call it and the close still runs on the
// window's thread.
void CLauncherDlg::CloseWindow() {
  if (window()) window()->Post(WM_LAUNCHER_CLOSE, 0, 0);
}

// On the window's thread the dialog runs directly. A worker posts the address of its own ask and
// sleeps until OnUserMessage answers; the ask stays valid because the worker cannot return
// earlier.
bool CLauncherDlg::ShowSettingsDialog() {
  if (window() && !window()->IsWindowThread()) {
    if (closing_) return false;
    SettingsAsk ask;
    window()->Post(WM_LAUNCHER_SETTINGS, reinterpret_cast<uintptr_t>(&ask), 0);
    std::unique_lock<std::mutex> guard(ask.lock);
    // The predicate covers an answer given before the wait begins and wake-ups without an answer.
    ask.done.wait(guard, [&] { return ask.answered; });
    return ask.confirmed;
  }
  CSettingDlg dlg;
  return dlg.DoModal(this) == 1;
}

void CLauncherDlg::ShowVoiceSwitch(bool on) {
  std::lock_guard<std::recursive_mutex> guard(lock());
  if (on) {
    m_btnVoiceSwitch.SetBitmaps(225, 224, 225, 226);
  } else {
    m_btnVoiceSwitch.SetBitmaps(218, 219, 218, 221);
  }
  InvalidateControl(&m_btnVoiceSwitch);
}

bool CLauncherDlg::ShowBox(const char16_t* text, const char16_t* caption, bool retryCancel) {
  // A worker's box runs on the window's thread (the host's presenter) while
  // only the worker waits.
  const int answer = ShowMessageBox(text, caption, retryCancel ? plat::MsgBoxButtons::kRetryCancel : plat::MsgBoxButtons::kOk);
  // A box with just OK has nothing to decide, so it counts as agreed however it was closed.
  if (!retryCancel) return true;
  return answer == plat::kIdRetry || answer == plat::kIdOk;
}

void CLauncherDlg::LoadWeb() {
  g_xDebugLog.Write("Load Web");
  // "Servers.cfg" below is a relative name, so the process first goes back to the folder it was
  // started in.
  if (m_startFolder[0] != 0 && !plat::fs::ChangeFolder(m_startFolder)) g_xDebugLog.Write("chdir start folder fail");
  if (!flows_) return;
  CUpdateServerUrls& urls = flows_->urls();
  urls.Load("Servers.cfg");
  // The page comes from outside: only a web address is shown.
  const std::string page = urls.HomePage;
  // rfind from position 0 is a test of the beginning alone. Another address is not opened, but the
  // view is still shown.
  if (page.rfind("http://", 0) == 0 || page.rfind("https://", 0) == 0) window()->Navigate(page);
  window()->ShowWebView(true);
}

void CLauncherDlg::RepaintVersions() {
  InvalidateControl(&m_serverVersion);
  InvalidateControl(&m_localVersion);
}

// Timer 1 waits for startup: state 0 means look again at the next tick, while another value ends
// the polling. Unless that value is kStartupReady, the page is not loaded and the buttons stay
// disabled. Timer 2 moves the file bar for SetStatusText.
void CLauncherDlg::OnDialogTimer(uint32_t id) {
  if (id == 1) {
    if (!flows_ || closing_) return;
    flows_->StartStartup();  // once: later ticks find it started
    const uint8_t state = flows_->startupState();
    if (state == kStartupReady) {
      LoadWeb();
      EnableButtons(true);
    }
    if (state != 0) KillTimer(1);
  } else if (id == 2) {
    const int pos = m_fileBar.GetPos();
    // Starts over at 1 after the full bar: with a range of 100 it goes 99, 100, 1.
    SetFileBarPos(pos < m_fileBarMax ? pos + 1 : 1);
  }
}

// Begins the shutdown and returns at once. A joinable stopper_ marks it as already begun, so
// closing twice starts one thread.
void CLauncherDlg::BeginStop() {
  std::lock_guard<std::mutex> guard(downloadLock_);
  closing_ = true;
  if (stopper_.joinable() || !flows_) return;
  // Another thread waits for the flows: this one stays free to run the boxes
  // and the settings dialog they may still wait for, and to let them take
  // the window's lock.
  stopper_ = std::thread([this] {
    flows_->Stop();
    flows_->manager().StopDownload();
    std::thread run;
    {
      std::lock_guard<std::mutex> hold(downloadLock_);
      // Moved out under the lock but joined outside it, so a StartDownloadRun waiting for the lock
      // can go on, see closing_ and return.
      run.swap(download_);
    }
    if (run.joinable()) run.join();
    // Comes after the download run is joined, as that run calls into the flows too.
    flows_->WaitForFlows();
    stopped_ = true;
    if (window()) window()->Post(WM_LAUNCHER_STOPPED, 0, 0);
  });
}

// The blocking form for the destructor: starts the stop if nobody has, then waits for its end.
// Without flows there is no stopper and it returns at once.
void CLauncherDlg::StopFlows() {
  BeginStop();
  std::thread stopper;
  {
    std::lock_guard<std::mutex> guard(downloadLock_);
    stopper.swap(stopper_);
  }
  if (!stopper.joinable()) return;
  while (!stopped_) {
    // A plain join here could hang: the flows may be waiting for a box or the settings dialog,
    // which this thread has to run.
    if (window() && window()->IsWindowThread()) window()->RunPending();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // stopped_ is set before the stopper's last post, so the join makes sure it no longer uses the
  // window.
  stopper.join();
}

void CLauncherDlg::OnCommand(int id) {
  // Null while no server list exists; the page buttons then pass an empty address.
  CServerList* list = CServerList::Instance();
  switch (id) {
    case IDC_BTN_SETTING: OnBtnSetting(); break;
    case IDC_BTN_REGISTER: OpenPage("OnBtnregister", list ? list->registerUrl() : ""); break;
    case IDC_BTN_MANAGE: OpenPage("OnBtnmanage", list ? list->accountUrl() : ""); break;
    case IDC_BTN_FILLMONEY: OpenPage("OnBtnfillmoney", list ? list->fillMoneyUrl() : ""); break;
    case IDC_BTN_OFFICAL: OpenPage("OnBtnoffical", list ? list->officialUrl() : ""); break;
    case IDC_BTN_CLOSE: OnBtnClose(); break;
    case IDC_BTN_QUIT: OnBtnQuit(); break;
    case IDC_BTN_START:
      if (flows_) flows_->OnBtnStart();
      break;
    case IDC_BTN_UPDATE:
      if (flows_) flows_->OnBtnUpd();
      break;
    case IDC_BTN_REPAIR:
      if (flows_) flows_->OnBtnClickedBtnRepair();
      break;
    case IDC_BTN_VOICESWITCH: OnBtnIsSwitch(); break;
    default: break;
  }
}

void CLauncherDlg::OnBtnSetting() {
  g_xDebugLog.Write("OnBtnSetting");
  CSettingDlg dlg;
  dlg.DoModal(this);
}

void CLauncherDlg::OpenPage(const char* logName, const std::string& url) {
  // Passed as an argument so that a percent sign in the name is not read as a format.
  g_xDebugLog.Write("%s", logName);
  // Opened by the desktop's URL opener: http and https only, one argument, no shell.
  plat::sys::OpenUrl(url);
}

void CLauncherDlg::OnBtnIsSwitch() {
  if (flows_) flows_->ToggleVoiceSwitch();
}

void CLauncherDlg::OnBtnClose() {
  // Report 3 with the sizes shown now, on a worker; the flows wait for it
  // before they go.
  if (flows_) flows_->reports().ReportClosed(m_totalSizeText, m_fileSizeText);
  g_xDebugLog.Write("OnBtnClose");
  CloseLauncher();
}

void CLauncherDlg::OnBtnQuit() {
  g_xDebugLog.Write("OnBtnQuit");
  CloseLauncher();
}

// The close and quit buttons, cancel and the posted close message meet here. With flows the dialog
// stays open until WM_LAUNCHER_STOPPED arrives.
void CLauncherDlg::CloseLauncher() {
  if (!flows_) {
    EndDialog(2);
    return;
  }
  BeginStop();  // the window closes once the flows have stopped
}

void CLauncherDlg::OnCancel() { CloseLauncher(); }

void CLauncherDlg::OnDestroy() {
  if (destroyed_ || !window()) return;
  // Set before the steps below, because DeliverPosted runs message handlers and the destructor
  // calls OnDestroy again.
  destroyed_ = true;
  // Removed first so that no new event is queued behind the delivery below, which still needs
  // flows_ in place.
  SetDownloadEventSink(nullptr, nullptr);
  if (flows_) flows_->manager().StopDownload();
  // Events still queued are taken (and freed) before the window goes.
  window()->DeliverPosted();
  window()->StopWebView();
  flows_.reset();                  // with the server list of the flows
  // Read after the flows are gone; deleting a null pointer does nothing.
  delete CServerList::Instance();  // one made without the flows
  g_xDebugLog.Write("OnDestroy\n======================");
  m_statusMarks.reset();
}
