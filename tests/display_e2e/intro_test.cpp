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

#include "tests/display_e2e/WorldRun.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/Xvfb.h"
#include "tests/support/BuiltProgram.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ChildProcess;

constexpr int kIntroSeconds = 60;

struct Rgb {
  int r, g, b;
};

// Where the intro's square is on the screen: its pale yellow (the sweep
// behind it never gets that green). Empty box when none shows.
struct Square {
  int left = 1 << 30, right = -1, count = 0;
};
// In the screen's last shot (the whole root window).
Square FindSquare(const worldrun::Screen& shot) {
  Square s;
  for (int y = 0; y < worldrun::kRootH; ++y)
    for (int x = 0; x < worldrun::kRootW; ++x) {
      const worldrun::Rgb p = shot.At(x, y);
      if (p.r > 220 && p.g > 205 && p.b > 80 && p.b < 160) {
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
    worldrun::Screen s(x.display());
    // The picture moves: the square is seen, then seen further right.
    Square first;
    ASSERT_TRUE(s.WaitFor([&] { return (first = FindSquare(s)).count > 1000; }, 60000)) << client.Stderr();
    Square later;
    EXPECT_TRUE(s.WaitFor([&] { return (later = FindSquare(s)).count > 1000 && later.left > first.left + 8; }, 30000))
        << first.left << " " << later.left;
    // Its sound reaches the output while the logo stage still waits for it
    // (looked at as the pictures come).
    EXPECT_TRUE(s.WaitFor([&] { return Loudest(audio) > 2000; }, 30000));
    EXPECT_EQ(client.Stderr().find("bActive=1"), std::string::npos) << "the stage went on under the video";

    // Esc skips it: the stage goes on long before the minute is over, and
    // the video window is gone.
    const bool skipped =
        s.Hold("Escape", [&] { return client.Stderr().find("bActive=1\n") != std::string::npos; }, 25000);
    ASSERT_TRUE(skipped) << client.Stderr();
    EXPECT_TRUE(s.WaitFor([&] { return FindSquare(s).count == 0; }, 15000));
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
    worldrun::Screen s(x.display());
    bool squareSeen = false;
    const bool onward = s.WaitFor(
        [&] {
          squareSeen = squareSeen || FindSquare(s).count > 0;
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
