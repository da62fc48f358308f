// The real launcher on the sample data under Xvfb, against the local update
// server and nginx: its shaped window with the skins, the area tree and the
// home page; START updating the sample area and starting the client; the
// progress bars moving in the middle of an update.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tests/launcher_desktop/LauncherRun.h"
#include "tools/launcherdemo/LauncherDemo.h"

namespace {

namespace fs = std::filesystem;
using launcherscreen::FindGreen;
using launcherscreen::kLeft;
using launcherscreen::kTop;
using launcherscreen::LauncherRun;
using launcherscreen::ReadFile;
using launcherscreen::Screenshot;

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
  // The window's shape: the sample mask rounds the corners; there the
  // screen's own black shows. The top left is a corner like the others, no
  // black notch.
  EXPECT_EQ(shot.Pixel(ox + 2, oy + 2), plat::kBlack);
  EXPECT_EQ(shot.Pixel(ox + 2, oy + 653), plat::kBlack);
  EXPECT_NE(shot.Pixel(ox + 60, oy + 40), plat::kBlack);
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
  ASSERT_TRUE(r.ClickStart());
  // Generous limits: on a loaded machine the update and the settings dialog
  // can take many seconds; a passing run never comes near them.
  int code = -1;
  for (int i = 0; i < 200 && code < 0; ++i) {
    usleep(300 * 1000);
    ASSERT_FALSE(fs::exists(r.run / "client-started.txt") && !fs::exists(r.run / "config" / "CFG.ini"));
    if (!fs::exists(r.run / "config" / "CFG.ini")) {
      ASSERT_TRUE(r.Click((1024 - 248) / 2 + 32 + 34, (768 - 319) / 2 + 277 + 15));
    }
    code = launcher->Wait(0);
  }
  // The launcher closes itself once the client has started.
  if (code < 0) code = launcher->Wait(60000);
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
  for (int i = 0; i < 600 && (started = ReadFile(r.run / "client-started.txt")).empty(); ++i) usleep(50000);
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

// The web view's whole area: window rows 234..535, columns 296..775.
uint64_t WebArea(const plat::Canvas& shot, int ox, int oy) {
  uint64_t sum = 0;
  for (int y = oy + 234; y < oy + 536; ++y) {
    for (int x = ox + 296; x < ox + 776; ++x) sum = sum * 1099511628211ull + shot.Pixel(x, y);
  }
  return sum;
}

TEST(LauncherScreen, ProgressBarsMoveInTheMiddleOfAnUpdateAndTheWebViewStaysWhole) {
  // Each of the engine's connections gets 20000 bytes per second: the big
  // file takes about twenty seconds, long enough for several shots even on a
  // busy machine, where one shot can take seconds.
  LauncherRun r(20000, 2000000);
  ASSERT_TRUE(r.ok && r.xvfb.ok());
  r.InstallRecorder();
  auto launcher = r.Start();
  plat::Canvas shot;
  plat::Rect green;
  ASSERT_TRUE(r.WaitForWindow(&shot, &green)) << launcher->Stderr();
  const int ox = green.left - 296, oy = green.top - 234;
  const uint64_t idle = BarArea(shot, ox, oy);
  const uint64_t page = WebArea(shot, ox, oy);
  ASSERT_TRUE(r.ClickStart());
  // Shots while the window is still up: the bar area keeps changing, the
  // page is never painted over.
  std::vector<uint64_t> seen;
  int pageChanged = 0, shots = 0, withoutPage = 0;
  for (int i = 0; i < 100 && launcher->Wait(0) < 0; ++i) {
    usleep(200 * 1000);
    if (!Screenshot(r.xvfb.display(), &shot)) continue;
    ++shots;
    if (!FindGreen(shot, &green)) {  // the window is going, or a box covers it
      ++withoutPage;
      continue;
    }
    const uint64_t bars = BarArea(shot, ox, oy);
    if (WebArea(shot, ox, oy) != page) ++pageChanged;
    if (bars != idle && (seen.empty() || seen.back() != bars)) seen.push_back(bars);
  }
  EXPECT_GE(seen.size(), 3u) << "the bars did not move (" << shots << " shots, " << withoutPage << " without the page)";
  EXPECT_EQ(pageChanged, 0) << "the web view was painted over";
  EXPECT_EQ(launcher->Wait(30000), 0) << launcher->Stderr();
  EXPECT_EQ(ReadFile(r.run / "resource/common/GameVersion.cfg"), "1.0.1");
}

}  // namespace

namespace {

// Bytes nginx sent for requests whose line holds the path.
int64_t BytesSent(const std::string& log, const std::string& path) {
  int64_t sum = 0;
  size_t at = 0;
  while (at < log.size()) {
    size_t end = log.find('\n', at);
    if (end == std::string::npos) end = log.size();
    const std::string line = log.substr(at, end - at);
    at = end + 1;
    const size_t blank = line.rfind(' ');
    if (line.find(path) != std::string::npos && blank != std::string::npos) sum += atoll(line.c_str() + blank + 1);
  }
  return sum;
}

// The bytes done in the resume record at the end of a temporary file.
int64_t RecordedDone(const fs::path& temp) {
  const std::string bytes = ReadFile(temp);
  if (bytes.size() < 4) return 0;
  uint32_t count = 0;
  memcpy(&count, bytes.data() + bytes.size() - 4, 4);
  if (count < 1 || count > 16 || bytes.size() < 4 + 12 * count) return 0;
  int64_t done = 0;
  for (uint32_t i = 0; i < count; ++i) {
    int32_t v[3];
    memcpy(v, bytes.data() + bytes.size() - 4 - 12 * count + 12 * i, sizeof v);
    done += v[2];
  }
  return done;
}

TEST(LauncherScreen, AKilledUpdateResumesWhereItStopped) {
  constexpr int64_t kBig = 8 << 20;
  // Five connections of 300000 bytes a second: about six seconds for the big file.
  LauncherRun r(300000, kBig);
  ASSERT_TRUE(r.ok && r.xvfb.ok());
  r.InstallRecorder();
  const fs::path temp = r.run / "resource" / "temp" / "music.dat.~dl~";
  int64_t atKill = 0;
  {
    auto launcher = r.Start();
    plat::Canvas shot;
    plat::Rect green;
    ASSERT_TRUE(r.WaitForWindow(&shot, &green)) << launcher->Stderr();
    ASSERT_TRUE(r.ClickStart());
    // Killed once a quarter of the file is in, as the resume record says
    // (the server sends ahead of what the record shows: on a busy machine a
    // kill at half came after the whole file had gone out).
    for (int i = 0; i < 300 && !fs::exists(temp); ++i) usleep(50 * 1000);
    for (int i = 0; i < 400 && (atKill = RecordedDone(temp)) < kBig / 4; ++i) usleep(50 * 1000);
    launcher->Signal(SIGKILL);
    launcher->Wait(5000);
  }
  ASSERT_TRUE(fs::exists(temp));
  // nginx logs a request when it sees the connection closed: wait until what
  // it logged covers what the record said was in.
  int64_t firstRun = 0;
  for (int i = 0; i < 100 && (firstRun = BytesSent(r.nginx->AccessLog(), "/music.dat")) < atKill; ++i) usleep(50 * 1000);
  ASSERT_GT(firstRun, kBig / 8);
  ASSERT_LT(firstRun, kBig);
  auto launcher = r.Start();
  plat::Canvas shot;
  plat::Rect green;
  ASSERT_TRUE(r.WaitForWindow(&shot, &green)) << launcher->Stderr();
  ASSERT_TRUE(r.ClickStart());
  EXPECT_EQ(launcher->Wait(40000), 0) << launcher->Stderr();
  size_t count = 0;
  const launcherdemo::UpdateFile* files = launcherdemo::SampleUpdate(kBig, &count);
  EXPECT_TRUE(ReadFile(r.run / "resource/common/music.dat") == files[count - 1].bytes);
  EXPECT_EQ(ReadFile(r.run / "resource/common/GameVersion.cfg"), "1.0.1");
  // What the first run had received is not fetched again, but for at most a
  // second's worth and what was still under way in the sockets.
  const int64_t fetchedAgain = BytesSent(r.nginx->AccessLog(), "/music.dat") - kBig;
  EXPECT_LT(fetchedAgain, 3 << 20) << "record said " << atKill << " of " << firstRun << " received";
}

}  // namespace

namespace {

// Every file and folder below a folder (links as links), with the files' bytes.
std::map<std::string, std::string> Snapshot(const fs::path& folder) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(folder)) {
    const std::string rel = fs::relative(e.path(), folder).string();
    out[rel] = e.is_symlink() ? "link" : e.is_directory() ? "folder" : ReadFile(e.path());
  }
  return out;
}

// The whole launcher on Xvfb: its start-up, the update and the client's
// start take about ten seconds.
TEST(LauncherScreen, StartWithLinksPlantedInTheFolderWritesNothingOutsideIt) {
  LauncherRun r;
  ASSERT_TRUE(r.ok && r.xvfb.ok());
  r.InstallRecorder();
  localservers::ScratchDir outside("tessaly-outside");
  const fs::path out(outside.path());
  fs::create_directories(out / "stash");
  std::ofstream(out / "stash" / "keep.me") << "outside file";
  std::ofstream(out / "list.cfg") << "[data.pak]\r\nsize=1\r\ncrc=1\r\ntype=0\r\n";
  std::ofstream(out / "version.cfg") << "1.0.0";
  const auto before = Snapshot(out);
  // The download folder, the branch's list and its version lead outside.
  const fs::path common = r.run / "resource" / "common";
  fs::remove_all(r.run / "resource" / "temp");
  fs::remove(common / "UpdateFile.cfg");
  fs::remove(common / "GameVersion.cfg");
  fs::create_directory_symlink(out / "stash", r.run / "resource" / "temp");
  fs::create_symlink(out / "list.cfg", common / "UpdateFile.cfg");
  fs::create_symlink(out / "version.cfg", common / "GameVersion.cfg");

  auto launcher = r.Start();
  plat::Canvas shot;
  plat::Rect green;
  ASSERT_TRUE(r.WaitForWindow(&shot, &green)) << launcher->Stderr();
  ASSERT_TRUE(r.ClickStart());
  // The launcher closes itself once the update is placed and the client started.
  ASSERT_EQ(launcher->Wait(60000), 0) << launcher->Stderr();
  size_t count = 0;
  const launcherdemo::UpdateFile* files = launcherdemo::SampleUpdate(300000, &count);
  for (size_t i = 0; i < count; ++i) EXPECT_EQ(ReadFile(common / files[i].name), files[i].bytes) << files[i].name;
  EXPECT_EQ(ReadFile(common / "GameVersion.cfg"), "1.0.1");
  EXPECT_FALSE(fs::is_symlink(common / "GameVersion.cfg"));
  EXPECT_FALSE(fs::is_symlink(common / "UpdateFile.cfg"));
  EXPECT_FALSE(fs::exists(fs::symlink_status(r.run / "resource" / "temp")));
  EXPECT_EQ(Snapshot(out), before);
}

}  // namespace
