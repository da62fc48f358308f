// The launcher's own settings, kept on this machine in "config//Launcher.ini"
// [Launcher] (never in a file the update server sends): the two redirect
// servers asked for another update server, the host that receives usage
// reports, and the public key that signs new launcher programs.
#pragma once
#include <string>

struct LauncherSettings {
  // Asked "/gm01/cmp.php" for a redirect, the second when the first is silent.
  std::string redirectServer1 = "http://update1.vorden.invalid";
  std::string redirectServer2 = "http://update2.vorden.invalid";
  // Receives the usage reports; empty sends none.
  std::string reportHost;
  // Ed25519 public key (64 hex digits) that a new launcher program must be
  // signed with; empty checks size and CRC-32 only.
  std::string launcherPublicKey;
};

inline constexpr const char* kLauncherSettingsFile = "config//Launcher.ini";

// The settings of the file; a missing file or key keeps its default.
LauncherSettings LoadLauncherSettings(const char* path = kLauncherSettingsFile);
