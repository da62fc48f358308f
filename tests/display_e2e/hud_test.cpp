// The HUD of the real client under Xvfb against the sample world's server:
// the bar with the server's shortcuts in its slots, the mini-map with the
// name of the region the hero stands in, the target frame after a click on
// a player and the player menu after a right click on its portrait, read
// back from screenshots; the menu's family item invites the player.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "tests/display_e2e/WorldRun.h"
#include "client/src/net/protocol.h"
#include "tools/gamepeer/TeamMessages.h"
#include "tools/sampledata/MapForms.h"

namespace {

using worldrun::Rgb;

// The sample forms' places: the bar "Main1" (600 x 64), its first slot and
// the slots' pitch; the map frame's region text; the target frame "monster"
// (220 x 60) with its portrait; the player menu "pop" (80 x 202), opened
// right of the target frame's level text.
constexpr int kBarX = 100, kBarY = 536, kSlotX = kBarX + 240, kSlotY = kBarY + 26, kSlotPitch = 32;
constexpr int kRegionX = sampledata::kMiniMapX + 6, kRegionY = sampledata::kMiniMapY + 130;
constexpr int kTargetX = 240, kTargetY = 4, kHeadX = kTargetX + 4, kHeadY = kTargetY + 4;
constexpr int kMenuX = kTargetX + 182 + 4 * 30, kMenuY = kTargetY + 4 + 14;
// The mounted host stands at (620, 260): its red coat above the saddle.
constexpr int kHostX = 620, kHostY = 200;
constexpr uint32_t kHeroId = 7, kHostId = 1001, kPassengerId = 1003;

bool Gold(Rgb m) { return m.r > 170 && m.g > 130 && m.g < 190 && m.b > 50 && m.b < 110; }  // (200,160,80)
bool Near(Rgb a, Rgb b, int d) { return std::abs(a.r - b.r) < d && std::abs(a.g - b.g) < d && std::abs(a.b - b.b) < d; }

TEST(Hud, BarShortcutsRegionTargetFrameAndPlayerMenuComeOnScreen) {
  worldrun::WorldRun w;
  WORLDRUN_ENTER_OR_SKIP(w);
  worldrun::Screen& s = *w.screen;

  // The bar: its gold frame along the top, the dark face below (between
  // the current-skill box at the left end, which shows the fire ball, and
  // the slots).
  // The shot that first shows the frame may hold the window half redrawn,
  // so the face is waited for in shots of its own.
  ASSERT_TRUE(s.WaitFor([&] { return Gold(s.Mean(kBarX + 20, kBarY, 560, 2)); })) << "no bar";
  EXPECT_TRUE(s.WaitFor([&] { return Near(s.Mean(kBarX + 150, kBarY + 58, 80, 3), {28, 34, 48}, 12); }))
      << "no bar face";
  // The four shortcuts the server sent show their icons in slots 1 to 4;
  // slot 8 stays empty, the bar's dark face.
  auto slot = [&](int i) { return s.Mean(kSlotX + kSlotPitch * (i - 1) + 4, kSlotY + 4, 22, 14); };
  auto dark = [](Rgb m) { return m.r < 70 && m.g < 70 && m.b < 80; };
  ASSERT_TRUE(s.WaitFor([&] {
    for (int i = 1; i <= 4; ++i)
      if (dark(slot(i))) return false;
    return true;
  })) << "shortcut icons missing";
  EXPECT_TRUE(dark(slot(8)));

  // The mini-map names the hero's region in white.
  auto white = [&](int x0, int y0, int wd, int ht) {
    int n = 0;
    for (int y = y0; y < y0 + ht; ++y)
      for (int x = x0; x < x0 + wd; ++x) {
        Rgb p = s.At(x, y);
        n += p.r > 230 && p.g > 230 && p.b > 230;
      }
    return n;
  };
  EXPECT_TRUE(s.WaitFor([&] { return white(kRegionX, kRegionY, 148, 12) > 15; })) << "no region name";

  // No target yet: the map shows where the target frame goes.
  EXPECT_FALSE(Gold(s.Mean(kTargetX + 10, kTargetY, 200, 2)));
  // A click on the mounted host selects it: the target frame with its name.
  ASSERT_TRUE(s.WaitFor([&] {
    Rgb coat = s.Mean(kHostX - 5, kHostY - 5, 10, 10);
    return coat.r > 150 && coat.b < 120;
  })) << "no mounted host";
  s.Click(kHostX, kHostY);
  ASSERT_TRUE(s.WaitFor([&] { return Gold(s.Mean(kTargetX + 10, kTargetY, 200, 2)); })) << "no target frame";
  EXPECT_TRUE(s.WaitFor([&] { return white(kTargetX + 58, kTargetY + 4, 120, 14) > 10; })) << "no target name";

  // A right click on its portrait opens the player menu.
  EXPECT_FALSE(Gold(s.Mean(kMenuX + 4, kMenuY, 72, 2)));
  s.Run("xdotool mousemove " + std::to_string(s.wx + kHeadX + 24) + " " + std::to_string(s.wy + kHeadY + 24) +
        " sleep 0.3 click 3");
  ASSERT_TRUE(s.WaitFor([&] { return Gold(s.Mean(kMenuX + 4, kMenuY, 72, 2)); })) << "no player menu";
  EXPECT_TRUE(Gold(s.Mean(kMenuX, kMenuY + 10, 2, 180)));
  EXPECT_GT(white(kMenuX + 2, kMenuY + 2, 76, 198), 100) << "the menu's items have no captions";

  // Without a family "家族邀请" (the eighth item) is darkened; once the hero
  // leads one with room left it lights up and invites the selected host
  // (113/21 {family, target}).
  const int familyY = kMenuY + 2 + 18 * 7;
  EXPECT_LT(white(kMenuX + 2, familyY, 76, 16), 5) << "the family item is lit without a family";
  gamepeer::FamilyInfo fam;
  fam.id = 12, fam.name = "青龙会", fam.memberCount = 3, fam.memberCap = 20, fam.level = 3;
  w.peer.Send(113, 3, gamepeer::FamilyBody(fam));
  gamepeer::FamilyMemberInfo leader;
  leader.id = kHeroId, leader.name = "hero", leader.rank = 0;
  w.peer.Send(113, 11, gamepeer::FamilyMemberBody(leader));
  ASSERT_TRUE(s.WaitFor([&] { return white(kMenuX + 2, familyY, 76, 16) > 10; })) << "the family item stays dark";
  s.Click(kMenuX + 40, familyY + 8);
  gamepeer::Frame invite;
  ASSERT_TRUE(w.peer.WaitForFrame(113, 21, 15000, &invite)) << "no family invitation\n" << w.client->Stderr();
  ASSERT_GE(invite.body.size(), 8u) << "no family invitation\n" << w.client->Stderr();
  EXPECT_EQ(GetU32(invite.body.data()), 12u);
  // The click lands on the mount, where the host and its passenger sit: the
  // invitation names the one the target frame took.
  const uint32_t invited = GetU32(invite.body.data() + 4);
  EXPECT_TRUE(invited == kHostId || invited == kPassengerId) << invited;
  EXPECT_EQ(w.Stop(), 0) << w.client->Stderr();
}

// Entering shows the map, the hero and the HUD: the hero at the window's
// centre is drawn whole: its blue coat (about 680 pixels) shows, which a
// window over it would hide.
TEST(Hud, EnteringLeavesTheHeroInTheClear) {
  worldrun::WorldRun w;
  WORLDRUN_ENTER_OR_SKIP(w);
  worldrun::Screen& s = *w.screen;
  // The HUD's forms fade in together: the bar's gold frame tells they are in.
  ASSERT_TRUE(s.WaitFor([&] { return Gold(s.Mean(kBarX + 20, kBarY, 560, 2)); })) << "no bar";
  int coat = 0;
  for (int y = 215; y < 305; ++y)
    for (int x = 370; x < 430; ++x) {
      Rgb p = s.At(x, y);
      coat += p.b > 170 && p.r < 110 && p.g < 120;
    }
  EXPECT_GT(coat, 600) << "the hero is covered";
  EXPECT_EQ(w.Stop(), 0) << w.client->Stderr();
}

}  // namespace
