// The download engine against aria2c and curl on the same local nginx,
// whose every connection is limited to the same rate. Prints the wall-time
// ratio against aria2c -x5 -s5, CPU seconds per GB of both, curl's
// single-connection time as a ratio, and how much a resumed download
// fetches again.
// bench-links: launcher_download tools_localservers platform_sock
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "launcher/download/DownloadEvent.h"
#include "launcher/download/DownloadModule.h"
#include "tools/localservers/LocalServers.h"

namespace {

// Downloads one file from a local, rate-limited server with the engine and with two command-line
// programs, and compares time and CPU use. Setup holds the file, its checksum, the server and the
// output folder for all of them. RunProgram measures a child process and RunEngine measures the
// engine inside this process; both return a Measure. The benchmarks leave their results in
// globals, from which main prints the ratios once all have run.
constexpr uint64_t kFileSize = 100ull * 1024 * 1024;
// At this rate one connection needs 100 / 8 = 12.5 s for the file and five need at least 2.5 s, so
// the wall time shows how well the connections are kept busy.
constexpr int kRate = 8 * 1024 * 1024;  // bytes per second per connection

struct Measure {
  double wall = 0;  // seconds
  double cpu = 0;   // seconds
  bool ok = false;
};

// The monotonic clock does not jump when the system time is set, so differences between two
// readings hold.
double Now() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec + ts.tv_nsec / 1e9;
}

double CpuOf(const rusage& r) { return r.ru_utime.tv_sec + r.ru_utime.tv_usec / 1e6 + r.ru_stime.tv_sec + r.ru_stime.tv_usec / 1e6; }

// The order of the members matters: name, nginx and crc are initialised from file, which therefore
// has to come first.
struct Setup {
  std::string file = localservers::BigFile(kFileSize);
  std::string name = file.substr(file.rfind('/') + 1);
  localservers::NginxServer nginx{file.substr(0, file.rfind('/')), localservers::NginxOptions{kRate, kRate}};
  localservers::ScratchDir out{"tessaly-bench"};
  uint32_t crc = localservers::FileCrc32(file);
};

// main makes the first call, before any benchmark runs, so creating the file, its checksum and the
// server is not measured.
Setup& S() {
  static Setup setup;
  return setup;
}

Measure RunProgram(const std::vector<std::string>& argv, const std::string& result) {
  // An earlier result is removed first, so a program that writes nothing cannot pass the checksum
  // with an old file.
  unlink(result.c_str());
  Measure m;
  const double start = Now();
  pid_t pid = fork();
  if (pid == 0) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    freopen("/dev/null", "w", stdout);
    freopen("/dev/null", "w", stderr);
    execvp(args[0], args.data());
    // Reached only when execvp fails. _exit skips the parent's exit handlers and buffered output,
    // which the child has copies of, and 127 makes the run count as failed.
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  // wait4 gives the usage of this one child, where getrusage for children would add up all that
  // ran so far.
  wait4(pid, &status, 0, &usage);
  // The clock is read before the checksum below, which would otherwise count as download time.
  m.wall = Now() - start;
  m.cpu = CpuOf(usage);
  m.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && localservers::FileCrc32(result) == S().crc;
  return m;
}

// -1 means no finish event yet and 0 counts as success. It is atomic so that Sink may set it from
// another thread while RunEngine polls.
std::atomic<int> g_finished{-1};
int Sink(const DownloadEvent* e, void*) {
  if (e->kind == DOWNLOAD_EVENT_FINISHED) g_finished = e->value;
  return 0;
}

// Runs one download in this process. With stopHalfway it stops the module once half the file has
// arrived; fetched, if given, receives the module's byte count.
Measure RunEngine(const std::string& folder, bool stopHalfway, int* fetched) {
  DownloadServerSet set;
  auto server = std::make_unique<CDownloadServer>(S().nginx.Url("/slow/"));
  server->Resolve();
  set.AddServer(std::move(server));
  set.SetCurrentFile(S().name);
  // Has to be reset before the download starts, or the polling loop would see the previous run's
  // result and end at once.
  g_finished = -1;
  SetDownloadEventSink(&Sink, nullptr);
  rusage before{}, after{};
  getrusage(RUSAGE_SELF, &before);
  const double start = Now();
  Measure m;
  {
    CDownloadModule module(&set);
    module.SetThreadCount(5);
    const std::string url = S().nginx.Url("/slow/" + S().name);
    module.Download(url.c_str(), folder.c_str(), nullptr, nullptr, nullptr, false);
    while (g_finished < 0) {
      if (stopHalfway && module.GetDownloadedBytes() >= static_cast<int>(kFileSize / 2)) {
        module.Stop();
        break;
      }
      // Five connections bring at most 40 MB a second, so a poll every 20 ms sees the halfway
      // point up to about 0.8 MB late.
      usleep(20000);
    }
    module.WaitFinished(600000);
    if (fetched) *fetched = module.GetDownloadedBytes();
  }
  // Read after the inner block has ended, so destroying the module counts as part of the download.
  m.wall = Now() - start;
  getrusage(RUSAGE_SELF, &after);
  m.cpu = CpuOf(after) - CpuOf(before);
  // A run stopped on purpose leaves an incomplete file and is not checked; a full run needs both
  // the success event and the right checksum.
  m.ok = stopHalfway || (g_finished == 0 && localservers::FileCrc32(folder + "/" + S().name) == S().crc);
  SetDownloadEventSink(nullptr, nullptr);
  return m;
}

Measure g_engine, g_aria, g_curl, g_ariaStartup;
double g_refetched = -1;

void Report(benchmark::State& state, const Measure& m) {
  state.SetIterationTime(m.wall);
  // The file is 100 / 1024 = 0.0977 GB, so 0.05 s of CPU shows as 0.512 s per GB.
  state.counters["cpu_s_per_GB"] = m.cpu / (kFileSize / 1073741824.0);
  if (!m.ok) state.SkipWithError("download failed or differs");
}

void BM_Aria2c(benchmark::State& state) {
  for (auto _ : state) {
    const std::string dir = S().out.path() + "/aria";
    mkdir(dir.c_str(), 0755);
    // -k1M: pieces of 1 MB, so that aria2c really opens its five connections.
    g_aria = RunProgram({"aria2c", "-x5", "-s5", "-k1M", "--file-allocation=none", "--allow-overwrite=true", "--auto-file-renaming=false",
                         "--console-log-level=error", "--summary-interval=0", "-d", dir, "-o", S().name, S().nginx.Url("/slow/" + S().name)},
                        dir + "/" + S().name);
    // aria2c's own start-up (the shortest of three runs that only start it)
    // is not part of the download.
    Measure startup;
    for (int i = 0; i < 3; ++i) {
      const Measure m = RunProgram({"aria2c", "--version"}, "");
      // Keeps the shortest of the three runs by wall time, together with that same run's CPU time.
      if (i == 0 || m.wall < startup.wall) startup = m;
    }
    g_ariaStartup = startup;
    g_aria.wall -= startup.wall;
    g_aria.cpu -= startup.cpu;
    Report(state, g_aria);
  }
}

void BM_Engine(benchmark::State& state) {
  for (auto _ : state) {
    const std::string dir = S().out.path() + "/engine";
    g_engine = RunEngine(dir, false, nullptr);
    Report(state, g_engine);
    unlink((dir + "/" + S().name).c_str());
  }
}

void BM_Curl(benchmark::State& state) {
  for (auto _ : state) {
    const std::string dir = S().out.path() + "/curl";
    mkdir(dir.c_str(), 0755);
    g_curl = RunProgram({"curl", "-s", "-o", dir + "/" + S().name, S().nginx.Url("/slow/" + S().name)}, dir + "/" + S().name);
    Report(state, g_curl);
  }
}

void BM_EngineResume(benchmark::State& state) {
  for (auto _ : state) {
    const std::string dir = S().out.path() + "/resume";
    int first = 0, second = 0;
    RunEngine(dir, true, &first);
    // The same folder is used again, so this run can continue from what the first one left. If
    // they fetch 51 MB and 50 MB of the 100 MB, 1 MB came twice and the share is 0.01.
    Measure m = RunEngine(dir, false, &second);
    // What the second run fetched beyond the bytes the first one had written.
    g_refetched = (static_cast<double>(first) + second - static_cast<double>(kFileSize)) / kFileSize;
    Report(state, m);
    state.counters["refetched_pct"] = g_refetched * 100;
  }
}

// Each benchmark does one download and hands over its own wall time, which keeps checksums and
// start-up runs out of the reported figure.
BENCHMARK(BM_Aria2c)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Engine)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Curl)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineResume)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (!S().nginx.ok()) {
    std::fprintf(stderr, "nginx did not start\n");
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  const double gb = kFileSize / 1073741824.0;
  // A wall time of 0 means the benchmark was filtered out, so a ratio is printed only when both of
  // its sides have run.
  if (g_aria.wall > 0 && g_engine.wall > 0) {
    std::printf("aria2c start-up taken out: %.0f ms wall, %.0f ms CPU\n", g_ariaStartup.wall * 1000, g_ariaStartup.cpu * 1000);
    std::printf("engine (5 connections) / aria2c -x5 -s5 -k1M wall time: %.2fx (goal <= 1.10x)\n", g_engine.wall / g_aria.wall);
    std::printf("CPU per GB: engine %.2f s, aria2c %.2f s, ratio %.2fx (goal <= 1.00x)\n", g_engine.cpu / gb, g_aria.cpu / gb,
                g_aria.cpu > 0 ? g_engine.cpu / g_aria.cpu : 0.0);
  }
  if (g_curl.wall > 0 && g_engine.wall > 0) std::printf("curl (1 connection) / engine wall time: %.2fx\n", g_curl.wall / g_engine.wall);
  if (g_refetched >= 0) std::printf("resume after a stop fetched again: %.3f %% of the file (goal < 1 %%)\n", g_refetched * 100);
  benchmark::Shutdown();
  return 0;
}
