#include "launcher/app/AppStart.h"

#include <unistd.h>

#include <cstdio>
#include <memory>

#include "launcher/app/DebugLog.h"
#include "launcher/app/FileUtil.h"
#include "launcher/app/LauncherDialogs.h"
#include "launcher/app/LauncherDlg.h"
#include "launcher/app/ServerList.h"

std::atomic<uint8_t> g_appStartState{0};

namespace {

constexpr size_t kTextMax = 259;

std::string Text(const char* value) {
  std::string text = value ? value : "";
  if (text.size() > kTextMax) text.resize(kTextMax);
  return text;
}

// The launcher's own program file.
std::string GetModuleFileName() {
  char path[1024] = {};
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  return n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string();
}

// CRC-32 of a file named by its host path; false when it cannot be read.
bool HostFileCrc32(const std::string& path, uint32_t* crc) {
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return false;
  unsigned char block[65536];
  uint32_t value = 0;
  size_t n;
  while ((n = fread(block, 1, sizeof block, f)) > 0) value = Crc32(block, n, value);
  fclose(f);
  *crc = value;
  return true;
}

void AddUrl(GrowArray<std::string>* list, const std::string& url) {
  if (!url.empty()) list->Add(std::make_unique<std::string>(url));
}

}  // namespace

bool CUpdateServerUrls::Load(const char* fileName) {
  ini.Clear();
  if (!ini.Load(fileName)) return false;
  uint32_t crc = 0, size = 0;
  if (HostFileCrc32(GetModuleFileName(), &crc)) programCrc = static_cast<int32_t>(crc);
  crc = 0;
  if (FileCrc32("Servers.cfg", &crc, &size) == 0) listCrc = static_cast<int32_t>(crc);
  updateServerUrl = Text(ini.GetString("Main", "UpdateServerUrl", ""));
  downLoadServerUrl = Text(ini.GetString("Main", "DownLoadServerUrl", ""));
  homePage = Text(ini.GetString("Main", "HomePage", ""));
  if (ini.FindSection("OtherUpdateURL")) {
    const int count = ini.GetInt("OtherUpdateURL", "Count", 0);
    char key[48];
    for (int i = 0; i < count && i < 1024; ++i) {
      snprintf(key, sizeof key, "UpdateServerURL%d", i);
      AddUrl(&updateUrls, Text(ini.GetString("OtherUpdateURL", key, "")));
      snprintf(key, sizeof key, "DownLoadServerURL%d", i);
      AddUrl(&downloadUrls, Text(ini.GetString("OtherUpdateURL", key, "")));
    }
  }
  AddUrl(&updateUrls, updateServerUrl);
  AddUrl(&downloadUrls, downLoadServerUrl);
  loaded = 1;
  return true;
}

void _ThreadProc_TheAppStart(CLauncherDlg* dlg) {
  g_xDebugLog.Write("_ThreadProc_TheAppStart");
  Update_TheAppStart(dlg);
}

// The start-up as far as this launcher goes today: the server list, the
// branch folders and the area tree; the self update's questions to the
// update server come later.
void Update_TheAppStart(CLauncherDlg* dlg) {
  g_xDebugLog.Write("Update_TheAppStart");
  dlg->EnableButtons(false);
  dlg->SetStatusText(true, u"读取配置文件...");
  g_xDebugLog.Write("load servers.cfg");
  if (!dlg->serverUrls().Load("Servers.cfg")) {
    g_xDebugLog.Write("load servers.cfg fail");
    dlg->SetStatusText(true, u"");
    ShowMessageBox(u"读取更新配置文件失败!", u"错误");
    g_xDebugLog.Write("OnCancel");
    dlg->CloseWindow();
    return;
  }
  if (dlg->stopRequested()) return;
  {
    std::lock_guard<std::recursive_mutex> guard(dlg->lock());
    new CServerList();  // the singleton: the main window deletes it
    CServerList::Instance()->CreateBranches();
  }
  if (dlg->stopRequested()) return;
  dlg->SetStatusText(true, u"");
  dlg->SetStatusText(true, u"加载数据...");
  dlg->LoadTreeAndWeb(false);
  dlg->SetStatusText(true, u"");
  g_appStartState = 1;
}
