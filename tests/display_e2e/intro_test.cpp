// The intro video on a real X server: the first start plays "KV.avi" in a
// window over the game's, with its sound reaching the audio output (SDL's
// disk driver writes it to a file), and Esc skips it; a start in full
// screen plays no intro. The sample's intro is made a minute long here, so
// that the logo stage ending well before that shows the video was skipped.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/support/Xvfb.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ChildProcess;

constexpr int kIntroSeconds = 60;

struct Rgb {
  int r, g, b;
};

// Waits by the clock for the condition, checking it every 100 ms.
bool WaitFor(const std::function<bool()>& done, int ms) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    if (done()) return true;
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

// Where the intro's square is on the screen: its pale yellow (the sweep
// behind it never gets that green). Empty box when none shows.
struct Square {
  int left = 1 << 30, right = -1, count = 0;
};
Square FindSquare(const std::string& display) {
  int w = 0, h = 0;
  const std::vector<uint8_t> px = testsupport::ScreenshotRgb(display, &w, &h);
  Square s;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 3];
      if (p[0] > 220 && p[1] > 205 && p[2] > 80 && p[2] < 160) {
        ++s.count;
        s.left = std::min(s.left, x);
        s.right = std::max(s.right, x);
      }
    }
  return s;
}

// The loudest sample written so far (16-bit stereo).
int Loudest(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string raw = ss.str();
  int loudest = 0;
  for (size_t i = 0; i + 1 < raw.size(); i += 2) {
    int16_t v;
    std::memcpy(&v, raw.data() + i, 2);
    loudest = std::max(loudest, std::abs(static_cast<int>(v)));
  }
  return loudest;
}

std::vector<std::string> Env(const std::string& display, const std::string& audio) {
  return {"DISPLAY=" + display, "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + audio,
          "PLAT_MESSAGEBOX_ANSWER=yes"};
}

TEST(Intro, PlaysOnTheFirstStartWithItsSoundUntilEscAndNotInFullScreen) {
  if (std::system("command -v Xvfb >/dev/null && command -v import >/dev/null && command -v xdotool >/dev/null") != 0)
    GTEST_SKIP() << "no Xvfb";
  testsupport::Xvfb x;
  ASSERT_TRUE(x.ok());
  char tmpl[] = "/tmp/tessaly-intro-XXXXXX";
  const std::string run = mkdtemp(tmpl);
  ASSERT_EQ(std::system((std::string(SAMPLEDATA_PROGRAM) + " " + run + " " + std::to_string(kIntroSeconds)).c_str()), 0);

  {
    SCOPED_TRACE("windowed: the intro plays");
    const std::string audio = run + "/audio.raw";
    ChildProcess client(CLIENT_PROGRAM, run, Env(x.display(), audio));
    // The picture moves: the square is seen, then seen further right.
    Square first;
    ASSERT_TRUE(WaitFor([&] { return (first = FindSquare(x.display())).count > 1000; }, 60000)) << client.Stderr();
    Square later;
    EXPECT_TRUE(WaitFor([&] { return (later = FindSquare(x.display())).count > 1000 && later.left > first.left + 8; }, 30000))
        << first.left << " " << later.left;
    // Its sound reaches the output while the logo stage still waits for it.
    EXPECT_TRUE(WaitFor([&] { return Loudest(audio) > 2000; }, 30000));
    EXPECT_EQ(client.Stderr().find("bActive=1"), std::string::npos) << "the stage went on under the video";

    // Esc skips it: the stage goes on long before the minute is over, and
    // the video window is gone.
    std::system(("DISPLAY=" + x.display() + " xdotool keydown Escape >/dev/null 2>&1").c_str());
    const bool skipped = client.WaitForText("", "bActive=1\n", 25000);
    std::system(("DISPLAY=" + x.display() + " xdotool keyup Escape >/dev/null 2>&1").c_str());
    ASSERT_TRUE(skipped) << client.Stderr();
    EXPECT_TRUE(WaitFor([&] { return FindSquare(x.display()).count == 0; }, 15000));
    client.Signal(SIGTERM);
    EXPECT_EQ(client.Wait(30000), 0) << client.Stderr();
  }

  {
    SCOPED_TRACE("full screen: no intro");
    const fs::path cfg = fs::path(run) / "config" / "CFG.ini";
    std::ifstream in(cfg);
    std::stringstream ss;
    ss << in.rdbuf();
    in.close();
    const std::string settings = std::regex_replace(ss.str(), std::regex("WindowModeIndex *= *0"), "WindowModeIndex=1");
    ASSERT_NE(settings, ss.str());
    std::ofstream(cfg) << settings;
    ChildProcess client(CLIENT_PROGRAM, run, Env(x.display(), run + "/audio2.raw"));
    bool squareSeen = false;
    const bool onward = WaitFor(
        [&] {
          squareSeen = squareSeen || FindSquare(x.display()).count > 0;
          return client.Stderr().find("bActive=1\n") != std::string::npos;
        },
        45000);  // well inside the minute a played intro would hold the stage
    EXPECT_TRUE(onward) << client.Stderr();
    EXPECT_FALSE(squareSeen);
    client.Signal(SIGTERM);
    EXPECT_EQ(client.Wait(30000), 0) << client.Stderr();
  }
  fs::remove_all(run);
}

}  // namespace
