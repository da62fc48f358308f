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
#include <string>

#include "tests/launcher_desktop/LauncherRun.h"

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
  bool up = false;
  for (int waited = 0; waited < 30000 && !up; waited += 50) {
    up = launcherscreen::ReadFile(r.run / "system.log").find("load 'datapak.lst' successful.") != std::string::npos;
    if (!up) usleep(50000);
  }
  EXPECT_TRUE(up) << launcherscreen::ReadFile(r.run / "system.log");
  const int pid = FindProcess(fs::canonical(CLIENT_PROGRAM).string(), fs::canonical(r.run).string());
  ASSERT_GT(pid, 0);
  // Started and up is all this test asks; the client's own close is tested
  // by its own tests.
  kill(pid, SIGKILL);
  for (int i = 0; i < 100 && fs::exists("/proc/" + std::to_string(pid)); ++i) usleep(20000);
}

}  // namespace
