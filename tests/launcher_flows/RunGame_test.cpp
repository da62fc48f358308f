// The start of the game client and of the voice plug-in, with stand-in
// programs that record how they were started.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "launcher/app/DebugLog.h"
#include "launcher/app/LauncherFlows.h"
#include "launcher/app/ServerList.h"
#include "tests/launcher_flows/FlowsSupport.h"
#include "tests/support/FakeUpdateServer.h"
#include "tests/support/TempDir.h"
#include "tests/support/BuiltProgram.h"

namespace {

using flowtest::ReadFile;
using flowtest::RecordingView;
using flowtest::WaitForRecord;
using flowtest::WriteRecorder;

// The smallest list with one area to choose. 天瑞 names its parent by number (0, so 一区), and the
// parent names its root the same way (0, so 电信).
const char* kServers =
    "[Main]\r\nUpdateServerUrl=http://127.0.0.1:9/cmp.php\r\n"
    "[Root]\r\nCount=1\r\nRoot0=电信\r\n"
    "[Parent]\r\nCount=1\r\nParent0=一区\r\nRoot0=0\r\n"
    "[Common]\r\nVersion=1.0.3\r\nBranchCount=0\r\n"
    "[天瑞]\r\nparent=0\r\nVersion=2.0.0\r\nBranchNO=0\r\n";

// A launcher folder that is ready to start the client, except for the client program, which each
// test adds or leaves out. The members are destroyed in reverse order, so flows goes first, while
// the view it points to and the folder still exist.
struct StartFixture {
  explicit StartFixture(const LauncherSettings& settings = {}) {
    dir.Write("Servers.cfg", kServers);
    // With this file in place _RunGame skips the settings dialog. The first-start test deletes it
    // again.
    dir.Write("config/CFG.ini", "[SYSTEM]\r\nFPS=50\r\n");
    dir.Write("resource/common/data.pak", "");
    dir.Write("resource/common/data0.pak", "");
    // One entry for each way the pack list can go: map.pak (type 0) ends up in datapak.lst,
    // old.pak (type 1) is left out, and client.ocx has type 0 but is no pack.
    dir.Write("resource/common/UpdateFile.cfg",
              "[map.pak]\r\nsize=1\r\ncrc=1\r\ntype=0\r\n[old.pak]\r\nsize=1\r\ncrc=1\r\ntype=1\r\n"
              "[client.ocx]\r\nsize=1\r\ncrc=1\r\ntype=0\r\n");
    flows = std::make_unique<CLauncherFlows>(&view, settings);
    flows->CreateServerList();
    CServerList* list = flows->serverList();
    // The choice has to be made before _RunGame, which writes the area's name to area.lm. The name
    // must match a section of kServers.
    list->SetChosenArea(list->FindArea("天瑞"));
  }
  std::string Path(const std::string& rel) const { return dir.path() + "/" + rel; }

  testsupport::TempDir dir;
  RecordingView view;
  std::unique_ptr<CLauncherFlows> flows;
};

TEST(RunGameTest, WritesTheClientsFilesAndStartsItWithNoArgumentsFromTheLauncherFolder) {
  StartFixture f;
  WriteRecorder(f.Path("resource/common/client.ocx"), f.Path("client-started.txt"));
  ASSERT_TRUE(f.flows->_RunGame());
  // The client is a process of its own and may write its record after _RunGame has returned, so
  // the test waits for the file instead of reading it at once.
  const std::vector<std::string> record = WaitForRecord(f.Path("client-started.txt"), 10000);
  ASSERT_EQ(record.size(), 3u);
  EXPECT_EQ(record[0], "resource/common/client.ocx");  // the program of the branch folder
  EXPECT_EQ(record[1], "0");                          // no arguments
  EXPECT_EQ(record[2], f.dir.path());                 // run from the launcher's folder
  // data.pak and data0.pak come first although UpdateFile.cfg does not name them; its own packs
  // follow. Paths have backslashes and lines end in CRLF, whatever the platform.
  EXPECT_EQ(f.dir.Read("datapak.lst"),
            "resource\\common\\data.pak\r\nresource\\common\\data0.pak\r\nresource\\common\\map.pak\r\n");
  EXPECT_EQ(f.dir.Read("area.lm"), "天瑞");
  EXPECT_TRUE(f.view.Has("close"));
  EXPECT_FALSE(f.view.Has("settings"));  // "config\CFG.ini" exists
  EXPECT_FALSE(f.view.Has("enable:1"));
}

TEST(RunGameTest, FirstStartShowsTheSettingsDialogBeforeTheClient) {
  StartFixture f;
  // This must follow the fixture, whose constructor writes the file.
  unlink(f.Path("config/CFG.ini").c_str());
  WriteRecorder(f.Path("resource/common/client.ocx"), f.Path("client-started.txt"));
  ASSERT_TRUE(f.flows->_RunGame());  // the dialog was cancelled: the client starts all the same
  EXPECT_FALSE(WaitForRecord(f.Path("client-started.txt"), 10000).empty());
  const std::vector<std::string> events = f.view.Events();
  // The exact count also proves that no message box or button change came between the dialog and
  // the close.
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0], "settings");
  EXPECT_EQ(events[1], "close");
}

TEST(RunGameTest, ClientThatCannotStartPointsToTheRepairButton) {
  for (const char* damage : {"missing", "not runnable"}) {
    StartFixture f;
    // Here the file exists but the system refuses to execute it. In the "missing" round nothing is
    // written at all, and both must lead to the same message.
    if (std::string(damage) == "not runnable") f.dir.Write("resource/common/client.ocx", "#!/bin/sh\n");  // no run bit
    EXPECT_FALSE(f.flows->_RunGame()) << damage;
    EXPECT_TRUE(f.view.Has(flowtest::BoxEvent(u"错误", u"无法启动游戏，游戏程序已损坏，请点击【游戏修复】按钮修复游戏。"))) << damage;
    // The buttons must be usable again, since the message sends the player to one of them, and for
    // the same reason the window stays open.
    EXPECT_TRUE(f.view.Has("enable:1")) << damage;
    EXPECT_FALSE(f.view.Has("close")) << damage;
  }
}

TEST(RunGameTest, UnwritableAreaFileStopsTheStartBeforeAnyProgram) {
  StartFixture f;
  // A folder blocks the write even for root, whom permission bits would not stop.
  mkdir(f.Path("area.lm").c_str(), 0755);  // a folder where the file should go
  WriteRecorder(f.Path("resource/common/client.ocx"), f.Path("client-started.txt"));
  EXPECT_FALSE(f.flows->_RunGame());
  EXPECT_TRUE(f.view.Has(flowtest::BoxEvent(u"错误", u"保存area.lm文件失败!")));
  // That nothing started can only be shown by waiting a while. The limit is short because a
  // passing test uses it up in full.
  EXPECT_TRUE(WaitForRecord(f.Path("client-started.txt"), 300).empty());
  EXPECT_FALSE(f.view.Has("close"));
}

TEST(RunGameTest, VoicePluginStartsFirstWithItsCommandLineAndTheClientStartsInEveryCase) {
  {
    StartFixture f;
    WriteRecorder(f.Path("voiceplugin.exe"), f.Path("voice-started.txt"));
    f.dir.Write("config/GS_CFG.ini", "[SYSTEM]\r\nVoiceSwitchStatus=1\r\n");
    // LoadVoiceSwitch turns the switch on only when the plug-in file exists and the setting is 1,
    // so both are written before this call.
    f.flows->LoadVoiceSwitch();
    ASSERT_TRUE(f.flows->voiceSwitch());
    WriteRecorder(f.Path("resource/common/client.ocx"), f.Path("client-started.txt"));
    ASSERT_TRUE(f.flows->_RunGame());
    // The launcher waited for the plug-in: its record is there before the client starts.
    const std::vector<std::string> voice = WaitForRecord(f.Path("voice-started.txt"), 10);
    // Seven lines: the program, the number of arguments, the four arguments and, last, the working
    // folder, which is not compared here.
    ASSERT_EQ(voice.size(), 7u);
    EXPECT_EQ(voice[0], "./voiceplugin.exe");
    EXPECT_EQ(voice[1], "4");
    // The launcher passes its own process id. _RunGame runs inside the test, so that is the id of
    // the test process.
    EXPECT_EQ(voice[2], "-pid:" + std::to_string(getpid()));
    EXPECT_EQ(voice[3], "-timeout:1");
    EXPECT_EQ(voice[4], "-ks:1");
    EXPECT_EQ(voice[5], "-nouis:1");
    EXPECT_FALSE(WaitForRecord(f.Path("client-started.txt"), 10000).empty());
  }
  {
    // Switched on, but the plug-in has been removed since.
    StartFixture f;
    // An empty file is enough for LoadVoiceSwitch, which does not run it. Deleting it afterwards
    // leaves the switch on with nothing to start.
    f.dir.Write("voiceplugin.exe", "");
    f.dir.Write("config/GS_CFG.ini", "[SYSTEM]\r\nVoiceSwitchStatus=1\r\n");
    f.flows->LoadVoiceSwitch();
    unlink(f.Path("voiceplugin.exe").c_str());
    WriteRecorder(f.Path("resource/common/client.ocx"), f.Path("client-started.txt"));
    // Called directly because _RunGame hides this failure: it still returns true and starts the
    // client.
    EXPECT_FALSE(f.flows->StartVoicePlugin());
    ASSERT_TRUE(f.flows->_RunGame());
    EXPECT_FALSE(WaitForRecord(f.Path("client-started.txt"), 10000).empty());
  }
}

TEST(VoiceSwitchTest, LoadAndToggle) {
  struct Case {
    bool plugin;
    const char* settings;  // null: no "config//GS_CFG.ini"
    bool loaded;
    const char* afterToggle;  // the file after a toggle, null when the toggle refuses
  };
  // In order: switched on, switched off with a foreign section, no settings file, and a setting of
  // 1 without the plug-in. The last one loads as off, because the missing plug-in outweighs the
  // stored 1.
  for (const Case& c : {Case{true, "[SYSTEM]\r\nVoiceSwitchStatus=1\r\n", true, "VoiceSwitchStatus=0"},
                        Case{true, "[SYSTEM]\r\nVoiceSwitchStatus=0\r\n[Other]\r\nx=1\r\n", false, "VoiceSwitchStatus=1"},
                        Case{true, nullptr, false, "VoiceSwitchStatus=1"},
                        Case{false, "[SYSTEM]\r\nVoiceSwitchStatus=1\r\n", false, nullptr}}) {
    StartFixture f;
    if (c.plugin) f.dir.Write("voiceplugin.exe", "");
    if (c.settings) f.dir.Write("config/GS_CFG.ini", c.settings);
    f.flows->LoadVoiceSwitch();
    EXPECT_EQ(f.flows->voiceSwitch(), c.loaded) << c.settings;
    f.flows->ToggleVoiceSwitch();
    if (c.afterToggle) {
      // A toggle changes the value in memory and the file together. In the case without a file it
      // also creates config/GS_CFG.ini.
      EXPECT_EQ(f.flows->voiceSwitch(), !c.loaded);
      const std::string file = f.dir.Read("config/GS_CFG.ini");
      EXPECT_NE(file.find(c.afterToggle), std::string::npos) << file;
      if (c.settings && std::string(c.settings).find("[Other]") != std::string::npos) {
        EXPECT_NE(file.find("[Other]"), std::string::npos);  // every section is written back
      }
    } else {
      EXPECT_FALSE(f.flows->voiceSwitch());
      EXPECT_TRUE(f.view.Has(flowtest::BoxEvent(u"提示", u"您的客户端没有安装语音补丁，请到官网下载语音补丁！")));
      // A refused toggle must not touch the file, so the whole text is compared and not just the
      // one key.
      EXPECT_EQ(f.dir.Read("config/GS_CFG.ini"), c.settings);
    }
  }
}

TEST(RunGameTest, ReportsTheStartWhenAReportingHostIsSet) {
  testsupport::FakeUpdateServer server(FAKE_UPDATE_SERVER_SCRIPT, R"({"servers": [{"name": "report"}]})");
  ASSERT_TRUE(server.ready());
  LauncherSettings settings;
  // The empty second argument leaves the path off, because the launcher appends
  // "/Wenlo/marklog.php" and the query to the host itself.
  settings.reportHost = server.Url("report", "");
  StartFixture f(settings);
  WriteRecorder(f.Path("resource/common/client.ocx"), f.Path("client-started.txt"));
  ASSERT_TRUE(f.flows->_RunGame());
  // Reports are sent in the background. Without this wait the request log could be read before the
  // request has arrived.
  f.flows->reports().Wait();
  // Comparing the whole log also proves that the start is reported once and not repeated.
  EXPECT_EQ(server.Requests("report"), "/Wenlo/marklog.php?game=gm01&str=RunGame&log=5\n");
}

}  // namespace
