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

// Purchases and stakes one after another, each answered as the Parts'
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
  s.Click(704 + 18, 410 + 9);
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
  s.Click(704 + 18, 410 + 9);  // the HUD's 寄售 again closes it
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
  constexpr int kMallX = 20, kMallY = 50, kBoxX = 250, kBoxY = 230;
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

}  // namespace
