/*
 * Starts the launcher: crash handler, GTK host, then the modal window, whose scope ends before the
 * log closes because its destructor still writes there.
 */
#include "launcher/app/LauncherApp.h"

#include <cstdio>

#include "launcher/app/DebugLog.h"
#include "launcher/app/LauncherCrash.h"
#include "launcher/app/LauncherDlg.h"
#include "platform/gtkhost/gtkhost.h"

int LauncherMain(int argc, char** argv) {
  InstallCrashHandler();
  if (!plat::gtkhost::Install(&argc, &argv)) {
    std::fputs("launcher: no desktop to show the window on\n", stderr);
    return 1;
  }
  {
    CLauncherDlg dlg;
    dlg.DoModal();
  }
  g_xDebugLog.Close();
  return 0;
}
