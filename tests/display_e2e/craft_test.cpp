// The crafting window in the real client under Xvfb against the sample
// world's server, opened by the server's 80/0: "合成" asks for the amulet
// (NeedLvl 60) once its bar has run 2800 ms, "x" tells the server 80/4 and
// the holder's 74/1; "全部合成" with materials for three makes three and
// tells them in one tip. One client start.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "client/src/net/protocol.h"
#include "tests/display_e2e/WorldRun.h"
#include "tools/gamepeer/CraftAuctionMessages.h"
#include "tools/gamepeer/ItemMessages.h"
#include "tools/sampledata/CraftAuctionForms.h"

namespace {

namespace gp = gamepeer;

TEST(Craft, AMakeIsAskedForAfterItsBarAndClosingTellsTheServer) {
  worldrun::WorldRun w;
  WORLDRUN_ENTER_OR_SKIP(w);
  worldrun::Screen& s = *w.screen;

  // Vigor (the attribute sheet's at 92), ore and herbs for the amulet, then the window of group 1.
  std::vector<uint8_t> sheet(96, 0);
  PutU32(sheet.data() + 92, 100);
  ASSERT_TRUE(w.peer.Send(64, 19, sheet));
  gp::WireItem ore, herb;
  ore.serial = 9401, ore.templateId = 4201, ore.cell = 30, ore.count = 2;
  herb.serial = 9402, herb.templateId = 4202, herb.cell = 31, herb.count = 1;
  ASSERT_TRUE(w.peer.Send(73, 1, gp::ItemRecords({ore, herb})));
  const int cx = sampledata::kCraftX, cy = sampledata::kCraftY;
  // A part of the window's bottom row, over the map (which goes on moving under it).
  worldrun::TwoStates<worldrun::Rgb> window = worldrun::MeanStates(s, cx + 16, cy + 320, 80, 20);
  ASSERT_TRUE(s.Shot());
  window.TakeBare();
  ASSERT_TRUE(w.peer.Send(80, 0, gp::MakeOpenBody(1, 0)));
  ASSERT_TRUE(window.WaitForCovered()) << "no crafting window";

  const auto clicked = std::chrono::steady_clock::now();
  s.Click(cx + 16 + 40, cy + 320 + 10);
  gp::MakeRequest made;
  ASSERT_TRUE(worldrun::ReceivedWithin(w.peer, [&](const gp::Frame& f) { return gp::ReadMakeRequest(f, &made); }, 20000))
      << w.client->Stderr();
  EXPECT_GE(std::chrono::steady_clock::now() - clicked, std::chrono::milliseconds(2700));
  EXPECT_EQ(made.group, 1);
  EXPECT_EQ(made.product, 4211);
  EXPECT_EQ(made.usesBound, 0);
  ASSERT_TRUE(s.Shot());
  window.TakeCovered();  // as it stands when it is closed
  // The world takes the ore and the herb and gives the amulet: the tip in
  // the screen's middle tells it and is answered before "x".
  const int boxX = (800 - 300) / 2, boxY = (600 - 140) / 2;
  ASSERT_TRUE(s.WaitFor([&] {
    s.Click(boxX + 110 + 40, boxY + 100 + 12);
    s.Click(cx + 384 + 9, cy + 4 + 10);
    return w.peer.WaitForFrame(80, 4, 2000);
  }, 20000)) << w.client->Stderr();
  gp::Frame closed;
  ASSERT_TRUE(w.peer.WaitForFrame(74, 1, 10000, &closed));
  EXPECT_EQ(closed.body, std::vector<uint8_t>{0});

  // "演示 合成": materials for exactly three amulets (the test's own were
  // used up) and the window again. "全部合成" makes three, each answered
  // with success, and one tip tells the sum: a box in the screen's middle.
  // The closed window is gone from the screen before its place is read.
  ASSERT_TRUE(window.WaitForBare()) << "the window stays drawn";
  window.TakeBare();
  ASSERT_TRUE(worldrun::Say(s, "演示 合成"));
  ASSERT_TRUE(window.WaitForCovered()) << "no crafting window";
  // The box's bottom edge and a corner of its button, over a part of the
  // window that stays still while the makes run (below the vigor, above
  // the bar).
  worldrun::Rgb quiet{-1, -1, -1};
  ASSERT_TRUE(s.WaitFor([&] {  // once the window stands still (two shots alike)
    const worldrun::Rgb now = s.Mean(boxX + 150, boxY + 120, 140, 10);
    const bool still = now == quiet;
    quiet = now;
    return still;
  }));
  auto tipShown = [&] {
    worldrun::Rgb m = s.Mean(boxX + 150, boxY + 120, 140, 10);
    return std::abs(m.r - quiet.r) + std::abs(m.g - quiet.g) + std::abs(m.b - quiet.b) > 12;
  };
  auto makes = [&](const std::vector<gp::Frame>& got) { return gp::CountFrames(got, 80, 2); };
  // The rows end in the count of makes the bag allows: green while some
  // are, red once none is.
  auto rowInk = [&](bool green) {
    int n = 0;
    for (int y = cy + 48; y < cy + 48 + 22 * 9; ++y)
      for (int x = cx + 16; x < cx + 16 + 176; ++x) {
        worldrun::Rgb p = s.At(x, y);
        n += green ? p.g > 220 && p.r < 40 && p.b < 40 : p.r > 220 && p.g < 40 && p.b < 40;
      }
    return n;
  };
  int greenBefore = 0, redBefore = 0;
  ASSERT_TRUE(s.WaitFor([&] { return (greenBefore = rowInk(true)) > 0; })) << "no green count";
  redBefore = rowInk(false);
  ASSERT_EQ(makes(w.peer.Received()), 1u);
  s.Click(cx + 104 + 40, cy + 320 + 10);
  ASSERT_TRUE(w.peer.WaitUntilReceived([&](const std::vector<gp::Frame>& got) { return makes(got) == 4; }, 40000))
      << makes(w.peer.Received()) - 1 << " makes\n" << w.client->Stderr();
  EXPECT_TRUE(s.WaitFor(tipShown, 15000)) << "no tip";
  EXPECT_FALSE(w.peer.WaitUntilReceived([&](const std::vector<gp::Frame>& got) { return makes(got) > 4; }, 4000));
  for (const gp::Frame& f : w.peer.Received()) {
    gp::MakeRequest r;
    if (gp::ReadMakeRequest(f, &r)) {
      EXPECT_EQ(r.product, 4211);
    }
  }
  ASSERT_TRUE(s.WaitFor([&] {
    s.Click(boxX + 110 + 40, boxY + 100 + 12);
    // The pointer off the spot looked at.
    s.Run("xdotool mousemove " + std::to_string(s.wx + 300) + " " + std::to_string(s.wy + 200));
    return s.WaitFor([&] { return !tipShown(); }, 2000);
  }, 20000)) << "the tip stays";
  EXPECT_TRUE(s.WaitFor([&] { return rowInk(true) < greenBefore && rowInk(false) > redBefore; }))
      << greenBefore << " green, " << redBefore << " red before; now " << rowInk(true) << ", " << rowInk(false);
}

}  // namespace
