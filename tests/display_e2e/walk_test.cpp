// The hero walked by the mouse in the real client under Xvfb, against the
// sample world's server: the cursor tells blocked ground, a click on open
// ground walks one leg and stops with the arrival's reports, a click behind
// the wall walks legs round it through its gap.
#include <cstdlib>
#include <gtest/gtest.h>

#include <functional>

#include "tests/display_e2e/WorldRun.h"
#include "tools/gamepeer/MapRequests.h"
#include "tools/gamepeer/MoveMessages.h"
#include "tools/gamepeer/PlayerMessages.h"
#include "tools/gamepeer/SkillMessages.h"

namespace {

using worldrun::Rgb;

// The map is centred on the hero at (1200, 900): screen = map - (800, 600).
constexpr int kCameraX = 800, kCameraY = 600;

bool Grey(Rgb p) { return p.r > 100 && p.r < 160 && std::abs(p.r - p.g) < 20 && std::abs(p.g - p.b) < 20; }
bool Gold(Rgb p) { return p.r > 200 && p.g > 160 && p.b < 140; }
bool Black(Rgb p) { return p.r < 50 && p.g < 50 && p.b < 50; }
bool Red(Rgb p) { return p.r > 190 && p.g < 80 && p.b < 80; }

// Whether the client sent, within ms, a frame that passes the test.
constexpr auto Sent = worldrun::ReceivedWithin;

TEST(Walk, TheCursorTellsBlockedGroundAndClicksWalkRoundTheWall) {
  worldrun::WorldRun w;
  WORLDRUN_ENTER_OR_SKIP(w);
  worldrun::Screen& s = *w.screen;

  // Over the wall (map x 864..879): the cursor's edge is grey; on open
  // ground, north of the hero where nothing stands, it is the plain one: a
  // black edge round a gold inner line (east of the hero lies the dropped
  // sword, whose pick-up cursor has a gold edge and takes a click as a pick-up).
  auto pointAt = [&](int x, int y) { s.Run("xdotool mousemove " + std::to_string(s.wx + x) + " " + std::to_string(s.wy + y)); };
  pointAt(872 - kCameraX, 700 - kCameraY);
  EXPECT_TRUE(s.WaitFor([&] { return Grey(s.At(872 - kCameraX + 1, 700 - kCameraY + 5)); }, 10000)) << "blocked ground";
  constexpr int kOpenX = 400, kOpenY = 100;
  pointAt(kOpenX, kOpenY);
  EXPECT_TRUE(s.WaitFor([&] { return Black(s.At(kOpenX, kOpenY + 5)) && Gold(s.At(kOpenX + 1, kOpenY + 5)); }, 10000))
      << "open ground";

  // A click on open ground: one leg, then on arrival the position and the stop.
  s.Click(kOpenX, kOpenY);
  const int clickX = (kOpenX + kCameraX) / 16 * 16 + 8, clickY = kOpenY + kCameraY;
  gamepeer::MoveLeg leg;
  ASSERT_TRUE(Sent(w.peer, [&](const gamepeer::Frame& f) { return gamepeer::ReadMoveLeg(f, &leg); }, 15000))
      << w.client->Stderr();
  // The walk ends at the clicked point or, when something stands there, at
  // the free point the client found next to it.
  const int tx = leg.toX, ty = leg.toY;
  EXPECT_LE(std::abs(tx - clickX), 48) << tx;
  EXPECT_LE(std::abs(ty - clickY), 48) << ty;
  EXPECT_EQ(leg.fromX, 1200);
  EXPECT_EQ(leg.fromY, 900);
  EXPECT_EQ(leg.running, 1);
  EXPECT_TRUE(Sent(w.peer, [&](const gamepeer::Frame& f) {
    gamepeer::PositionReport r;
    return gamepeer::ReadPositionReport(f, &r) && r.x == tx && r.y == ty;
  }, 20000)) << "no arrival report";
  gamepeer::ActionRequest stop;
  EXPECT_TRUE(Sent(w.peer, [&](const gamepeer::Frame& f) {
    return gamepeer::ReadActionRequest(f, &stop) && stop.action == 0 && stop.x == tx && stop.y == ty;
  }, 20000)) << "no stop";
  EXPECT_EQ(stop.mapIndex, 1);
  EXPECT_EQ(stop.flag, 1);
  EXPECT_EQ(stop.direction, 0) << "facing north";

  // Behind the wall, at the hero's height: legs through the gap (map y
  // 1152..1215). The camera is centred on the hero where it stopped, so
  // the wall stands some 60 px from the view's left edge.
  const size_t before = w.peer.Received().size();
  s.Click(30, 300);
  const int bx = (30 + tx - 400) / 16 * 16 + 8;
  ASSERT_TRUE(Sent(w.peer, [&](const gamepeer::Frame& f) {
    return gamepeer::ReadMoveLeg(f, &leg) && leg.toX == bx && leg.toY == ty;
  }, 60000)) << "the last leg never came";
  std::vector<gamepeer::MoveLeg> legs;
  std::vector<gamepeer::Frame> all = w.peer.Received();
  for (size_t i = before; i < all.size(); ++i)
    if (gamepeer::MoveLeg l; gamepeer::ReadMoveLeg(all[i], &l)) legs.push_back(l);
  ASSERT_GE(legs.size(), 2u);
  bool throughGap = false;
  for (const gamepeer::MoveLeg& l : legs) throughGap = throughGap || (l.toY >= 1140 && l.toY <= 1220);
  EXPECT_TRUE(throughGap) << "a leg ends in the gap";
}

// The demo's cast: the guard ghoul (map (1340, 980)) selected by a click,
// then a right press on slot 5 of the bar, which holds the fire ball; the
// sample world announces the cast and the animation's frame releases it.
TEST(Walk, AClickAndTheShortcutCastTheFireBallOnTheGuard) {
  worldrun::WorldRun w;
  WORLDRUN_ENTER_OR_SKIP(w);
  worldrun::Screen& s = *w.screen;
  auto pointAt = [&](int x, int y) { s.Run("xdotool mousemove " + std::to_string(s.wx + x) + " " + std::to_string(s.wy + y)); };
  // Over the guard the cursor's edge turns red (an attack).
  int gx = 1340 - kCameraX, gy = 980 - kCameraY - 20;
  bool over = false;
  for (int dy : {0, -15, -30, 10}) {
    pointAt(gx, gy + dy);
    if (s.WaitFor([&] { return Red(s.At(gx, gy + dy + 5)); }, 3000)) {
      gy += dy, over = true;
      break;
    }
  }
  ASSERT_TRUE(over) << "no attack cursor over the guard";
  s.Click(gx, gy);
  // Slot 5 of the bar "Main1" (at (100, 536)): its component at (368, 26).
  s.Run("xdotool mousemove " + std::to_string(s.wx + 100 + 368 + 15) + " " + std::to_string(s.wy + 536 + 26 + 15) +
        " click 3");
  gamepeer::CastRequest cast;
  ASSERT_TRUE(Sent(w.peer, [&](const gamepeer::Frame& f) { return gamepeer::ReadCastRequest(f, &cast); }, 20000))
      << w.client->Stderr();
  EXPECT_EQ(cast.skillId, gamepeer::CastWorld::kFireball);
  EXPECT_EQ(cast.target, 502u) << "the guard";
  EXPECT_EQ(cast.targetKind, 2);
  gamepeer::CastRelease release;
  EXPECT_TRUE(Sent(w.peer, [&](const gamepeer::Frame& f) { return gamepeer::ReadCastRelease(f, &release); }, 20000))
      << "the animation released no cast";
  EXPECT_EQ(release.skillId, gamepeer::CastWorld::kFireball);
}

}  // namespace
