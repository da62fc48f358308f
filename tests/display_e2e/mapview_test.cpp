// Map 1 of the sample run folder shown by the map view program under Xvfb:
// between two screenshots half a second apart only the decorations'
// rectangles change (the tree sways), and the building plot is drawn.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/support/Xvfb.h"
#include "tests/support/BuiltProgram.h"

namespace {

namespace fs = std::filesystem;
constexpr int kW = 1024, kH = 768;

struct Rect {
  int left, top, right, bottom;
  bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

TEST(MapView, DecorationsAnimateInsideTheirRectanglesAndThePlotDraws) {
  if (std::system("command -v Xvfb >/dev/null && command -v import >/dev/null && command -v xdotool >/dev/null") != 0)
    GTEST_SKIP() << "no Xvfb, ImageMagick or xdotool";
  testsupport::Xvfb x;
  ASSERT_TRUE(x.ok());
  char tmpl[] = "/tmp/tessaly-mapview-run-XXXXXX";
  std::string run = mkdtemp(tmpl);
  ASSERT_EQ(std::system((std::string(SAMPLEDATA_PROGRAM) + " " + run + " >/dev/null").c_str()), 0);
  {
    testsupport::ChildProcess view(MAPVIEW_PROGRAM, run,
                                   {"DISPLAY=" + x.display(), "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy"});
    ASSERT_TRUE(view.WaitForText("", "ready\n", 30000)) << view.Stderr();
    std::vector<Rect> decorations, plots;
    std::istringstream lines(view.Stderr());
    std::string kind;
    Rect r{};
    while (lines >> kind) {
      if (kind == "decoration" || kind == "plot") {
        lines >> r.left >> r.top >> r.right >> r.bottom;
        (kind == "plot" ? plots : decorations).push_back(r);
      }
    }
    ASSERT_EQ(decorations.size(), 2u) << view.Stderr();
    ASSERT_EQ(plots.size(), 1u);
    // The window's place on the screen.
    int wx = 0, wy = 0;
    std::string geometry = testsupport::CommandOutput("DISPLAY=" + x.display() + " xdotool search --name 'map view' getwindowgeometry");
    size_t at = geometry.find("Position: ");
    ASSERT_NE(at, std::string::npos) << geometry;
    ASSERT_EQ(std::sscanf(geometry.c_str() + at, "Position: %d,%d", &wx, &wy), 2);

    // The tree's four frames take 480 ms, so a pair of screenshots 500 ms
    // apart may meet the same frame: pairs are taken until one differs.
    auto changes = [&](const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int* inside, int* outside) {
      *inside = *outside = 0;
      for (int y = 0; y < kH; ++y)
        for (int px = 0; px < kW; ++px) {
          size_t i = (static_cast<size_t>(y) * kW + px) * 3;
          if (a[i] == b[i] && a[i + 1] == b[i + 1] && a[i + 2] == b[i + 2]) continue;
          // Map 1's falling leaves (255, 120, 0) drift everywhere.
          auto leaf = [](const uint8_t* p) { return p[0] >= 240 && p[1] >= 100 && p[1] <= 140 && p[2] <= 16; };
          if (leaf(&a[i]) || leaf(&b[i])) continue;
          bool in = false;
          for (const Rect& d : decorations) in = in || d.Contains(px - wx, y - wy);
          (in ? *inside : *outside) += 1;
        }
    };
    std::vector<uint8_t> a = testsupport::ScreenshotRgb(x.display()), b;
    ASSERT_EQ(a.size(), static_cast<size_t>(kW * kH * 3));
    int inside = 0, outside = 0;
    for (int pair = 0; pair < 8 && inside == 0; ++pair) {
      usleep(500 * 1000);
      b = testsupport::ScreenshotRgb(x.display());
      ASSERT_EQ(b.size(), a.size());
      changes(a, b, &inside, &outside);
      EXPECT_EQ(outside, 0) << "nothing but the decorations changes";
      a = b;
    }
    EXPECT_GT(inside, 0) << "the tree sways";

    // The plot's earth, below the middle of its diamond.
    const Rect& p = plots[0];
    int cx = wx + (p.left + p.right) / 2, cy = wy + (p.top + p.bottom) / 2 + 15;
    size_t i = (static_cast<size_t>(cy) * kW + cx) * 3;
    EXPECT_NEAR(b[i], 148, 10);
    EXPECT_NEAR(b[i + 1], 121, 10);
    EXPECT_NEAR(b[i + 2], 66, 10);
    view.Signal(SIGTERM);
    EXPECT_EQ(view.Wait(10000), 0) << view.Stderr();
  }
  fs::remove_all(run);
}

}  // namespace
