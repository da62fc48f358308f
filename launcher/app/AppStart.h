// The launcher's start-up: the update-server addresses of "Servers.cfg" and
// the start-up thread that builds the server list and fills the area tree.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>

#include "launcher/app/GrowArray.h"
#include "launcher/app/IniFile.h"

class CUpdateServerUrls {
 public:
  // False when the file cannot be read; appends to the address lists.
  bool Load(const char* fileName);

  int32_t programCrc = 0;
  int32_t listCrc = 0;
  std::string updateServerUrl;
  std::string downLoadServerUrl;
  std::string homePage;
  GrowArray<std::string> updateUrls;
  GrowArray<std::string> downloadUrls;
  int32_t loaded = 0;
  CIniFile ini;
};

// 0 while the start-up runs, 1 when it finished without fetching anything,
// 2 when a fetched "Servers.cfg" has been read again.
extern std::atomic<uint8_t> g_appStartState;

class CLauncherDlg;
// The start-up thread's work.
void _ThreadProc_TheAppStart(CLauncherDlg* dlg);
void Update_TheAppStart(CLauncherDlg* dlg);
