// The real client program in sample run folders, headless.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/support/BuiltProgram.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ChildProcess;

class RunFolder {
 public:
  RunFolder() {
    char tmpl[] = "/tmp/tessaly-run-XXXXXX";
    path_ = mkdtemp(tmpl);
    std::string cmd = std::string(SAMPLEDATA_PROGRAM) + " " + path_;
    EXPECT_EQ(std::system(cmd.c_str()), 0);
  }
  ~RunFolder() { fs::remove_all(path_); }
  const std::string& path() const { return path_; }
  std::string Read(const std::string& rel) const {
    std::ifstream in(path_ + "/" + rel, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  void Write(const std::string& rel, const std::string& text) const { std::ofstream(path_ + "/" + rel) << text; }
  // "system.log" without its time stamps and without slow-frame lines.
  std::vector<std::string> SystemLogLines() const {
    std::vector<std::string> lines;
    std::istringstream in(Read("system.log"));
    std::string line;
    while (std::getline(in, line)) {
      if (line.size() > 20) line = line.substr(20);  // "YYYY-MM-DD hh:mm:ss "
      if (line.size() >= 3 && line.compare(line.size() - 3, 3, " ms") == 0) continue;
      if (line.rfind("LoadFile file: ", 0) == 0 || line.rfind("_GetSound file: ", 0) == 0 ||
          line.rfind("_Play file: ", 0) == 0)
        continue;  // the sound engine's lines (tested with the sounds)
      lines.push_back(line);
    }
    return lines;
  }

 private:
  std::string path_;
};

std::unique_ptr<ChildProcess> StartClient(const RunFolder& run, const char* answer) {
  return std::make_unique<ChildProcess>(CLIENT_PROGRAM, run.path(),
                                        std::vector<std::string>{std::string("PLAT_MESSAGEBOX_ANSWER=") + answer});
}

const std::vector<std::string> kStartLines = {
    "create window end.", "install except handle end.", "file init end.", "load 'datapak.lst' successful.",
    "create log and add path end.", "init lua system end.", "set game area version end.", "coinitialize.",
    "start music thread end.", "sound3d init end.", "music init end.", "load itemexpextendconfig end.",
    "load videomodeconfig end.", "load system setting end.", "set chunk init end.", "snd init end.",
    "input init end.", "create tcp client end.", "udp host start begin 1.", "udp host start begin 2.",
    "udp host start begin 3.", "udp host start begin 4.", "udp host start begin 6.", "udp host start begin 7.",
    "udp host start end.", "load hotkeyconfig end.", "load gameconfig end.", "create character end.",
    "alloc input end.", "create keyboard ctrl end.", "load blank bmp end.", "init cursor end.",
    "init mouse data event end.", "init pathworldread end.", "first frame presented.",
};

// A quit takes well under a second; a wait for the line pings' answers would
// take up to ten. The sanitizer build's teardown (its shadow memory, every
// free checked) on a busy machine has been seen at 1.4 s, so it gets three.
#if defined(__SANITIZE_ADDRESS__)
constexpr long kQuitMs = 3000;
#else
constexpr long kQuitMs = 1000;
#endif

TEST(Client, StartsRunsTheStagesAndQuitsThroughTheLogoStage) {
  RunFolder run;
  auto client = StartClient(run, "yes");
  // The logo stage hands over to the login stage once the loader is done.
  ASSERT_TRUE(client->WaitForText("system.log", "first frame presented.", 30000)) << client->Stderr();
  const auto asked = std::chrono::steady_clock::now();
  client->Signal(SIGINT);  // Ctrl+C: the close question, answered by the setting
  EXPECT_EQ(client->Wait(30000), 0) << client->Stderr();
  // Quitting from the login screen does not wait for the line pings' answers.
  EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - asked).count(),
            kQuitMs);
  EXPECT_EQ(run.SystemLogLines(), kStartLines);
  std::string err = client->Stderr();
  EXPECT_NE(err.find("message box: 提示: 退出游戏? -> yes\n"), std::string::npos) << err;
  EXPECT_NE(err.find("1===================:"), std::string::npos) << err;
  EXPECT_NE(err.find("data tables: 20 skills, 14 quests, 3 object types, 4 monster types, 2 NPC types, 1 chunk types\n"),
            std::string::npos)
      << err;
  EXPECT_TRUE(fs::is_directory(run.path() + "/Errors"));
}

TEST(Client, AnsweringNoKeepsTheGameRunning) {
  RunFolder run;
  auto client = StartClient(run, "no");
  ASSERT_TRUE(client->WaitForText("system.log", "first frame presented.", 30000)) << client->Stderr();
  client->Signal(SIGINT);
  ASSERT_TRUE(client->WaitForText("", "-> no\n", 10000)) << client->Stderr();
  EXPECT_EQ(client->Wait(500), -1);  // still running
  client->Signal(SIGTERM);
}

// SIGTERM ends the program at once without asking, through the same
// shutdown as the close: "system.log" holds the same lines, closed. With no
// one to answer (no setting, no desktop), Ctrl+C ends it the same way.
TEST(Client, TerminationSignalsEndTheProgramWithinASecond) {
  for (int signal : {SIGTERM, SIGINT}) {
    RunFolder run;
    ChildProcess client(CLIENT_PROGRAM, run.path(), {"SDL_VIDEODRIVER=dummy"});
    ASSERT_TRUE(client.WaitForText("system.log", "first frame presented.", 30000)) << client.Stderr();
    const auto sent = std::chrono::steady_clock::now();
    client.Signal(signal);
    EXPECT_EQ(client.Wait(30000), 0) << signal << client.Stderr();
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - sent).count();
    EXPECT_LT(ms, kQuitMs) << signal;
    EXPECT_EQ(client.Stderr().find("退出游戏?"), std::string::npos) << signal << client.Stderr();
    EXPECT_EQ(run.SystemLogLines(), kStartLines) << signal;
  }
}

TEST(Client, MissingVideoModesStopTheStart) {
  RunFolder run;
  fs::remove(run.path() + "/datapak.lst");  // no packs (not an error): the sample data lives in data.pak
  auto client = StartClient(run, "ok");
  EXPECT_EQ(client->Wait(30000), 1);
  EXPECT_NE(client->Stderr().find("message box: error: videomodeconfig.ini not found. -> ok\n"), std::string::npos)
      << client->Stderr();
  std::vector<std::string> lines = run.SystemLogLines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "load itemexpextendconfig end.");
  EXPECT_NE(std::find(lines.begin(), lines.end(), "load 'datapak.lst' successful."), lines.end());
}

TEST(Client, MissingPackStopsTheStart) {
  RunFolder run;
  run.Write("datapak.lst", "data.pak\n\nmissing.pak\n");
  auto client = StartClient(run, "ok");
  EXPECT_EQ(client->Wait(30000), 1);
  EXPECT_NE(client->Stderr().find("message box: 错误: 找不到数据包missing.pak -> ok\n"), std::string::npos)
      << client->Stderr();
  EXPECT_EQ(run.SystemLogLines().back(), "load 'datapak.lst' failed.");
}

// Runs the client with a stand-in for the desktop's URL opener that records
// its arguments, until the close is answered.
std::string ExitPageOpened(const char* exitUrl) {
  RunFolder run;
  run.Write("Servers.cfg", std::string("[Main]\nAreaVersion=0\nExitGameUrl=") + exitUrl + "\n");
  fs::create_directories(run.path() + "/bin");
  run.Write("bin/xdg-open", "#!/bin/sh\necho \"$#:$1\" >> \"$OPENED\"\n");
  fs::permissions(run.path() + "/bin/xdg-open", fs::perms::owner_all);
  std::string opened = run.path() + "/opened";
  ChildProcess client(CLIENT_PROGRAM, run.path(),
                      {"PLAT_MESSAGEBOX_ANSWER=yes", "OPENED=" + opened,
                       "PATH=" + run.path() + "/bin:" + std::getenv("PATH")});
  EXPECT_TRUE(client.WaitForText("system.log", "first frame presented.", 30000)) << client.Stderr();
  client.Signal(SIGTERM);
  EXPECT_EQ(client.Wait(30000), 0) << client.Stderr();
  for (int i = 0; i < 100 && !fs::exists(opened); ++i) usleep(20000);
  return run.Read("opened");
}

TEST(Client, OpensTheExitPageAfterShutdown) {
  EXPECT_EQ(ExitPageOpened("https://example.invalid/bye?a=1&b=2"), "1:https://example.invalid/bye?a=1&b=2\n");
  EXPECT_EQ(ExitPageOpened("abcd"), "");
}

// The real instance limit: six clients in a PID namespace of their own, so
// the count sees every client there, unscoped, and no client of another test.
// Six starts take a minute under the sanitizers on two cores, minutes on a
// loaded machine.
TEST(Client, FiveCopiesRunTheSixthIsRefused) {
  std::string unshare;
  for (const char* form : {"unshare --pid --fork --mount-proc", "unshare --user --map-root-user --pid --fork --mount-proc"}) {
    if (std::system((std::string(form) + " true >/dev/null 2>&1").c_str()) == 0) {
      unshare = form;
      break;
    }
  }
  if (unshare.empty()) GTEST_SKIP() << "no PID namespace can be made here (it needs root or user namespaces)";
  std::vector<std::unique_ptr<RunFolder>> runs;
  for (int i = 0; i < 6; ++i) runs.push_back(std::make_unique<RunFolder>());
  const RunFolder& sixth = *runs.back();
  // Each copy counts the copies before it: it must start. Then the sixth is
  // refused, and the five end on SIGTERM.
  std::string script = "client='" + std::string(CLIENT_PROGRAM) + "'\n";
  for (int i = 0; i < 5; ++i) {
    const std::string dir = runs[i]->path();
    script += "(cd '" + dir + "' && PLAT_MESSAGEBOX_ANSWER=yes exec \"$client\" 2>stderr) &\n"
              "pids=\"${pids:-} $!\"\n"
              "grep -q -m1 'first frame presented.' <(timeout 60 tail -n +1 -F '" + dir + "/system.log' 2>/dev/null) ||\n"
              "  { echo 'copy " + std::to_string(i + 1) + " did not start' >&2; kill $pids; exit 3; }\n";
  }
  script += "(cd '" + sixth.path() + "' && PLAT_MESSAGEBOX_ANSWER=ok \"$client\" 2>stderr); echo $? > '" + sixth.path() +
            "/code'\n"
            "kill -TERM $pids; for p in $pids; do wait $p; echo $? >> '" + sixth.path() + "/codes'; done\n";
  sixth.Write("five.sh", script);
  sixth.Write("run.sh", "#!/bin/sh\nexec " + unshare + " /bin/bash \"$(dirname \"$0\")/five.sh\"\n");
  fs::permissions(sixth.path() + "/run.sh", fs::perms::owner_all);
  ChildProcess namespaced(sixth.path() + "/run.sh", sixth.path(), {"PLAT_PROCESS_SCOPE="});
  ASSERT_EQ(namespaced.Wait(500000), 0) << namespaced.Stderr();
  EXPECT_EQ(sixth.Read("code"), "1\n");
  EXPECT_NE(sixth.Read("stderr").find("message box: 提示: 游戏客户端打开过多，请关闭过多的客户端再重新开始游戏！ -> ok"),
            std::string::npos)
      << sixth.Read("stderr");
  EXPECT_EQ(sixth.Read("codes"), "0\n0\n0\n0\n0\n");
}

}  // namespace

// A pack whose directory lies outside the file is damaged, not missing; a
// damaged "data" pack asks for a reinstall, any other for the repair button,
// and both are reported to the address of "ReportURL".
TEST(Client, DamagedPackStopsTheStartWithItsOwnReport) {
  struct Case {
    const char* pack;
    const char* box;
    const char* opened;
  } cases[] = {
      {"data.pak", "数据包data.pak已损坏, 请重新安装客户端！", "1:https://report.invalid/r?ID=0&Desc=data.pak\n"},
      {"extra.pak", "数据包extra.pak已损坏, 请重启游戏点击“游戏修复”按钮修复客户端！",
       "1:https://report.invalid/r?ID=1&Desc=extra.pak\n"},
  };
  for (const Case& c : cases) {
    RunFolder run;
    run.Write("Servers.cfg", "[Main]\nAreaVersion=0\nReportURL=https://report.invalid/r\n");
    run.Write("datapak.lst", std::string("data.pak\n") + (std::string(c.pack) == "data.pak" ? "" : "extra.pak\n"));
    std::string bytes = run.Read("data.pak");
    if (std::string(c.pack) == "data.pak") {
      bytes[bytes.size() - 1] = '\x7F';  // the directory offset now lies far past the end
      run.Write("data.pak", bytes);
    } else {
      run.Write("extra.pak", "short");
    }
    fs::create_directories(run.path() + "/bin");
    run.Write("bin/xdg-open", "#!/bin/sh\necho \"$#:$1\" >> \"$OPENED\"\n");
    fs::permissions(run.path() + "/bin/xdg-open", fs::perms::owner_all);
    std::string opened = run.path() + "/opened";
    ChildProcess client(CLIENT_PROGRAM, run.path(),
                        {"PLAT_MESSAGEBOX_ANSWER=ok", "OPENED=" + opened,
                         "PATH=" + run.path() + "/bin:" + std::getenv("PATH")});
    EXPECT_EQ(client.Wait(30000), 1);
    const std::string box = std::string("message box: 错误: ") + c.box + " -> ok\n";
    EXPECT_NE(client.Stderr().find(box), std::string::npos) << client.Stderr();
    EXPECT_EQ(run.SystemLogLines().back(), "file init end.");
    // The report opens in a process of its own: under load it may write
    // well after the client has gone.
    for (int i = 0; i < 1500 && run.Read("opened").empty(); ++i) usleep(20000);
    EXPECT_EQ(run.Read("opened"), c.opened);
  }
}

// Damaged data files of the start-up: each is refused with one message that
// names it (and never shows its bytes), or the game starts normally; none
// crashes. A client start a case, four at a time (the instance limit is
// five), several seconds each.
TEST(Client, DamagedDataFilesAreRefusedByNameOrStartNormally) {
  static const char kGarbage[] = "\x01\xFF\x7F garbage \xFE\x80\x9A\x02\x03 \x1B[2J";
  const std::string garbage(kGarbage, sizeof kGarbage - 1);
  std::string randomBytes;
  for (int i = 0; i < 4096; ++i) randomBytes.push_back(static_cast<char>((i * 2654435761u) >> 13));
  // A chunk list entry whose box values overflow any sum of them.
  std::string chunks(4, '\0');
  for (int i = 0; i < 11; ++i) chunks += std::string(i == 0 ? "\x01\0\0\0" : "\xFF\xFF\xFF\x7F", 4);
  chunks += std::string("\x01\0\0\0\x01\0\0\0\x10\0\0\0\x10\0\0\0", 16);
  struct Case {
    const char* file;  // relative to the run folder
    std::string contents;
    const char* refusal;  // the message box, or null when the game starts
  } cases[] = {
      {"ChunkList.lst", chunks, "文件ChunkList.lst已损坏, 请重新安装客户端！"},
      {"ChunkList.lst", randomBytes, "文件ChunkList.lst已损坏, 请重新安装客户端！"},
      {"Interface.IFP", "", "文件Interface.IFP已损坏, 请重新安装客户端！"},
      {"Interface.IFP", randomBytes, "文件Interface.IFP已损坏, 请重新安装客户端！"},
      {"data/videomodeconfig.ini", randomBytes, "文件videomodeconfig.ini已损坏, 请重新安装客户端！"},
      {"data/videomodeconfig.ini", "[VideoMode1]\nWidth=-800\nHeight=99999999\n",
       "文件videomodeconfig.ini已损坏, 请重新安装客户端！"},
      {"datapak.lst", garbage + "\n", "文件datapak.lst已损坏, 请重新安装客户端！"},
      {"datapak.lst", "data.pak\n..\\..\\elsewhere.pak\n", "文件datapak.lst已损坏, 请重新安装客户端！"},
      {"object/objlist.lst", randomBytes, nullptr},
      {"Tile/TileInfo.lst", randomBytes, nullptr},
      {"middle.fnt", randomBytes, nullptr},
      {"title/logo.jpg", randomBytes, nullptr},
      {"data/logo_pic/LoadingBar.spr", randomBytes, nullptr},
      {"config/CFG.ini", randomBytes, nullptr},
  };
  constexpr size_t kAtOnce = 4;
  for (size_t first = 0; first < std::size(cases); first += kAtOnce) {
    std::vector<std::unique_ptr<RunFolder>> runs;
    std::vector<std::unique_ptr<ChildProcess>> clients;
    size_t end = std::min(first + kAtOnce, std::size(cases));
    for (size_t i = first; i < end; ++i) {
      const Case& c = cases[i];
      runs.push_back(std::make_unique<RunFolder>());
      const std::string path = runs.back()->path() + "/" + c.file;
      fs::create_directories(fs::path(path).parent_path());
      std::ofstream(path, std::ios::binary | std::ios::trunc) << c.contents;
      clients.push_back(StartClient(*runs.back(), c.refusal ? "ok" : "yes"));
    }
    for (size_t i = first; i < end; ++i) {
      const Case& c = cases[i];
      ChildProcess& client = *clients[i - first];
      SCOPED_TRACE(c.file);
      if (c.refusal) {
        int code = client.Wait(60000);
        EXPECT_TRUE(code == 0 || code == 1) << "exit " << code << "\n" << client.Stderr();
        std::string err = client.Stderr();
        EXPECT_NE(err.find(std::string("message box: 错误: ") + c.refusal + " -> ok\n"), std::string::npos) << err;
        EXPECT_EQ(err.find("garbage"), std::string::npos) << "the file's bytes were shown";
      } else {
        EXPECT_TRUE(client.WaitForText("system.log", "first frame presented.", 60000)) << client.Stderr();
        client.Signal(SIGTERM);
        EXPECT_EQ(client.Wait(30000), 0) << client.Stderr();
        EXPECT_EQ(client.Stderr().find("已损坏"), std::string::npos) << client.Stderr();
      }
    }
  }
}
