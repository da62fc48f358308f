// The NPC-service activity windows in the real client under Xvfb against
// the sample world's server, each opened by the server's message: the dice
// table (a stake typed and sent, one refused, the dice marking small then
// big) and the arena's betting window (5000 typed while carrying 3000 bets
// 3000). One client start for both: a start and the typed input take
// some twenty seconds.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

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

TEST(Activities, TheDiceTableAndTheArenaBet) {
  worldrun::WorldRun w;
  WORLDRUN_ENTER_OR_SKIP(w);
  worldrun::Screen& s = *w.screen;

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
  EXPECT_FALSE(w.peer.WaitUntilReceived([&](const std::vector<gp::Frame>& got) { return gp::CountFrames(got, 81, 9) > 1; }, 2000));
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
  // Ten entries make two pages: the ninth row is written on the first and
  // empty on the second, which shows the tenth entry in the first row.
  const int tx = sampledata::kArenaX, ty = sampledata::kArenaY;
  auto rowMean = [&](int n) { return s.Mean(tx + 14, ty + 34 + 26 * n, 200, 22); };
  const Rgb noArena = rowMean(8);
  ASSERT_TRUE(w.peer.Send(86, 1, gp::ArenaCountBody(10)));
  // The empty rows once the window stands still (two shots alike).
  Rgb emptyRow{-1, -1, -1}, emptyFirst{-1, -1, -1};
  ASSERT_TRUE(s.WaitFor([&] {
    const Rgb row = rowMean(8), first = rowMean(0);
    const bool still = row == emptyRow && first == emptyFirst && row != noArena;
    emptyRow = row, emptyFirst = first;
    return still;
  })) << "no arena";
  for (uint8_t i = 0; i < 10; ++i) {
    gp::ArenaEntryMessage e;
    e.first = 1, e.second = 2, e.number = i, e.name = "player" + std::to_string(i);
    ASSERT_TRUE(w.peer.Send(86, 2, gp::ArenaEntryBody(e)));
  }
  ASSERT_TRUE(s.WaitFor([&] { return rowMean(8) != emptyRow; })) << "no ninth row";
  ASSERT_TRUE(s.WaitFor([&] {
    s.Click(tx + 168 + 20, ty + 276 + 10);
    return s.WaitFor([&] { return rowMean(8) == emptyRow && rowMean(0) != emptyFirst; }, 2000);
  }, 20000)) << "no second page";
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

// The fishing hooks' lines and bends: silver (220, 220, 230) or gold (240, 200, 60).
bool HookPixel(Rgb p) {
  auto near = [&](int r, int g, int b) { return std::abs(p.r - r) < 9 && std::abs(p.g - g) < 9 && std::abs(p.b - b) < 9; };
  return near(220, 220, 230) || near(240, 200, 60);
}
// Where the hooks may fall: the fishing scene below its title, its "back" button left out.
int HookPixels(const worldrun::Screen& s) {
  return CountIn(s, sampledata::kFishingX + 100, sampledata::kFishingY + 90, 370, 300, HookPixel);
}
// A fish's body (sample fish i: (30 i, 160, 255 - 25 i)) in the scene: true with its place.
bool FindFish(const worldrun::Screen& s, int* x, int* y) {
  for (int py = sampledata::kFishingY + 100; py < sampledata::kFishingY + 360; ++py)
    for (int px = sampledata::kFishingX + 120; px < sampledata::kFishingX + 460; ++px) {
      Rgb p = s.At(px, py);
      if (std::abs(p.g - 160) > 6) continue;
      for (int i = 1; i <= 8; ++i)
        if (std::abs(p.r - 30 * i) < 7 && std::abs(p.b - (255 - 25 * i)) < 7) {
          // The middle of the body: some pixels further in.
          bool body = true;
          for (int d = 1; d <= 3 && body; ++d) {
            Rgb q = s.At(px + d, py + d);
            body = std::abs(q.g - 160) < 7 && std::abs(q.r - 30 * i) < 7;
          }
          if (body) return *x = px + 2, *y = py + 2, true;
        }
    }
  return false;
}

// The fishing game (six hooks; a countdown ends it quietly; a pick is sent
// once) and the country window of a king (the accession date, the tax asked
// for at once, a donation cut to the money carried, a close without the
// holder's notice). One client start for both.
TEST(Activities, FishingAndTheCountry) {
  worldrun::WorldRun w;
  WORLDRUN_ENTER_OR_SKIP(w);
  worldrun::Screen& s = *w.screen;
  ASSERT_EQ(HookPixels(s), 0);

  // 4500 ms and eight fish keys, the first two marked: six hooks of 46 pixels
  // each (a crossing of two may hide a few); at the deadline the scene goes
  // and nothing is picked.
  std::vector<int32_t> keys;
  for (int32_t k = 101; k <= 108; ++k) keys.push_back(k);
  const auto sent = std::chrono::steady_clock::now();
  ASSERT_TRUE(w.peer.Send(147, 0, gp::CropGameBody(1, 4500, keys)));
  int hooks = 0;
  ASSERT_TRUE(s.WaitFor([&] { return (hooks = HookPixels(s)) > 200; }, 10000)) << "no hooks: " << hooks;
  EXPECT_GE(hooks, 6 * 46 - 40);
  EXPECT_LE(hooks, 6 * 46);
  ASSERT_TRUE(s.WaitFor([&] { return HookPixels(s) == 0; }, 20000)) << "the game stays";
  EXPECT_GE(std::chrono::steady_clock::now() - sent, std::chrono::milliseconds(4000));
  ASSERT_TRUE(w.peer.WaitForFrame(74, 1, 10000)) << w.client->Stderr();
  EXPECT_EQ(gp::CountFrames(w.peer.Received(), 147, 1), 0u);

  // Another game, a fish clicked: its key is sent once, and the game is over.
  ASSERT_TRUE(w.peer.Send(147, 0, gp::CropGameBody(1, 60000, keys)));
  int fx = 0, fy = 0;
  ASSERT_TRUE(s.WaitFor([&] { return HookPixels(s) > 200 && FindFish(s, &fx, &fy); }, 10000)) << "no fish";
  s.Click(fx, fy);
  int32_t picked = 0;
  ASSERT_TRUE(worldrun::ReceivedWithin(w.peer, [&](const gp::Frame& f) { return gp::ReadCropPick(f, &picked); }, 10000))
      << w.client->Stderr();
  EXPECT_GE(picked, 101);
  EXPECT_LE(picked, 108);
  ASSERT_TRUE(s.WaitFor([&] { return HookPixels(s) == 0; }, 10000)) << "the game stays";
  s.Click(fx, fy);
  EXPECT_FALSE(w.peer.WaitUntilReceived([&](const std::vector<gp::Frame>& got) { return gp::CountFrames(got, 147, 1) > 1; }, 2000));

  // The country window of a king (the office badge 1 on the hero), then its state.
  const int cx = sampledata::kCountryX, cy = sampledata::kCountryY;
  auto dateInk = [&] {
    return CountIn(s, cx + 20, cy + 30, 240, 16, [](Rgb p) { return p.r > 200 && p.g > 180 && p.b > 120 && p.b < 200; });
  };
  const int inkBefore = dateInk();
  ASSERT_TRUE(w.peer.Send(65, 99, gp::OfficeBadgeBody(7, 1)));
  ASSERT_TRUE(w.peer.Send(125, 23, {}));
  gp::CountryState st;
  st.ids[0] = 7, st.names[0] = "\xD3\xC2\xD5\xDF";
  st.strength = 800, st.panelCount = 3, st.treasury = 120000, st.accession = 1767268800;
  ASSERT_TRUE(w.peer.Send(125, 2, gp::CountryStateBody(st)));
  EXPECT_TRUE(s.WaitFor([&] { return dateInk() > inkBefore + 20; }, 10000)) << "no accession date";

  // "征税" asks at once: {0, 0, 0, 0, country}. The server's result (a gain)
  // shows its box in the screen's middle; OK closes it. A result of 0 and 0
  // shows none.
  const int boxX = (800 - 300) / 2, boxY = (600 - 140) / 2;
  // The middle once the window stands still (two shots alike).
  Rgb quiet{-1, -1, -1};
  ASSERT_TRUE(s.WaitFor([&] {
    const Rgb now = s.Mean(boxX, boxY, 300, 140);
    const bool still = now == quiet;
    quiet = now;
    return still;
  }));
  auto boxShown = [&] {
    Rgb m = s.Mean(boxX, boxY, 300, 140);
    return std::abs(m.r - quiet.r) + std::abs(m.g - quiet.g) + std::abs(m.b - quiet.b) > 6;
  };
  ASSERT_TRUE(s.WaitFor([&] {
    s.Click(cx + 200 + 40, cy + 350 + 10);
    return worldrun::ReceivedWithin(w.peer, [](const gp::Frame& f) { return f.main == 125 && f.sub == 14; }, 1500);
  }, 20000)) << w.client->Stderr();
  for (const gp::Frame& f : w.peer.Received())
    if (f.main == 125 && f.sub == 14) {
      EXPECT_EQ(f.body, (std::vector<uint8_t>{0, 0, 0, 0, 1}));
    }
  ASSERT_TRUE(s.WaitFor(boxShown, 10000)) << "no tax box";
  ASSERT_TRUE(s.WaitFor([&] {
    s.Click(boxX + 110 + 40, boxY + 100 + 12);
    return s.WaitFor([&] { return !boxShown(); }, 2000);
  }, 20000)) << "the tax box stays";
  ASSERT_TRUE(w.peer.Send(125, 15, gp::TaxResultBody(0, 0)));
  ASSERT_TRUE(s.WaitForFrames(5));
  EXPECT_FALSE(boxShown()) << "a box for nothing";

  // "充资入库" with 99999 typed while carrying 4321 donates 4321.
  ASSERT_TRUE(w.peer.Send(73, 5, gp::Money(4321)));
  ASSERT_TRUE(s.WaitFor([&] {
    s.Click(cx + 290 + 40, cy + 350 + 10);
    return s.WaitFor(boxShown, 2000);
  }, 20000)) << "no donation box";
  s.Click(boxX + 10 + 140, boxY + 40 + 9);
  s.Run("xdotool type --delay 80 99999");
  s.Click(boxX + 51 + 40, boxY + 100 + 12);
  std::vector<uint8_t> donated;
  ASSERT_TRUE(worldrun::ReceivedWithin(w.peer, [&](const gp::Frame& f) {
    uint8_t country = 0;
    return f.main == 125 && f.sub == 11 && gp::ReadCountryRequest(f, &country, &donated);
  }, 10000)) << w.client->Stderr();
  ASSERT_EQ(donated.size(), 4u);
  EXPECT_EQ(GetU32(donated.data()), 4321u);

  // "x" tells the country (125/22); the holder frees the window without its 74/1.
  const size_t closes = gp::CountFrames(w.peer.Received(), 74, 1);
  s.Click(cx + 384 + 9, cy + 4 + 10);
  ASSERT_TRUE(worldrun::ReceivedWithin(w.peer, [](const gp::Frame& f) { return f.main == 125 && f.sub == 22; }, 10000));
  EXPECT_FALSE(w.peer.WaitUntilReceived([&](const std::vector<gp::Frame>& got) { return gp::CountFrames(got, 74, 1) > closes; }, 2000));
}

}  // namespace
