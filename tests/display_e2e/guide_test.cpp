// Walks the server guides in the real client under Xvfb, against the sample
// world's server: "演示 引路" lends a mount and starts the guided walk (64/144),
// which the hero walks leg by leg along the fixed path of its data; the server
// ends it on arrival. A far click on the big map then calls the mount first
// (65/20) and the walk starts only when the server says the mount is there
// (73/23).
#include <gtest/gtest.h>

#include "tests/display_e2e/WorldRun.h"
#include "tools/gamepeer/GuideMessages.h"
#include "tools/gamepeer/MapRequests.h"
#include "tools/gamepeer/PlayerMessages.h"
#include "tools/sampledata/MapForms.h"

namespace {

namespace gp = gamepeer;
using worldrun::Rgb;
constexpr auto Sent = worldrun::ReceivedWithin;

// Map 1's picture (192 x 144) centred in the big map's view, one picture
// pixel per 16 map pixels.
constexpr int kPicX = sampledata::kBigMapX + sampledata::kBigViewX + (sampledata::kBigViewW - 192) / 2;
constexpr int kPicY = sampledata::kBigMapY + sampledata::kBigViewY + (sampledata::kBigViewH - 144) / 2;
bool Black(Rgb m) { return m.r + m.g + m.b < 30; }

// The index of the first frame from `from` on that passes the test, or -1.
int FirstFrom(gp::GamePeer& peer, size_t from, const std::function<bool(const gp::Frame&)>& test) {
  std::vector<gp::Frame> all = peer.Received();
  for (size_t i = from; i < all.size(); ++i)
    if (test(all[i])) return static_cast<int>(i);
  return -1;
}

bool Leg(const gp::Frame& f, int fromX, int fromY, int toX, int toY) {
  gp::MoveLeg leg;
  return gp::ReadMoveLeg(f, &leg) && leg.fromX == fromX && leg.fromY == fromY && leg.toX == toX && leg.toY == toY;
}

TEST(Guide, TheGuidedWalkFollowsItsPathAndAFarWalkWaitsForTheMount) {
  worldrun::WorldRun w;
  WORLDRUN_ENTER_OR_SKIP(w);
  worldrun::Screen& s = *w.screen;

  // The guided walk: from where the hero stands along the path's two points.
  ASSERT_TRUE(worldrun::Say(s, "演示 引路")) << "the chat input";
  const int ax = gp::GuideScene::kRoute[0][0] * 64, ay = gp::GuideScene::kRoute[0][1] * 64;
  const int bx = gp::GuideScene::kRoute[1][0] * 64, by = gp::GuideScene::kRoute[1][1] * 64;
  ASSERT_TRUE(Sent(w.peer, [&](const gp::Frame& f) { return Leg(f, 1200, 900, ax, ay); }, 20000))
      << "no first leg\n" << w.client->Stderr();
  ASSERT_TRUE(Sent(w.peer, [&](const gp::Frame& f) { return Leg(f, ax, ay, bx, by); }, 30000)) << "no second leg";
  ASSERT_TRUE(Sent(w.peer, [&](const gp::Frame& f) {
    gp::PositionReport r;
    return gp::ReadPositionReport(f, &r) && r.x == bx && r.y == by;
  }, 30000)) << "no arrival at the path's end";

  // The big map; a click far south of the hero (open grass) calls the mount.
  ASSERT_TRUE(s.Hold("m", [&] {
    return Black(s.Mean(sampledata::kBigMapX + sampledata::kBigViewX + 10, sampledata::kBigMapY + sampledata::kBigViewY + 10,
                        40, 30));
  })) << "no big map\n" << w.client->Stderr();
  const size_t before = w.peer.Received().size();
  int mount = -1;
  // The server's end of the guided walk may still be on its way: the click is
  // refused until it lands.
  for (int attempt = 0; attempt < 5 && mount < 0; ++attempt) {
    s.Click(kPicX + bx / 16, kPicY + 1500 / 16);
    Sent(w.peer, [&](const gp::Frame&) { return (mount = FirstFrom(w.peer, before, gp::IsMountRequest)) >= 0; }, 6000);
  }
  ASSERT_GE(mount, 0) << "the far walk did not call the mount\n" << w.client->Stderr();
  const int firstWalk = FirstFrom(w.peer, before, [](const gp::Frame& f) { return f.main == 65 && f.sub == 4; });
  EXPECT_TRUE(firstWalk == -1 || firstWalk > mount) << "the hero set off before it called its mount";
  // 73/23 answered the call: the walk goes on from the path's end.
  ASSERT_TRUE(Sent(w.peer, [&](const gp::Frame&) {
    return FirstFrom(w.peer, static_cast<size_t>(mount), [&](const gp::Frame& f) {
      gp::MoveLeg leg;
      return gp::ReadMoveLeg(f, &leg) && leg.fromX == bx && leg.fromY == by && leg.toY > by;
    }) >= 0;
  }, 30000)) << "the walk did not resume after the mount came\n" << w.client->Stderr();
}

}  // namespace
