// Trading with another player in the real client under Xvfb, the sample
// world's server playing 李飞: two bag items offered, locked (the
// 72-byte 69/20), his locked offer shown, the trade confirmed (69/23) and
// completed (69/5, then 69/4). One client start; the login takes most of
// the test's time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "client/src/net/protocol.h"
#include "tests/display_e2e/WorldRun.h"
#include "tools/gamepeer/ItemMessages.h"
#include "tools/gamepeer/PlayerMessages.h"
#include "tools/gamepeer/TradeMessages.h"

namespace {

namespace gp = gamepeer;
using worldrun::Rgb;

// The sample form "Trade" at (20, 40): its bag panel's first cell at
// (272, 48), "锁定" at (10, 140), "交易" at
// (80, 140), the partner's first slot at (10, 216) and its seventh at (10, 252).
constexpr int kX = 20, kY = 40;
constexpr int kCellX = kX + 272 + 16, kCellY = kY + 48 + 16;

bool Differs(Rgb a, Rgb b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 30; }

TEST(Trade, TwoItemsAreLockedTradedAndTheWindowCloses) {
  worldrun::WorldRun w;
  WORLDRUN_ENTER_OR_SKIP(w);
  worldrun::Screen& s = *w.screen;

  // The server pairs the two players (as for a trade request): the window, his name and his sword.
  gp::PartnerItem sword;
  sword.serial = 9701, sword.templateId = 1001, sword.durability = 4000, sword.maxDurability = 5000;
  ASSERT_TRUE(w.peer.Send(69, 7, {}));
  ASSERT_TRUE(w.peer.Send(69, 14, gp::TradeNameBody("\xC0\xEE\xB7\xC9")));
  ASSERT_TRUE(w.peer.Send(69, 11, gp::PartnerItemBytes(sword)));
  // The window opens with his sword in his first slot: its icon over the panel.
  ASSERT_TRUE(s.WaitFor([&] { return Differs(s.Mean(kX + 10, kY + 216, 32, 32), s.Mean(kX + 10, kY + 252, 32, 32)); }))
      << "no partner item shown\n" << w.client->Stderr();
  for (int cell : {0, 1}) {
    s.Click(kCellX + 34 * cell, kCellY, 2);
    s.WaitForFrames(2);
  }
  // "交易" does nothing before both locks.
  s.Click(kX + 80 + 30, kY + 140 + 10);
  // 500 typed into the money box "fig1" at (52, 118) and confirmed with Enter.
  s.Click(kX + 52 + 60, kY + 118 + 9);
  s.WaitForFrames(2);
  s.Type("500");
  s.WaitForFrames(2);
  ASSERT_TRUE(s.Tap("Return")) << w.client->Stderr();
  s.Click(kX + 10 + 30, kY + 140 + 10);
  gp::Frame sent;
  ASSERT_TRUE(w.peer.WaitForFrame(69, 20, 15000, &sent)) << w.client->Stderr();
  gp::TradeLock lock;
  ASSERT_TRUE(gp::ReadTradeLock(sent, &lock));
  EXPECT_EQ(lock.bodySize, 72u);
  EXPECT_EQ(lock.money, 500);
  EXPECT_EQ(lock.serials[0], 9001u);
  EXPECT_EQ(lock.serials[1], 9003u);
  for (int i = 2; i < 12; ++i) EXPECT_EQ(lock.serials[i], 0u);
  for (uint32_t pet : lock.pets) EXPECT_EQ(pet, 0u);

  // His lock result and offer arrive; "交易" then confirms and the server completes.
  s.WaitForFrames(10);
  s.Click(kX + 80 + 30, kY + 140 + 10);
  ASSERT_TRUE(w.peer.WaitForFrame(69, 23, 15000)) << w.client->Stderr();
  size_t confirmations = 0;
  for (const gp::Frame& f : w.peer.Received()) confirmations += f.main == 69 && f.sub == 23;
  EXPECT_EQ(confirmations, 1u) << "the click before the locks confirmed too";
  ASSERT_TRUE(w.peer.Send(69, 5, {}));
  ASSERT_TRUE(w.peer.WaitForFrame(69, 4, 15000)) << w.client->Stderr();
}

}  // namespace

namespace {

// The own stall "baitan" at (20, 40) with the bag panel of the trade form;
// "startstop" at (70, 308). The shout and price dialogs are the input box
// "enterbox" at (250, 230) with "yes" at (60, 100).
constexpr int kYesX = 250 + 60 + 40, kYesY = 230 + 100 + 10;

// The server asks the hero to set up a stall (as the bag's 摆摊 does): 98/16,
// answered 98/17 code 2, opens the shout box (its place's colour moves away
// from boxPlace), which is left empty: 98/6.
bool OpenOwnStall(worldrun::WorldRun& w, worldrun::Rgb boxPlace) {
  worldrun::Screen& s = *w.screen;
  if (!w.peer.Send(98, 0, {}) || !w.peer.WaitForFrame(98, 16, 15000)) return false;
  if (!s.WaitFor([&] { return s.Mean(250 + 10, 230 + 50, 280, 18) != boxPlace; })) return false;
  s.Click(kYesX, kYesY);
  return w.peer.WaitForFrame(98, 6, 15000);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(Stall, AStallShoutsTheDefaultHoldsThePriceAndClosesWhenSoldOut) {
  worldrun::WorldRun w;
  WORLDRUN_ENTER_OR_SKIP(w);
  worldrun::Screen& s = *w.screen;

  // The server asks the hero to set up a stall (as the bag's 摆摊 does):
  // 98/16, answered 98/17 code 2, opens the shout box; left empty.
  ASSERT_TRUE(s.Shot());
  const Rgb box = s.Mean(250 + 10, 230 + 50, 280, 18);
  ASSERT_TRUE(OpenOwnStall(w, box)) << w.client->Stderr();

  // The potions (cell 0, 20 of them) priced at 600000000: held to 500000000.
  ASSERT_TRUE(s.WaitForFrames(5));
  s.Click(kCellX, kCellY, 2);
  ASSERT_TRUE(s.WaitFor([&] { return s.Mean(250 + 10, 230 + 50, 280, 18) != box; })) << "no price box";
  s.WaitForFrames(2);
  s.Type("600000000");
  s.WaitForFrames(3);
  s.Click(kYesX, kYesY);
  gp::Frame sent;
  ASSERT_TRUE(w.peer.WaitForFrame(98, 3, 15000, &sent)) << w.client->Stderr();
  gp::StallPlace place;
  ASSERT_TRUE(gp::ReadStallPlace(sent, &place));
  EXPECT_EQ(place.serial, gp::kWorldPotionSerial);
  EXPECT_EQ(place.count, 20);
  EXPECT_EQ(place.price, 500000000);

  // Selling: the default shout; the server sells the potions and the
  // stall closes (98/7), remembering no goods.
  s.WaitForFrames(5);
  s.Click(kX + 70 + 40, kY + 308 + 10);
  ASSERT_TRUE(w.peer.WaitForFrame(98, 5, 15000, &sent)) << w.client->Stderr();
  EXPECT_EQ(sent.body.size(), 35u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(sent.body.data())), "\xBF\xEC\xC0\xB4\xC2\xF2\xB0\xA1!");
  ASSERT_TRUE(w.peer.WaitForFrame(98, 7, 15000)) << w.client->Stderr();
  const std::string memory = w.folder() + "/config/PSI_7.ini";
  EXPECT_TRUE(s.WaitFor([&] { return ReadFile(memory) == "[common]\nItemCount = 0\n\n\n"; }, 5000)) << ReadFile(memory);
}

}  // namespace

namespace {

TEST(StallBrowse, AClickOnTheKeeperOpensHisStallAndAPurchaseIsHeldToTheStack) {
  worldrun::WorldRun w;
  WORLDRUN_ENTER_OR_SKIP(w);
  worldrun::Screen& s = *w.screen;

  // The keeper stands selling at (1140, 930), the hero at (1200, 900) in
  // the middle of the picture: a click on him asks for his stall (99/12).
  gp::PlayerRecord keeper;
  keeper.id = gp::kStallKeeperId, keeper.x = 1140, keeper.y = 930, keeper.direction = 4, keeper.actionState = 13;
  keeper.looks[6] = 1;
  ASSERT_TRUE(w.peer.Send(65, 0, gp::PlayerRecordBody(keeper)));
  ASSERT_TRUE(s.WaitForFrames(10));
  // The first click selects him, the second walks up to his booth.
  const int bx = 1140 - (1200 - 400), by = 930 - (900 - 300) - 20;
  s.Click(bx, by);
  s.WaitForFrames(3);
  s.Click(bx, by);
  gp::Frame sent;
  ASSERT_TRUE(w.peer.WaitForFrame(99, 12, 15000, &sent)) << w.client->Stderr();
  ASSERT_GE(sent.body.size(), 4u);
  EXPECT_EQ(GetU32(sent.body.data()), gp::kStallKeeperId);

  // His herbs (30 at 15) in "s2" of "kanbaitan" at (20, 40): 99 asked for
  // becomes 30, and OK in the box that follows buys them from him.
  // His goods are on page "一" ("page1b" at (10, 24)).
  ASSERT_TRUE(s.WaitForFrames(5));
  s.Click(kX + 10 + 25, kY + 24 + 9);
  ASSERT_TRUE(s.WaitForFrames(5));
  const Rgb box = s.Mean(250 + 10, 230 + 50, 280, 18);
  s.Click(kX + 130 + 16, kY + 48 + 16, 2);
  ASSERT_TRUE(s.WaitFor([&] { return s.Mean(250 + 10, 230 + 50, 280, 18) != box; })) << "no count box";
  s.WaitForFrames(2);
  s.Type("99");
  s.WaitForFrames(3);
  s.Click(kYesX, kYesY);
  s.WaitForFrames(5);
  s.Click(250 + 51 + 40, 230 + 100 + 9);  // the message box's "queding"
  ASSERT_TRUE(w.peer.WaitForFrame(99, 8, 15000, &sent)) << w.client->Stderr();
  gp::StallPurchase buy;
  ASSERT_TRUE(gp::ReadStallPurchase(sent, &buy));
  EXPECT_EQ(buy.serial, 9712u);
  EXPECT_EQ(buy.quantity, 30);
  EXPECT_EQ(buy.ownerId, gp::kStallKeeperId);
}

}  // namespace

namespace {

TEST(Market, TheHudButtonOpensTheMarketAndADoubleClickBuysTheEntryAskedFor) {
  worldrun::WorldRun w;
  WORLDRUN_ENTER_OR_SKIP(w);
  worldrun::Screen& s = *w.screen;

  // The HUD's "寄售" (at (704, 410), 36 x 18) toggles the market open:
  // "sell" at (60, 40), 120/0, and the server files three entries (120/9).
  s.Click(752 + 18, 396 + 7);
  ASSERT_TRUE(w.peer.WaitForFrame(120, 0, 15000)) << w.client->Stderr();
  ASSERT_TRUE(s.WaitForFrames(5));
  // The coin market ("tag2" at (80, 4)); its second row is 王掌柜's herbs.
  constexpr int kMx = kX + 40, kMy = kY;
  s.Click(kMx + 80 + 33, kMy + 4 + 9);
  ASSERT_TRUE(s.WaitForFrames(3));
  s.Click(kMx + 8 + 100, kMy + 56 + 18 + 18 + 9, 2);
  ASSERT_TRUE(s.WaitForFrames(5));
  s.Click(250 + 51 + 40, 230 + 100 + 9);  // the message box's "queding"
  gp::Frame sent;
  ASSERT_TRUE(w.peer.WaitForFrame(120, 6, 15000, &sent)) << w.client->Stderr();
  gp::ConsignItem herbs;
  herbs.sellerId = 1003, herbs.consignId = 9751, herbs.keyByte = 1, herbs.templateId = 9702;
  herbs.durability = herbs.maxDurability = 100, herbs.count = 10, herbs.currency = 1, herbs.price = 600;
  herbs.sellerName = "\xCD\xF5\xD5\xC6\xB9\xF1";
  EXPECT_EQ(sent.body, gp::ConsignKeyBody(herbs));
}

}  // namespace

namespace {

// Bright ink (captions, item names) in a rectangle.
int InkIn(const worldrun::Screen& s, int x0, int y0, int w, int h) {
  int n = 0;
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) {
      Rgb p = s.At(x, y);
      n += std::max({p.r, p.g, p.b}) > 180;
    }
  return n;
}
bool Same(Rgb a, Rgb b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) < 6; }

// The market closed on "我的寄售" reopens there with the hero's entry; then
// the hero's own stall splits the potions through its bag panel's 拆分.
TEST(MarketAndStall, TheMarketReopensOnMySalesWithItsRowAndTheStallsSplitBoxAnswers) {
  worldrun::WorldRun w;
  WORLDRUN_ENTER_OR_SKIP(w);
  worldrun::Screen& s = *w.screen;

  // "寄售" opens the market; the world files the hero's own sale among its
  // entries (five herbs, seller 7) and sends it at every opening.
  constexpr int kMx = kX + 40, kMy = kY;
  s.Click(752 + 18, 396 + 7);
  ASSERT_TRUE(w.peer.WaitForFrame(120, 0, 15000)) << w.client->Stderr();
  ASSERT_TRUE(s.WaitForFrames(5));

  // "我的寄售" ("tag3" at (150, 4)): its first row ("p1" at (8, 48)) shows the herbs.
  const int rowX = kMx + 8, rowY = kMy + 48, rowW = 440, rowH = 18;
  s.Click(kMx + 150 + 33, kMy + 4 + 9);
  ASSERT_TRUE(s.WaitFor([&] { return InkIn(s, rowX, rowY, rowW, rowH) > 30; })) << "no row of my sales";
  ASSERT_TRUE(s.WaitForFrames(3));
  const Rgb row = s.Mean(rowX, rowY, rowW, rowH);

  // Closed there ("close" at (454, 4)), the button opens it again with the row.
  s.Click(kMx + 454 + 9, kMy + 4 + 9);
  ASSERT_TRUE(s.WaitFor([&] { return !Same(s.Mean(rowX, rowY, rowW, rowH), row); })) << "the market stayed";
  s.Click(752 + 18, 396 + 7);
  ASSERT_TRUE(w.peer.WaitUntilReceived(
      [](const std::vector<gp::Frame>& frames) {
        size_t openings = 0;
        for (const gp::Frame& f : frames) openings += f.main == 120 && f.sub == 0;
        return openings >= 2;
      },
      15000));
  s.MoveTo(400, 580);
  EXPECT_TRUE(s.WaitFor([&] { return Same(s.Mean(rowX, rowY, rowW, rowH), row); }))
      << "reopened without the row of my sales";
  s.Click(752 + 18, 396 + 7);
  ASSERT_TRUE(w.peer.WaitForFrame(120, 1, 15000)) << w.client->Stderr();

  // The own stall: asked for and opened as the bag's 摆摊 does, its shout left empty.
  ASSERT_TRUE(s.WaitForFrames(3));
  ASSERT_TRUE(OpenOwnStall(w, s.Mean(250 + 10, 230 + 50, 280, 18))) << w.client->Stderr();
  ASSERT_TRUE(s.WaitForFrames(5));

  // The potions (cell 1) taken up, then the panel's 拆分 ("chaifen" at
  // (320, 294)): the split box asks, 3 and OK split them (73/35).
  s.Click(kCellX, kCellY);
  ASSERT_TRUE(s.WaitForFrames(5));
  const Rgb stall = s.Mean(250 + 10, 230 + 50, 280, 18);
  s.Click(kX + 320 + 22, kY + 294 + 10);
  ASSERT_TRUE(s.WaitFor([&] { return s.Mean(250 + 10, 230 + 50, 280, 18) != stall; })) << "no split box\n"
                                                                                        << w.client->Stderr();
  s.WaitForFrames(2);
  // The box offers 1; it is rubbed out first.
  s.Run("xdotool key --delay 120 BackSpace BackSpace");
  s.WaitForFrames(2);
  s.Type("3");
  s.WaitForFrames(3);
  s.Click(kYesX, kYesY);
  gp::Frame sent;
  ASSERT_TRUE(w.peer.WaitForFrame(73, 35, 15000, &sent)) << w.client->Stderr();
  ASSERT_EQ(sent.body.size(), 5u);
  EXPECT_EQ(GetU32(sent.body.data()), gp::kWorldPotionSerial);
  EXPECT_EQ(sent.body[4], 3);
  size_t placed = 0;
  for (const gp::Frame& f : w.peer.Received()) placed += f.main == 98 && f.sub == 3;
  EXPECT_EQ(placed, 0u) << "splitting placed goods on the stall";
}

}  // namespace
