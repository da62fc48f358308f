// The real client under Xvfb against the sample world's server: the login
// by clicks and typed text, then the base record and map 1 at (1200, 900)
// bring the map on screen centred there; a map change to map 2 loads it.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/support/Xvfb.h"
#include "tools/gamepeer/CharacterMessages.h"
#include "tools/gamepeer/GamePeer.h"
#include "tools/gamepeer/LoginMessages.h"

namespace {

namespace fs = std::filesystem;
constexpr int kRootW = 1024, kRootH = 768;

struct Rgb {
  int r, g, b;
};

class Screen {
 public:
  Screen(const std::string& display, const std::string& folder) : display_(display), folder_(folder) {}
  void Run(const std::string& command) const {
    std::system(("DISPLAY=" + display_ + " " + command + " >/dev/null 2>&1").c_str());
  }
  bool Shot() {
    std::vector<uint8_t> bytes = testsupport::ScreenshotRgb(display_, folder_);
    if (bytes.size() != static_cast<size_t>(kRootW * kRootH * 3)) return false;
    px_.clear();
    for (size_t i = 0; i + 2 < bytes.size(); i += 3) px_.push_back({bytes[i], bytes[i + 1], bytes[i + 2]});
    return true;
  }
  // Window pixel (x, y) of the last shot.
  Rgb At(int x, int y) const { return px_[static_cast<size_t>(y + wy) * kRootW + x + wx]; }
  // The mean red and blue of a window rectangle.
  Rgb Mean(int x0, int y0, int w, int h) const {
    long r = 0, g = 0, b = 0;
    for (int y = y0; y < y0 + h; ++y)
      for (int x = x0; x < x0 + w; ++x) {
        Rgb p = At(x, y);
        r += p.r, g += p.g, b += p.b;
      }
    long n = static_cast<long>(w) * h;
    return {static_cast<int>(r / n), static_cast<int>(g / n), static_cast<int>(b / n)};
  }
  bool WaitFor(const std::function<bool()>& ok, int ms = 15000) {
    for (int i = 0; i < ms / 100; ++i) {
      if (Shot() && ok()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }
  void Click(int x, int y, int count = 1) const {
    Run("xdotool mousemove " + std::to_string(wx + x) + " " + std::to_string(wy + y) + " click --repeat " +
        std::to_string(count) + " --delay 120 1");
  }
  int wx = 0, wy = 0;

 private:
  std::string display_, folder_;
  std::vector<Rgb> px_;
};

// The sample tiles: grass (70, 150, 60), road (170, 140, 100), water (40, 90, 190).
bool Road(Rgb m) { return m.r > 140 && m.b > 75; }
bool Grass(Rgb m) { return m.r < 120 && m.g > 120; }
bool Water(Rgb m) { return m.b > 150 && m.r < 90; }

TEST(World, MapOneComesOnScreenCentredOnTheHeroAndMapTwoFollows) {
  if (std::system("command -v Xvfb >/dev/null && command -v import >/dev/null && command -v xdotool >/dev/null") != 0)
    GTEST_SKIP() << "no Xvfb, ImageMagick or xdotool";
  testsupport::Xvfb x;
  ASSERT_TRUE(x.ok());
  char tmpl[] = "/tmp/tessaly-world-XXXXXX";
  std::string run = mkdtemp(tmpl);
  ASSERT_EQ(std::system((std::string(SAMPLEDATA_PROGRAM) + " " + run + " >/dev/null").c_str()), 0);

  gamepeer::GamePeer peer;
  ASSERT_TRUE(peer.Start());
  {
    // The sample line points at this server.
    std::ifstream in(run + "/Servers.cfg", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string cfg = text.str();
    size_t at = cfg.find("Port0=17301");
    ASSERT_NE(at, std::string::npos);
    cfg.replace(at, 11, "Port0=" + std::to_string(peer.port()));
    std::ofstream(run + "/Servers.cfg", std::ios::binary) << cfg;
  }
  gamepeer::WorldPeer world(&peer);
  gamepeer::WorldPeer::Account demo;
  demo.name = "demo";
  demo.password = "demo1234";
  demo.id = 1001;
  demo.characters.push_back({7, "\xD3\xC2\xD5\xDF", 1, 0, 12, 1, 1, 4000, 0});
  world.AddAccount(demo);
  volatile bool stop = false;
  std::thread server([&] { world.Run(&stop); });

  {
    testsupport::ChildProcess client(CLIENT_PROGRAM, run,
                                     {"DISPLAY=" + x.display(), "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy",
                                      "PLAT_MESSAGEBOX_ANSWER=yes"});
    ASSERT_TRUE(client.WaitForText("", "bActive=1\n", 30000)) << client.Stderr();
    Screen s(x.display(), run);
    std::string geometry = testsupport::CommandOutput("DISPLAY=" + x.display() + " xdotool search --name . getwindowgeometry --shell 2>/dev/null");
    size_t gx = geometry.find("X="), gy = geometry.find("Y=");
    if (gx != std::string::npos) s.wx = std::atoi(geometry.c_str() + gx + 2);
    if (gy != std::string::npos) s.wy = std::atoi(geometry.c_str() + gy + 2);
    // The line list, then the login panel and the character list (the sample forms' places).
    auto lit = [&](int x0, int y0) {
      Rgb m = s.Mean(x0, y0, 16, 16);
      return m.r + m.g + m.b > 30;
    };
    ASSERT_TRUE(s.WaitFor([&] { return lit(40 + 12, 60 + 328); })) << "no line list";
    Rgb before = s.Mean(120 + 8, 60 + 28, 200, 50);
    s.Click(40 + 12 + 20, 60 + 328 + 10);
    ASSERT_TRUE(s.WaitFor([&] { return lit(20 + 60, 440 + 10); })) << "no login panel";
    s.Click(20 + 60 + 20, 440 + 10 + 8);
    s.Run("xdotool type --delay 40 demo");
    s.Click(20 + 60 + 20, 440 + 34 + 8);
    s.Run("xdotool type --delay 40 demo1234");
    s.Click(20 + 222 + 20, 440 + 10 + 10);
    ASSERT_TRUE(peer.WaitForFrame(64, 4, 15000)) << "no character list asked for\n" << client.Stderr();
    ASSERT_TRUE(s.WaitFor([&] {
      Rgb now = s.Mean(120 + 8, 60 + 28, 200, 50);
      return now.r != before.r || now.g != before.g || now.b != before.b;
    })) << "no character list";
    s.Click(120 + 8 + 100, 60 + 28 + 30, 2);
    ASSERT_TRUE(peer.WaitForFrame(64, 0, 15000)) << "not entered\n" << client.Stderr();

    // Map 1 centred on (1200, 900): the road's column 16 (x 1024..1088) at
    // window x 224..288 and its row 18 (y 1152..1216) from window y 552 on.
    ASSERT_TRUE(s.WaitFor([&] { return Road(s.Mean(240, 100, 32, 300)); })) << client.Stderr();
    EXPECT_TRUE(Grass(s.Mean(150, 100, 40, 300)));
    EXPECT_TRUE(Grass(s.Mean(216, 100, 6, 300))) << "left of the road";
    EXPECT_TRUE(Road(s.Mean(226, 100, 6, 300)));
    EXPECT_TRUE(Road(s.Mean(282, 100, 6, 300)));
    EXPECT_TRUE(Grass(s.Mean(292, 100, 6, 300))) << "right of the road";
    // (Left of the HUD bar, which lies over the bottom's middle.)
    EXPECT_TRUE(Grass(s.Mean(20, 540, 60, 8))) << "above the road row";
    EXPECT_TRUE(Road(s.Mean(20, 556, 60, 8)));

    // Map 2 at (640, 480): its road column 6 at window x 144..208, row 7 at
    // y 268..332, the lake from (656, 524) on.
    gamepeer::MapChange two;
    two.mapIndex = 2, two.x = 640, two.y = 480;
    ASSERT_TRUE(peer.Send(64, 18, gamepeer::MapChangeBody(two)));
    ASSERT_TRUE(s.WaitFor([&] { return Water(s.Mean(720, 540, 70, 50)); })) << client.Stderr();
    EXPECT_TRUE(Road(s.Mean(160, 20, 32, 200)));
    EXPECT_TRUE(Road(s.Mean(400, 280, 200, 40)));
    EXPECT_TRUE(Grass(s.Mean(40, 20, 80, 200)));
    client.Signal(SIGTERM);
    EXPECT_EQ(client.Wait(30000), 0) << client.Stderr();
  }
  stop = true;
  server.join();
  peer.Stop();
  fs::remove_all(run);
}

}  // namespace
