// The NPC-service activity windows in the real client under Xvfb against
// the sample world's server, each opened by the server's message: the dice
// table (a stake typed and sent, one refused, the dice marking small then
// big) and the arena's betting window (5000 typed while carrying 3000 bets
// 3000). One client start for both: a start and the typed input take
// some twenty seconds.
#include <gtest/gtest.h>

#include <string>

#include "client/src/net/protocol.h"
#include "tests/display_e2e/WorldRun.h"
#include "tools/gamepeer/ActivityMessages.h"
#include "tools/gamepeer/ItemMessages.h"
#include "tools/sampledata/ActivityForms.h"

namespace {

namespace gp = gamepeer;
using worldrun::Rgb;

bool Bluish(Rgb p) { return p.b > 200 && p.r < 120 && p.g > 120; }  // "小" (80, 160, 255)
bool Reddish(Rgb p) { return p.r > 200 && p.g < 120 && p.b < 120; }  // "大" (255, 80, 80)

int CountIn(const worldrun::Screen& s, int x0, int y0, int w, int h, bool (*test)(Rgb)) {
  int n = 0;
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) n += test(s.At(x, y));
  return n;
}

size_t Count(gp::GamePeer& peer, uint8_t main, uint8_t sub) {
  size_t n = 0;
  for (const gp::Frame& f : peer.Received()) n += f.main == main && f.sub == sub;
  return n;
}

TEST(Activities, TheDiceTableAndTheArenaBet) {
  worldrun::WorldRun w;
  if (w.Skip()) GTEST_SKIP() << "no Xvfb, ImageMagick or xdotool";
  std::string why;
  ASSERT_TRUE(w.StartInWorld(&why)) << why;
  worldrun::Screen& s = *w.screen;
  ASSERT_TRUE(s.WaitFor([&] { return worldrun::Road(s.Mean(240, 100, 32, 180)); })) << w.client->Stderr();

  // The dice table: the bettor's seat; the money the bag holds is the world's 12345.
  const int gx = sampledata::kGambleX, gy = sampledata::kGambleY;
  const Rgb before = s.Mean(gx + 20, gy + 220, 160, 16);
  ASSERT_TRUE(w.peer.Send(81, 1, {}));
  ASSERT_TRUE(s.WaitFor([&] {
    Rgb now = s.Mean(gx + 20, gy + 220, 160, 16);
    return std::abs(now.r - before.r) + std::abs(now.g - before.g) + std::abs(now.b - before.b) > 20;
  })) << "no dice table";
  s.Click(gx + 20 + 40, gy + 220 + 8);
  s.Run("xdotool type --delay 80 1000");
  s.Click(gx + 40 + 40, gy + 260 + 10);
  ASSERT_TRUE(worldrun::ReceivedWithin(w.peer, [](const gp::Frame& f) {
    gp::GambleBet b;
    return gp::ReadGambleBet(f, &b) && b.amount == 1000 && b.side == 1;
  }, 10000)) << w.client->Stderr();
  // 999 is refused: nothing more is sent.
  s.Click(gx + 20 + 40, gy + 220 + 8);
  s.Run("xdotool type --delay 80 999");
  s.Click(gx + 40 + 40, gy + 260 + 10);
  EXPECT_FALSE(worldrun::ReceivedWithin(w.peer, [&](const gp::Frame&) { return Count(w.peer, 81, 9) > 1; }, 2000));
  s.Tap("Return");  // the refusal's box goes
  // Dice 3 and 4 mark small, 4 and 4 big (the marks are one thin glyph each).
  ASSERT_TRUE(w.peer.Send(81, 8, gp::GambleDiceBody(3, 4)));
  EXPECT_TRUE(s.WaitFor([&] { return CountIn(s, gx + 280, gy + 160, 40, 20, Bluish) > 3; }, 8000)) << "no small mark";
  ASSERT_TRUE(w.peer.Send(81, 8, gp::GambleDiceBody(4, 4)));
  EXPECT_TRUE(s.WaitFor([&] { return CountIn(s, gx + 280, gy + 160, 40, 20, Reddish) > 3; }, 8000)) << "no big mark";
  ASSERT_TRUE(w.peer.Send(81, 2, {}));  // the game ends: the holder answers
  EXPECT_TRUE(w.peer.WaitForFrame(74, 1, 10000));

  // The arena's betting window: 5000 typed while carrying 3000 bets 3000.
  ASSERT_TRUE(w.peer.Send(73, 5, gp::Money(3000)));
  ASSERT_TRUE(w.peer.Send(86, 1, gp::ArenaCountBody(10)));
  gp::ArenaMatch m;
  m.name0 = "Li", m.name1 = "Wang", m.level0 = 30, m.level1 = 28;
  ASSERT_TRUE(w.peer.Send(86, 8, gp::ArenaMatchBody(m)));
  const int bx = sampledata::kArenaBetX, by = sampledata::kArenaBetY;
  ASSERT_TRUE(s.WaitFor([&] {
    s.Click(bx + 14 + 40, by + 116 + 8);
    s.Run("xdotool type --delay 80 5000");
    s.Click(bx + 14 + 25 + 40, by + 146 + 10);
    return worldrun::ReceivedWithin(w.peer, [](const gp::Frame& f) { return f.main == 86 && f.sub == 9; }, 1500);
  }, 20000)) << w.client->Stderr();
  for (const gp::Frame& f : w.peer.Received()) {
    gp::ArenaBet bet;
    if (!gp::ReadArenaBet(f, &bet)) continue;
    EXPECT_EQ(bet.side, 0);
    EXPECT_EQ(bet.amount, 3000u);
  }
}

}  // namespace
