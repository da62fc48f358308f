// The real launcher on the sample data under Xvfb, against the local update
// server and nginx: its shaped window with the skins, the area tree and the
// home page; START updating the sample area and starting the client; the
// progress bars moving in the middle of an update.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/skin/canvas.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FakeUpdateServer.h"
#include "tests/support/Xvfb.h"
#include "tools/launcherdemo/LauncherDemo.h"
#include "tools/localservers/LocalServers.h"

namespace {

namespace fs = std::filesystem;

// The window is centred on the 1024 x 768 screen.
constexpr int kLeft = (1024 - 874) / 2, kTop = (768 - 656) / 2;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

bool Screenshot(const std::string& display, const fs::path& dir, plat::Canvas* out) {
  const fs::path png = dir / "shot.png", bmp = dir / "shot.bmp";
  const std::string cmd = "import -display " + display + " -window root " + png.string() + " && convert " +
                          png.string() + " BMP3:" + bmp.string();
  if (std::system(cmd.c_str()) != 0) return false;
  return plat::LoadBmpFile(bmp.string(), out);
}

// The bounding box of the home page's colour.
bool FindGreen(const plat::Canvas& shot, plat::Rect* box) {
  *box = plat::Rect{};
  for (int y = 0; y < shot.height(); ++y) {
    for (int x = 0; x < shot.width(); ++x) {
      if (shot.Pixel(x, y) == plat::Rgb(0x12, 0xab, 0x34)) *box = box->Union(plat::Rect{x, y, x + 1, y + 1});
    }
  }
  return box->Width() > 100 && box->Height() > 100;
}

// A stand-in client: records $0, the argument count and its folder.
const char* kRecorder =
    "#!/bin/sh\n{ printf '%s\\n' \"$0\" \"$#\"; pwd; } > client-started.part\nmv client-started.part client-started.txt\n";

// A sample run folder whose update servers are local: nginx serves version
// 1.0.1's three files (throttled when rate is set) and the home page, the
// fake update server answers the launcher's queries.
struct LauncherRun {
  // bigSize: the size of the update's big file.
  explicit LauncherRun(int rate = 0, size_t bigSize = 300000) {
    run = fs::path(scratch.path()) / "run";
    www = fs::path(scratch.path()) / "www";
    if (std::system((std::string(SAMPLEDATA_PROGRAM) + " " + run.string()).c_str()) != 0) return;
    list = launcherdemo::WriteSampleUpdate(www, bigSize);
    std::ofstream(www / "home.html") << "<html><body style='margin:0;background:#12ab34'></body></html>";
    localservers::NginxOptions options;
    if (rate > 0) options.slowRate = rate;
    nginx = std::make_unique<localservers::NginxServer>(www.string(), options);
    if (!nginx->ok()) return;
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
  // The stand-in client in the branch folder.
  void InstallRecorder() const {
    const fs::path client = run / "resource" / "common" / "client.ocx";
    std::ofstream(client, std::ios::binary) << kRecorder;
    chmod(client.c_str(), 0755);
  }
  std::unique_ptr<testsupport::ChildProcess> Start() const {
    return std::make_unique<testsupport::ChildProcess>(LAUNCHER_PROGRAM, run.string(),
                                                       std::vector<std::string>{"DISPLAY=" + xvfb.display(),
                                                                                "PLAT_MESSAGEBOX_ANSWER=ok"});
  }
  // Waits for the home page: the start-up has finished.
  bool WaitForWindow(plat::Canvas* shot, plat::Rect* green) const {
    for (int i = 0; i < 60; ++i) {
      usleep(250 * 1000);
      if (Screenshot(xvfb.display(), scratch.path(), shot) && FindGreen(*shot, green)) return true;
    }
    return false;
  }
  void ClickStart() const {
    const std::string cmd = "xdotool mousemove " + std::to_string(kLeft + 615 + 90) + " " +
                            std::to_string(kTop + 558 + 32) + " sleep 0.1 click 1";
    ASSERT_EQ(std::system(("DISPLAY=" + xvfb.display() + " " + cmd).c_str()), 0);
  }

  localservers::ScratchDir scratch{"tessaly-launcher-screen"};
  fs::path run, www;
  std::string list;
  std::unique_ptr<localservers::NginxServer> nginx;
  std::unique_ptr<localservers::PythonHttpServer> web;
  std::unique_ptr<testsupport::FakeUpdateServer> update;
  testsupport::Xvfb xvfb;
  bool ok = false;
};

TEST(LauncherScreen, ShapedWindowWithSkinsTreeAndHomePage) {
  LauncherRun r;
  ASSERT_TRUE(r.ok && r.xvfb.ok());
  auto launcher = r.Start();
  plat::Canvas shot;
  plat::Rect green;
  ASSERT_TRUE(r.WaitForWindow(&shot, &green)) << launcher->Stderr();
  // The page fills the web view's place: 480 x 302 at (296, 234) of the window.
  EXPECT_EQ(green.Width(), 480);
  EXPECT_EQ(green.Height(), 302);
  const int ox = green.left - 296, oy = green.top - 234;
  EXPECT_EQ(ox, kLeft);
  EXPECT_EQ(oy, kTop);
  // The window's shape: the sample mask cuts a notch at the top left and
  // rounds the corners; there the screen's own black shows.
  EXPECT_EQ(shot.Pixel(ox + 20, oy + 20), plat::kBlack);
  EXPECT_EQ(shot.Pixel(ox + 2, oy + 653), plat::kBlack);
  EXPECT_NE(shot.Pixel(ox + 200, oy + 100), plat::kBlack);  // the background skin
  // The START button's orange face and the tree's dark panel with a caption.
  const plat::Color start = shot.Pixel(ox + 615 + 20, oy + 558 + 32);
  EXPECT_GT((start >> 16) & 0xFF, 150u);
  int captionPixels = 0;
  for (int y = oy + 270; y < oy + 330; ++y) {
    for (int x = ox + 106; x < ox + 247; ++x) {
      const plat::Color p = shot.Pixel(x, y);
      if (p == plat::Rgb(0, 255, 0) || p == plat::Rgb(33, 242, 244) || p == plat::Rgb(255, 0, 0)) ++captionPixels;
    }
  }
  EXPECT_GT(captionPixels, 20);
  // The start-up asked whether the launcher and the server list are current.
  const std::string asked = r.update->Requests("update");
  EXPECT_NE(asked.find("?pv="), std::string::npos) << asked;
  EXPECT_NE(asked.find("?lv="), std::string::npos) << asked;
  launcher->Signal(SIGTERM);
  launcher->Wait(5000);
}

TEST(LauncherScreen, StartUpdatesTheAreaAndStartsTheClientFromItsFolder) {
  LauncherRun r;
  ASSERT_TRUE(r.ok && r.xvfb.ok());
  r.InstallRecorder();
  auto launcher = r.Start();
  plat::Canvas shot;
  plat::Rect green;
  ASSERT_TRUE(r.WaitForWindow(&shot, &green)) << launcher->Stderr();
  // A first start: without the client's settings the settings dialog comes
  // first (centred on the screen); its OK writes them, then the client starts.
  fs::remove(r.run / "config" / "CFG.ini");
  r.ClickStart();
  const std::string ok = "DISPLAY=" + r.xvfb.display() + " xdotool mousemove " +
                         std::to_string((1024 - 248) / 2 + 32 + 34) + " " + std::to_string((768 - 319) / 2 + 277 + 15) +
                         " sleep 0.1 click 1";
  int code = -1;
  for (int i = 0; i < 60 && code < 0; ++i) {
    usleep(300 * 1000);
    ASSERT_FALSE(fs::exists(r.run / "client-started.txt") && !fs::exists(r.run / "config" / "CFG.ini"));
    if (!fs::exists(r.run / "config" / "CFG.ini")) ASSERT_EQ(std::system(ok.c_str()), 0);
    code = launcher->Wait(0);
  }
  // The launcher closes itself once the client has started.
  if (code < 0) code = launcher->Wait(20000);
  ASSERT_EQ(code, 0) << launcher->Stderr();
  EXPECT_NE(ReadFile(r.run / "config" / "CFG.ini").find("[SYSTEM]"), std::string::npos);
  size_t count = 0;
  const launcherdemo::UpdateFile* files = launcherdemo::SampleUpdate(300000, &count);
  std::string expectedList;
  for (size_t i = 0; i < count; ++i) {
    EXPECT_EQ(ReadFile(r.run / "resource" / "common" / files[i].name), files[i].bytes) << files[i].name;
    expectedList += launcherdemo::ListEntry(files[i], false);
  }
  EXPECT_EQ(ReadFile(r.run / "resource/common/UpdateFile.cfg"), expectedList);
  EXPECT_EQ(ReadFile(r.run / "resource/common/GameVersion.cfg"), "1.0.1");
  EXPECT_EQ(ReadFile(r.run / "datapak.lst"), "resource\\common\\data.pak\r\n");
  EXPECT_EQ(ReadFile(r.run / "area.lm"), "Area1");
  EXPECT_FALSE(fs::exists(r.run / "resource" / "temp"));
  // The client: no arguments, the launcher's folder as its own.
  std::string started;
  for (int i = 0; i < 100 && (started = ReadFile(r.run / "client-started.txt")).empty(); ++i) usleep(50000);
  EXPECT_EQ(started, "resource/common/client.ocx\n0\n" + fs::canonical(r.run).string() + "\n");
  const std::string asked = r.update->Requests("update");
  EXPECT_NE(asked.find("?gv=1.0.0&sv=1.0.1"), std::string::npos) << asked;
  EXPECT_NE(asked.find("str=OnInitDialog&log=1"), std::string::npos) << asked;
  EXPECT_NE(asked.find("str=RunGame&log=5"), std::string::npos) << asked;
}

// The file bar, the total bar and their texts: window rows 570..607.
uint64_t BarArea(const plat::Canvas& shot, int ox, int oy) {
  uint64_t sum = 0;
  for (int y = oy + 570; y < oy + 608; ++y) {
    for (int x = ox + 72; x < ox + 592; ++x) sum = sum * 1099511628211ull + shot.Pixel(x, y);
  }
  return sum;
}

TEST(LauncherScreen, ProgressBarsMoveInTheMiddleOfAnUpdate) {
  // Each of the engine's connections gets 100000 bytes per second: the big
  // file takes a few seconds.
  LauncherRun r(100000, 2000000);
  ASSERT_TRUE(r.ok && r.xvfb.ok());
  r.InstallRecorder();
  auto launcher = r.Start();
  plat::Canvas shot;
  plat::Rect green;
  ASSERT_TRUE(r.WaitForWindow(&shot, &green)) << launcher->Stderr();
  const int ox = green.left - 296, oy = green.top - 234;
  const uint64_t idle = BarArea(shot, ox, oy);
  r.ClickStart();
  // Shots while the window is still up: the bar area keeps changing.
  std::vector<uint64_t> seen;
  for (int i = 0; i < 20 && launcher->Wait(0) < 0; ++i) {
    usleep(200 * 1000);
    if (!Screenshot(r.xvfb.display(), r.scratch.path(), &shot)) continue;
    if (!FindGreen(shot, &green)) break;  // the window has gone
    const uint64_t bars = BarArea(shot, ox, oy);
    if (bars != idle && (seen.empty() || seen.back() != bars)) seen.push_back(bars);
  }
  EXPECT_GE(seen.size(), 3u) << "the bars did not move";
  EXPECT_EQ(launcher->Wait(30000), 0) << launcher->Stderr();
  EXPECT_EQ(ReadFile(r.run / "resource/common/GameVersion.cfg"), "1.0.1");
}

}  // namespace
