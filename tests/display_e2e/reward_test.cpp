// The timed and item windows in the real client under Xvfb, against the
// sample world's server: the character-transfer query's input box typed
// into by xdotool, and the newbie gift claimed from its reward window once
// the server says it is ready. One client start serves both; the login
// takes most of the test's time.
#include <gtest/gtest.h>

#include <string>

#include "client/src/net/protocol.h"
#include "tests/display_e2e/WorldRun.h"
#include "tools/gamepeer/HudMessages.h"
#include "tools/gamepeer/RewardMessages.h"

namespace {

namespace gp = gamepeer;
using worldrun::Rgb;

// The sample forms' places: the input box "enterbox" (250, 230), the
// countdown button "xinshoujiangdb" (600, 296) and the reward window
// "xinshoujiangli" (260, 150).
constexpr int kBoxX = 250, kBoxY = 230;
constexpr int kChestX = 600 + 2 + 13, kChestY = 296 + 2 + 13;
constexpr int kRewardX = 260, kRewardY = 150;

bool Near(Rgb p, int r, int g, int b) { return std::abs(p.r - r) < 16 && std::abs(p.g - g) < 16 && std::abs(p.b - b) < 16; }

TEST(Rewards, TheTransferQuerySendsTheTypedIdAndTheGiftIsClaimedWhenReady) {
  worldrun::WorldRun w;
  if (w.Skip()) GTEST_SKIP() << "no Xvfb, ImageMagick or xdotool";
  std::string why;
  ASSERT_TRUE(w.StartInWorld(&why)) << why;
  worldrun::Screen& s = *w.screen;
  ASSERT_TRUE(s.WaitFor([&] { return worldrun::Road(s.Mean(240, 100, 32, 180)); })) << w.client->Stderr();

  // 148/4: the input box asks for the id; typed and confirmed, 148/5 carries it.
  ASSERT_TRUE(w.peer.Send(148, 4, {}));
  ASSERT_TRUE(s.WaitFor([&] { return Near(s.At(kBoxX + 1, kBoxY + 40), 150, 120, 200); })) << "no input box";
  s.Click(kBoxX + 10 + 60, kBoxY + 50 + 9);
  s.Run("xdotool type --delay 80 12345");
  s.Click(kBoxX + 60 + 40, kBoxY + 100 + 10);
  gp::Frame typed;
  ASSERT_TRUE(w.peer.WaitForFrame(148, 5, 15000, &typed)) << w.client->Stderr();
  int32_t id = 0;
  ASSERT_TRUE(gp::ReadTransferId(typed, &id));
  EXPECT_EQ(id, 12345);
  ASSERT_TRUE(w.peer.Send(148, 6, gp::TransferResultBody(-1)));

  // The gift counts down five seconds; the server's ready message enables the claim.
  ASSERT_TRUE(w.peer.Send(64, 135, gp::NewbieGiftBody({1, 1080, 5})));
  ASSERT_TRUE(w.peer.Send(64, 136, {}));
  s.Click(kChestX, kChestY);
  ASSERT_TRUE(s.WaitFor([&] { return Near(s.At(kRewardX + 1, kRewardY + 60), 200, 160, 80); })) << "no reward window";
  s.Click(kRewardX + 30 + 35, kRewardY + 120 + 10);
  ASSERT_TRUE(worldrun::ReceivedWithin(
      w.peer,
      [](const gp::Frame& f) {
        gp::GiftAnswer a;
        return gp::ReadGiftAnswer(f, &a) && a.claim && a.index == 1 && a.item == 1080;
      },
      15000))
      << w.client->Stderr();
}

}  // namespace
