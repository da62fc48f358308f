// The hero fights in the real client under Xvfb, against the sample world's
// server: strikes on the bandit are sent one after another and the hero
// still walks; the fire ball cast at the guard kills it, its loot lies on
// the ground and a click picks it up.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "client/src/net/protocol.h"
#include "tests/display_e2e/WorldRun.h"
#include "tools/gamepeer/FightMessages.h"
#include "tools/gamepeer/MapRequests.h"
#include "tools/gamepeer/MoveMessages.h"
#include "tools/gamepeer/PlayerMessages.h"
#include "tools/gamepeer/SkillMessages.h"

namespace {

using worldrun::Rgb;
namespace gp = gamepeer;

bool Red(Rgb p) { return p.r > 190 && p.g < 80 && p.b < 80; }

constexpr auto Sent = worldrun::ReceivedWithin;

// The monsters of the village (the creature scene): the bandit and the guard.
constexpr uint32_t kBandit = 503, kGuard = 502;
constexpr int kBanditX = 1260, kBanditY = 780, kGuardX = 1340, kGuardY = 980;

class Field {
 public:
  explicit Field(worldrun::WorldRun& w) : w_(w), s_(*w.screen) {}
  // The camera keeps the hero in the middle of the 800 x 600 picture.
  int ScreenX(int mapX) const { return mapX - (heroX_ - 400); }
  int ScreenY(int mapY) const { return mapY - (heroY_ - 300); }
  // Where the hero stands after its last reported stop, strike or leg end.
  void Follow() {
    for (const gp::Frame& f : w_.peer.Received()) {
      gp::ActionRequest a;
      gp::PositionReport r;
      if (gp::ReadActionRequest(f, &a)) heroX_ = a.x, heroY_ = a.y;
      if (gp::ReadPositionReport(f, &r)) heroX_ = r.x, heroY_ = r.y;
    }
  }
  void PointAt(int x, int y) {
    s_.Run("xdotool mousemove " + std::to_string(s_.wx + x) + " " + std::to_string(s_.wy + y));
  }
  // Points at a monster standing at (mapX, mapY) until the attack cursor
  // (a red edge) shows; false when it never does.
  bool AimAt(int mapX, int mapY, int* x, int* y) {
    for (int dy : {-20, -35, -5, -50}) {
      *x = ScreenX(mapX), *y = ScreenY(mapY) + dy;
      PointAt(*x, *y);
      if (s_.WaitFor([&] { return Red(s_.At(*x, *y + 5)); }, 3000)) return true;
    }
    return false;
  }
  size_t Count(const std::function<bool(const gp::Frame&)>& test) const {
    size_t n = 0;
    for (const gp::Frame& f : w_.peer.Received()) n += test(f) ? 1 : 0;
    return n;
  }

 private:
  worldrun::WorldRun& w_;
  worldrun::Screen& s_;
  int heroX_ = 1200, heroY_ = 900;
};

// The frames the client sent from the index on, as "main/sub" words.
std::string Frames(gp::GamePeer& peer, size_t from) {
  std::string out;
  std::vector<gp::Frame> all = peer.Received();
  for (size_t i = from; i < all.size(); ++i) out += std::to_string(all[i].main) + "/" + std::to_string(all[i].sub) + " ";
  return out;
}

bool StrikeOn(const gp::Frame& f, uint32_t id) {
  return f.main == 65 && f.sub == 15 && f.body.size() >= 4 && GetU32(f.body.data()) == id;
}

TEST(Fight, StrikesAreSentOneAfterAnotherAndTheFireBallKillsForLoot) {
  worldrun::WorldRun w;
  if (w.Skip()) GTEST_SKIP() << "no Xvfb, ImageMagick or xdotool";
  std::string why;
  ASSERT_TRUE(w.StartInWorld(&why)) << why;
  worldrun::Screen& s = *w.screen;
  ASSERT_TRUE(s.WaitFor([&] { return worldrun::Road(s.Mean(240, 100, 32, 180)); })) << w.client->Stderr();
  Field field(w);

  // Clicks on the bandit: the hero walks up and strikes, again and again.
  int x = 0, y = 0;
  ASSERT_TRUE(field.AimAt(kBanditX, kBanditY, &x, &y)) << "no attack cursor over the bandit";
  // The first click selects, the second attacks.
  s.Click(x, y);
  ASSERT_TRUE(s.WaitForFrames(3));
  s.Click(x, y);
  ASSERT_TRUE(Sent(w.peer, [&](const gp::Frame&) {
    return field.Count([](const gp::Frame& f) { return StrikeOn(f, kBandit); }) >= 3;
  }, 60000)) << "fewer than three strikes; " << field.Count([](const gp::Frame& f) { return StrikeOn(f, kBandit); })
             << "\n" << Frames(w.peer, 0) << "\n" << w.client->Stderr();

  // The hero is not frozen: a click on open ground back towards the home
  // point walks a leg.
  field.Follow();
  const size_t before = w.peer.Received().size();
  gp::MoveLeg leg;
  auto walked = [&] {
    std::vector<gp::Frame> all = w.peer.Received();
    for (size_t i = before; i < all.size(); ++i)
      if (gp::ReadMoveLeg(all[i], &leg)) return true;
    return false;
  };
  for (int attempt = 0; attempt < 3 && !walked(); ++attempt) {
    s.Click(field.ScreenX(1200), field.ScreenY(890));
    Sent(w.peer, [&](const gp::Frame&) { return walked(); }, 8000);
  }
  ASSERT_TRUE(walked()) << "the hero does not walk after its strikes\n" << Frames(w.peer, before);
  ASSERT_TRUE(Sent(w.peer, [&](const gp::Frame& f) {
    gp::ActionRequest stop;
    return gp::ReadActionRequest(f, &stop) && stop.action == 0 && stop.x == leg.toX && stop.y == leg.toY;
  }, 30000)) << "no arrival";
  field.Follow();

  // The guard selected by a click, then the fire ball from slot 5 of the bar.
  ASSERT_TRUE(field.AimAt(kGuardX, kGuardY, &x, &y)) << "no attack cursor over the guard";
  s.Click(x, y);
  s.Run("xdotool mousemove " + std::to_string(s.wx + 100 + 368 + 15) + " " + std::to_string(s.wy + 536 + 26 + 15) +
        " click 3");
  gp::CastRequest cast;
  ASSERT_TRUE(Sent(w.peer, [&](const gp::Frame& f) { return gp::ReadCastRequest(f, &cast); }, 30000))
      << w.client->Stderr();
  EXPECT_EQ(cast.skillId, gp::CastWorld::kFireball);
  EXPECT_EQ(cast.target, kGuard);
  gp::CastRelease release;
  ASSERT_TRUE(Sent(w.peer, [&](const gp::Frame& f) { return gp::ReadCastRelease(f, &release); }, 30000))
      << "the cast was never released";

  // The guard falls (the fire ball and any strike): a click beside it picks
  // up its loot.
  bool picked = false;
  for (int attempt = 0; attempt < 6 && !picked; ++attempt) {
    field.Follow();
    s.Click(field.ScreenX(kGuardX + 24), field.ScreenY(kGuardY) - 4);
    picked = Sent(w.peer, [&](const gp::Frame& f) {
      uint32_t id = 0;
      return gp::ReadPickUpRequest(f, &id) && id >= gp::FightScene::kFirstLoot;
    }, 8000);
  }
  EXPECT_TRUE(picked) << "the loot was not picked up\n" << w.client->Stderr();
  // One request for the one cast all along: no cast loop.
  EXPECT_EQ(field.Count([](const gp::Frame& f) {
    gp::CastRequest c;
    return gp::ReadCastRequest(f, &c);
  }), 1u);
}

}  // namespace
