// The real launcher and the real client: START on the sample area updates it
// through the local servers and starts the client built by this project
// ("client.ocx" of the branch folder), which comes up on the launcher's files.
#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "tests/display_e2e/WorldRun.h"
#include "tests/launcher_desktop/LauncherRun.h"
#include "tests/support/BuiltProgram.h"

namespace {

namespace fs = std::filesystem;

// A process running the program with the folder as its working folder.
int FindProcess(const std::string& program, const std::string& folder) {
  DIR* proc = opendir("/proc");
  int found = -1;
  while (dirent* e = proc ? readdir(proc) : nullptr) {
    const int pid = atoi(e->d_name);
    if (pid <= 0) continue;
    char cwd[PATH_MAX] = {}, exe[PATH_MAX] = {};
    const std::string base = "/proc/" + std::to_string(pid);
    if (readlink((base + "/cwd").c_str(), cwd, sizeof cwd - 1) <= 0) continue;
    if (readlink((base + "/exe").c_str(), exe, sizeof exe - 1) <= 0) continue;
    if (folder == cwd && program == exe) found = pid;
  }
  if (proc) closedir(proc);
  return found;
}

// Finds the started client's 800 x 600 window on the display.
bool PlaceClientWindow(worldrun::Screen& s, const std::string& display) {
  return s.WaitFor([&] {
    const std::string g =
        testsupport::CommandOutput("DISPLAY=" + display + " xdotool search --name . getwindowgeometry --shell 2>/dev/null");
    const size_t gx = g.find("X="), gy = g.find("Y="), gw = g.find("WIDTH=800");
    if (gx == std::string::npos || gy == std::string::npos || gw == std::string::npos) return false;
    s.wx = std::atoi(g.c_str() + gx + 2), s.wy = std::atoi(g.c_str() + gy + 2);
    return true;
  }, 30000);
}

// The sample forms' places, as the world tests log in: "开始" on the line
// list, the account and password boxes, "登录". False with the step that
// did not come.
bool TypeTheSampleLogin(worldrun::Screen& s, std::string* failed) {
  // A panel's violet frame (150, 120, 200) at its top left corner.
  auto panel = [&](int x, int y) {
    const worldrun::Rgb p = s.At(x + 1, y + 1);
    return std::abs(p.r - 150) < 12 && std::abs(p.g - 120) < 12 && std::abs(p.b - 200) < 12;
  };
  if (!s.WaitFor([&] { return panel(40, 60); }, 30000)) return *failed = "no line list", false;
  // "开始" until the login panel shows (the list may show before it takes clicks).
  bool login = false;
  for (int i = 0; i < 5 && !login; ++i) {
    s.Click(40 + 12 + 20, 60 + 328 + 10);
    login = s.WaitFor([&] { return panel(20, 440); }, 3000);
  }
  if (!login) return *failed = "no login panel", false;
  // Each field takes the keys once the client has put its caret there: a
  // key sent with the click can reach the field that still has the focus.
  auto typeInto = [&](int y, const char* text) {
    const bool shot = s.Shot();
    const worldrun::Rgb was = s.Mean(20 + 60, y, 120, 16);
    s.Click(20 + 60 + 20, y + 8);
    if (shot) s.WaitForChange(20 + 60, y, 120, 16, was, 3000);
    s.Run(std::string("xdotool type --delay 40 ") + text);
  };
  typeInto(440 + 10, "demo");
  typeInto(440 + 34, "demo1234");
  s.Click(20 + 222 + 20, 440 + 10 + 10);
  return true;
}

// A failed test keeps the client's last picture as an artifact.
struct KeepClientShot {
  worldrun::Screen& s;
  ~KeepClientShot() {
    if (::testing::Test::HasFailure() && s.Shot()) worldrun::KeepShotOfFailure(s);
  }
};

// Double-clicks the first character of the list until the server tells
// (entered) that it entered the world.
bool EnterFirstCharacter(worldrun::Screen& s, const std::function<bool()>& entered) {
  for (int i = 0; i < 6; ++i) {
    s.Click(120 + 8 + 100, 60 + 28 + 30, 2);
    if (entered()) return true;
  }
  return false;
}

// Ends a process the test found (the started client) when the test ends.
struct KillOnExit {
  int pid;
  ~KillOnExit() { testsupport::KillAndWait(pid); }
};

TEST(LauncherWithClient, StartUpdatesTheSampleAreaAndTheBuiltClientComesUp) {
  launcherscreen::LauncherRun r;
  ASSERT_TRUE(r.ok && r.xvfb.ok());
  fs::create_symlink(CLIENT_PROGRAM, r.run / "resource" / "common" / "client.ocx");
  auto launcher = r.Start();
  plat::Canvas shot;
  plat::Rect green;
  ASSERT_TRUE(r.WaitForWindow(&shot, &green)) << launcher->Stderr();
  ASSERT_TRUE(r.ClickStart());
  ASSERT_EQ(launcher->Wait(30000), 0) << launcher->Stderr();
  EXPECT_EQ(launcherscreen::ReadFile(r.run / "resource/common/GameVersion.cfg"), "1.0.1");
  // The client mounts the packs the launcher listed and comes up.
  EXPECT_TRUE(launcher->WaitForText("system.log", "load 'datapak.lst' successful.", 30000))
      << launcherscreen::ReadFile(r.run / "system.log");
  const int pid = FindProcess(fs::canonical(CLIENT_PROGRAM).string(), fs::canonical(r.run).string());
  ASSERT_GT(pid, 0);
  // Started and up is all this test asks; the client's own close is tested
  // by its own tests.
  testsupport::KillAndWait(pid);
}

// The launcher demo as a player meets it: the sample world's line runs,
// START updates the area and starts the client, and the started client
// logs in with the sample account ("demo", "demo1234") by clicks and typed
// text, up to the entered world (64/0 at the server). Half a minute or more:
// the launcher's start-up and update, then the client's start-up and login.
TEST(LauncherWithClient, TheStartedClientLogsInWithTheSampleAccount) {
  launcherscreen::LauncherRun r;
  ASSERT_TRUE(r.ok && r.xvfb.ok());
  gamepeer::GamePeer peer;
  ASSERT_TRUE(peer.Start());
  gamepeer::WorldPeer world(&peer);
  world.AddAccount({"demo", "demo1234", 1001, {{7, "\xD3\xC2\xD5\xDF", 1, 0, 12, 1, 1, 4000, 0}}});
  volatile bool stop = false;
  std::thread server([&] { world.Run(&stop); });
  struct Join {
    volatile bool& stop;
    std::thread& server;
    ~Join() { stop = true, server.join(); }
  } join{stop, server};
  // The sample's first line is this server.
  std::string cfg = launcherscreen::ReadFile(r.run / "Servers.cfg");
  const size_t at = cfg.find("Port0=17301");
  ASSERT_NE(at, std::string::npos);
  cfg.replace(at, 11, "Port0=" + std::to_string(peer.port()));
  std::ofstream(r.run / "Servers.cfg", std::ios::binary) << cfg;
  fs::create_symlink(CLIENT_PROGRAM, r.run / "resource" / "common" / "client.ocx");
  // The client inherits the launcher's environment: its window on this X server.
  testsupport::ChildProcess launcher(LAUNCHER_PROGRAM, r.run.string(),
                                     {"DISPLAY=" + r.xvfb.display(), "PLAT_MESSAGEBOX_ANSWER=ok", "SDL_VIDEODRIVER=x11",
                                      "SDL_AUDIODRIVER=dummy"});
  plat::Canvas shot;
  plat::Rect green;
  ASSERT_TRUE(r.WaitForWindow(&shot, &green)) << launcher.Stderr();
  ASSERT_TRUE(r.ClickStart());
  ASSERT_EQ(launcher.Wait(30000), 0) << launcher.Stderr();
  const std::string folder = fs::canonical(r.run).string(), program = fs::canonical(CLIENT_PROGRAM).string();
  // The started client's log tells when its window is made.
  ASSERT_TRUE(launcher.WaitForText("system.log", "create window end.", 30000)) << "no client started";
  const int pid = FindProcess(program, folder);
  ASSERT_GT(pid, 0) << "no client running";
  const KillOnExit end{pid};

  // The client's window: 800 x 600 somewhere on the screen.
  worldrun::Screen s(r.xvfb.display());
  ASSERT_TRUE(PlaceClientWindow(s, r.xvfb.display())) << "no client window";
  const KeepClientShot keep{s};
  std::string failed;
  ASSERT_TRUE(TypeTheSampleLogin(s, &failed)) << failed;
  ASSERT_TRUE(peer.WaitForFrame(64, 4, 15000)) << "the sample account did not log in";
  EXPECT_TRUE(EnterFirstCharacter(s, [&] { return peer.WaitForFrame(64, 0, 5000); }))
      << "the character did not enter the world";
}

// Two neighbouring ports free on 127.0.0.1 for TCP and UDP: the demo's two
// game lines and their load probes (a line's port + 1 over UDP).
int FreeLinePorts() {
  for (int tries = 0; tries < 200; ++tries) {
    const int base = 21000 + (getpid() * 7 + tries * 131) % 20000;
    bool free = true;
    for (int k = 0; k < 3 && free; ++k)
      for (int type : {SOCK_STREAM, SOCK_DGRAM}) {
        if (k == 2 && type == SOCK_STREAM) continue;
        const int fd = socket(AF_INET, type, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<uint16_t>(base + k));
        free = free && fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        if (fd >= 0) close(fd);
      }
    if (free) return base;
  }
  return -1;
}

bool Listening(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  const bool up = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  close(fd);
  return up;
}

// "scripts/demo launcher" as the README runs it: the script starts the local
// update servers and the sample world's two lines, then the launcher; START
// updates the area, starts the client and closes the launcher. The lines
// stay up while that client runs: it logs in with the sample account and
// enters the world after the launcher has gone, and once the client ends the
// script stops its servers. A minute or more: the sample data, the
// launcher's start-up and update, the client's start-up and login.
TEST(LauncherWithClient, TheDemoScriptsStartedClientLogsInAfterTheLauncherHasExited) {
  localservers::ScratchDir scratch{"tessaly-demo-launcher"};
  testsupport::Xvfb xvfb;
  ASSERT_TRUE(xvfb.ok());
  const fs::path top = scratch.path(), run = top / "run";
  const int line1 = FreeLinePorts();
  ASSERT_GT(line1, 0);
  // The script with its argument, as one program.
  const fs::path wrapper = top / "demo-launcher";
  std::ofstream(wrapper) << "#!/bin/sh\nexec \"" << DEMO_SCRIPT << "\" launcher\n";
  chmod(wrapper.c_str(), 0755);
  testsupport::ChildProcess demo(wrapper.string(), top.string(),
                                 {"DISPLAY=" + xvfb.display(), "RUN_DIR=" + run.string(), "DEMO_BUILD=" + testsupport::BuildFolder(),
                                  "DEMO_RATE=0", "DEMO_LINE_PORT=" + std::to_string(line1),
                                  "PLAT_MESSAGEBOX_ANSWER=ok", "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy"});
  // On a failure the script is asked to end (its exit trap stops the servers).
  struct Stop {
    testsupport::ChildProcess& demo;
    ~Stop() {
      demo.Signal(SIGTERM);
      demo.Wait(20000);
    }
  } stopDemo{demo};
  // The demo's home page (#203040) fills the launcher's web view once its start-up is over.
  plat::Canvas shot;
  plat::Rect home;
  ASSERT_TRUE(launcherscreen::WaitForPage(xvfb.display(), plat::Rgb(0x20, 0x30, 0x40), &shot, &home, 150000))
      << demo.Stderr();
  const std::string folder = fs::canonical(run).string();
  const int launcher = FindProcess(fs::canonical(LAUNCHER_PROGRAM).string(), folder);
  ASSERT_GT(launcher, 0) << "no launcher running";
  ASSERT_TRUE(launcherscreen::ClickAt(xvfb.display(), launcherscreen::kLeft + 615 + 90, launcherscreen::kTop + 558 + 32));
  // START closes the launcher once the client is started.
  ASSERT_TRUE(testsupport::WaitForExit(launcher, 30000)) << "the launcher did not close";
  ASSERT_TRUE(demo.WaitForText("run/system.log", "create window end.", 30000)) << "no client started";
  const int client = FindProcess(fs::canonical(CLIENT_PROGRAM).string(), folder);
  ASSERT_GT(client, 0) << "no client running";
  const KillOnExit end{client};
  worldrun::Screen s(xvfb.display());
  ASSERT_TRUE(PlaceClientWindow(s, xvfb.display())) << "no client window";
  const KeepClientShot keep{s};
  // The line list's load comes from the script's lines: neither shows "(未开放)".
  std::string failed;
  ASSERT_TRUE(TypeTheSampleLogin(s, &failed)) << failed;
  // The first line's server writes what it is asked to "line1.log".
  ASSERT_TRUE(demo.WaitForText("run/line1.log", "login demo", 15000))
      << "the sample account did not log in: " << launcherscreen::ReadFile(run / "line1.log");
  EXPECT_TRUE(EnterFirstCharacter(s, [&] { return demo.WaitForText("run/line1.log", "entered 7", 5000); }))
      << "the character did not enter the world: " << launcherscreen::ReadFile(run / "line1.log");
  EXPECT_TRUE(Listening(line1) && Listening(line1 + 1)) << "the lines stopped while the client runs";
  // The client ends: the script stops its servers and ends too.
  kill(client, SIGKILL);
  EXPECT_EQ(demo.Wait(30000), 0) << demo.Stderr();
  EXPECT_FALSE(Listening(line1) || Listening(line1 + 1)) << "the lines outlive the demo";
}

}  // namespace
