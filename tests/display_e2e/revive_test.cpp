// Death and revival in the real client under Xvfb against the sample world:
// "演示 高级挂机" brings the wolf king, whose last blow kills the hero; the
// death box ("siwangmsg") opens. Esc opens the game menu over it; "原地复活"
// spends a 九转还魂丹 of the field's gifts (64/42) and "回城复活" (64/20) takes
// the hero to the revive point; each time the box closes, the HP bar is
// full and the hero walks. A service window the world opens to the dead
// hero (the battlefield's sign-up) leaves it lying: the box stays and a
// click on the ground walks nowhere.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/display_e2e/WorldRun.h"
#include "tools/gamepeer/AutoplayMessages.h"
#include "tools/gamepeer/MapRequests.h"
#include "tools/gamepeer/MoveMessages.h"
#include "tools/gamepeer/PlayerMessages.h"
#include "tools/gamepeer/ReviveMessages.h"
#include "tools/sampledata/CharacterForms.h"
#include "tools/sampledata/TeamForms.h"

namespace {

using worldrun::Rgb;
namespace gp = gamepeer;

constexpr uint32_t kKing = gp::AutoplayScene::kFirstAdvancedMonster + 2;
constexpr int kKingX = 1200, kKingY = 1100;
// Where the hero stands to strike the king: the king then shows right of
// the chat panels' buttons.
constexpr int kStandX = 1050, kStandY = 900;
constexpr int kBoxX = sampledata::kReviveX, kBoxY = sampledata::kReviveY;

bool Red(Rgb p) { return p.r > 190 && p.g < 80 && p.b < 80; }
bool BarFrame(Rgb p) { return std::abs(p.r - 49) < 10 && p.g < 10 && std::abs(p.b - 49) < 10; }  // (50, 0, 50)

// The camera has come to rest on the hero: the top line of the hero's HP
// bar frame (43 pixels) lies across the middle of the picture.
bool HeroCentred(const worldrun::Screen& s) {
  for (int y = 120; y < 320; ++y) {
    int n = 0;
    for (int x = 400 - 21; x <= 400 + 21; ++x) n += BarFrame(s.At(x, y)) ? 1 : 0;
    if (n == 43) return true;
  }
  return false;
}
bool Gold(Rgb m) { return m.r > 170 && m.g > 130 && m.g < 190 && m.b > 50 && m.b < 110; }  // (200,160,80)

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
  void Place(int x, int y) { heroX_ = x, heroY_ = y; }
  bool Near(int x, int y) const { return std::abs(heroX_ - x) < 24 && std::abs(heroY_ - y) < 24; }
  // Points at a monster standing at (mapX, mapY) until the attack cursor
  // (a red edge) shows; false when it never does.
  bool AimAt(int mapX, int mapY, int* x, int* y) {
    // The camera follows a walk with a lag.
    s_.WaitFor([&] { return HeroCentred(s_); }, 10000);
    for (int dy : {-20, -35, -5, -50}) {
      *x = ScreenX(mapX), *y = ScreenY(mapY) + dy;
      s_.MoveTo(*x, *y);
      if (s_.WaitFor([&] { return Red(s_.At(*x, *y + 5)); }, 3000)) return true;
    }
    return false;
  }
  // Clicks the ground at (mapX, mapY) until the hero walks (65/4) from
  // where it stands; the leg sent, or false.
  bool WalkTo(int mapX, int mapY, gp::MoveLeg* leg) {
    for (int attempt = 0; attempt < 3; ++attempt) {
      const size_t before = w_.peer.Received().size();
      s_.Click(ScreenX(mapX), ScreenY(mapY));
      const bool walked = w_.peer.WaitUntilReceived(
          [&](const std::vector<gp::Frame>& got) {
            for (size_t i = before; i < got.size(); ++i)
              if (gp::ReadMoveLeg(got[i], leg)) return true;
            return false;
          },
          5000);
      if (walked) return true;
    }
    return false;
  }
  // Waits until the hero stops where it was sent (its stop reported, 65/12 action 0).
  bool Arrive(int mapX, int mapY) {
    return w_.peer.WaitUntilReceived(
        [&](const std::vector<gp::Frame>& got) {
          for (const gp::Frame& f : got) {
            gp::ActionRequest a;
            if (gp::ReadActionRequest(f, &a) && a.action == 0 && std::abs(a.x - mapX) < 24 && std::abs(a.y - mapY) < 24)
              return true;
          }
          return false;
        },
        15000);
  }

 private:
  worldrun::WorldRun& w_;
  worldrun::Screen& s_;
  int heroX_ = 1200, heroY_ = 900;
};

// The death box's gold top edge at its place.
bool DeathBoxShown(const worldrun::Screen& s) { return Gold(s.Mean(kBoxX + 10, kBoxY, 220, 2)); }

// The end of the red fill of the hero's own HP bar (the team form's first
// row, 110 pixels), -1 when it is empty.
int HpFillEnd(const worldrun::Screen& s) {
  const int x0 = sampledata::kTeamFormX + 50, y0 = sampledata::kTeamFormY + sampledata::TeamSlotTop(1) + 16;
  int end = -1;
  for (int y = y0; y < y0 + 6; ++y)
    for (int x = x0; x < x0 + 110; ++x) {
      Rgb p = s.At(x, y);
      if (p.r > 170 && p.g < 90 && p.b < 90) end = std::max(end, x - x0);
    }
  return end;
}

// "演示 高级挂机", a walk to the standing point, then clicks on the wolf
// king until the death box shows.
void DieByTheKing(worldrun::WorldRun& w, Field& field) {
  worldrun::Screen& s = *w.screen;
  const size_t said = gp::CountFrames(w.peer.Received(), 68, 1);
  ASSERT_TRUE(worldrun::Say(s, "演示 高级挂机")) << "the chat input";
  ASSERT_TRUE(w.peer.WaitUntilReceived([&](const std::vector<gp::Frame>& got) { return gp::CountFrames(got, 68, 1) > said; },
                                       15000));
  field.Follow();
  if (!field.Near(kStandX, kStandY)) {
    gp::MoveLeg leg;
    ASSERT_TRUE(field.WalkTo(kStandX, kStandY, &leg)) << w.client->Stderr();
    ASSERT_TRUE(field.Arrive(kStandX, kStandY)) << "the hero did not get to its standing point";
    field.Follow();
  }
  // The camera follows the hero with a lag: a click that walked instead of
  // striking is made again from where the hero then stands.
  auto struck = [&](const std::vector<gp::Frame>& got) {
    for (const gp::Frame& f : got) {
      uint32_t id = 0;
      if (gp::ReadMonsterHit(f, &id) && id == kKing) return true;
    }
    return false;
  };
  const size_t before = w.peer.Received().size();
  bool striking = false;
  for (int attempt = 0; attempt < 4 && !striking; ++attempt) {
    field.Follow();
    int x = 0, y = 0;
    if (!field.AimAt(kKingX, kKingY, &x, &y)) continue;
    s.Click(x, y);
    striking = w.peer.WaitUntilReceived(
        [&](const std::vector<gp::Frame>& got) {
          return struck(std::vector<gp::Frame>(got.begin() + static_cast<long>(std::min(before, got.size())), got.end()));
        },
        8000);
  }
  ASSERT_TRUE(striking) << "the hero never struck the wolf king\n" << w.client->Stderr();
  // The third strike fells the king, whose last blow kills the hero.
  ASSERT_TRUE(s.WaitFor([&] { return DeathBoxShown(s); }, 60000)) << "no death box\n" << w.client->Stderr();
  EXPECT_EQ(HpFillEnd(s), -1) << "the dead hero's HP bar is not empty";
}

// A click on the ground sends a walk leg; false when nothing comes.
bool Walks(worldrun::WorldRun& w, Field& field, int mapX, int mapY, gp::MoveLeg* leg) {
  field.Follow();
  return field.WalkTo(mapX, mapY, leg);
}

// Dying by the wolf king and starting the field again for the second death
// take some 70 seconds under Xvfb; one client start serves both revivals.
TEST(Revive, TheDeadHeroRevivesAtTheRevivePointAndInPlaceAndWalks) {
  worldrun::WorldRun w;
  WORLDRUN_ENTER_OR_SKIP(w);
  worldrun::Screen& s = *w.screen;
  Field field(w);

  DieByTheKing(w, field);
  if (HasFatalFailure()) return;

  // Esc opens the game menu over the dead world, Esc closes it.
  const int opened = testsupport::StderrCount(*w.client, "game menu opened\n");
  bool menu = false;
  for (int attempt = 0; attempt < 3 && !menu; ++attempt) {
    s.Tap("Escape");
    menu = testsupport::WaitForStderrCount(*w.client, "game menu opened\n", opened + 1, 5000);
  }
  ASSERT_TRUE(menu) << "Esc does not open the game menu while the hero is dead\n" << w.client->Stderr();
  const int closed = testsupport::StderrCount(*w.client, "game menu closed\n");
  s.Tap("Escape");
  ASSERT_TRUE(testsupport::WaitForStderrCount(*w.client, "game menu closed\n", closed + 1, 5000));
  ASSERT_TRUE(s.WaitFor([&] { return DeathBoxShown(s); })) << "the death box went with the game menu";

  // The world opens the battlefield's sign-up to the dead hero: it stays
  // dead, its box stays, and a click walks nowhere.
  const size_t lines = gp::CountFrames(w.peer.Received(), 68, 1);
  ASSERT_TRUE(worldrun::Say(s, "演示 战场")) << "the chat input";
  ASSERT_TRUE(w.peer.WaitUntilReceived([&](const std::vector<gp::Frame>& got) { return gp::CountFrames(got, 68, 1) > lines; },
                                       15000));
  // The world answers the line within its next turn; two rounds through
  // the client pass that answer.
  ASSERT_TRUE(w.Settle());
  ASSERT_TRUE(w.Settle());
  ASSERT_TRUE(s.WaitForFrames(3));
  EXPECT_TRUE(DeathBoxShown(s)) << "the death box went with the sign-up window";
  field.Follow();
  const size_t legs = gp::CountFrames(w.peer.Received(), 65, 4);
  s.Click(field.ScreenX(kStandX + 100), field.ScreenY(kStandY));
  ASSERT_TRUE(w.Settle());
  EXPECT_EQ(gp::CountFrames(w.peer.Received(), 65, 4), legs) << "the dead hero walked";

  // "回城复活": the hero stands at the revive point, whole, and walks from there.
  s.Click(kBoxX + 20 + 45, kBoxY + 64 + 9);
  ASSERT_TRUE(w.peer.WaitForFrame(64, 20, 10000)) << "\"回城复活\" sent nothing";
  ASSERT_TRUE(s.WaitFor([&] { return !DeathBoxShown(s); })) << "the death box stays after the revival";
  EXPECT_TRUE(s.WaitFor([&] { return HpFillEnd(s) > 100; })) << "the HP bar ends at " << HpFillEnd(s);
  field.Place(gp::ReviveScene::kRevivePointX, gp::ReviveScene::kRevivePointY);
  gp::MoveLeg leg;
  ASSERT_TRUE(field.WalkTo(gp::ReviveScene::kRevivePointX - 120, gp::ReviveScene::kRevivePointY, &leg))
      << "the revived hero does not walk";
  EXPECT_LT(std::abs(leg.fromX - gp::ReviveScene::kRevivePointX), 24) << leg.fromX;
  EXPECT_LT(std::abs(leg.fromY - gp::ReviveScene::kRevivePointY), 24) << leg.fromY;
  ASSERT_TRUE(field.Arrive(gp::ReviveScene::kRevivePointX - 120, gp::ReviveScene::kRevivePointY));

  // The second death. "原地复活": the field's 九转还魂丹 is in the bag, so the
  // bare request goes at once; the hero stands where it fell, whole.
  DieByTheKing(w, field);
  if (HasFatalFailure()) return;
  s.Click(kBoxX + 130 + 45, kBoxY + 64 + 9);
  gp::Frame inPlace;
  ASSERT_TRUE(w.peer.WaitForFrame(64, 42, 10000, &inPlace)) << "\"原地复活\" sent nothing\n" << w.client->Stderr();
  EXPECT_EQ(inPlace.body, std::vector<uint8_t>(10, 0)) << "a bare command carries ten zero bytes";
  ASSERT_TRUE(s.WaitFor([&] { return !DeathBoxShown(s); })) << "the death box stays after the revival";
  EXPECT_TRUE(s.WaitFor([&] { return HpFillEnd(s) > 100; })) << "the HP bar ends at " << HpFillEnd(s);
  ASSERT_TRUE(Walks(w, field, kStandX, kStandY, &leg)) << "the revived hero does not walk";
  EXPECT_EQ(w.Stop(), 0);
}

}  // namespace
