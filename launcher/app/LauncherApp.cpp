#include "launcher/app/LauncherApp.h"

#include "launcher/app/DebugLog.h"
#include "launcher/app/FileUtil.h"
#include "launcher/app/LauncherCrash.h"

int LauncherMain(int argc, char** argv) {
  InstallCrashHandler();
  if (!FileExists(".\\Config")) MakeFolderPath("Config");
  g_xDebugLog.Open("lancher");
  g_xDebugLog.Write("OnDestroy\n======================");
  g_xDebugLog.Close();
  return 0;
}
