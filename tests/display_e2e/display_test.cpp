// Presentation on a real X server: a virtual one (Xvfb) started by the test
// on a free display number, screenshots taken of its root window.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/support/Xvfb.h"
#include "tests/support/BuiltProgram.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ChildProcess;

constexpr int kScreenW = 1600, kScreenH = 900;

struct Rgb {
  int r, g, b;
};

bool Near(Rgb a, Rgb b, int tolerance = 24) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// Xvfb on a display number nobody uses, stopped with the test.
class VirtualServer {
 public:
  VirtualServer()
      : server_(std::to_string(kScreenW) + "x" + std::to_string(kScreenH) + "x24"), display_(server_.display()) {}
  const std::string& display() const { return display_; }
  bool Run(const std::string& command) const {
    std::string line = "DISPLAY=" + display_ + " " + command + " >/dev/null 2>&1";
    return std::system(line.c_str()) == 0;
  }
  // The root window's pixels, row-major RGB.
  std::vector<Rgb> Screenshot() const {
    std::vector<uint8_t> bytes = testsupport::ScreenshotRgb(display_);
    std::vector<Rgb> px;
    for (size_t i = 0; i + 2 < bytes.size(); i += 3) px.push_back({bytes[i], bytes[i + 1], bytes[i + 2]});
    return px;
  }

 private:
  testsupport::Xvfb server_;
  std::string display_;
};

class Folder {
 public:
  Folder() {
    char tmpl[] = "/tmp/tessaly-display-XXXXXX";
    path_ = mkdtemp(tmpl);
  }
  ~Folder() { fs::remove_all(path_); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

std::vector<std::string> XEnv(const VirtualServer& x) {
  return {"DISPLAY=" + x.display(), "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy", "PLAT_MESSAGEBOX_ANSWER=yes"};
}

// The bounding box of the pixels that differ from the root's background.
struct Box {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
};
Box Changed(const std::vector<Rgb>& px, Rgb background) {
  Box b;
  for (int y = 0; y < kScreenH; ++y)
    for (int x = 0; x < kScreenW; ++x)
      if (!Near(px[static_cast<size_t>(y) * kScreenW + x], background, 8)) {
        b.left = std::min(b.left, x), b.right = std::max(b.right, x);
        b.top = std::min(b.top, y), b.bottom = std::max(b.bottom, y);
      }
  return b;
}

TEST(Display, UnderAnXServer) {
  if (std::system("command -v Xvfb >/dev/null && command -v import >/dev/null") != 0) GTEST_SKIP() << "no Xvfb";
  VirtualServer x;
  ASSERT_FALSE(x.display().empty());
  Folder scratch;
  const Rgb background{0x80, 0x30, 0x80};
  ASSERT_TRUE(x.Run("convert -size 8x8 xc:#803080 " + scratch.path() + "/bg.png"));
  x.Run("display -window root " + scratch.path() + "/bg.png");  // sets the root's background
  ASSERT_TRUE(Near(x.Screenshot()[0], background, 0));

  {
    // The real client, windowed: its 800 x 600 back buffer (the login stage
    // clears it to black and draws its forms) in a window of that size.
    Folder run;
    ASSERT_EQ(std::system((std::string(SAMPLEDATA_PROGRAM) + " " + run.path()).c_str()), 0);
    ChildProcess client(CLIENT_PROGRAM, run.path(), XEnv(x));
    ASSERT_TRUE(client.WaitForText("", "bActive=1\n", 30000)) << client.Stderr();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    std::vector<Rgb> px = x.Screenshot();
    Box b = Changed(px, background);
    EXPECT_EQ(b.right - b.left + 1, 800);
    EXPECT_EQ(b.bottom - b.top + 1, 600);
    // The login screen's art fills the picture above its forms: no black there.
    for (int xx : {b.left + 20, b.right - 20})
      EXPECT_FALSE(Near(px[static_cast<size_t>(b.top + 30) * kScreenW + xx], {0, 0, 0}, 8)) << xx;
    client.Signal(SIGTERM);
    EXPECT_EQ(client.Wait(30000), 0) << client.Stderr();
  }

  for (const char* format : {"565", "555"}) {
    // A 4:3 game picture in a 1280 x 720 output: centred, the border in the
    // side bars; the same with the RGB555 tables and texture.
    SCOPED_TRACE(format);
    std::vector<std::string> env = XEnv(x);
    env.push_back(std::string("PLAT_DISPLAY_FORMAT=") + format);
    ChildProcess demo(DEMO_PROGRAM, scratch.path(), env);
    ASSERT_TRUE(demo.WaitForText("", "presented\n", 30000)) << demo.Stderr();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    std::vector<Rgb> px = x.Screenshot();
    Box b = Changed(px, background);
    ASSERT_EQ(b.right - b.left + 1, 1280);
    ASSERT_EQ(b.bottom - b.top + 1, 720);
    auto at = [&](int ox, int oy) { return px[static_cast<size_t>(b.top + oy) * kScreenW + b.left + ox]; };
    const Rgb teal{0, 128, 128};
    // Side bars: the border picture. The destination is 160..1119 x 0..719.
    for (int oy : {5, 360, 715}) {
      EXPECT_TRUE(Near(at(20, oy), teal)) << "left bar " << oy;
      EXPECT_TRUE(Near(at(159, oy), teal)) << "left bar edge " << oy;
      EXPECT_TRUE(Near(at(1120, oy), teal)) << "right bar edge " << oy;
      EXPECT_TRUE(Near(at(1260, oy), teal)) << "right bar " << oy;
    }
    // The game picture's quadrants, scaled by 1.2.
    EXPECT_TRUE(Near(at(162, 2), {255, 0, 0}));
    EXPECT_TRUE(Near(at(400, 180), {255, 0, 0}));
    EXPECT_TRUE(Near(at(880, 180), {0, 255, 0}));
    EXPECT_TRUE(Near(at(400, 540), {0, 0, 255}));
    EXPECT_TRUE(Near(at(880, 540), {255, 255, 0}));
    EXPECT_TRUE(Near(at(1117, 717), {255, 255, 0}));
    demo.Signal(SIGTERM);
    EXPECT_EQ(demo.Wait(10000), 0) << demo.Stderr();
  }
}

// The logo stage of the real client on the sample data: the Chinese line in
// the default text colour under the turning emblem.
TEST(Display, LogoStageShowsTheChineseLineAndTheEmblem) {
  if (std::system("command -v Xvfb >/dev/null && command -v import >/dev/null") != 0) GTEST_SKIP() << "no Xvfb";
  VirtualServer x;
  ASSERT_FALSE(x.display().empty());
  Folder scratch, run;
  const Rgb background{0x80, 0x30, 0x80};
  ASSERT_TRUE(x.Run("convert -size 8x8 xc:#803080 " + scratch.path() + "/bg.png"));
  x.Run("display -window root " + scratch.path() + "/bg.png");
  ASSERT_EQ(std::system((std::string(SAMPLEDATA_PROGRAM) + " " + run.path()).c_str()), 0);
  std::vector<std::string> env = XEnv(x);
  env.push_back("LOGO_HOLD_MS=60000");
  ChildProcess client(CLIENT_PROGRAM, run.path(), env);
  ASSERT_TRUE(client.WaitForText("", "logo line shown\n", 30000)) << client.Stderr();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  std::vector<Rgb> first = x.Screenshot();
  Box b = Changed(first, background);
  ASSERT_EQ(b.right - b.left + 1, 800);
  auto at = [&](const std::vector<Rgb>& px, int ox, int oy) {
    return px[static_cast<size_t>(b.top + oy) * kScreenW + b.left + ox];
  };
  // The line stands 400 pixels down, centred: its ink is the text colour.
  int ink = 0, inkOutside = 0;
  for (int oy = 395; oy < 425; ++oy)
    for (int ox = 0; ox < 800; ++ox) {
      bool text = Near(at(first, ox, oy), {219, 201, 141}, 30);
      ink += text && ox > 250 && ox < 550;
      inkOutside += text && (ox < 250 || ox > 550);
    }
  EXPECT_GT(ink, 40);
  EXPECT_EQ(inkOutside, 0);
  // The emblem (64 x 64 about 400, 200) turns: a later screenshot differs there.
  bool changed = false;
  for (int tries = 0; tries < 8 && !changed; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    std::vector<Rgb> later = x.Screenshot();
    for (int oy = 168; oy < 232 && !changed; ++oy)
      for (int ox = 368; ox < 432 && !changed; ++ox) changed = !Near(at(first, ox, oy), at(later, ox, oy), 8);
  }
  EXPECT_TRUE(changed);
  client.Signal(SIGTERM);
  EXPECT_EQ(client.Wait(30000), 0) << client.Stderr();
}

}  // namespace
