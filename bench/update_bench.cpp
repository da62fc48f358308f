// An update of 500 small files (1-64 KB) through the launcher's real update
// flow (the main window on a headless window whose messages this thread
// pumps, as the window's thread does) against aria2c -i fetching the same
// 500 addresses, one file at a time with up to five connections each, from
// the same nginx in the same run. Prints the wall-time ratio.
// bench-links: launcher_app tools_localservers
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "launcher/app/LauncherDlg.h"
#include "launcher/app/LauncherFlows.h"
#include "launcher/app/ServerList.h"
#include "platform/skin/skinwindow.h"
#include "platform/window/window.h"
#include "tools/localservers/LocalServers.h"

namespace {

constexpr int kFiles = 500;

// Seconds from the monotonic clock, so setting the system time during a run doesn't disturb a
// measurement. Only differences between two calls mean anything.
double Now() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec + ts.tv_nsec / 1e9;
}

// The temporary stream closes at the end of the statement, so the file is written out before the
// function returns. An existing file is replaced.
void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A file that can't be opened reads as an empty string. The update loop relies on this while it
// polls the version file.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The files (1-64 KB of pseudo-random bytes), the update server's reply
// (a static "cmp.php" that answers every query) and the list of addresses.
struct Setup {
  Setup() {
    mkdir((www.path() + "/v2").c_str(), 0755);
    // The fixed seed gives the same sizes and bytes in every run, so results can be compared.
    uint32_t x = 2024;
    std::string list;
    for (int i = 0; i < kFiles; ++i) {
      x = x * 1103515245u + 12345u;
      // The remainder is 0 to 64511, so sizes run from 1024 to 65535 bytes. The shift drops the
      // low bits, which repeat after short periods in this kind of generator.
      std::string bytes(1024 + (x >> 8) % (63 * 1024), '\0');
      for (char& c : bytes) {
        x = x * 1103515245u + 12345u;
        c = static_cast<char>(x >> 24);
      }
      char name[32];
      snprintf(name, sizeof name, "f%03d.dat", i);
      WriteBytes(www.path() + "/v2/" + name, bytes);
      const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size()));
      // The checksum is written as a signed number: 0xFFFFFFFF becomes -1.
      list += std::string("[") + name + "]\r\nsize=" + std::to_string(bytes.size()) +
              "\r\ncrc=" + std::to_string(static_cast<int32_t>(crc)) + "\r\ntype=0\r\npath=v2/" + name + "\r\n";
      addresses += nginx.Url(std::string("/v2/") + name) + "\n";
      total += bytes.size();
    }
    WriteBytes(www.path() + "/cmp.php", "result" + nginx.Url("/") + "," + list);
  }
  localservers::ScratchDir www{"tessaly-bench-www"};
  localservers::NginxServer nginx{www.path()};
  localservers::ScratchDir out{"tessaly-bench"};
  std::string addresses;
  size_t total = 0;
};

// The first call creates the files and starts the server. main makes that call before the
// benchmarks run, which keeps the cost out of both timings.
Setup& S() {
  static Setup setup;
  return setup;
}

double g_launcher = 0, g_aria = 0;

// A launcher folder with one area at version 1.0 whose server says 2.0.
std::string MakeRun(const std::string& name) {
  const std::string run = S().out.path() + "/" + name;
  // The empty entry creates the run folder itself, and parents come before children because mkdir
  // makes one level at a time.
  for (const char* d : {"", "/config", "/resource", "/resource/common"}) mkdir((run + d).c_str(), 0755);
  WriteBytes(run + "/Servers.cfg", "[Main]\r\n[Root]\r\nCount=1\r\nRoot0=Net\r\n[Parent]\r\nCount=1\r\nParent0=One\r\nRoot0=0\r\n"
                                   "[Common]\r\nVersion=1\r\nBranchCount=0\r\n"
                                   "[Area1]\r\nparent=0\r\nUpdateURL=" + S().nginx.Url("/cmp.php") + "\r\nVersion=2.0\r\n");
  WriteBytes(run + "/config/CFG.ini", "[SYSTEM]\r\n");
  WriteBytes(run + "/resource/common/GameVersion.cfg", "1.0");
  return run;
}

void BM_LauncherUpdate(benchmark::State& state) {
  for (auto _ : state) {
    const std::string run = MakeRun("launcher");
    char home[4096];
    if (!getcwd(home, sizeof home) || chdir(run.c_str()) != 0) {
      state.SkipWithError("no run folder");
      return;
    }
    // Answers every message box with OK, since nobody is there to press a button. The policy is
    // taken back after the dialog is destroyed.
    plat::SetMessageBoxPolicy([](const std::string&, const std::string&, plat::MsgBoxButtons) { return plat::kIdOk; });
    bool ok = false;
    {
      CLauncherDlg dlg;
      dlg.Create();
      // The cast is unchecked: the dialog must have created a headless window, or Pump below would
      // run on the wrong type.
      auto* window = static_cast<plat::HeadlessWindow*>(dlg.window());
      CLauncherFlows* flows = dlg.flows();
      flows->CreateServerList();
      CServerList* list = flows->serverList();
      list->SetChosenArea(list->FindArea("Area1"));
      // The clock starts after the window and server list exist, so the figure covers the update
      // alone.
      const double start = Now();
      flows->OnBtnUpd();
      // This thread is the window's: it handles the posted events as they come.
      const double deadline = start + 300;
      // The update counts as done when the version file reads 2.0. After 300 seconds the loop
      // gives up, and the second read below tells the two endings apart. With no message waiting,
      // the thread sleeps 200 microseconds instead of spinning.
      while (Now() < deadline && ReadText("resource/common/GameVersion.cfg") != "2.0") {
        if (window->Pump() == 0) usleep(200);
      }
      g_launcher = Now() - start;
      ok = ReadText("resource/common/GameVersion.cfg") == "2.0";
      flows->Stop();
    }
    plat::SetMessageBoxPolicy(nullptr);
    if (chdir(home) != 0) ok = false;
    state.SetIterationTime(g_launcher);
    if (!ok) state.SkipWithError("the update did not finish");
  }
}

void BM_Aria2cList(benchmark::State& state) {
  for (auto _ : state) {
    const std::string dir = S().out.path() + "/aria";
    mkdir(dir.c_str(), 0755);
    WriteBytes(dir + "/list.txt", S().addresses);
    const double start = Now();
    pid_t pid = fork();
    if (pid == 0) {
      freopen("/dev/null", "w", stdout);
      freopen("/dev/null", "w", stderr);
      // -j1 fetches one file at a time. -x5 and -s5 allow five connections, but with -k1M files
      // below 64 KB are too small to be split.
      execlp("aria2c", "aria2c", "-i", (dir + "/list.txt").c_str(), "-d", (dir + "/files").c_str(), "-j1", "-x5", "-s5",
             "-k1M", "--file-allocation=none", "--allow-overwrite=true", "--auto-file-renaming=false",
             "--console-log-level=error", "--summary-interval=0", static_cast<char*>(nullptr));
      // Reached only when aria2c can't be started. _exit skips the destructors and exit handlers
      // inherited from the parent, and the 127 is reported below as a failure.
      _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    g_aria = Now() - start;
    state.SetIterationTime(g_aria);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("aria2c failed");
  }
}

// One iteration each, timed by the values given to SetIterationTime.
BENCHMARK(BM_Aria2cList)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LauncherUpdate)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // The last argument 0 keeps a driver already chosen in the environment.
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  benchmark::Initialize(&argc, argv);
  if (!S().nginx.ok()) {
    std::fprintf(stderr, "nginx did not start\n");
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  // A benchmark that was filtered out leaves its time at 0, and no ratio is printed. A launcher
  // time of 5 s would show as 10 ms a file.
  if (g_aria > 0 && g_launcher > 0) {
    std::printf("update of %d small files (%zu bytes): launcher %.2f s (%.1f ms a file), aria2c -i -j1 -x5 %.2f s; "
                "ratio %.2fx (goal <= 1.50x)\n",
                kFiles, S().total, g_launcher, g_launcher * 1000 / kFiles, g_aria, g_launcher / g_aria);
  }
  benchmark::Shutdown();
  return 0;
}
