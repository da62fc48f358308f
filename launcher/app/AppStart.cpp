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
