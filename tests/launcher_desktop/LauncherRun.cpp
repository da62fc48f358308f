/*
 * Sets up and drives a real launcher on a virtual display for the screen tests. The LauncherRun
 * constructor fills a scratch folder, starts local servers and points the launcher's run folder at
 * them. Start then launches the program, and WaitForWindow takes screenshots until the home page's
 * background colour shows. Each server's address goes into the next step, so the order of the
 * constructor matters.
 */
#include "tests/launcher_desktop/LauncherRun.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "tools/launcherdemo/LauncherDemo.h"
#include "tests/support/BuiltProgram.h"

namespace launcherscreen {

namespace fs = std::filesystem;

// Has to match the background written into home.html below, or the page is never found.
constexpr plat::Color kSampleHome = plat::Rgb(0x12, 0xab, 0x34);  // the sample home page's background

// A file that cannot be opened reads as an empty string.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

bool Screenshot(const std::string& display, plat::Canvas* out) {
  int w = 0, h = 0;
  const std::vector<uint8_t> rgb = testsupport::ScreenshotRgb(display, &w, &h);
  if (rgb.empty()) return false;
  out->Reset(w, h);
  // The screenshot is three bytes per pixel, row after row without padding, so one pointer can
  // walk through it.
  const uint8_t* p = rgb.data();
  for (int y = 0; y < h; ++y) {
    plat::Color* row = out->Row(y);
    for (int x = 0; x < w; ++x, p += 3) row[x] = plat::Rgb(p[0], p[1], p[2]);
  }
  return true;
}

// The box encloses every pixel of exactly this colour, joined up or not, and it is filled in even
// when the answer is false. It must be over 100 pixels both ways, so a small patch of the colour
// does not pass for the page.
bool FindPage(const plat::Canvas& shot, plat::Color colour, plat::Rect* box) {
  *box = plat::Rect{};
  for (int y = 0; y < shot.height(); ++y) {
    for (int x = 0; x < shot.width(); ++x) {
      if (shot.Pixel(x, y) == colour) *box = box->Union(plat::Rect{x, y, x + 1, y + 1});
    }
  }
  return box->Width() > 100 && box->Height() > 100;
}

bool FindGreen(const plat::Canvas& shot, plat::Rect* box) { return FindPage(shot, kSampleHome, box); }

bool WaitForPage(const std::string& display, plat::Color colour, plat::Canvas* shot, plat::Rect* box, int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  // The test comes last, so at least one screenshot is taken even with a time of zero.
  do {
    if (Screenshot(display, shot) && FindPage(*shot, colour, box)) return true;
  } while (std::chrono::steady_clock::now() < end);
  return false;
}

bool ClickAt(const std::string& display, int x, int y) {
  // --sync waits until the pointer has moved, so the click lands at the new place.
  const std::string cmd = "DISPLAY=" + display + " xdotool mousemove --sync " + std::to_string(x) + " " +
                          std::to_string(y) + " click 1";
  return std::system(cmd.c_str()) == 0;
}

LauncherRun::LauncherRun(int rate, size_t bigSize) {
  run = fs::path(scratch.path()) / "run";
  www = fs::path(scratch.path()) / "www";
  // Each failed step returns early, so the assignment to ok at the end is reached only when
  // everything before it came up.
  if (std::system((std::string(SAMPLEDATA_PROGRAM) + " " + run.string()).c_str()) != 0) return;
  list = launcherdemo::WriteSampleUpdate(www, bigSize);
  std::ofstream(www / "home.html") << "<html><body style='margin:0;background:#12ab34'></body></html>";
  localservers::NginxOptions options;
  options.accessLog = true;
  if (rate > 0) options.slowRate = rate;
  nginx = std::make_unique<localservers::NginxServer>(www.string(), options);
  if (!nginx->ok()) return;
  // A positive rate sends the downloads through the throttled path.
  const std::string downloads = nginx->Url(rate > 0 ? "/slow/" : "/");
  update = std::make_unique<testsupport::FakeUpdateServer>(FAKE_UPDATE_SERVER_SCRIPT,
                                                           launcherdemo::FakeServerConfig(downloads, list));
  if (!update->ready()) return;
  const std::string base = "http://127.0.0.1:" + std::to_string(update->Port("update"));
  // nginx here knows no content types: the page comes from Python's server.
  web = std::make_unique<localservers::PythonHttpServer>(www.string());
  if (!web->ok()) return;
  const std::string home = "http://127.0.0.1:" + std::to_string(web->port()) + "/home.html";
  ok = launcherdemo::PointRunAtServers(run, update->Url("update"), downloads, home, base);
}

void LauncherRun::InstallRecorder() const {
  const fs::path client = run / "resource" / "common" / "client.ocx";
  // The script stands in for the client and records its own path, its argument count and its
  // working folder. It writes to a .part file and renames it at the end, so a test waiting for
  // client-started.txt never reads half a record.
  std::ofstream(client, std::ios::binary)
      << "#!/bin/sh\n{ printf '%s\\n' \"$0\" \"$#\"; pwd; } > client-started.part\n"
         "mv client-started.part client-started.txt\n";
  // A file written through a stream is not executable, and the script has to be.
  chmod(client.c_str(), 0755);
}

std::unique_ptr<testsupport::ChildProcess> LauncherRun::Start() const {
  return std::make_unique<testsupport::ChildProcess>(
      LAUNCHER_PROGRAM, run.string(), std::vector<std::string>{"DISPLAY=" + xvfb.display(), "PLAT_MESSAGEBOX_ANSWER=ok"});
}

// Allows a full minute for the window and its page to appear.
bool LauncherRun::WaitForWindow(plat::Canvas* shot, plat::Rect* green) const {
  return WaitForPage(xvfb.display(), kSampleHome, shot, green, 60000);
}

}  // namespace launcherscreen
