// The launcher on the sample data under Xvfb: its shaped window shows the
// skins, the area tree and the home page served by a local HTTP server.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/skin/canvas.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/Xvfb.h"
#include "tools/localservers/LocalServers.h"

namespace {

namespace fs = std::filesystem;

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

TEST(LauncherScreen, ShapedWindowWithSkinsTreeAndHomePage) {
  localservers::ScratchDir scratch("tessaly-launcher-screen");
  const fs::path run = fs::path(scratch.path()) / "run";
  ASSERT_EQ(std::system((std::string(SAMPLEDATA_PROGRAM) + " " + run.string()).c_str()), 0);
  const fs::path web = fs::path(scratch.path()) / "web";
  fs::create_directories(web);
  std::ofstream(web / "home.html") << "<html><body style='margin:0;background:#12ab34'></body></html>";
  localservers::PythonHttpServer server(web.string());
  ASSERT_TRUE(server.ok());
  // The home page is this test's server.
  std::ifstream in(run / "Servers.cfg", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  std::string cfg = text.str();
  const std::string old = "HomePage=http://127.0.0.1:8000/home.html";
  ASSERT_NE(cfg.find(old), std::string::npos);
  cfg.replace(cfg.find(old), old.size(), "HomePage=http://127.0.0.1:" + std::to_string(server.port()) + "/home.html");
  std::ofstream(run / "Servers.cfg", std::ios::binary) << cfg;

  testsupport::Xvfb xvfb;
  ASSERT_TRUE(xvfb.ok());
  testsupport::ChildProcess launcher(LAUNCHER_PROGRAM, run.string(), {"DISPLAY=" + xvfb.display(), "PLAT_MESSAGEBOX_ANSWER=ok"});
  plat::Canvas shot;
  plat::Rect green;
  bool found = false;
  for (int i = 0; i < 60 && !found; ++i) {
    usleep(500 * 1000);
    found = Screenshot(xvfb.display(), scratch.path(), &shot) && FindGreen(shot, &green);
  }
  ASSERT_TRUE(found) << launcher.Stderr();
  // The page fills the web view's place: 480 x 302 at (296, 234) of the window.
  EXPECT_EQ(green.Width(), 480);
  EXPECT_EQ(green.Height(), 302);
  const int ox = green.left - 296, oy = green.top - 234;
  // Centred on the 1024 x 768 screen.
  EXPECT_EQ(ox, (1024 - 874) / 2);
  EXPECT_EQ(oy, (768 - 656) / 2);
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
  launcher.Signal(SIGTERM);
  launcher.Wait(5000);
}

}  // namespace
