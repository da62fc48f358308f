/*
 * Runs the launcher's long flows on worker threads and winds them down in order. RunFlow admits
 * one flow at a time through flowRunning_, while threadLock_ guards the thread handles that
 * WaitForFlows takes over and joins. Stop sets stop_ before waiting, so a flow is either refused
 * or joined.
 */
#include "launcher/app/LauncherFlows.h"

#include <cstdlib>

#include "launcher/app/DebugLog.h"
#include "launcher/app/LauncherDialogs.h"
#include "launcher/app/ServerList.h"
#include "launcher/app/UpdateFileList.h"

bool LauncherView::ShowBox(const char16_t* text, const char16_t* caption, bool retryCancel) {
  const int answer =
      ShowMessageBox(text, caption, retryCancel ? plat::MsgBoxButtons::kOkCancel : plat::MsgBoxButtons::kOk);
  return answer == plat::kIdOk || answer == plat::kIdYes;
}

// Text after the digits is ignored: "12abc" gives 12. Values above the signed range keep their 32
// bits, so "4294967295" gives -1.
int32_t ReplyNumber(const std::string& reply) {
  const char* p = reply.c_str();
  while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') ++p;
  bool negative = false;
  if (*p == '-' || *p == '+') negative = *p++ == '-';
  if (*p < '0' || *p > '9') return 0;
  int64_t value = 0;
  while (*p >= '0' && *p <= '9') {
    value = value * 10 + (*p++ - '0');
    if (value > 0xFFFFFFFFll) value = 0xFFFFFFFFll;  // out of range: clamped, still non-zero
  }
  if (negative) value = -value;
  return static_cast<int32_t>(static_cast<uint32_t>(value));
}

// Divisions truncate: 1536 bytes read "1K" and 5242879 read "4M".
std::string SizeText(int64_t bytes) {
  char text[32];
  if (bytes / 1048576 != 0) {
    snprintf(text, sizeof text, "%dM", static_cast<int>(bytes / 1048576));
  } else if (bytes / 1024 != 0) {
    snprintf(text, sizeof text, "%dK", static_cast<int>(bytes / 1024));
  } else {
    snprintf(text, sizeof text, "%dB", static_cast<int>(bytes));
  }
  return text;
}

CLauncherFlows::CLauncherFlows(LauncherView* view, const LauncherSettings& settings)
    : view_(view), settings_(settings), reports_(settings.reportHost) {
  urls_.SetRedirectServers(settings.redirectServer1, settings.redirectServer2);
  manager_.SetProgramCheck([this](const char* placed) { return CheckNewLauncher(placed); });
}

CLauncherFlows::~CLauncherFlows() {
  // Workers are joined first, so none still uses the manager while its download stops and its
  // module is freed.
  Stop();
  manager_.StopDownload();
  manager_.FreeModule();
  reports_.Wait();
  // The comparer outlives the server list whose branch it points to.
  CUpdateListComparer* comparer = CUpdateListComparer::Instance();
  comparer->SetBranch(nullptr);
  comparer->FreeNewList();
}

void CLauncherFlows::Stop() {
  stop_ = true;
  WaitForFlows();
}

void CLauncherFlows::WaitForFlows() {
  std::thread startup, redirect, flow;
  {
    // Handles are swapped out under the lock but joined outside it, so the lock is not held during
    // a long wait and a second call finds nothing to join.
    std::lock_guard<std::mutex> guard(threadLock_);
    startup.swap(startup_);
    redirect.swap(redirect_);
    flow.swap(flow_);
  }
  for (std::thread* t : {&startup, &redirect, &flow}) {
    if (t->joinable()) t->join();
  }
}

bool CLauncherFlows::RunFlow(void (CLauncherFlows::*flow)(), const char* name) {
  bool expected = false;
  if (!flowRunning_.compare_exchange_strong(expected, true)) return false;
  std::lock_guard<std::mutex> guard(threadLock_);
  if (stopping()) {
    flowRunning_ = false;
    return false;
  }
  // Assigning to a thread that is still joinable would end the program.
  if (flow_.joinable()) flow_.join();  // the previous flow has returned already
  flow_ = std::thread([this, flow, name] {
    g_xDebugLog.Write("%s", name);
    (this->*flow)();
    flowRunning_ = false;
  });
  return true;
}
