/*
 * Fills the launcher's settings from one ini section, handing the struct's own redirect servers
 * over as fallbacks, so an unreadable file or absent key leaves those addresses in force.
 */
#include "launcher/app/LauncherSettings.h"

#include "launcher/app/IniFile.h"

LauncherSettings LoadLauncherSettings(const char* path) {
  LauncherSettings settings;
  CIniFile ini;
  if (!ini.Load(path)) return settings;
  settings.redirectServer1 = ini.GetString("Launcher", "RedirectServer1", settings.redirectServer1.c_str());
  settings.redirectServer2 = ini.GetString("Launcher", "RedirectServer2", settings.redirectServer2.c_str());
  settings.reportHost = ini.GetString("Launcher", "ReportHost", "");
  settings.launcherPublicKey = ini.GetString("Launcher", "LauncherPublicKey", "");
  return settings;
}
