// The real client under Xvfb against the sample world's server: the login
// by clicks and typed text, then the base record and map 1 at (1200, 900)
// bring the map on screen centred there; a map change to map 2 loads it.
#include <gtest/gtest.h>
#include <signal.h>

#include "tests/display_e2e/WorldRun.h"
#include "tools/gamepeer/CharacterMessages.h"

namespace {

using worldrun::Rgb;

using worldrun::Grass;
using worldrun::Road;
using worldrun::Water;

TEST(World, MapOneComesOnScreenCentredOnTheHeroAndMapTwoFollows) {
  worldrun::WorldRun w;
  if (w.Skip()) GTEST_SKIP() << "no Xvfb, ImageMagick or xdotool";
  std::string why;
  ASSERT_TRUE(w.StartInWorld(&why)) << why;
  worldrun::Screen& s = *w.screen;

  // Map 1 centred on (1200, 900): the road's column 16 (x 1024..1088) at
  // window x 224..288 and its row 18 (y 1152..1216) from window y 552 on.
  ASSERT_TRUE(s.WaitFor([&] { return Road(s.Mean(240, 100, 32, 300)); })) << w.client->Stderr();
  EXPECT_TRUE(Grass(s.Mean(150, 100, 40, 300)));
  EXPECT_TRUE(Grass(s.Mean(216, 100, 6, 300))) << "left of the road";
  EXPECT_TRUE(Road(s.Mean(226, 100, 6, 300)));
  EXPECT_TRUE(Road(s.Mean(282, 100, 6, 300)));
  EXPECT_TRUE(Grass(s.Mean(292, 100, 6, 300))) << "right of the road";
  EXPECT_TRUE(Grass(s.Mean(400, 540, 300, 8))) << "above the road row";
  EXPECT_TRUE(Road(s.Mean(400, 556, 300, 8)));

  // Map 2 at (640, 480): its road column 6 at window x 144..208, row 7 at
  // y 268..332, the lake from (656, 524) on.
  gamepeer::MapChange two;
  two.mapIndex = 2, two.x = 640, two.y = 480;
  ASSERT_TRUE(w.peer.Send(64, 18, gamepeer::MapChangeBody(two)));
  ASSERT_TRUE(s.WaitFor([&] { return Water(s.Mean(700, 540, 80, 50)); })) << w.client->Stderr();
  EXPECT_TRUE(Road(s.Mean(160, 20, 32, 200)));
  EXPECT_TRUE(Road(s.Mean(400, 280, 200, 40)));
  EXPECT_TRUE(Grass(s.Mean(40, 20, 80, 200)));
  EXPECT_EQ(w.Stop(), 0) << w.client->Stderr();
}

}  // namespace
