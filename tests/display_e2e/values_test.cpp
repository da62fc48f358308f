// What the server's answers change, in the real client under Xvfb against
// the sample world: each monster keeps its own name in the target frame;
// the money follows every purchase and service (the stall, the market, the
// auction house's buy-out, the arena's bet, the dice, the mall's ingots, the
// smith's repair, the follower's revival); the sold listing is marked; the
// tax fills the treasury; a renewal takes its time stones; a bid shows on
// the bid page; and the server's record of the hero's level follows the
// auction's rise to 30.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "client/src/net/protocol.h"
#include "tests/display_e2e/WorldRun.h"
#include "tools/gamepeer/ActivityMessages.h"
#include "tools/gamepeer/AutoplayMessages.h"
#include "tools/gamepeer/ItemMessages.h"
#include "tools/gamepeer/PetImproveMessages.h"
#include "tools/gamepeer/ShopMessages.h"
#include "tools/gamepeer/TradeMessages.h"
#include "tools/sampledata/ActivityForms.h"
#include "tools/sampledata/BagForms.h"
#include "tools/sampledata/CraftAuctionForms.h"
#include "tools/sampledata/PetImproveForms.h"
#include "tools/sampledata/RewardForms.h"
#include "tools/sampledata/ShopForms.h"
#include "tools/sampledata/TradeForms.h"

namespace {

namespace gp = gamepeer;
using worldrun::Rgb;

bool White(Rgb p) { return p.r > 230 && p.g > 230 && p.b > 230; }
bool Red(Rgb p) { return p.r > 190 && p.g < 80 && p.b < 80; }
int CountIn(const worldrun::Screen& s, int x0, int y0, int w, int h, bool (*test)(Rgb)) {
  int n = 0;
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) n += test(s.At(x, y));
  return n;
}
// The white ink of a rectangle, column by column: its columns as bit rows.
std::vector<uint32_t> InkColumns(const worldrun::Screen& s, int x0, int y0, int w, int h) {
  std::vector<uint32_t> columns;
  for (int x = x0; x < x0 + w; ++x) {
    uint32_t column = 0;
    for (int y = y0; y < y0 + h; ++y) column |= White(s.At(x, y)) ? 1u << (y - y0) : 0u;
    columns.push_back(column);
  }
  return columns;
}
// How wide the ink is, from its first column to its last (0: none).
int InkWidth(const std::vector<uint32_t>& columns) {
  int first = -1, last = -1;
  for (size_t i = 0; i < columns.size(); ++i)
    if (columns[i]) last = static_cast<int>(i), first = first < 0 ? static_cast<int>(i) : first;
  return first < 0 ? 0 : last - first + 1;
}
// The same ink with its empty columns around it dropped.
std::vector<uint32_t> Trimmed(std::vector<uint32_t> columns) {
  while (!columns.empty() && !columns.back()) columns.pop_back();
  columns.erase(columns.begin(), std::find_if(columns.begin(), columns.end(), [](uint32_t c) { return c != 0; }));
  return columns;
}

// The target frame "monster" at (240, 4): its gold top edge, the name
// "monster_name" at (58, 4), 120 x 14, in white.
constexpr int kTargetX = 240, kTargetY = 4;
bool TargetShown(const worldrun::Screen& s) {
  const Rgb m = s.Mean(kTargetX + 10, kTargetY, 200, 2);  // (200, 160, 80)
  return m.r > 170 && m.g > 130 && m.g < 190 && m.b > 50 && m.b < 110;
}
std::vector<uint32_t> TargetName(const worldrun::Screen& s) {
  return Trimmed(InkColumns(s, kTargetX + 58, kTargetY + 4, 120, 14));
}

// A click on the monster standing at map (x, y) (the hero at (1200, 900) in
// the picture's middle) selects it: the target frame names it, its name
// standing still over two shots. Empty when nothing was named.
std::vector<uint32_t> NameOfMonsterAt(worldrun::WorldRun& w, int x, int y) {
  worldrun::Screen& s = *w.screen;
  // Over the monster the pointer turns into the attack cursor (a red edge);
  // a click anywhere else would walk the hero away.
  int sx = x - (1200 - 400), sy = 0;
  bool aimed = false;
  for (int dy : {-20, -35, -5, -50}) {
    sy = y - (900 - 300) + dy;
    s.MoveTo(sx, sy);
    if ((aimed = s.WaitFor([&] { return Red(s.At(sx, sy + 5)); }, 3000))) break;
  }
  if (!aimed) return {};
  // One click only: a second on the selected monster would attack it.
  std::vector<uint32_t> last, now;
  s.Click(sx, sy);
  s.WaitFor([&] {
    now = TargetShown(s) ? TargetName(s) : std::vector<uint32_t>{};
    const bool still = !now.empty() && now == last;
    last = now;
    return still;
  });
  return now;
}

// Each scene's monster answers its details with its own name: the
// scarecrows of "演示 挂机" and the wolves and their king of "演示 高级挂机"
// are named in the target frame (three, two and two glyphs), not all as
// the village's ghoul.
TEST(Values, EveryMonsterIsNamedInTheTargetFrameAsItsSceneSaysIt) {
  worldrun::WorldRun w;
  WORLDRUN_ENTER_OR_SKIP(w);
  worldrun::Screen& s = *w.screen;

  // The village's guard, a ghoul at (1340, 980): its template's "食尸鬼",
  // three glyphs, which give the glyphs' width.
  const std::vector<uint32_t> ghoul = NameOfMonsterAt(w, 1340, 980);
  ASSERT_FALSE(ghoul.empty()) << "no ghoul named\n" << w.client->Stderr();
  const int glyph = InkWidth(ghoul) / 3;
  ASSERT_GT(glyph, 6) << "the ghoul's name is " << InkWidth(ghoul) << " px wide";

  // The first scarecrow (1380, 940): "稻草人".
  ASSERT_TRUE(worldrun::Say(s, "演示 挂机"));
  ASSERT_TRUE(worldrun::ReceivedWithin(w.peer, [](const gp::Frame& f) {
    uint32_t id = 0;
    return f.main == 67 && f.sub == 1 && f.body.size() >= 4 && (id = GetU32(f.body.data())) == gp::AutoplayScene::kFirstMonster;
  }, 15000)) << "the scarecrow's details were not asked for\n" << worldrun::Heard(w.peer, 0);
  const std::vector<uint32_t> scarecrow = NameOfMonsterAt(w, 1200 + 180, 900 + 40);
  EXPECT_NEAR(InkWidth(scarecrow), 3 * glyph, glyph) << "the scarecrow's name is " << InkWidth(scarecrow) << " px wide";
  EXPECT_NE(scarecrow, ghoul) << "the scarecrow is named as the ghoul";

  // The first wolf (1500, 900): "灰狼"; the king (1200, 1100): "狼王".
  ASSERT_TRUE(worldrun::Say(s, "演示 高级挂机"));
  const std::vector<uint32_t> wolf = NameOfMonsterAt(w, 1200 + 300, 900);
  const std::vector<uint32_t> king = NameOfMonsterAt(w, 1200, 900 + 200);
  EXPECT_NEAR(InkWidth(wolf), 2 * glyph, glyph) << "the wolf's name is " << InkWidth(wolf) << " px wide";
  EXPECT_NEAR(InkWidth(king), 2 * glyph, glyph) << "the king's name is " << InkWidth(king) << " px wide";
  EXPECT_NE(wolf, king) << "the wolf and the king share a name";
  EXPECT_NE(wolf, ghoul) << "the wolf is named as the ghoul";
  EXPECT_NE(king, ghoul) << "the king is named as the ghoul";
  EXPECT_NE(wolf, scarecrow);
}


// The mean of a rectangle once two shots in a row agree on it.
Rgb StillMean(worldrun::Screen& s, int x, int y, int w, int h) {
  Rgb last{-1, -1, -1}, now{-1, -1, -1};
  s.WaitFor([&] {
    now = s.Mean(x, y, w, h);
    const bool still = now == last;
    last = now;
    return still;
  });
  return now;
}

// The money the client holds, as the arena's betting window shows it: a
// stake above the money carried is cut to it (86/9). The server takes the
// stake; the probe gives it back (73/5) and closes the arena. -1 when no
// stake came.
int64_t ClientMoney(worldrun::WorldRun& w) {
  worldrun::Screen& s = *w.screen;
  const int bx = sampledata::kArenaBetX, by = sampledata::kArenaBetY;
  // The place of the amount box once the screen there stands still (a
  // window closed before may still be fading out), then the box on it.
  const Rgb noBet = StillMean(s, bx + 14, by + 116, 130, 16);
  const size_t from = w.peer.Received().size();
  w.peer.Send(86, 1, gp::ArenaCountBody(0));
  gp::ArenaMatch m;
  m.name0 = "Li", m.name1 = "Wang", m.level0 = 30, m.level1 = 28;
  w.peer.Send(86, 8, gp::ArenaMatchBody(m));
  if (!s.WaitForChange(bx + 14, by + 116, 130, 16, noBet)) return -1;
  StillMean(s, bx + 14, by + 116, 130, 16);
  gp::ArenaBet bet;
  const bool staked = s.WaitFor([&] {
    s.Click(bx + 14 + 40, by + 116 + 8);
    s.Run("xdotool type --delay 60 99999999");
    s.Click(bx + 14 + 25 + 40, by + 146 + 10);
    return worldrun::ReceivedSince(w.peer, from, [&](const gp::Frame& f) { return gp::ReadArenaBet(f, &bet); }, 1500);
  }, 20000);
  if (!staked) return -1;
  w.peer.Send(73, 5, gp::Money(static_cast<int32_t>(bet.amount)));
  const size_t closes = gp::CountFrames(w.peer.Received(), 74, 1);
  s.WaitFor([&] {
    s.Click(sampledata::kArenaX + 204 + 9, sampledata::kArenaY + 4 + 10);
    return w.peer.WaitUntilReceived([&](const std::vector<gp::Frame>& got) { return gp::CountFrames(got, 74, 1) > closes; }, 2000);
  });
  return bet.amount;
}

// The message box's OK ("queding") and the count box's OK.
constexpr int kMsgOkX = 250 + 51 + 40, kMsgOkY = 230 + 100 + 9;
constexpr int kCountOkX = 250 + 60 + 40, kCountOkY = 230 + 100 + 10;

// Purchases and stakes one after another, each answered as the game's
// server answers: the money the client shows afterwards (read through the
// arena's cap) is the money the server counts. The world's money at entry
// is 12345. One client start for all: the purchases take some two minutes.
TEST(Values, TheMoneyFollowsEveryPurchaseAndStake) {
  worldrun::WorldRun w;
  WORLDRUN_ENTER_OR_SKIP(w);
  worldrun::Screen& s = *w.screen;
  int64_t money = 12345;
  ASSERT_EQ(w.peer.money(), money);

  // The stall: 30 herbs at 15 from the keeper (a click selects him, the
  // second walks up to his booth and asks for his stall).
  ASSERT_TRUE(worldrun::Say(s, "演示 摆摊"));
  ASSERT_TRUE(s.WaitForFrames(10));
  const int kx = 1140 - (1200 - 400), ky = 930 - (900 - 300) - 20;
  s.Click(kx, ky);
  s.WaitForFrames(3);
  s.Click(kx, ky);
  ASSERT_TRUE(w.peer.WaitForFrame(99, 12, 15000)) << w.client->Stderr();
  constexpr int kStallX = 20, kStallY = 40;
  ASSERT_TRUE(s.WaitForFrames(5));
  s.Click(kStallX + 10 + 25, kStallY + 24 + 9);
  ASSERT_TRUE(s.WaitForFrames(5));
  const Rgb box = s.Mean(250 + 10, 230 + 50, 280, 18);
  s.Click(kStallX + 130 + 16, kStallY + 48 + 16, 2);
  ASSERT_TRUE(s.WaitFor([&] { return s.Mean(250 + 10, 230 + 50, 280, 18) != box; })) << "no count box";
  s.WaitForFrames(2);
  s.Type("99");
  s.WaitForFrames(3);
  s.Click(kCountOkX, kCountOkY);
  s.WaitForFrames(5);
  s.Click(kMsgOkX, kMsgOkY);
  ASSERT_TRUE(w.peer.WaitForFrame(99, 8, 15000)) << w.client->Stderr();
  money -= 30 * 15;
  ASSERT_TRUE(w.peer.Send(99, 15, {}));  // the keeper packs up
  EXPECT_EQ(ClientMoney(w), money) << "after the stall";
  EXPECT_EQ(w.peer.money(), money);

  // The market: the coin market's second row, 王掌柜's herbs at 600.
  s.Click(752 + 18, 396 + 7);
  ASSERT_TRUE(w.peer.WaitForFrame(120, 0, 15000)) << w.client->Stderr();
  ASSERT_TRUE(s.WaitForFrames(5));
  constexpr int kMx = 20 + 40, kMy = 40;
  s.Click(kMx + 80 + 33, kMy + 4 + 9);
  ASSERT_TRUE(s.WaitForFrames(3));
  s.Click(kMx + 8 + 100, kMy + 56 + 18 + 18 + 9, 2);
  ASSERT_TRUE(s.WaitForFrames(5));
  s.Click(kMsgOkX, kMsgOkY);
  ASSERT_TRUE(w.peer.WaitForFrame(120, 6, 15000)) << w.client->Stderr();
  money -= 600;
  s.Click(752 + 18, 396 + 7);  // the HUD's 寄售 again closes it
  ASSERT_TRUE(w.peer.WaitForFrame(120, 1, 15000)) << w.client->Stderr();
  EXPECT_EQ(ClientMoney(w), money) << "after the market";

  // The auction house: the first listing bought out at 100; its row is
  // marked sold.
  const int hx = sampledata::kTradeX + 60, hy = sampledata::kTradeY;
  ASSERT_TRUE(s.WaitFor([&] {
    s.Click(640 - 22 + 18, 330 + 8);
    return worldrun::ReceivedWithin(w.peer, [](const gp::Frame& f) { return f.main == 144 && f.sub == 3; }, 3000);
  }, 30000)) << "the auction house lists nothing\n" << w.client->Stderr();
  ASSERT_TRUE(s.WaitForFrames(3));
  const int unmarked = CountIn(s, hx + 40, hy + 76, 540, 28, Red);
  s.Click(hx + 8 + 14, hy + 76 + 14);  // selects the first line
  ASSERT_TRUE(s.WaitForFrames(3));
  s.Click(hx + 396 + 30, hy + 384 + 10);
  gp::HouseBid bid;
  ASSERT_TRUE(worldrun::ReceivedWithin(w.peer, [&](const gp::Frame& f) { return gp::ReadHouseBid(f, &bid); }, 15000))
      << w.client->Stderr();
  EXPECT_EQ(bid.amount, 100);
  money -= 100;
  EXPECT_TRUE(s.WaitFor([&] { return CountIn(s, hx + 40, hy + 76, 540, 28, Red) > unmarked + 100; }))
      << "the sold row is not marked";
  s.Click(hx + 596 + 9, hy + 4 + 10);
  EXPECT_EQ(ClientMoney(w), money) << "after the buy-out";

  // The arena: 押注 and a stake of 1000 on the first side.
  ASSERT_TRUE(worldrun::Say(s, "演示 擂台"));
  const int bx = sampledata::kArenaBetX, by = sampledata::kArenaBetY;
  const Rgb noBet = s.Mean(bx + 14, by + 116, 130, 16);
  ASSERT_TRUE(s.WaitFor([&] {
    s.Click(sampledata::kArenaX + 128 + 40, sampledata::kArenaY + 310 + 10);
    return s.WaitForChange(bx + 14, by + 116, 130, 16, noBet, 2000);
  }, 20000)) << "no betting window";
  ASSERT_TRUE(s.WaitForFrames(3));
  const size_t stakes = gp::CountFrames(w.peer.Received(), 86, 9);
  ASSERT_TRUE(s.WaitFor([&] {
    s.Click(bx + 14 + 40, by + 116 + 8);
    s.Run("xdotool type --delay 60 1000");
    s.Click(bx + 14 + 25 + 40, by + 146 + 10);
    return w.peer.WaitUntilReceived([&](const std::vector<gp::Frame>& got) { return gp::CountFrames(got, 86, 9) > stakes; }, 1500);
  }, 20000)) << w.client->Stderr();
  money -= 1000;
  s.Click(sampledata::kArenaX + 204 + 9, sampledata::kArenaY + 4 + 10);
  EXPECT_EQ(ClientMoney(w), money) << "after the arena's stake";

  // The dice table: 1000 on big; the first round falls small (3 and 4).
  const int gx = sampledata::kGambleX, gy = sampledata::kGambleY;
  const Rgb noTable = s.Mean(gx + 20, gy + 220, 160, 16);
  ASSERT_TRUE(worldrun::Say(s, "演示 赌桌"));
  ASSERT_TRUE(s.WaitForChange(gx + 20, gy + 220, 160, 16, noTable)) << "no dice table";
  ASSERT_TRUE(s.WaitForFrames(3));
  s.Click(gx + 20 + 40, gy + 220 + 8);
  s.Run("xdotool type --delay 80 1000");
  s.Click(gx + 40 + 40, gy + 260 + 10);
  ASSERT_TRUE(worldrun::ReceivedWithin(w.peer, [](const gp::Frame& f) {
    gp::GambleBet b;
    return gp::ReadGambleBet(f, &b) && b.amount == 1000 && b.side == 1;
  }, 10000)) << w.client->Stderr();
  money -= 1000;
  ASSERT_TRUE(w.peer.Send(81, 2, {}));  // the banker ends the game
  ASSERT_TRUE(w.peer.WaitForFrame(74, 1, 10000));
  EXPECT_EQ(ClientMoney(w), money) << "after the dice";
  EXPECT_EQ(w.peer.money(), money);

  // The mall: 金创药 at 10 gold ingots of 500, bought once, then as many as
  // the count box lets: the ingots left after the first, 490, buy 49.
  ASSERT_TRUE(worldrun::Say(s, "演示 商城"));
  constexpr int kMallX = sampledata::kMallX, kMallY = sampledata::kMallY, kBoxX = 250, kBoxY = 230;
  s.Click(640 + 80 + 18, 186 + 8);
  ASSERT_TRUE(w.peer.WaitForFrame(65, 60, 15000)) << w.client->Stderr();
  ASSERT_TRUE(s.WaitForFrames(5));
  s.Click(kMallX + 10 + 25, kMallY + 56 + 9);  // "丹药"
  ASSERT_TRUE(s.WaitForFrames(5));
  auto buy = [&](const char* count, gp::MallPurchase* p) {
    s.MoveTo(760, 560);
    if (!s.WaitForFrames(3)) return false;
    const Rgb boxWas = s.Mean(kBoxX + 10, kBoxY + 10, 280, 80);
    const size_t from = w.peer.Received().size();
    s.Click(kMallX + 46 + 8, kMallY + 114 + 10);
    if (!s.WaitFor([&] { return s.Mean(kBoxX + 10, kBoxY + 10, 280, 80) != boxWas; })) return false;
    if (*count) {
      s.Run("xdotool key End BackSpace");
      s.Type(count);
      s.WaitForFrames(3);
    }
    s.Click(kBoxX + 60 + 40, kBoxY + 100 + 10);
    s.WaitForFrames(3);
    s.Click(kBoxX + 60 + 40, kBoxY + 100 + 10);
    return worldrun::ReceivedSince(w.peer, from, [&](const gp::Frame& f) {
      return f.main == 65 && f.sub == 55 && gp::ReadMallPurchase(f, p);
    }, 15000);
  };
  gp::MallPurchase first, second;
  ASSERT_TRUE(buy("", &first)) << "no first purchase\n" << w.client->Stderr();
  EXPECT_EQ(first.itemId, 1100u);
  EXPECT_EQ(first.count, 1u);
  ASSERT_TRUE(buy("9999", &second)) << "no second purchase\n" << w.client->Stderr();
  EXPECT_EQ(second.itemId, 1100u);
  EXPECT_EQ(second.count, 49u) << "the count box did not see the ingots the first purchase took";
}


// A rectangle's pixels as they stand once two shots in a row agree; with
// textOnly, only where the captions' light grey (240, 240, 240) ink lies.
std::vector<int> StillPixels(worldrun::Screen& s, int x0, int y0, int w, int h, bool textOnly = false) {
  auto read = [&] {
    std::vector<int> px;
    for (int y = y0; y < y0 + h; ++y)
      for (int x = x0; x < x0 + w; ++x) {
        const Rgb p = s.At(x, y);
        px.push_back(textOnly ? p.r > 200 && p.g > 200 && p.b > 200 : p.r << 16 | p.g << 8 | p.b);
      }
    return px;
  };
  std::vector<int> last, now;
  s.WaitFor([&] {
    now = read();
    const bool still = now == last;
    last = now;
    return still;
  });
  return now;
}
// Whether the rectangle comes to show something else than `was` (by the clock).
bool Rewritten(worldrun::Screen& s, int x, int y, int w, int h, const std::vector<int>& was, bool textOnly = false,
               int ms = 15000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  do {
    if (StillPixels(s, x, y, w, h, textOnly) != was) return true;
  } while (std::chrono::steady_clock::now() < end);
  return false;
}

// The bag cell n (1..42) of the bag's first page.
int BagX(int n) { return sampledata::kBagX + sampledata::BagCellX(sampledata::kBagCellsX, n) + 16; }
int BagY(int n) { return sampledata::kBagY + sampledata::BagCellY(sampledata::kBagCellsY, n) + 16; }
bool Near(Rgb p, int r, int g, int b) { return std::abs(p.r - r) < 16 && std::abs(p.g - g) < 16 && std::abs(p.b - b) < 16; }

// What the services change shows: the tax fills the treasury shown in the
// country window; a renewal takes its stones, which the renewal window
// counts; a bid the server takes makes the hero the bid page's top bidder
// at the new price. One client start; the renewal's bar and the windows'
// moves take most of a minute.
TEST(Values, TheTreasuryTheTimeStonesAndTheBidPageFollowTheServices) {
  worldrun::WorldRun w;
  WORLDRUN_ENTER_OR_SKIP(w);
  worldrun::Screen& s = *w.screen;
  const int boxX = (800 - 300) / 2, boxY = (600 - 140) / 2;

  // The country: "征税" as its king; the treasury "gold" at (20, 52) is rewritten.
  const int cx = sampledata::kCountryX, cy = sampledata::kCountryY;
  const std::vector<int> noCountry = StillPixels(s, cx + 20, cy + 52, 160, 16);
  ASSERT_TRUE(worldrun::Say(s, "演示 国家"));
  ASSERT_TRUE(Rewritten(s, cx + 20, cy + 52, 160, 16, noCountry)) << "no country window";
  // (The pointer rests on the window's empty middle, where no tip shows.)
  s.MoveTo(cx + 300, cy + 200);
  const std::vector<int> treasury = StillPixels(s, cx + 20, cy + 52, 160, 16, true);
  ASSERT_TRUE(s.WaitFor([&] {
    s.Click(cx + 200 + 40, cy + 350 + 10);
    return worldrun::ReceivedWithin(w.peer, [](const gp::Frame& f) { return f.main == 125 && f.sub == 14; }, 1500);
  }, 20000)) << w.client->Stderr();
  s.MoveTo(cx + 300, cy + 200);
  EXPECT_TRUE(Rewritten(s, cx + 20, cy + 52, 160, 16, treasury, true)) << "the treasury stays as it was";
  s.Click(boxX + 110 + 40, boxY + 100 + 12);  // the tax's box
  ASSERT_TRUE(s.WaitForFrames(3));
  s.Click(cx + 384 + 9, cy + 4 + 10);  // the country's "x"
  ASSERT_TRUE(worldrun::ReceivedWithin(w.peer, [](const gp::Frame& f) { return f.main == 125 && f.sub == 22; }, 10000));

  // The renewal: the mount of "演示 奖励" (bag cell 15) into the slot, seven
  // days for two of the three stones; the owned count "yongyou" is rewritten.
  ASSERT_TRUE(worldrun::Say(s, "演示 奖励"));
  const int nx = sampledata::kRenewalX, ny = sampledata::kRenewalY;
  const int slotX = nx + 124 + 16, slotY = ny + 56 + 16;
  ASSERT_TRUE(s.WaitFor([&] { return Near(s.At(nx + 1, ny + 100), 200, 160, 80); })) << "no renewal window";
  auto mountInBag = [&] { return Near(s.At(BagX(15), BagY(15)), 160, 120, 90); };
  for (int attempt = 0; attempt < 3 && !mountInBag(); ++attempt) {
    s.Tap("b");
    s.WaitFor(mountInBag, 10000);
  }
  ASSERT_TRUE(mountInBag()) << "no bag with the mount";
  auto mountIn = [&] { return Near(s.At(slotX, slotY), 160, 120, 90); };
  for (int attempt = 0; attempt < 3 && !mountIn(); ++attempt) {
    s.Drag(BagX(15), BagY(15), slotX, slotY);
    s.MoveTo(slotX + 150, slotY + 250);
    s.WaitFor(mountIn, 5000);
  }
  ASSERT_TRUE(mountIn()) << "the mount is not in the slot";
  const std::vector<int> owned = StillPixels(s, nx + 250, ny + 100, 40, 16);
  s.Click(nx + 190 + 35, ny + 124 + 10);
  ASSERT_TRUE(s.WaitFor([&] { return worldrun::MessageBoxShown(s); })) << "no confirmation";
  s.Click(250 + 51 + 40, 230 + 100 + 10);
  ASSERT_TRUE(worldrun::ReceivedWithin(w.peer, [](const gp::Frame& f) { return f.main == 146 && f.sub == 2; }, 15000))
      << w.client->Stderr();
  EXPECT_TRUE(Rewritten(s, nx + 250, ny + 100, 40, 16, owned)) << "the stones owned stay as they were";
  ASSERT_TRUE(w.peer.Send(146, 1, {}));  // the server closes the renewal
  s.Tap("b");

  // The bid page: "演示 拍卖" (the hero rises to 30) opens the sell page, its
  // "竞拍" the bid page, whose "竞拍" bids 210; the bidder and the current
  // price ("msg2" at (110, 44), "msg4" at (110, 80)) are rewritten.
  const int ax = sampledata::kAuctionX, ay = sampledata::kAuctionY;
  const std::vector<int> noPage = StillPixels(s, ax + 20, ay + 150, 200, 60);
  ASSERT_TRUE(worldrun::Say(s, "演示 拍卖"));
  ASSERT_TRUE(Rewritten(s, ax + 20, ay + 150, 200, 60, noPage)) << "no sell page";
  ASSERT_TRUE(s.WaitFor([&] {
    s.Click(ax + 20 + 40, ay + 266 + 10);
    return w.peer.WaitForFrame(129, 0, 2000);
  }, 20000)) << w.client->Stderr();
  const std::vector<int> bidder = StillPixels(s, ax + 110, ay + 44, 190, 16);
  const std::vector<int> price = StillPixels(s, ax + 110, ay + 80, 190, 16);
  const Rgb middle = s.Mean(boxX, boxY, 300, 140);
  ASSERT_TRUE(s.WaitFor([&] {
    s.Click(ax + 14 + 40, ay + 150 + 10);
    if (!s.WaitFor([&] { return s.Mean(boxX, boxY, 300, 140) != middle; }, 2000)) return false;
    s.Click(boxX + 51 + 40, boxY + 100 + 12);
    return worldrun::ReceivedWithin(w.peer, [](const gp::Frame& f) { return f.main == 129 && f.sub == 3; }, 3000);
  }, 30000)) << "no bid";
  EXPECT_TRUE(Rewritten(s, ax + 110, ay + 44, 190, 16, bidder)) << "the bidder stays as it was";
  EXPECT_TRUE(Rewritten(s, ax + 110, ay + 80, 190, 16, price)) << "the price stays as it was";
  s.Click(ax + 284 + 9, ay + 4 + 10);  // the bid page's "x"
}

// "演示 拍卖" raises the hero to level 30; the server's own record follows,
// so "演示 等级" names the cap at the hero's level and its notice (300, 120)
// opens: its blue title band (46, 60, 84) below the gold edge.
TEST(Values, TheLevelCapNamesTheLevelTheAuctionRaisedTheHeroTo) {
  worldrun::WorldRun w;
  w.announcements = true;  // the demo list's words are answered
  WORLDRUN_ENTER_OR_SKIP(w);
  worldrun::Screen& s = *w.screen;
  auto capShown = [&] {
    const Rgb m = s.Mean(300 + 10, 120 + 6, 200, 10);
    return std::abs(m.r - 46) < 20 && std::abs(m.g - 60) < 20 && std::abs(m.b - 84) < 20;
  };
  ASSERT_TRUE(worldrun::Say(s, "演示 拍卖"));
  ASSERT_TRUE(worldrun::ReceivedWithin(w.peer, [](const gp::Frame& f) { return f.main == 68; }, 15000));
  s.Tap("Escape");  // the sell page goes
  ASSERT_TRUE(s.WaitForFrames(5));
  ASSERT_TRUE(s.Shot());
  ASSERT_FALSE(capShown()) << "a level-cap notice before it was asked for";
  ASSERT_TRUE(worldrun::Say(s, "演示 等级"));
  EXPECT_TRUE(s.WaitFor(capShown)) << "no level-cap notice at level 30\n" << w.client->Stderr();
}

// The smith's repair is a repair: "全部修理" mends the three worn goods of
// "演示 修理" and charges what their wear costs (160, 266 and 300 of its
// 100000). The follower's revival costs the 5000 its window and its box
// name, and the server takes them.
TEST(Values, TheRepairAndTheFollowersRevivalAreChargedAsTheirWindowsSay) {
  worldrun::WorldRun w;
  WORLDRUN_ENTER_OR_SKIP(w);
  worldrun::Screen& s = *w.screen;
  const int boxX = 250, boxY = 230;

  // The repair window at (260, 80): "全部修理" below its cells, then OK.
  const int rx = 260, ry = 80, by = sampledata::kBagCellsY + 6 * 34 + 4;
  const std::vector<int> noRepair = StillPixels(s, rx + 10, ry + by + 38, 130, 20);
  ASSERT_TRUE(worldrun::Say(s, "演示 修理"));
  ASSERT_TRUE(Rewritten(s, rx + 10, ry + by + 38, 130, 20, noRepair)) << "no repair window";
  ASSERT_TRUE(s.WaitFor([&] {
    s.Click(rx + sampledata::kBagCellsX + 66 + 30, ry + by + 38 + 10);
    return s.WaitFor([&] { return worldrun::MessageBoxShown(s); }, 2000);
  }, 20000)) << "no repair question";
  const size_t asked = w.peer.Received().size();
  s.Click(boxX + 51 + 40, boxY + 100 + 9);
  ASSERT_TRUE(worldrun::ReceivedSince(w.peer, asked, [&](const gp::Frame&) {
    return gp::CountFrames(w.peer.Received(), 79, 1) >= 3;
  }, 15000)) << worldrun::Heard(w.peer, asked);
  ASSERT_TRUE(s.WaitFor([&] { return worldrun::MessageBoxShown(s); })) << "no repair result";
  s.Click(boxX + 110 + 40, boxY + 100 + 12);
  ASSERT_TRUE(s.WaitForFrames(3));
  s.Click(rx + 220 + 9, ry + 4 + 10);  // the repair's "x"
  ASSERT_TRUE(w.peer.WaitForFrame(79, 4, 10000));
  EXPECT_EQ(ClientMoney(w), 100000 - 160 - 266 - 300) << "after the repair";

  // The follower revive window (200, 80): the dead 灵鹰 in its second
  // cell, "复活", OK; the revival costs 5000 of the scene's 5000000.
  const int fx = sampledata::kScfuhuoX, fy = sampledata::kScfuhuoY;
  const std::vector<int> noRevive = StillPixels(s, fx + 150, fy + 290, 60, 20);
  ASSERT_TRUE(worldrun::Say(s, "演示 随从"));
  ASSERT_TRUE(Rewritten(s, fx + 150, fy + 290, 60, 20, noRevive)) << "no revive window";
  const std::vector<int> noPrice = StillPixels(s, fx + 10, fy + 292, 100, 16);
  s.Click(fx + 10 + 36 + 16, fy + 24 + 16);  // the second cell: the world's 小狼 lies dead in the first
  EXPECT_TRUE(Rewritten(s, fx + 10, fy + 292, 100, 16, noPrice)) << "no price for the follower";
  // The window's own money ("gold" at (10, 272)) is rewritten once the
  // server takes the price.
  const std::vector<int> gold = StillPixels(s, fx + 10, fy + 272, 100, 16);
  const size_t revived = w.peer.Received().size();
  ASSERT_TRUE(s.WaitFor([&] {
    s.Click(fx + 150 + 30, fy + 290 + 10);
    return s.WaitFor([&] { return worldrun::MessageBoxShown(s); }, 2000);
  }, 20000)) << "no revive question";
  s.Click(boxX + 51 + 40, boxY + 100 + 9);
  gp::Frame revive;
  ASSERT_TRUE(worldrun::ReceivedSince(w.peer, revived, [&](const gp::Frame& f) {
    return f.main == 79 && f.sub == 1 && f.body.size() >= 4 && (revive = f, true);
  }, 15000)) << w.client->Stderr();
  EXPECT_EQ(GetU32(revive.body.data()), gp::PetImproveScene::kFollowerSerial);
  ASSERT_TRUE(s.WaitFor([&] { return worldrun::MessageBoxShown(s); })) << "no revive result";
  ASSERT_TRUE(s.WaitFor([&] {
    s.Click(boxX + 110 + 40, boxY + 100 + 12);
    return s.WaitFor([&] { return !worldrun::MessageBoxShown(s); }, 2000);
  })) << "the result's box stays";
  EXPECT_TRUE(Rewritten(s, fx + 10, fy + 272, 100, 16, gold)) << "the money stays as it was";
  EXPECT_EQ(w.peer.money(), 5000000 - 5000);
  s.Click(fx + 274 + 7, fy + 4 + 7);  // the window's "x"
  EXPECT_TRUE(w.peer.WaitForFrame(79, 4, 10000));
}

}  // namespace
