// The launcher's start-up thread that builds the server list and fills the
// area tree (the update-server addresses are CUpdateServerUrls).
#pragma once
#include <atomic>
#include <cstdint>
#include <string>

#include "launcher/app/LauncherFlows.h"  // CUpdateServerUrls


// 0 while the start-up runs, 1 when it finished without fetching anything,
// 2 when a fetched "Servers.cfg" has been read again.
extern std::atomic<uint8_t> g_appStartState;

class CLauncherDlg;
// The start-up thread's work.
void _ThreadProc_TheAppStart(CLauncherDlg* dlg);
void Update_TheAppStart(CLauncherDlg* dlg);
