// START's last step with the real client: the launcher writes the client's
// files in a sample run folder and starts the client built by this project,
// placed in the branch folder as "client.ocx".
#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "launcher/app/LauncherFlows.h"
#include "launcher/app/ServerList.h"
#include "tests/launcher_flows/FlowsSupport.h"
#include "tests/support/BuiltProgram.h"

namespace {

// The process started with the folder as its working folder.
int FindChildIn(const std::string& folder) {
  DIR* proc = opendir("/proc");
  int found = -1;
  while (dirent* e = proc ? readdir(proc) : nullptr) {
    const int pid = atoi(e->d_name);
    if (pid <= 0) continue;
    char cwd[PATH_MAX] = {};
    const std::string link = "/proc/" + std::to_string(pid) + "/cwd";
    const ssize_t n = readlink(link.c_str(), cwd, sizeof cwd - 1);
    if (n > 0 && folder == cwd && pid != getpid()) found = pid;
  }
  if (proc) closedir(proc);
  return found;
}

TEST(ClientStartTest, StartsTheBuiltClientFromTheBranchFolderOfASampleRunFolder) {
  // The client started in process inherits this scope: it counts only the
  // clients of this test as running copies.
  setenv("PLAT_PROCESS_SCOPE", ("test-" + std::to_string(getpid())).c_str(), 0);
  char tmpl[] = "/tmp/tessaly-launch-XXXXXX";
  const std::string run = mkdtemp(tmpl);
  ASSERT_EQ(std::system((std::string(SAMPLEDATA_PROGRAM) + " " + run).c_str()), 0);
  // The sample server list with the launcher's tree around the client's area.
  std::ofstream(run + "/Servers.cfg", std::ios::binary)
      << "[Main]\r\nAreaVersion=0\r\nExitGameUrl=\r\nReportURL=\r\n"
      << "[Root]\r\nCount=1\r\nRoot0=测试\r\n[Parent]\r\nCount=1\r\nParent0=一区\r\nRoot0=0\r\n"
      << "[Common]\r\nVersion=1\r\nBranchCount=0\r\n"
      << "[Area1]\r\nName=测试一区\r\nparent=0\r\nVersion=1\r\n";
  char previous[PATH_MAX];
  ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
  ASSERT_EQ(chdir(run.c_str()), 0);
  {
    flowtest::RecordingView view;
    CLauncherFlows flows(&view, LauncherSettings{});
    flows.CreateServerList();  // the loose packs move into "resource\common\"
    ASSERT_EQ(symlink(CLIENT_PROGRAM, (run + "/resource/common/client.ocx").c_str()), 0);
    CServerList* list = flows.serverList();
    list->SetChosenArea(list->FindArea("Area1"));
    ASSERT_TRUE(flows._RunGame());
    EXPECT_TRUE(view.Has("close"));
  }
  EXPECT_EQ(flowtest::ReadFile(run + "/area.lm"), "Area1");
  EXPECT_EQ(flowtest::ReadFile(run + "/datapak.lst"), "resource\\common\\data.pak\r\n");
  // The client mounts the packs the launcher listed and comes up.
  bool up = false;
  for (int waited = 0; waited < 30000 && !up; waited += 50) {
    up = flowtest::ReadFile(run + "/system.log").find("load 'datapak.lst' successful.") != std::string::npos;
    if (!up) usleep(50000);
  }
  EXPECT_TRUE(up) << flowtest::ReadFile(run + "/system.log");
  const int pid = FindChildIn(run);
  ASSERT_GT(pid, 0);
  // Started and up is all this test asks; the client's own close is tested
  // by its own tests.
  kill(pid, SIGKILL);
  int status = 0;
  EXPECT_EQ(waitpid(pid, &status, 0), pid);  // the launcher's child
  ASSERT_EQ(chdir(previous), 0);
  std::system(("rm -rf " + run).c_str());
}

}  // namespace
