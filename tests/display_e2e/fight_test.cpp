// The hero fights in the real client under Xvfb, against the sample world's
// server: strikes on the bandit are sent one after another and the hero
// still walks; the fire ball cast at the guard fills the casting bar, flies,
// shows its hit number and empties the guard's HP bar, and the current-skill
// box shows the fire ball with its tooltip; its loot lies on the ground,
// SPACE picks it up and the item log prints the gain. Brought back and cast
// at from beyond the fire ball's reach, the guard is approached first; it
// falls over and keeps no HP fill while it lies dead. One client start for
// all of it: walks, the cast times and the shots make it last about a minute.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "client/src/net/protocol.h"
#include "tests/display_e2e/WorldRun.h"
#include "tools/gamepeer/FightMessages.h"
#include "tools/gamepeer/MapRequests.h"
#include "tools/gamepeer/MoveMessages.h"
#include "tools/gamepeer/PlayerMessages.h"
#include "tools/gamepeer/SkillMessages.h"
#include "tools/sampledata/CharacterForms.h"
#include "tools/sampledata/HudForms.h"
#include "tools/sampledata/TeamForms.h"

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
  int MapX(int screenX) const { return screenX + (heroX_ - 400); }
  int MapY(int screenY) const { return screenY + (heroY_ - 300); }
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

// The sample's colours, as the 16-bit picture gives them back.
bool BarFrame(Rgb p) { return std::abs(p.r - 49) < 10 && p.g < 10 && std::abs(p.b - 49) < 10; }
bool HpColour(Rgb p) { return (p.r > 230 && p.g < 30 && p.b < 30) || (p.g > 230 && p.r < 30 && p.b < 30); }
bool CastFill(Rgb p) { return p.r > 215 && p.r < 245 && p.g >= 140 && p.g <= 205 && p.b < 60; }
bool Missile(Rgb p) { return p.r > 230 && p.g > 25 && p.g < 125 && p.b < 60; }
bool NumberInk(Rgb p) { return p.r > 230 && p.g > 140 && p.g < 185 && p.b < 70; }
// The sample fire ball icon's face; a tooltip's dark inside.
bool FireFace(Rgb p) { return p.r > 215 && p.g > 100 && p.g < 140 && p.b < 45; }
bool TipDark(Rgb p) { return p.r + p.g + p.b < 150; }

int CountIn(const worldrun::Screen& s, int x0, int y0, int x1, int y1, bool (*test)(Rgb)) {
  x0 = std::max(x0, 0), y0 = std::max(y0, 0), x1 = std::min(x1, 800), y1 = std::min(y1, 600);
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) n += test(s.At(x, y)) ? 1 : 0;
  return n;
}

// An HP bar's top frame line (43 pixels) above the guard at screen (gx, gy),
// away from the hero's at the picture's middle: its left end.
bool FindHpBar(const worldrun::Screen& s, int gx, int gy, int* bx, int* by) {
  for (int y = std::max(gy - 160, 0); y < std::min(gy + 10, 430); ++y)
    for (int x = std::max(gx - 45, 0); x < std::min(gx + 5, 757); ++x) {
      if (std::abs(x + 21 - 400) < 3) continue;
      int run = 0;
      while (run < 43 && BarFrame(s.At(x + run, y))) ++run;
      if (run == 43) {
        *bx = x, *by = y;
        return true;
      }
    }
  return false;
}
int HpFill(const worldrun::Screen& s, int bx, int by) { return CountIn(s, bx + 1, by + 1, bx + 42, by + 4, HpColour); }

// The ghoul's body and head colours (the sample's monster type).
bool GhoulInk(Rgb p) {
  auto near = [](Rgb q, int r, int g, int b) { return std::abs(q.r - r) < 14 && std::abs(q.g - g) < 14 && std::abs(q.b - b) < 14; };
  return near(p, 120, 60, 140) || near(p, 190, 130, 210);
}
// Its pixels standing up (more than 25 px above its feet at screen (gx, gy))
// and low on the ground.
int GhoulHigh(const worldrun::Screen& s, int gx, int gy) { return CountIn(s, gx - 30, gy - 70, gx + 30, gy - 25, GhoulInk); }
int GhoulLow(const worldrun::Screen& s, int gx, int gy) { return CountIn(s, gx - 30, gy - 25, gx + 30, gy + 4, GhoulInk); }

// What the screen showed while the fire ball was cast at the guard.
struct CastWatch {
  int barFirst = 0, barMost = 0;  // fill pixels of the casting bar: first seen, most
  bool missile = false, number = false;
  int hpLeast = 1 << 30;  // the guard's HP bar fill, least seen
};
// The missile's colour between the hero (the picture's middle) and the
// guard, the hit number's over the guard: both above the casting bar (y 440).
int MissileInk(const worldrun::Screen& s, int gx, int gy) {
  return CountIn(s, std::min(400, gx) - 40, std::min(300, gy) - 100, std::max(400, gx) + 40,
                 std::min(std::max(300, gy) + 20, 440), Missile);
}
int NumberInkOver(const worldrun::Screen& s, int gx, int gy) {
  return CountIn(s, gx - 60, gy - 200, gx + 60, std::min(gy + 10, 440), NumberInk);
}
// Shots as fast as they come, up to `seconds` by the clock or until
// everything has been seen; what this cast shows adds to what `w` saw before.
void WatchCast(worldrun::Screen& s, int gx, int gy, int bx, int by, int hpBefore, CastWatch& w, int seconds = 40) {
  // What already wears those colours before the cast.
  const int missileBefore = MissileInk(s, gx, gy), numberBefore = NumberInkOver(s, gx, gy);
  // Shot after shot of the area that holds all of it, with no pause between
  // (the missile flies some 160 pixels at 1.6 a millisecond: a few frames),
  // each adding what it shows, until all of it was seen.
  const int x0 = std::min({302, std::min(400, gx) - 40, gx - 60}), x1 = std::max({498, std::max(400, gx) + 40, gx + 60});
  const int y0 = std::min(std::min(300, gy) - 100, gy - 200), y1 = 470;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < end) {
    if (!s.ShotArea(x0, y0, x1 - x0, y1 - y0)) continue;
    // The casting bar "timebar" at (300, 440): its fill at (302, 458).
    const int bar = CountIn(s, 302, 458, 498, 468, CastFill);
    if (bar > 0 && w.barFirst == 0) w.barFirst = bar;
    w.barMost = std::max(w.barMost, bar);
    w.missile = w.missile || MissileInk(s, gx, gy) >= missileBefore + 6;
    w.number = w.number || NumberInkOver(s, gx, gy) >= numberBefore + 6;
    w.hpLeast = std::min(w.hpLeast, HpFill(s, bx, by));
    if (w.barMost > w.barFirst && w.missile && w.number && w.hpLeast < hpBefore) break;
  }
}

bool StrikeOn(const gp::Frame& f, uint32_t id) {
  return f.main == 65 && f.sub == 15 && f.body.size() >= 4 && GetU32(f.body.data()) == id;
}

TEST(Fight, StrikesAreSentOneAfterAnotherAndTheFireBallKillsForLoot) {
  worldrun::WorldRun w;
  WORLDRUN_ENTER_OR_SKIP(w);
  worldrun::Screen& s = *w.screen;
  Field field(w);

  // The hero's own row of the team panel shows the HP the entry sent: 40 of
  // 100, so its red fill ends near 40 % of the bar (the first strike back
  // then takes it to 37, no jump from 100).
  const int hpBarX = sampledata::kTeamFormX + 50, hpBarY = sampledata::kTeamFormY + sampledata::TeamSlotTop(1) + 16;
  auto hpFillEnd = [&] {
    int end = -1;
    for (int y = hpBarY; y < hpBarY + 6; ++y)
      for (int x = hpBarX; x < hpBarX + 110; ++x) {
        Rgb p = s.At(x, y);
        if (p.r > 170 && p.g < 90 && p.b < 90) end = std::max(end, x - hpBarX);
      }
    return end;
  };
  EXPECT_TRUE(s.WaitFor([&] {
    const int end = hpFillEnd();
    return end > 110 * 25 / 100 && end < 110 * 55 / 100;
  }, 10000)) << "the HUD's HP fill ends at " << hpFillEnd() << " of 110, not near 40 %";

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
  s.MoveTo(100 + 368 + 15, 536 + 26 + 15);
  ASSERT_TRUE(s.WaitForFrames(2));
  field.Follow();
  const int gx = field.ScreenX(kGuardX), gy = field.ScreenY(kGuardY);
  // The guard's HP bar: the bar frame nearest the guard that is not the
  // hero's (the hero stands in the middle of the picture).
  // It shows empty until the guard's HP has come.
  int barX = -1, barY = -1, hpBefore = 0;
  ASSERT_TRUE(s.WaitFor([&] { return FindHpBar(s, gx, gy, &barX, &barY) && (hpBefore = HpFill(s, barX, barY)) > 0; }, 10000))
      << "no filled HP bar over the guard";
  // The pointer leaves the slot at once: the slot's tooltip would cover the
  // casting bar.
  s.Run("xdotool click 3 mousemove " + std::to_string(s.wx + 20) + " " + std::to_string(s.wy + 250));
  CastWatch seen;
  WatchCast(s, gx, gy, barX, barY, hpBefore, seen);
  EXPECT_GT(seen.barFirst, 0) << "the cast bar never showed";
  EXPECT_GT(seen.barMost, seen.barFirst) << "the cast bar did not fill";
  EXPECT_LT(seen.hpLeast, hpBefore) << "the guard's HP bar did not drop";
  // The fire ball flies some 160 pixels in a tenth of a second and the hit
  // number rises for a moment: a loaded machine's shots can fall between
  // those frames, so a miss here is watched for again at the second cast
  // below (the guard's fire ball from beyond reach).
  gp::CastRequest cast;
  ASSERT_TRUE(Sent(w.peer, [&](const gp::Frame& f) { return gp::ReadCastRequest(f, &cast); }, 30000))
      << w.client->Stderr();
  EXPECT_EQ(cast.skillId, gp::CastWorld::kFireball);
  EXPECT_EQ(cast.target, kGuard);
  gp::CastRelease release;
  ASSERT_TRUE(Sent(w.peer, [&](const gp::Frame& f) { return gp::ReadCastRelease(f, &release); }, 30000))
      << "the cast was never released";

  // The chosen fire ball is the current skill: the box "nowskill" at the
  // bar's left end (Main1 at 100, 536; the box at 11, 31) shows its icon
  // (the sample's orange face), and resting on the box shows its tooltip,
  // a dark box over the map above the bar.
  const int boxX = 100 + 11, boxY = 536 + 31;
  EXPECT_TRUE(s.WaitFor([&] { return CountIn(s, boxX, boxY, boxX + 30, boxY + 30, FireFace) > 400; }, 10000))
      << "no fire ball in the current-skill box: " << CountIn(s, boxX, boxY, boxX + 30, boxY + 30, FireFace);
  const int tipBefore = CountIn(s, 150, 400, 320, 530, TipDark);
  s.MoveTo(boxX + 15, boxY + 15);
  EXPECT_TRUE(s.WaitFor([&] { return CountIn(s, 150, 400, 320, 530, TipDark) > tipBefore + 12000; }, 10000))
      << "no tooltip over the current-skill box: " << CountIn(s, 150, 400, 320, 530, TipDark) << " dark, "
      << tipBefore << " before";
  s.MoveTo(20, 250);

  // The guard falls (the fire ball and any strike): the hero walks up beside
  // its loot and SPACE picks up what lies around.
  // The item log "Itemlog" writes gains in yellow.
  auto logInk = [&] {
    int n = 0;
    for (int y = sampledata::kItemLogY; y < sampledata::kItemLogY + 100; ++y)
      for (int x = sampledata::kItemLogX; x < sampledata::kItemLogX + 260; ++x)
        n += s.At(x, y).r > 230 && s.At(x, y).g > 230 && s.At(x, y).b < 40;
    return n;
  };
  ASSERT_TRUE(s.Shot());
  const int logBefore = logInk();
  const size_t beforeWalk = w.peer.Received().size();
  bool arrived = false;
  for (int attempt = 0; attempt < 3 && !arrived; ++attempt) {
    field.Follow();
    s.Click(field.ScreenX(kGuardX + 24 + 48), field.ScreenY(kGuardY + 30));
    arrived = Sent(w.peer, [&](const gp::Frame& f) {
      gp::ActionRequest stop;
      return gp::ReadActionRequest(f, &stop) && stop.action == 0 &&
             std::abs(stop.x - (kGuardX + 24)) < 100 && std::abs(stop.y - kGuardY) < 100;
    }, 15000);
  }
  ASSERT_TRUE(arrived) << "the hero did not walk beside the loot\n" << Frames(w.peer, beforeWalk);
  bool asked = false;
  for (int attempt = 0; attempt < 4 && !asked; ++attempt) {
    s.Tap("space");
    asked = Sent(w.peer, [&](const gp::Frame& f) { return f.main == 73 && f.sub == 38; }, 5000);
  }
  ASSERT_TRUE(asked) << "SPACE sent no pick-up\n" << w.client->Stderr();
  EXPECT_TRUE(s.WaitFor([&] { return logInk() > logBefore + 10; }, 15000)) << "the item log printed no gain";
  // One request for the one cast all along: no cast loop.
  auto casts = [&] {
    return field.Count([](const gp::Frame& f) {
      gp::CastRequest c;
      return gp::ReadCastRequest(f, &c);
    });
  };
  EXPECT_EQ(casts(), 1u);

  // The guard comes back whole, still the selected object. From beyond the
  // fire ball's reach (240 px) a right click on the fire ball's slot casts
  // it at the guard: the hero walks back into range and casts.
  ASSERT_TRUE(worldrun::Say(s, "演示 战斗")) << "the chat input";
  const int awayX = kGuardX + 250, awayY = kGuardY + 140;
  const size_t beforeAway = w.peer.Received().size();
  arrived = false;
  for (int attempt = 0; attempt < 3 && !arrived; ++attempt) {
    field.Follow();
    s.Click(field.ScreenX(awayX), field.ScreenY(awayY));
    arrived = Sent(w.peer, [&](const gp::Frame& f) {
      gp::ActionRequest stop;
      return gp::ReadActionRequest(f, &stop) && stop.action == 0 && std::abs(stop.x - awayX) < 20 &&
             std::abs(stop.y - awayY) < 20;
    }, 15000);
  }
  ASSERT_TRUE(arrived) << "the hero did not walk away from the guard\n" << Frames(w.peer, beforeAway);
  field.Follow();
  const size_t beforeFar = w.peer.Received().size();
  s.MoveTo(100 + 368 + 15, 536 + 26 + 15);
  ASSERT_TRUE(s.WaitForFrames(2));
  s.Run("xdotool click 3 mousemove " + std::to_string(s.wx + 20) + " " + std::to_string(s.wy + 250));
  ASSERT_TRUE(Sent(w.peer, [&](const gp::Frame&) { return casts() == 2; }, 30000))
      << "no cast at the guard beyond reach\n" << Frames(w.peer, beforeFar);
  // A walk that ends within reach of the guard went out before the cast.
  std::vector<gp::Frame> all = w.peer.Received();
  bool approached = false;
  gp::MoveLeg approach;
  for (size_t i = beforeFar; i < all.size(); ++i) {
    gp::MoveLeg toward;
    gp::CastRequest c;
    if (gp::ReadMoveLeg(all[i], &toward) && std::hypot(toward.toX - kGuardX, toward.toY - kGuardY) < 240)
      approached = true, approach = toward;
    if (gp::ReadCastRequest(all[i], &c)) {
      EXPECT_EQ(c.target, kGuard);
      break;
    }
  }
  ASSERT_TRUE(approached) << "no walk into the fire ball's reach\n" << Frames(w.peer, beforeFar);
  // The hero casts at the approach's end, in the middle of the picture; the
  // cast bar fills for a second and a half before the fire ball flies.
  if (!seen.missile || !seen.number) {
    std::printf("the first cast's flight (fire ball %d, hit number %d) was not seen: watching the second\n",
                seen.missile, seen.number);
    // (Ten seconds: the guard falls at the hit and must still lie below.)
    WatchCast(s, 400 + kGuardX - approach.toX, 300 + kGuardY - approach.toY, barX, barY, hpBefore, seen, 10);
  }
  EXPECT_TRUE(seen.missile) << "no fire ball in flight between the hero and the guard";
  EXPECT_TRUE(seen.number) << "no hit number over the guard";
  ASSERT_TRUE(Sent(w.peer, [&](const gp::Frame&) {
    return field.Count([](const gp::Frame& f) {
      gp::CastRelease r;
      return gp::ReadCastRelease(f, &r);
    }) == 2;
  }, 30000)) << "the second cast was never released";

  // The guard falls: it lies on the ground with no HP fill, and stays so
  // (it comes back only 20 s later). The hero stands at the approach's end.
  ASSERT_TRUE(Sent(w.peer, [&](const gp::Frame& f) {
    gp::ActionRequest stop;
    return gp::ReadActionRequest(f, &stop) && stop.action == 0 && stop.x == approach.toX && stop.y == approach.toY;
  }, 15000)) << "the hero never stopped at the approach's end";
  field.Follow();
  const int dx = field.ScreenX(kGuardX), dy = field.ScreenY(kGuardY);
  auto lyingBare = [&] {
    return GhoulHigh(s, dx, dy) < 10 && GhoulLow(s, dx, dy) > 60 &&
           CountIn(s, dx - 25, dy - 110, dx + 25, dy + 5, HpColour) == 0;
  };
  EXPECT_TRUE(s.WaitFor(lyingBare, 10000))
      << "the dead guard: " << GhoulHigh(s, dx, dy) << " pixels standing, " << GhoulLow(s, dx, dy)
      << " low, HP fill " << CountIn(s, dx - 25, dy - 110, dx + 25, dy + 5, HpColour) << " (guard at " << dx << ", " << dy << ")";
  for (int shot = 0; shot < 5; ++shot) {
    ASSERT_TRUE(s.Shot());
    EXPECT_TRUE(lyingBare()) << "shot " << shot << " after the fall: " << GhoulHigh(s, dx, dy) << " pixels standing, "
                             << GhoulLow(s, dx, dy) << " low, HP fill "
                             << CountIn(s, dx - 25, dy - 110, dx + 25, dy + 5, HpColour);
  }
}


// What the server heard of the hero's casts from the index on: requests
// (65/24) and releases (65/23) of the skill (0: any).
size_t CastFrames(gp::GamePeer& peer, uint8_t sub, int32_t skill, size_t from = 0) {
  const std::vector<gp::Frame> all = peer.Received();
  size_t n = 0;
  for (size_t i = from; i < all.size(); ++i) {
    gp::CastRequest c;
    gp::CastRelease r;
    if (sub == 24 && gp::ReadCastRequest(all[i], &c) && (!skill || c.skillId == skill)) ++n;
    if (sub == 23 && gp::ReadCastRelease(all[i], &r) && (!skill || r.skillId == skill)) ++n;
  }
  return n;
}

// Casts the server heard from the index on that were neither released
// (65/23) nor cut by a walk (65/4) before the next request.
int UnansweredCasts(gp::GamePeer& peer, size_t from = 0) {
  const std::vector<gp::Frame> all = peer.Received();
  int open = 0, unanswered = 0;
  for (size_t i = from; i < all.size(); ++i) {
    gp::CastRequest c;
    gp::CastRelease r;
    gp::MoveLeg leg;
    if (gp::ReadCastRequest(all[i], &c)) unanswered += open, open = 1;
    if (gp::ReadCastRelease(all[i], &r) || gp::ReadMoveLeg(all[i], &leg)) open = 0;
  }
  return unanswered + open;
}

// 治疗术 (which "演示 战斗" teaches) dragged from the skill window onto the
// bar and cast at another player, the host 柳若 on his double mount: the
// hero walks up and heals him, once. Then a monster clicked twice is
// struck and the fire ball is cast at the guard: every cast the server
// heard was released. A heal cut by a walk before its animation lets it go
// leaves the hero free to cast again. The walks and the casts take some
// thirty seconds.
TEST(Fight, AfterHealingAnotherPlayerTheHeroStrikesAndCastsAgainAlsoAfterAWalkCutACast) {
  worldrun::WorldRun w;
  WORLDRUN_ENTER_OR_SKIP(w);
  worldrun::Screen& s = *w.screen;
  Field field(w);
  ASSERT_TRUE(worldrun::Say(s, "演示 战斗")) << "the chat input";
  ASSERT_TRUE(Sent(w.peer, [](const gp::Frame& f) { return f.main == 68; }, 15000));
  ASSERT_TRUE(w.Settle());

  // 治 is the third skill of the skill window ("Iok3"); the bar's sixth
  // slot ("Main1_6" at (400, 26) of the bar at (100, 536)) is empty.
  using sampledata::kSkillsX;
  using sampledata::kSkillsY;
  // The window's top over the map (which goes on moving under it).
  worldrun::TwoStates<Rgb> skills = worldrun::MeanStates(s, kSkillsX + 10, kSkillsY + 10, 40, 10);
  ASSERT_TRUE(s.Shot());
  skills.TakeBare();
  ASSERT_TRUE(s.Hold("s", [&] { return skills.Away(30); })) << "no skill window";
  auto healFace = [](Rgb p) { return std::abs(p.r - 50) < 20 && std::abs(p.g - 170) < 20 && std::abs(p.b - 70) < 20; };
  const int healX = kSkillsX + 20 + 124, healY = kSkillsY + 56;
  const int slotX = 100 + 400, slotY = 536 + 26;
  ASSERT_TRUE(s.WaitFor([&] { return CountIn(s, healX, healY, healX + 32, healY + 32, healFace) > 200; }))
      << "no 治疗术 in the skill window";
  bool placed = false;
  for (int attempt = 0; attempt < 3 && !placed; ++attempt) {
    ASSERT_TRUE(s.Drag(healX + 16, healY + 16, slotX + 15, slotY + 15));
    placed = s.WaitFor([&] { return CountIn(s, slotX, slotY, slotX + 30, slotY + 30, healFace) > 200; }, 5000);
  }
  ASSERT_TRUE(placed) << "治疗术 is not on the bar\n" << w.client->Stderr();
  ASSERT_TRUE(s.Shot());
  skills.TakeCovered();
  ASSERT_GT(skills.Contrast(), 30) << "the skill window does not show over the map";
  ASSERT_TRUE(s.Hold("s", [&] { return skills.Bare(); })) << "the skill window stays";
  // A right click on the heal's slot casts it at what is selected.
  auto castHeal = [&] {
    s.MoveTo(slotX + 15, slotY + 15);
    s.WaitForFrames(2);
    s.Run("xdotool click 3 mousemove " + std::to_string(s.wx + 20) + " " + std::to_string(s.wy + 250));
  };
  auto healAsked = [](const gp::Frame& f) {
    gp::CastRequest c;
    return gp::ReadCastRequest(f, &c) && c.skillId == 1003;
  };
  auto healReleased = [](const gp::Frame& f) {
    gp::CastRelease r;
    return gp::ReadCastRelease(f, &r) && r.skillId == 1003;
  };

  // The host stands at (1420, 860), his passenger beside him: a click on
  // his figure selects him, and the heal goes to him.
  s.Click(field.ScreenX(1420) - 22, field.ScreenY(860) - 40);
  ASSERT_TRUE(s.WaitForFrames(3));
  castHeal();
  gp::CastRequest heal;
  ASSERT_TRUE(Sent(w.peer, [&](const gp::Frame& f) { return gp::ReadCastRequest(f, &heal) && heal.skillId == 1003; }, 30000))
      << "no heal\n" << Frames(w.peer, 0);
  EXPECT_EQ(heal.targetKind, 1);
  EXPECT_NE(heal.target, 7u) << "the hero healed himself";
  ASSERT_TRUE(Sent(w.peer, healReleased, 15000)) << "the heal was never released";

  // The bandit clicked twice: the hero walks up and strikes it.
  ASSERT_TRUE(w.Settle());
  field.Follow();
  int x = 0, y = 0;
  ASSERT_TRUE(field.AimAt(kBanditX, kBanditY, &x, &y)) << "no attack cursor over the bandit";
  const size_t beforeStrike = w.peer.Received().size();
  s.Click(x, y);
  ASSERT_TRUE(s.WaitForFrames(3));
  s.Click(x, y);
  ASSERT_TRUE(worldrun::ReceivedSince(w.peer, beforeStrike, [](const gp::Frame& f) { return StrikeOn(f, kBandit); }, 30000))
      << "no strike on the bandit\n" << Frames(w.peer, beforeStrike);

  // The guard selected, the fire ball from the bar's fifth slot.
  field.Follow();
  ASSERT_TRUE(field.AimAt(kGuardX, kGuardY, &x, &y)) << "no attack cursor over the guard";
  s.Click(x, y);
  s.MoveTo(100 + 368 + 15, 536 + 26 + 15);
  ASSERT_TRUE(s.WaitForFrames(2));
  s.Run("xdotool click 3 mousemove " + std::to_string(s.wx + 20) + " " + std::to_string(s.wy + 250));
  ASSERT_TRUE(Sent(w.peer, [&](const gp::Frame&) { return CastFrames(w.peer, 23, gp::CastWorld::kFireball) >= 1; }, 30000))
      << "no fire ball released\n" << Frames(w.peer, beforeStrike);
  EXPECT_EQ(CastFrames(w.peer, 24, 1003, beforeStrike), 0u) << "the heal was cast again";
  EXPECT_EQ(CastFrames(w.peer, 24, 0), CastFrames(w.peer, 23, 0)) << "a cast was never released";

  // A click on open ground walks the hero (and ends its strikes): a point
  // above it, clear of the HUD and away from everyone standing about.
  auto walkAway = [&](size_t from, gp::MoveLeg* leg) {
    field.Follow();
    const int kStanding[][2] = {{kBanditX, kBanditY}, {kGuardX, kGuardY}, {kGuardX + 24, kGuardY}, {1420, 860},
                                {1440, 1020}, {1045, 860}, {1160, 1050}};
    const int kOffsets[][2] = {{80, -160}, {-150, -150}, {0, -200}, {-200, -40}, {-120, -220}};
    int sx = 400 + kOffsets[0][0], sy = 300 + kOffsets[0][1];
    for (const auto& o : kOffsets) {
      const int mx = field.MapX(400 + o[0]), my = field.MapY(300 + o[1]);
      bool clear = true;
      for (const auto& p : kStanding) clear = clear && std::hypot(mx - p[0], my - p[1]) > 90;
      if (clear) {
        sx = 400 + o[0], sy = 300 + o[1];
        break;
      }
    }
    s.Click(sx, sy);
    return worldrun::ReceivedSince(w.peer, from, [&](const gp::Frame& f) { return gp::ReadMoveLeg(f, leg); }, 15000);
  };
  auto arrived = [&](size_t from, const gp::MoveLeg& leg) {
    return worldrun::ReceivedSince(w.peer, from, [&](const gp::Frame& f) {
      gp::ActionRequest stop;
      return gp::ReadActionRequest(f, &stop) && stop.action == 0 && stop.x == leg.toX && stop.y == leg.toY;
    }, 15000);
  };
  // The heal from its slot until the server hears it (its group cools for 3 s).
  auto healAgain = [&](size_t from) {
    for (int attempt = 0; attempt < 8; ++attempt) {
      castHeal();
      if (worldrun::ReceivedSince(w.peer, from, healAsked, 2000)) return true;
    }
    return false;
  };
  gp::MoveLeg leg;
  size_t from = w.peer.Received().size();
  ASSERT_TRUE(walkAway(from, &leg)) << "no walk\n" << Frames(w.peer, from);
  ASSERT_TRUE(arrived(from, leg)) << "no arrival";

  // The heal again, and at once a walk, before its animation lets it go:
  // the walk cuts the cast.
  from = w.peer.Received().size();
  ASSERT_TRUE(healAgain(from)) << "no second heal\n" << Frames(w.peer, from);
  ASSERT_TRUE(walkAway(from, &leg)) << "no walk\n" << Frames(w.peer, from);
  ASSERT_TRUE(arrived(from, leg)) << "no arrival";
  // The hero casts again.
  from = w.peer.Received().size();
  ASSERT_TRUE(healAgain(from)) << "the hero casts no more after the walk\n" << Frames(w.peer, from);
  EXPECT_TRUE(worldrun::ReceivedSince(w.peer, from, healReleased, 15000)) << "the last heal was never released";
  EXPECT_EQ(UnansweredCasts(w.peer), 0) << Frames(w.peer, 0);
}

}  // namespace
