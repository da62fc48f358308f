// The big map in the real client under Xvfb: after the login its key shows
// map 1's picture with the NPC markers and the hero; a click on it walks the
// hero there (65/4 at the server); with Shift the click puts the point's
// link into the chat input instead.
#include <gtest/gtest.h>
#include <signal.h>

#include "tests/display_e2e/WorldRun.h"
#include "tools/gamepeer/MapRequests.h"
#include "tools/sampledata/MapForms.h"

namespace {

using namespace sampledata;
using worldrun::Rgb;

// Map 1's picture (192 x 144) is centred in the 360 x 260 view at zoom 4:
// one picture pixel per 16 map pixels, its corner 84, 58 into the view.
constexpr int kPicX = kBigMapX + kBigViewX + (kBigViewW - 192) / 2;
constexpr int kPicY = kBigMapY + kBigViewY + (kBigViewH - 144) / 2;
int ScreenX(int mapX) { return kPicX + mapX / 16; }
int ScreenY(int mapY) { return kPicY + mapY / 16; }

bool Black(Rgb m) { return m.r + m.g + m.b < 30; }
using worldrun::Grass;
bool Green(Rgb m) { return m.g > 180 && m.r < 100; }  // another NPC's marker
bool Light(Rgb m) { return m.r > 200 && m.g > 180; }   // the hero's marker

TEST(BigMap, TheKeyShowsPictureNpcsAndHeroAClickWalksAndShiftLinksIntoTheChat) {
  worldrun::WorldRun w;
  if (w.Skip()) GTEST_SKIP() << "no Xvfb, ImageMagick or xdotool";
  std::string why;
  ASSERT_TRUE(w.StartInWorld(&why)) << why;
  worldrun::Screen& s = *w.screen;
  // The map is on screen (its road column), then M opens the big map.
  ASSERT_TRUE(s.WaitFor([&] { return worldrun::Road(s.Mean(240, 100, 32, 180)); })) << w.client->Stderr();
  // The keyboard is read as a snapshot once per frame: M is held until the big map shows.
  ASSERT_TRUE(s.Hold("m", [&] { return Black(s.Mean(kBigMapX + kBigViewX + 10, kBigMapY + kBigViewY + 10, 40, 30)); }))
      << "no big map\n" << w.client->Stderr();
  EXPECT_TRUE(Grass(s.Mean(ScreenX(200), ScreenY(200), 20, 10))) << "the picture";
  auto around = [&](int x, int y, bool (*test)(Rgb)) {
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx)
        if (test(s.At(x + dx, y + dy))) return true;
    return false;
  };
  EXPECT_TRUE(around(ScreenX(1408), ScreenY(704), Green)) << "the NPC 商人";
  EXPECT_TRUE(around(ScreenX(1600), ScreenY(1000), Green)) << "the NPC 卫兵";
  EXPECT_TRUE(around(ScreenX(1200), ScreenY(900), Light)) << "the hero";

  // A click walks there.
  s.Click(ScreenX(1408), ScreenY(1024));
  gamepeer::Frame f;
  ASSERT_TRUE(w.peer.WaitForFrame(65, 4, 15000, &f)) << w.client->Stderr();
  gamepeer::MoveLeg leg;
  ASSERT_TRUE(gamepeer::ReadMoveLeg(f, &leg));
  EXPECT_EQ(leg.fromX, 1200);
  EXPECT_EQ(leg.fromY, 900);
  EXPECT_EQ(leg.toX, 1416);  // the middle of its 16-pixel column
  EXPECT_EQ(leg.toY, 1024);

  // With Shift the click opens the chat input with "[sample1(10,5)]" in it.
  Rgb chatBefore = s.Mean(48, 508, 260, 18);
  s.Run("xdotool mousemove " + std::to_string(s.wx + ScreenX(640)) + " " + std::to_string(s.wy + ScreenY(320)) +
        " keydown shift sleep 0.5 click 1 sleep 0.5 keyup shift");
  ASSERT_TRUE(s.WaitFor([&] {
    Rgb now = s.Mean(48, 508, 260, 18);
    return now.r != chatBefore.r || now.g != chatBefore.g || now.b != chatBefore.b;
  })) << "no chat input";
  int lit = 0;
  for (int x = 48; x < 308; ++x)
    for (int y = 508; y < 526; ++y) lit += s.At(x, y).r > 200 && s.At(x, y).g > 200 && s.At(x, y).b > 200;
  EXPECT_GT(lit, 30) << "the link's text";
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  int walks = 0;
  for (const gamepeer::Frame& r : w.peer.Received()) walks += r.main == 65 && r.sub == 4;
  EXPECT_EQ(walks, 1) << "the Shift click does not walk";
  EXPECT_EQ(w.Stop(), 0) << w.client->Stderr();
}

}  // namespace
