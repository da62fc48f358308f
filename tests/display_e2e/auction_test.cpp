// The auction's two pages in the real client under Xvfb against the sample
// world's server: "演示 拍卖" gives a jade and opens the sell page (129/7);
// the jade dragged from the page's bag panel into the sell slot, coins,
// 10000 and 20000 typed sell it (73/79). The sell page opened again turns
// to the bid page, which shows another player's amulet (129/4: start 95, a
// bid of 200 by 李飞); "竞拍" opens the bid box at 210 and its OK bids that
// (129/3). One client start. The auction house from the mini-map's
// "拍卖行": the leased armour's icon tooltip tells the time it has left.
#include <gtest/gtest.h>

#include <string>

#include "client/src/net/protocol.h"
#include "tests/display_e2e/WorldRun.h"
#include "tools/gamepeer/CraftAuctionMessages.h"
#include "tools/sampledata/BagForms.h"
#include "tools/sampledata/CraftAuctionForms.h"
#include "tools/sampledata/TradeForms.h"

namespace {

namespace gp = gamepeer;
using worldrun::Rgb;

constexpr uint32_t kHero = 7;           // the sample world's character
constexpr uint32_t kJade = 9303;        // the demonstration's jade, in bag cell 22
constexpr uint32_t kShownOwner = kHero + 1000;  // the owner of the auction on show
constexpr uint32_t kShownSerial = 8801;

bool Differs(Rgb a, Rgb b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 12; }

TEST(Auction, AnItemIsSoldForCoinsAndABidOffersTheNextStep) {
  worldrun::WorldRun w;
  WORLDRUN_ENTER_OR_SKIP(w);
  worldrun::Screen& s = *w.screen;

  const int ax = sampledata::kAuctionX, ay = sampledata::kAuctionY;
  // The sell slot and the jade's cell (22: the panel's 23rd) of the page's bag panel.
  const int slotX = ax + 20 + 16, slotY = ay + 40 + 16;
  const int jadeX = ax + sampledata::BagCellX(sampledata::kBankPanelX + sampledata::kBagCellsX, 23) + 16;
  const int jadeY = ay + sampledata::BagCellY(sampledata::kBagCellsY, 23) + 16;
  // The sell page's price rows over the map (which goes on moving under it).
  worldrun::TwoStates<Rgb> sellPage = worldrun::MeanStates(s, ax + 20, ay + 150, 200, 60);
  sellPage.TakeBare();
  const Rgb page = sellPage.bare();
  ASSERT_TRUE(worldrun::Say(s, "演示 拍卖"));
  ASSERT_TRUE(s.WaitFor([&] { return Differs(s.Mean(ax + 20, ay + 150, 200, 60), page); })) << "no sell page";

  // The jade into the sell slot (its picture appears there).
  const Rgb empty = s.Mean(slotX - 12, slotY - 12, 24, 24);
  ASSERT_TRUE(s.WaitFor([&] {
    s.Drag(jadeX, jadeY, slotX, slotY);
    return s.WaitFor([&] { return Differs(s.Mean(slotX - 12, slotY - 12, 24, 24), empty); }, 2000);
  }, 20000)) << "the jade is not in the sell slot";

  // Coins are chosen as the page opens; the start and buy-out typed, then "拍卖".
  s.Click(ax + 90 + 100, ay + 158 + 8);
  s.Run("xdotool key End BackSpace");  // the page opens with "0"
  s.Run("xdotool type --delay 80 10000");
  s.Click(ax + 90 + 100, ay + 182 + 8);
  s.Run("xdotool type --delay 80 20000");
  ASSERT_TRUE(s.WaitForFrames(2));
  sellPage.TakeCovered();  // as it stands when it closes
  ASSERT_GT(sellPage.Contrast(), 30) << "the sell page does not show over the map";
  s.Click(ax + 20 + 40, ay + 236 + 10);
  gp::AuctionSale sale;
  ASSERT_TRUE(worldrun::ReceivedWithin(w.peer, [&](const gp::Frame& f) { return gp::ReadAuctionSale(f, &sale); }, 15000))
      << w.client->Stderr();
  EXPECT_EQ(sale.serial, kJade);
  EXPECT_EQ(sale.kind, 1);
  EXPECT_EQ(sale.start, 10000);
  EXPECT_EQ(sale.buyout, 20000);
  for (const gp::Frame& f : w.peer.Received())
    if (f.main == 73 && f.sub == 79) {
      EXPECT_EQ(f.body.size(), 13u);
    }
  // The server's "sold" closes the pages, which tells the server.
  ASSERT_TRUE(w.peer.WaitForFrame(129, 1, 15000)) << w.client->Stderr();

  // The sell page again, and its "竞拍": the client asks for the auction on show.
  ASSERT_TRUE(sellPage.WaitForBare()) << "the page stays";
  ASSERT_TRUE(w.peer.Send(129, 7, {}));
  // The sell page's bag panel and price rows once it stands still (two shots alike).
  auto panel = [&] { return s.Mean(ax + 320, ay + 100, 100, 60); };
  auto rows = [&] { return s.Mean(ax + 14, ay + 150, 280, 20); };
  Rgb sellPanel{-99, -99, -99}, sellRows{-99, -99, -99};
  ASSERT_TRUE(s.WaitFor([&] {
    const Rgb p = panel(), r = rows();
    const bool still = !Differs(p, sellPanel) && !Differs(r, sellRows) && Differs(s.Mean(ax + 20, ay + 150, 200, 60), page);
    sellPanel = p, sellRows = r;
    return still;
  })) << "no sell page";
  ASSERT_TRUE(s.WaitFor([&] {
    s.Click(ax + 20 + 40, ay + 266 + 10);
    return w.peer.WaitForFrame(129, 0, 2000);
  }, 20000)) << w.client->Stderr();
  auto closes = [&] {
    size_t n = 0;
    for (const gp::Frame& f : w.peer.Received()) n += f.main == 129 && f.sub == 1;
    return n;
  };
  // The narrower bid page: no bag panel, its buttons where the prices were.
  ASSERT_TRUE(s.WaitFor([&] { return Differs(panel(), sellPanel) && Differs(rows(), sellRows); }))
      << "no bid page; the pages were closed " << closes() << " times";

  // "竞拍" on the bid page opens the bid box at 210 (200 and the step); its
  // OK bids what it holds. The box sits in the screen's middle: its OK is
  // pressed once the box is seen, again after a while if nothing was bid.
  const int boxX = (800 - 300) / 2, boxY = (600 - 140) / 2;
  const Rgb middle = s.Mean(boxX, boxY, 300, 140);
  ASSERT_TRUE(s.WaitFor([&] {
    s.Click(ax + 14 + 40, ay + 150 + 10);
    if (!s.WaitFor([&] { return Differs(s.Mean(boxX, boxY, 300, 140), middle); }, 2000)) return false;
    s.Click(boxX + 51 + 40, boxY + 100 + 12);
    return worldrun::ReceivedWithin(w.peer, [](const gp::Frame& f) { return f.main == 129 && f.sub == 3; }, 3000);
  }, 30000)) << "no bid; the pages were closed " << closes() << " times";
  gp::AuctionBid bid;
  ASSERT_TRUE(worldrun::ReceivedWithin(w.peer, [&](const gp::Frame& f) { return gp::ReadAuctionBid(f, &bid); }, 15000))
      << w.client->Stderr();
  EXPECT_EQ(bid.owner, kShownOwner);
  EXPECT_EQ(bid.serial, kShownSerial);
  EXPECT_EQ(bid.price, 210);
}

// The mini-map's "拍卖行" (at -22, 330 of the map frame at 640, 0) opens the
// auction house; the sample world lists 21 lots, the fourth a leased armour
// whose details carry 29 days and more. Resting the pointer on its icon
// shows its tooltip with the time left in cyan, the colour of a time counted
// in days; the sword's of the first line has no such line.
TEST(Auction, TheAuctionHousesTooltipTellsTheLeasedArmoursTimeLeft) {
  worldrun::WorldRun w;
  WORLDRUN_ENTER_OR_SKIP(w);
  worldrun::Screen& s = *w.screen;

  auto detailsAsked = [&] {
    return worldrun::ReceivedWithin(w.peer, [](const gp::Frame& f) { return f.main == 144 && f.sub == 3; }, 3000);
  };
  ASSERT_TRUE(s.WaitFor([&] {
    s.Click(640 - 22 + 18, 330 + 8);
    return detailsAsked();
  }, 30000)) << "the auction house asked for no details\n" << w.client->Stderr();
  ASSERT_TRUE(s.WaitForFrames(3));

  const int hx = sampledata::kTradeX + 60, hy = sampledata::kTradeY;
  // Cyan pixels over the house's window (the map's moving name plates stay out).
  auto cyan = [&] {
    int n = 0;
    for (int y = hy; y < hy + 420; ++y)
      for (int x = hx; x < hx + 620; ++x) {
        const Rgb p = s.At(x, y);
        n += p.r < 80 && p.g > 200 && p.b > 200;
      }
    return n;
  };
  // The first line's sword: its tooltip shows (the pointer moves on until it does).
  s.MoveTo(hx + 8 + 14, hy + 76 + 14);
  ASSERT_TRUE(s.WaitForFrames(5));
  const int swordCyan = cyan();
  // The fourth line's leased armour.
  s.MoveTo(hx + 8 + 14, hy + 76 + 3 * 30 + 14);
  EXPECT_TRUE(s.WaitFor([&] { return cyan() > swordCyan + 200; }, 15000))
      << "no time left in the armour's tooltip (cyan " << cyan() << ", the sword's " << swordCyan << ")";
}

}  // namespace
