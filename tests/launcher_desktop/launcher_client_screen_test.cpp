// The real launcher and the real client: START on the sample area updates it
// through the local servers and starts the client built by this project
// ("client.ocx" of the branch folder), which comes up on the launcher's files.
#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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
  kill(pid, SIGKILL);
  for (int i = 0; i < 100 && fs::exists("/proc/" + std::to_string(pid)); ++i) usleep(20000);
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
  struct Kill {
    int pid;
    ~Kill() {
      kill(pid, SIGKILL);
      for (int i = 0; i < 100 && fs::exists("/proc/" + std::to_string(pid)); ++i) usleep(20000);
    }
  } end{pid};

  // The client's window: 800 x 600 somewhere on the screen.
  worldrun::Screen s(r.xvfb.display());
  const bool placed = s.WaitFor([&] {
    const std::string g = testsupport::CommandOutput("DISPLAY=" + r.xvfb.display() +
                                                     " xdotool search --name . getwindowgeometry --shell 2>/dev/null");
    const size_t gx = g.find("X="), gy = g.find("Y="), gw = g.find("WIDTH=800");
    if (gx == std::string::npos || gy == std::string::npos || gw == std::string::npos) return false;
    s.wx = std::atoi(g.c_str() + gx + 2), s.wy = std::atoi(g.c_str() + gy + 2);
    return true;
  }, 30000);
  ASSERT_TRUE(placed) << "no client window";
  // A failure keeps the client's last picture as an artifact.
  struct Keep {
    worldrun::Screen& s;
    ~Keep() {
      if (!::testing::Test::HasFailure()) return;
      std::error_code ec;
      fs::create_directories("artifacts", ec);
      s.Shot();
      s.Save("artifacts/LauncherWithClient.TheStartedClientLogsInWithTheSampleAccount.png");
    }
  } keep{s};
  // The sample forms' places, as the world tests log in: "开始" on the
  // line list, the account and password boxes, "登录", the first character.
  // A panel's violet frame (150, 120, 200) at its top left corner.
  auto panel = [&](int x, int y) {
    const worldrun::Rgb p = s.At(x + 1, y + 1);
    return std::abs(p.r - 150) < 12 && std::abs(p.g - 120) < 12 && std::abs(p.b - 200) < 12;
  };
  ASSERT_TRUE(s.WaitFor([&] { return panel(40, 60); }, 30000)) << "no line list";
  // "开始" until the login panel shows (the list may show before it takes clicks).
  bool login = false;
  for (int i = 0; i < 5 && !login; ++i) {
    s.Click(40 + 12 + 20, 60 + 328 + 10);
    login = s.WaitFor([&] { return panel(20, 440); }, 3000);
  }
  ASSERT_TRUE(login) << "no login panel";
  s.Click(20 + 60 + 20, 440 + 10 + 8);
  s.Run("xdotool type --delay 40 demo");
  s.Click(20 + 60 + 20, 440 + 34 + 8);
  s.Run("xdotool type --delay 40 demo1234");
  s.Click(20 + 222 + 20, 440 + 10 + 10);
  ASSERT_TRUE(peer.WaitForFrame(64, 4, 15000)) << "the sample account did not log in";
  bool entered = false;
  for (int i = 0; i < 6 && !entered; ++i) {
    s.Click(120 + 8 + 100, 60 + 28 + 30, 2);
    entered = peer.WaitForFrame(64, 0, 5000);
  }
  EXPECT_TRUE(entered) << "the character did not enter the world";
}

}  // namespace
