// The start of the game client and of the voice plug-in.
#include <cstdio>

#include "launcher/app/DebugLog.h"
#include "launcher/app/FileUtil.h"
#include "launcher/app/IniFile.h"
#include "launcher/app/LauncherFlows.h"
#include "launcher/app/ServerList.h"
#include "platform/fs/path.h"
#include "platform/sys/process.h"
#include "platform/sys/spawn.h"

namespace {

constexpr const char* kVoicePlugin = "voiceplugin.exe";
constexpr const char* kVoiceSettings = "config//GS_CFG.ini";
constexpr uint32_t kVoiceWaitMs = 20000;

// A path that comes back without any slash, such as a bare client.ocx, gets "./" in front, so the
// program is named relative to the current folder instead of by name alone.
std::string HostProgram(const std::string& gamePath) {
  std::string host = plat::fs::ResolvePath(gamePath);
  if (host.find('/') == std::string::npos) host = "./" + host;
  return host;
}

}  // namespace

bool CLauncherFlows::_RunGame() {
  reports_.ReportRunGame();
  g_xDebugLog.Write("_RunGame");
  // The branch may be null: several branches are in use and no area is chosen, or its branch
  // number is out of range. The pack list then holds the common packs only, and the program below
  // is plain client.ocx.
  BranchEntry* branch = serverList_ ? serverList_->CurrentBranchFolder() : nullptr;
  g_xDebugLog.Write("SaveDataPakList");
  if (serverList_) serverList_->SaveDataPakList(branch);
  g_xDebugLog.Write("SaveDxxLm");
  // With no area chosen SaveDxxLm writes nothing and returns true, so only a failed write stops
  // the start.
  if (serverList_ && !serverList_->SaveDxxLm()) {
    // The client would not know its area: nothing is started.
    view_->ShowBox(u"保存area.lm文件失败!", u"错误", false);
    view_->EnableButtons(true);
    return false;
  }
  g_xDebugLog.Write("g_xDebugLog.flush");
  g_xDebugLog.Flush();
  const std::string program = (branch ? branch->folder : std::string()) + "client.ocx";
  if (!FileExists(".\\Config\\CFG.ini")) view_->ShowSettingsDialog();
  // The result is ignored: the game starts even when the plug-in could not.
  if (voiceSwitch_) StartVoicePlugin();
  // The client runs from the launcher's folder, with no arguments.
  const int pid = plat::sys::StartProgram(HostProgram(program), {});
  bool started = pid >= 0;
  if (started) {
    g_xDebugLog.Write("OnCancel");
    view_->CloseWindow();
  } else {
    g_xDebugLog.Write("CreateProcess Fail");
    view_->ShowBox(u"无法启动游戏，游戏程序已损坏，请点击【游戏修复】按钮修复游戏。", u"错误", false);
    view_->EnableButtons(true);
  }
  g_xDebugLog.Flush();
  return started;
}

bool CLauncherFlows::StartVoicePlugin() {
  g_xDebugLog.Write("start voice ！");
  char pidArg[32];
  snprintf(pidArg, sizeof pidArg, "-pid:%u", static_cast<unsigned>(plat::sys::CurrentProcessId()));
  const int pid = plat::sys::StartProgram(HostProgram(kVoicePlugin), {pidArg, "-timeout:1", "-ks:1", "-nouis:1"});
  if (pid < 0) {
    g_xDebugLog.Write("Create voice Process fail！ ");
    return false;
  }
  // Waits with a limit of 20000 ms, that is 20 seconds, before the caller goes on to start the
  // client. The outcome is not looked at, so true only means that the plug-in was started.
  plat::sys::WaitProgram(pid, kVoiceWaitMs);
  return true;
}

void CLauncherFlows::LoadVoiceSwitch() {
  voiceSwitch_ = false;
  CIniFile ini;
  // The switch stays off unless the plug-in is present, the settings load and the stored value is
  // not 0.
  if (FileExists(kVoicePlugin) && ini.Load(kVoiceSettings)) {
    voiceSwitch_ = ini.GetInt("SYSTEM", "VoiceSwitchStatus", 0) != 0;
  }
  view_->ShowVoiceSwitch(voiceSwitch_);
}

void CLauncherFlows::ToggleVoiceSwitch() {
  if (!FileExists(kVoicePlugin)) {
    view_->ShowBox(u"您的客户端没有安装语音补丁，请到官网下载语音补丁！", u"提示", false);
    return;
  }
  voiceSwitch_ = !voiceSwitch_;
  CIniFile ini;
  ini.Load(kVoiceSettings);  // a missing file counts as empty
  ini.SetInt("SYSTEM", "VoiceSwitchStatus", voiceSwitch_ ? 1 : 0);
  // The folder must exist before the save can create the file in it.
  if (!FileExists(".\\Config")) MakeFolderPath("Config");
  ini.Save(kVoiceSettings);
  view_->ShowVoiceSwitch(voiceSwitch_);
}
