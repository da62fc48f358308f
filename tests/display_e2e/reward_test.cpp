// The timed and item windows in the real client under Xvfb, against the
// sample world's server: the character-transfer query's input box typed
// into by xdotool, and the newbie gift claimed from its reward window once
// the server says it is ready (one client start for both; the login takes
// most of the time). A second start plays the item windows: the support
// token, the dream panel, the offline pills, the recall window and the
// mount renewal, with items the server puts into the bag: some forty
// seconds, most of them the login and the retried drags and double clicks.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "client/src/net/protocol.h"
#include "tests/display_e2e/WorldRun.h"
#include "tools/gamepeer/HudMessages.h"
#include "tools/gamepeer/CharacterMessages.h"
#include "tools/gamepeer/ChatMessages.h"
#include "tools/gamepeer/CreatureMessages.h"
#include "tools/gamepeer/ItemMessages.h"
#include "tools/gamepeer/RewardMessages.h"
#include "tools/sampledata/BagForms.h"
#include "tools/sampledata/HudButtonForms.h"
#include "tools/sampledata/RewardForms.h"

namespace {

namespace gp = gamepeer;
using worldrun::Rgb;

// The sample forms' places: the input box "enterbox" (250, 230), the
// countdown button "xinshoujiangdb" and the reward window
// "xinshoujiangli" (260, 150).
constexpr int kBoxX = 250, kBoxY = 230;
constexpr int kChestX = sampledata::kGiftRowX + 2 + 13, kChestY = sampledata::kGiftRowY + 2 + 13;
constexpr int kRewardX = 260, kRewardY = 150;

bool Near(Rgb p, int r, int g, int b) { return std::abs(p.r - r) < 16 && std::abs(p.g - g) < 16 && std::abs(p.b - b) < 16; }
bool PureRed(Rgb p) { return p.r > 200 && p.g < 60 && p.b < 60; }
bool Lit(Rgb p) { return p.r + p.g + p.b > 360; }
bool Yellow(Rgb p) { return p.r > 200 && p.g > 200 && p.b < 60; }

int CountIn(const worldrun::Screen& s, int x0, int y0, int w, int h, bool (*test)(Rgb)) {
  int n = 0;
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) n += test(s.At(x, y));
  return n;
}

// The red centre line over the main bar (the HUD's "sysmsg" log, 400 x 40
// centred at y 386, drawn over the windows): the refusals.
int RedLine(const worldrun::Screen& s) { return CountIn(s, 200, 386, 400, 40, PureRed); }

// The message box "messagebox" (250, 230), its "确定" of a question (at x 51).
constexpr int kMsgX = 250, kMsgY = 230;
constexpr int kMsgOkX = kMsgX + 51 + 40, kMsgOkY = kMsgY + 100 + 10;

// The middle of bag cell n (1..42) on the bag's first page.
int BagX(int n) { return sampledata::kBagX + sampledata::BagCellX(sampledata::kBagCellsX, n) + 16; }
int BagY(int n) { return sampledata::kBagY + sampledata::BagCellY(sampledata::kBagCellsY, n) + 16; }

TEST(Rewards, TheTransferQuerySendsTheTypedIdAndTheGiftIsClaimedWhenReady) {
  worldrun::WorldRun w;
  WORLDRUN_ENTER_OR_SKIP(w);
  worldrun::Screen& s = *w.screen;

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
  // The answer -1: "您要查询的角色不存在" in red.
  ASSERT_TRUE(w.peer.Send(148, 6, gp::TransferResultBody(-1)));
  EXPECT_TRUE(s.WaitFor([&] { return RedLine(s) > 20; }, 10000)) << "no red line for an unknown character";

  // The gift counts down five seconds ("s01" changes as it counts); the
  // claim does nothing until the server's ready message enables it.
  ASSERT_TRUE(w.peer.Send(64, 135, gp::NewbieGiftBody({1, 1080, 5})));
  // A press that came before the client read the gift is made again.
  auto rewardShown = [&] { return Near(s.At(kRewardX + 1, kRewardY + 60), 200, 160, 80); };
  ASSERT_TRUE(s.WaitFor([&] {
    if (rewardShown()) return true;
    s.Click(kChestX, kChestY);
    return s.WaitFor(rewardShown, 5000);
  }, 30000)) << "no reward window";
  const int sx = kRewardX + 60, sy = kRewardY + 42;
  ASSERT_TRUE(s.WaitFor([&] { return CountIn(s, sx, sy, 160, 16, Lit) > 10; })) << "no countdown";
  const worldrun::Rgb counting = s.Mean(sx, sy, 160, 16);
  EXPECT_TRUE(s.WaitForChange(sx, sy, 160, 16, counting, 5000)) << "the countdown stands still";
  s.Click(kRewardX + 30 + 35, kRewardY + 120 + 10);
  EXPECT_FALSE(worldrun::ReceivedWithin(w.peer, [](const gp::Frame& f) { return f.main == 64 && f.sub == 136; }, 1500))
      << "claimed before the server said ready";
  ASSERT_TRUE(w.peer.Send(64, 136, {}));
  // Enabled by the message: the claim goes out.
  ASSERT_TRUE(s.WaitForFrames(3));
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

// The bag's items: a mount and a fashion item with hold days, three time
// stones, the support token and three pills of the first kind, on cells
// clear of the windows they are dragged into.
constexpr uint32_t kMount = 7001, kFashion = 7002, kStones = 7004, kToken = 7005, kPills = 7006;
constexpr int kMountCell = 15, kFashionCell = 16, kStoneCell = 18, kTokenCell = 22;

class ItemRun {
 public:
  explicit ItemRun(worldrun::WorldRun& w) : s_(*w.screen) {}
  // Drags, then moves the cursor off the slot it is judged by.
  void Drag(int x0, int y0, int x1, int y1) const {
    s_.Drag(x0, y0, x1, y1);
    s_.MoveTo(x1 + 150, y1 + 250);
  }
  // Double clicks until the shown picture passes the test.
  bool DoubleClickUntil(int x, int y, const std::function<bool()>& shown) const {
    return s_.DoubleClickUntil(x, y, [&] { return s_.WaitFor(shown, 8000); });
  }

 private:
  worldrun::Screen& s_;
};

// Waits for the server to have a frame that passes the test.
bool Got(worldrun::WorldRun& w, const std::function<bool(const gp::Frame&)>& test, int ms = 15000) {
  return worldrun::ReceivedWithin(w.peer, test, ms);
}

TEST(Rewards, TheSupportTokenDreamPanelOfflinePillsRecallAndRenewalByMouse) {
  worldrun::WorldRun w;
  WORLDRUN_ENTER_OR_SKIP(w);
  worldrun::Screen& s = *w.screen;
  ItemRun run(w);

  auto give = [&](uint32_t serial, uint32_t templateId, int cell, uint16_t count) {
    gp::WireItem item;
    item.serial = serial, item.templateId = templateId, item.cell = static_cast<uint16_t>(cell - 1), item.count = count;
    return w.peer.Send(73, 4, gp::WireItemBytes(item));
  };
  ASSERT_TRUE(give(kMount, gp::kRenewMount, kMountCell, 1));
  ASSERT_TRUE(give(kFashion, gp::kRenewFashion, kFashionCell, 1));
  ASSERT_TRUE(give(kStones, gp::kTimeStone, kStoneCell, 3));
  ASSERT_TRUE(give(kToken, gp::kSupportToken, kTokenCell, 1));
  ASSERT_TRUE(give(kPills, gp::kFirstOfflinePill, kTokenCell + 1, 3));
  ASSERT_TRUE(w.peer.Send(64, 50, gp::Merit(0, 100, 0)));  // a civilian
  auto mountShown = [&] { return Near(s.At(BagX(kMountCell), BagY(kMountCell)), 160, 120, 90); };
  for (int attempt = 0; attempt < 3 && !mountShown(); ++attempt) {
    s.Tap("b");
    s.WaitFor(mountShown, 10000);
  }
  ASSERT_TRUE(mountShown()) << "no bag with the mount";

  // Support: the token used as a civilian is refused in red; the demo word
  // "演示 支援" makes the hero a rank-1 officer and sends a kill notice, so
  // the token asks, and OK sends the notice's target.
  EXPECT_TRUE(run.DoubleClickUntil(BagX(kTokenCell), BagY(kTokenCell), [&] { return RedLine(s) > 20; }))
      << "no refusal for a civilian";
  EXPECT_FALSE(worldrun::MessageBoxShown(s));
  ASSERT_TRUE(worldrun::Say(s, "演示 支援")) << "the chat input";
  ASSERT_TRUE(Got(w, [](const gp::Frame& f) {
    gp::ChatRequest r;
    return gp::ReadChatRequest(f, &r) && r.text == "\xD1\xDD\xCA\xBE \xD6\xA7\xD4\xAE";  // in GBK
  })) << "the chat word did not arrive";
  ASSERT_TRUE(s.WaitForFrames(3));
  ASSERT_TRUE(run.DoubleClickUntil(BagX(kTokenCell), BagY(kTokenCell), [&] { return worldrun::MessageBoxShown(s); })) << "no question";
  s.Click(kMsgOkX, kMsgOkY);
  EXPECT_TRUE(Got(w, [](const gp::Frame& f) {
    int32_t target = 0;
    return gp::ReadSupportRequest(f, &target) && target == 555;
  })) << "no 64/129";
  ASSERT_TRUE(s.WaitFor([&] { return !worldrun::MessageBoxShown(s); }));

  // The dream state 9706 on the hero opens its panel; "从梦境中苏醒" asks the
  // server to end it: 101/4 {9706, the hero, kind 1}, 7 bytes.
  const int dx = sampledata::kDreamX, dy = sampledata::kDreamY;
  const worldrun::Rgb noPanel = s.Mean(dx + 10, dy + 40, 300, 60);
  gp::StateAdd dream;
  dream.stateId = 9706, dream.objectId = 7, dream.kind = 1, dream.duration = 2500;
  ASSERT_TRUE(w.peer.Send(101, 0, gp::StateAddBody(dream)));
  ASSERT_TRUE(s.WaitForChange(dx + 10, dy + 40, 300, 60, noPanel)) << "no dream panel";
  ASSERT_TRUE(s.WaitForFrames(5));  // faded in
  s.Click(dx + 200 + 50, dy + 116 + 10);
  EXPECT_TRUE(Got(w, [](const gp::Frame& f) {
    gp::StateCancel c;
    return gp::ReadStateCancel(f, &c) && c.stateId == 9706 && c.playerId == 7 && c.kind == 1;
  })) << "no 101/4";
  ASSERT_TRUE(w.peer.Send(101, 1, gp::StateRemove(9706, 7, 1, 0)));

  // Offline: ten hours and three pills; the bar's strip opens the window,
  // "用" asks, OK uses two (one per five hours).
  ASSERT_TRUE(w.peer.Send(64, 122, gp::OnlineSecondsBody(36000, 90000)));
  const int ox = sampledata::kOfflineX, oy = sampledata::kOfflineY;
  const worldrun::Rgb noOffline = s.Mean(ox + 300, oy + 20, 80, 100);
  ASSERT_TRUE(s.WaitForFrames(3));
  s.Click(100 + 8 + 292, 536 + 4 + 3);
  ASSERT_TRUE(s.WaitForChange(ox + 300, oy + 20, 80, 100, noOffline)) << "no offline window";
  ASSERT_TRUE(s.WaitForFrames(5));
  s.Click(ox + 384 + 12, oy + 186 + 10);
  ASSERT_TRUE(s.WaitFor([&] { return worldrun::MessageBoxShown(s); })) << "no question for the pills";
  s.Click(kMsgOkX, kMsgOkY);
  EXPECT_TRUE(Got(w, [](const gp::Frame& f) {
    gp::PillUse u;
    return gp::ReadPillUse(f, &u) && u.templateId == gp::kFirstOfflinePill && u.count == 2;
  })) << "no 73/95 for two pills";
  ASSERT_TRUE(s.WaitFor([&] { return !worldrun::MessageBoxShown(s); }));
  s.Click(ox + 434 + 10, oy + 4 + 10);  // closes it

  // Recall: 65/113 opens the window; the stones dropped into its slot and
  // 20 typed: page 1 sends 65/112 {serial, 0, 20}, page 2 says "数值有误!".
  const int rx = 280, ry = 160;
  const worldrun::Rgb noRecall = s.Mean(rx + 120, ry + 60, 80, 30);
  ASSERT_TRUE(w.peer.Send(65, 113, {}));
  ASSERT_TRUE(s.WaitForChange(rx + 120, ry + 60, 80, 30, noRecall)) << "no recall window";
  ASSERT_TRUE(s.WaitForFrames(5));
  const worldrun::Rgb emptySlot = s.Mean(rx + 20 + 4, ry + 56 + 4, 24, 24);
  for (int attempt = 0; attempt < 3 && s.Mean(rx + 24, ry + 60, 24, 24) == emptySlot; ++attempt) {
    run.Drag(BagX(kStoneCell), BagY(kStoneCell), rx + 20 + 16, ry + 56 + 16);
    s.WaitForChange(rx + 24, ry + 60, 24, 24, emptySlot, 5000);
  }
  ASSERT_NE(s.Mean(rx + 24, ry + 60, 24, 24), emptySlot) << "the stones are not in the slot";
  s.Click(rx + 70 + 40, ry + 64 + 9);
  s.Type("20", 120);
  s.Click(rx + 40 + 35, ry + 100 + 10);
  EXPECT_TRUE(Got(w, [](const gp::Frame& f) {
    gp::RecallRequest r;
    return gp::ReadRecallRequest(f, &r) && r.serial == kStones && r.page == 0 && r.number == 20;
  })) << "no 65/112";
  const size_t recalls = gp::CountFrames(w.peer.Received(), 65, 112);
  ASSERT_TRUE(s.WaitFor([&] { return RedLine(s) == 0; })) << "an earlier red line stays";
  s.Click(rx + 80 + 32, ry + 26 + 9);  // page 2
  ASSERT_TRUE(s.WaitForFrames(3));
  s.Click(rx + 40 + 35, ry + 100 + 10);
  EXPECT_TRUE(s.WaitFor([&] { return RedLine(s) > 20; }, 10000)) << "no refusal on page 2";
  EXPECT_EQ(gp::CountFrames(w.peer.Received(), 65, 112), recalls);
  s.Click(rx + 200 + 10, ry + 4 + 10);  // closes it

  // Renewal: 146/0 opens the mount page. The fashion item is refused in red
  // and the slot stays empty; the mount goes in.
  const int nx = sampledata::kRenewalX, ny = sampledata::kRenewalY;
  const int slotX = nx + 124 + 16, slotY = ny + 56 + 16;
  ASSERT_TRUE(w.peer.Send(146, 0, {}));
  ASSERT_TRUE(s.WaitFor([&] { return Near(s.At(nx + 1, ny + 100), 200, 160, 80); })) << "no renewal window";
  ASSERT_TRUE(s.WaitForFrames(5));
  const worldrun::Rgb empty = s.Mean(slotX - 12, slotY - 12, 24, 24);  // the mouse lies elsewhere
  ASSERT_TRUE(s.WaitFor([&] { return RedLine(s) == 0; })) << "an earlier red line stays";
  bool refused = false;
  for (int attempt = 0; attempt < 3 && !refused; ++attempt) {
    run.Drag(BagX(kFashionCell), BagY(kFashionCell), slotX, slotY);
    refused = s.WaitFor([&] { return RedLine(s) > 20; }, 5000);
  }
  ASSERT_TRUE(s.WaitForFrames(2));
  EXPECT_TRUE(refused) << "no refusal for the fashion item";
  EXPECT_EQ(s.Mean(slotX - 12, slotY - 12, 24, 24), empty) << "the fashion item went in";
  auto mountIn = [&] { return Near(s.At(slotX, slotY), 160, 120, 90); };
  for (int attempt = 0; attempt < 3 && !mountIn(); ++attempt) {
    run.Drag(BagX(kMountCell), BagY(kMountCell), slotX, slotY);
    s.WaitFor(mountIn, 5000);
  }
  ASSERT_TRUE(mountIn()) << "the mount is not in the slot";

  // The second duration needs more than three stones: refused, nothing sent.
  auto choose = [&](int option) {
    s.Click(nx + 144 + 10, ny + 126 + 10);
    ASSERT_TRUE(s.WaitForFrames(3));
    s.Click(nx + 22 + 70, ny + 128 + 20 * (option + 1) + 9);
    ASSERT_TRUE(s.WaitForFrames(3));
  };
  ASSERT_TRUE(s.WaitFor([&] { return RedLine(s) == 0; })) << "the red line stays";
  choose(1);
  s.Click(nx + 190 + 35, ny + 124 + 10);
  EXPECT_TRUE(s.WaitFor([&] { return RedLine(s) > 20; }, 10000)) << "no refusal for too few stones";
  EXPECT_FALSE(worldrun::MessageBoxShown(s));
  // Seven days: the question, OK, the three-second bar, then 146/2 {serial, 7, 2}.
  choose(0);
  s.Click(nx + 190 + 35, ny + 124 + 10);
  ASSERT_TRUE(s.WaitFor([&] { return worldrun::MessageBoxShown(s); })) << "no confirmation";
  s.Click(kMsgOkX, kMsgOkY);
  // The yellow bar fills under the slot while nothing has gone out yet.
  EXPECT_TRUE(s.WaitFor([&] {
    return CountIn(s, nx + 20, ny + 214, 240, 10, Yellow) > 10 && gp::CountFrames(w.peer.Received(), 146, 2) == 0;
  }, 2500)) << "no bar before the request";
  EXPECT_TRUE(Got(w, [](const gp::Frame& f) {
    gp::RenewItem r;
    return gp::ReadRenewItem(f, &r) && r.serial == kMount && r.days == 7 && r.stones == 2;
  })) << w.client->Stderr();
  EXPECT_EQ(gp::CountFrames(w.peer.Received(), 146, 2), 1) << "the refused duration went out";
  // The server closes the window: the mount is back in its bag cell.
  ASSERT_TRUE(w.peer.Send(146, 1, {}));
  EXPECT_TRUE(s.WaitFor([&] {
    return !Near(s.At(nx + 1, ny + 100), 200, 160, 80) && Near(s.At(BagX(kMountCell), BagY(kMountCell)), 160, 120, 90);
  })) << "the mount is not back in the bag";
}

}  // namespace
