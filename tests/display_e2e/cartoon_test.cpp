// The real client on the sample data under Xvfb: the cut-scene that the
// toolkit form's Lua draw event drives moves between two screenshots, and
// PRINT SCREEN sent by xdotool writes a JPEG of the window's size.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/support/Xvfb.h"
#include "tests/support/BuiltProgram.h"

namespace {

namespace fs = std::filesystem;
constexpr int kW = 1024, kH = 768;

// Pixels that differ between two screenshots inside a band of rows.
int Changed(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int y0, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = 0; x < kW; ++x) {
      size_t i = (static_cast<size_t>(y) * kW + x) * 3;
      n += a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2];
    }
  return n;
}

// Sky-blue pixels of the cut-scene's strip in a band of rows.
int SkyPixels(const std::vector<uint8_t>& px, int y0, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = 0; x < kW; ++x) {
      size_t i = (static_cast<size_t>(y) * kW + x) * 3;
      n += px[i + 2] > 200 && px[i] < 180 && px[i + 1] > 100;
    }
  return n;
}

TEST(CutScene, PlaysAndPrintScreenSavesTheWindow) {
  if (std::system("command -v Xvfb >/dev/null && command -v import >/dev/null && command -v xdotool >/dev/null") != 0)
    GTEST_SKIP() << "no Xvfb, ImageMagick or xdotool";
  testsupport::Xvfb x;
  ASSERT_TRUE(x.ok());
  char tmpl[] = "/tmp/tessaly-cartoon-run-XXXXXX";
  std::string run = mkdtemp(tmpl);
  ASSERT_EQ(std::system((std::string(SAMPLEDATA_PROGRAM) + " " + run).c_str()), 0);
  {
    testsupport::ChildProcess client(CLIENT_PROGRAM, run,
                                     {"DISPLAY=" + x.display(), "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy", "TESSALY_TOOLKIT_SAMPLE=1",
                                      "PLAT_MESSAGEBOX_ANSWER=yes"});
    ASSERT_TRUE(client.WaitForText("", "bActive=1\n", 30000)) << client.Stderr();
    // The strip is drawn from the form's first frame on.
    std::vector<uint8_t> first;
    for (int i = 0; i < 100; ++i) {
      first = testsupport::ScreenshotRgb(x.display());
      if (first.size() == static_cast<size_t>(kW * kH * 3) && SkyPixels(first, 470, 550) > 20000) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_GT(SkyPixels(first, 470, 550), 20000) << "no cut-scene shown";
    // A later screenshot differs in the strip: the sky scrolls and the walker moves.
    int changed = 0;
    for (int i = 0; i < 20 && changed <= 500; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      std::vector<uint8_t> later = testsupport::ScreenshotRgb(x.display());
      if (later.size() == first.size()) changed = Changed(first, later, 470, 550);
    }
    EXPECT_GT(changed, 500) << "the strip and the walker move";

    // The window takes the keyboard with a click beside the form, then PRINT SCREEN.
    std::string env = "DISPLAY=" + x.display() + " ";
    std::string shot = run + "/Screen/SCREEN_0001.jpg";
    for (int attempt = 0; attempt < 3 && !fs::exists(shot); ++attempt) {
      std::system((env + "xdotool mousemove 700 100 click 1 >/dev/null 2>&1").c_str());
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      // Held while two frames are drawn (the strip always moves), so one of
      // them reads it down however slowly the frames come.
      std::system((env + "xdotool keydown Print >/dev/null 2>&1").c_str());
      std::vector<uint8_t> last = testsupport::ScreenshotRgb(x.display());
      for (int frame = 0; frame < 2; ++frame)
        for (int i = 0; i < 100; ++i) {
          std::vector<uint8_t> now = testsupport::ScreenshotRgb(x.display());
          if (now != last) {
            last = std::move(now);
            break;
          }
          std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
      std::system((env + "xdotool keyup Print >/dev/null 2>&1").c_str());
      client.WaitForText("Screen/SCREEN_0001.jpg", "\xFF\xD8", 10000);  // the picture's first bytes
    }
    ASSERT_TRUE(fs::exists(shot)) << client.Stderr();
    // The name is claimed before the picture is written: wait until it reads whole.
    std::string size;
    for (int i = 0; i < 30 && size != "800 600"; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      size = testsupport::CommandOutput("identify -format '%w %h' '" + shot + "' 2>/dev/null");
    }
    std::string geometry = testsupport::CommandOutput(env + "xdotool search --name . getwindowgeometry --shell 2>/dev/null");
    EXPECT_EQ(size, "800 600");
    EXPECT_NE(geometry.find("WIDTH=800\nHEIGHT=600"), std::string::npos) << geometry;
    client.Signal(SIGTERM);
    EXPECT_EQ(client.Wait(30000), 0) << client.Stderr();
  }
  fs::remove_all(run);
}

}  // namespace
