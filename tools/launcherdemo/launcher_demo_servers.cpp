// Runs the local servers of the launcher's demo on the sample run folder:
// nginx serving the update's files (and the home page), the fake update
// server answering the launcher's queries, Python's server with the home
// page, the run folder pointed at them.
// Writes the ready file once all listen and stops them on SIGINT or SIGTERM.
//
//   launcher_demo_servers RUN WWW READY [BYTES_PER_SECOND]
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/BuiltProgram.h"
#include "tests/support/FakeUpdateServer.h"
#include "tools/launcherdemo/LauncherDemo.h"
#include "tools/localservers/LocalServers.h"

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s RUN WWW READY [BYTES_PER_SECOND]\n", argv[0]);
    return 2;
  }
  const std::filesystem::path run = argv[1], www = argv[2], ready = argv[3];
  const int rate = argc > 4 ? std::atoi(argv[4]) : 0;
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGINT);
  sigaddset(&stop, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);

  // Throttled, the big file takes several seconds over the engine's connections.
  const std::string list = launcherdemo::WriteSampleUpdate(www, rate > 0 ? 4 << 20 : 1 << 20);
  std::ofstream(www / "home.html") << "<html><body style='margin:0;background:#203040;color:#fff'>"
                                      "<h2>Vorden</h2><p>Version 1.0.1 is out.</p></body></html>";
  localservers::NginxOptions options;
  if (rate > 0) options.slowRate = rate;
  localservers::NginxServer nginx(www.string(), options);
  if (list.empty() || !nginx.ok()) {
    std::fprintf(stderr, "launcher_demo_servers: nginx did not start\n");
    return 1;
  }
  const std::string downloads = nginx.Url(rate > 0 ? "/slow/" : "/");
  testsupport::FakeUpdateServer update(FAKE_UPDATE_SERVER_SCRIPT, launcherdemo::FakeServerConfig(downloads, list));
  if (!update.ready()) {
    std::fprintf(stderr, "launcher_demo_servers: the update server did not start\n");
    return 1;
  }
  const std::string base = "http://127.0.0.1:" + std::to_string(update.Port("update"));
  // The home page with its content type (nginx here serves plain bytes).
  localservers::PythonHttpServer web(www.string());
  const std::string home = web.ok() ? "http://127.0.0.1:" + std::to_string(web.port()) + "/home.html" : "";
  if (!launcherdemo::PointRunAtServers(run, update.Url("update"), downloads, home, base)) {
    std::fprintf(stderr, "launcher_demo_servers: cannot write the run folder\n");
    return 1;
  }
  std::printf("update server %s, downloads %s\n", update.Url("update").c_str(), downloads.c_str());
  std::fflush(stdout);
  std::ofstream(ready) << base << "\n";
  int signal = 0;
  sigwait(&stop, &signal);
  return 0;
}
