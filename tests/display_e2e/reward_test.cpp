// The timed and item windows in the real client under Xvfb, against the
// sample world's server: the character-transfer query's input box typed
// into by xdotool, the newbie gift claimed from its reward window once the
// server says it is ready, and a mount dragged from the bag into the renewal
// window and renewed. One client start serves all three; the login takes
// most of the test's time.
#include <gtest/gtest.h>

#include <string>

#include "client/src/net/protocol.h"
#include "tests/display_e2e/WorldRun.h"
#include "tools/sampledata/BagForms.h"
#include "tools/sampledata/RewardForms.h"
#include "tools/gamepeer/HudMessages.h"
#include "tools/gamepeer/ItemMessages.h"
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
constexpr int kRenewX = sampledata::kRenewalX, kRenewY = sampledata::kRenewalY;
// The middle of bag cell n (1..42) on the bag's first page.
int BagX(int n) { return sampledata::kBagX + sampledata::BagCellX(sampledata::kBagCellsX, n) + 16; }
int BagY(int n) { return sampledata::kBagY + sampledata::BagCellY(sampledata::kBagCellsY, n) + 16; }

bool Near(Rgb p, int r, int g, int b) { return std::abs(p.r - r) < 16 && std::abs(p.g - g) < 16 && std::abs(p.b - b) < 16; }

TEST(Rewards, TransferQueryGiftClaimAndMountRenewal) {
  worldrun::WorldRun w;
  if (w.Skip()) GTEST_SKIP() << "no Xvfb, ImageMagick or xdotool";
  std::string why;
  ASSERT_TRUE(w.StartInWorld(&why)) << why;
  worldrun::Screen& s = *w.screen;
  ASSERT_TRUE(s.WaitFor([&] { return worldrun::Road(s.Mean(240, 100, 32, 180)); })) << w.client->Stderr();

  // The renewal: a mount on bag cell 15 and three time stones; the bag key
  // shows them, the server opens the window, the mount is dragged into its
  // slot; "开始延时" asks, OK starts the three-second bar, then 146/2.
  gp::WireItem mount, stones;
  mount.serial = 7001, mount.templateId = gp::kRenewMount, mount.cell = 14;
  stones.serial = 7004, stones.templateId = gp::kTimeStone, stones.cell = 17, stones.count = 3;
  ASSERT_TRUE(w.peer.Send(73, 4, gp::WireItemBytes(mount)));
  ASSERT_TRUE(w.peer.Send(73, 4, gp::WireItemBytes(stones)));
  auto mountShown = [&] { return Near(s.At(BagX(15), BagY(15)), 160, 120, 90); };
  for (int attempt = 0; attempt < 3 && !mountShown(); ++attempt) {
    s.Run("xdotool keydown b sleep 0.3 keyup b");
    s.WaitFor(mountShown, 10000);
  }
  ASSERT_TRUE(mountShown()) << "no bag with the mount";
  ASSERT_TRUE(w.peer.Send(146, 0, {}));
  ASSERT_TRUE(s.WaitFor([&] { return Near(s.At(kRenewX + 1, kRenewY + 100), 200, 160, 80); })) << "no renewal window";
  const int slotX = kRenewX + 124 + 16, slotY = kRenewY + 56 + 16;
  auto move = [&](int x, int y) { s.Run("xdotool mousemove " + std::to_string(s.wx + x) + " " + std::to_string(s.wy + y)); };
  bool held = false;
  for (int attempt = 0; attempt < 3 && !held; ++attempt) {
    move(BagX(15), BagY(15));
    s.Run("xdotool sleep 0.3 mousedown 1 sleep 0.3");
    move((BagX(15) + slotX) / 2, (BagY(15) + slotY) / 2);
    s.Run("xdotool sleep 0.3");
    move(slotX, slotY);
    s.Run("xdotool sleep 0.4 mouseup 1 sleep 0.3");
    held = s.WaitFor([&] { return Near(s.At(slotX, slotY), 160, 120, 90); }, 5000);
  }
  ASSERT_TRUE(held) << "the mount is not in the slot";
  s.Click(kRenewX + 190 + 35, kRenewY + 124 + 10);
  ASSERT_TRUE(s.WaitFor([&] { return Near(s.At(kBoxX + 1, kBoxY + 40), 150, 120, 200); })) << "no confirmation";
  s.Click(kBoxX + 110 + 40, kBoxY + 100 + 10);
  ASSERT_TRUE(worldrun::ReceivedWithin(
      w.peer,
      [](const gp::Frame& f) {
        gp::RenewItem r;
        return gp::ReadRenewItem(f, &r) && r.serial == 7001 && r.days == 7 && r.stones == 2;
      },
      20000))
      << w.client->Stderr();
  // The server closes the window: the mount is back in its bag cell.
  ASSERT_TRUE(w.peer.Send(146, 1, {}));
  EXPECT_TRUE(s.WaitFor([&] { return !Near(s.At(kRenewX + 1, kRenewY + 100), 200, 160, 80) && mountShown(); }))
      << "the mount is not back in the bag";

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
