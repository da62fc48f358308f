// The crafting window in the real client under Xvfb against the sample
// world's server, opened by the server's 80/0: "合成" asks for the amulet
// (NeedLvl 60) once its bar has run 2800 ms, "x" tells the server 80/4 and
// the holder's 74/1. One client start.
#include <gtest/gtest.h>

#include <chrono>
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
  if (w.Skip()) GTEST_SKIP() << "no Xvfb, ImageMagick or xdotool";
  std::string why;
  ASSERT_TRUE(w.StartInWorld(&why)) << why;
  worldrun::Screen& s = *w.screen;
  ASSERT_TRUE(s.WaitFor([&] { return worldrun::Road(s.Mean(240, 100, 32, 180)); })) << w.client->Stderr();

  // Vigor (the attribute sheet's at 92), ore and herbs for the amulet, then the window of group 1.
  std::vector<uint8_t> sheet(96, 0);
  PutU32(sheet.data() + 92, 100);
  ASSERT_TRUE(w.peer.Send(64, 19, sheet));
  gp::WireItem ore, herb;
  ore.serial = 9401, ore.templateId = 4201, ore.cell = 30, ore.count = 2;
  herb.serial = 9402, herb.templateId = 4202, herb.cell = 31, herb.count = 1;
  ASSERT_TRUE(w.peer.Send(73, 1, gp::ItemRecords({ore, herb})));
  const int cx = sampledata::kCraftX, cy = sampledata::kCraftY;
  ASSERT_TRUE(s.Shot());
  const worldrun::Rgb before = s.Mean(cx + 16, cy + 320, 80, 20);
  ASSERT_TRUE(w.peer.Send(80, 0, gp::MakeOpenBody(1, 0)));
  ASSERT_TRUE(s.WaitForChange(cx + 16, cy + 320, 80, 20, before)) << "no crafting window";

  const auto clicked = std::chrono::steady_clock::now();
  s.Click(cx + 16 + 40, cy + 320 + 10);
  gp::MakeRequest made;
  ASSERT_TRUE(worldrun::ReceivedWithin(w.peer, [&](const gp::Frame& f) { return gp::ReadMakeRequest(f, &made); }, 20000))
      << w.client->Stderr();
  EXPECT_GE(std::chrono::steady_clock::now() - clicked, std::chrono::milliseconds(2700));
  EXPECT_EQ(made.group, 1);
  EXPECT_EQ(made.product, 4211);
  EXPECT_EQ(made.usesBound, 0);

  s.Click(cx + 384 + 9, cy + 4 + 10);
  ASSERT_TRUE(w.peer.WaitForFrame(80, 4, 10000)) << w.client->Stderr();
  gp::Frame closed;
  ASSERT_TRUE(w.peer.WaitForFrame(74, 1, 10000, &closed));
  EXPECT_EQ(closed.body, std::vector<uint8_t>{0});
}

}  // namespace
