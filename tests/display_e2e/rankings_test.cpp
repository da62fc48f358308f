// The ranking windows in the real client under Xvfb against the sample
// world's server: the map frame's "order" asks for the level list, whose
// twenty records (the hero third) fill the rows and the own rank line; a
// country tab and a query button send their requests; "renqi" opens the
// popularity board, whose rows follow the list within two seconds.
#include <gtest/gtest.h>

#include <vector>

#include "client/src/net/protocol.h"
#include "tests/display_e2e/WorldRun.h"
#include "tools/gamepeer/CharacterMessages.h"
#include "tools/gamepeer/RankingMessages.h"
#include "tools/sampledata/MapForms.h"
#include "tools/sampledata/RankingForms.h"

namespace {

using worldrun::Rgb;

// The map frame's buttons "order" (second of the first row) and "renqi"
// (first of the fourth row).
constexpr int kOrderX = sampledata::kMiniMapX + 42 + 10, kOrderY = 186 + 8;
constexpr int kRenqiX = sampledata::kMiniMapX + 4 + 10, kRenqiY = 186 + 54 + 8;

bool Bright(Rgb m) { return m.r > 150 && m.g > 120; }
bool Purple(Rgb m) { return m.r > 150 && m.g < 60 && m.b > 120; }  // the first popularity row (196, 0, 166)

int CountIn(const worldrun::Screen& s, int x0, int y0, int w, int h, bool (*test)(Rgb)) {
  int n = 0;
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) n += test(s.At(x, y));
  return n;
}

// The last ranking request the server got: {list, category}, or {-1, -1}.
std::pair<int, int> LastRequest(gamepeer::GamePeer& peer) {
  std::pair<int, int> out{-1, -1};
  for (const gamepeer::Frame& f : peer.Received())
    if (gamepeer::RankRequest r; gamepeer::ReadRankRequest(f, &r) && r.ownId == 7) out = {r.list, r.category};
  return out;
}

TEST(Rankings, OrderAsksForTheLevelListAndShowsTheHeroThird) {
  worldrun::WorldRun w;
  if (w.Skip()) GTEST_SKIP() << "no Xvfb, ImageMagick or xdotool";
  std::string why;
  ASSERT_TRUE(w.StartInWorld(&why)) << why;
  worldrun::Screen& s = *w.screen;
  ASSERT_TRUE(s.WaitFor([&] { return worldrun::Road(s.Mean(240, 100, 32, 180)); })) << w.client->Stderr();
  w.peer.Send(64, 17, gamepeer::LevelUp(7, 20, 0, 1000, 0));

  // The list rows and the own rank line get text once the records are in.
  const int rowsX = sampledata::kRankX + 128, rowsY = sampledata::kRankY + 72;
  const int showX = sampledata::kRankX + 128, showY = sampledata::kRankY + 392;
  ASSERT_TRUE(s.WaitFor([&] {
    s.Click(kOrderX, kOrderY);
    return worldrun::ReceivedWithin(w.peer, [](const gamepeer::Frame& f) { return f.main == 82 && f.sub == 2; }, 1500);
  }, 20000)) << w.client->Stderr();
  EXPECT_EQ(LastRequest(w.peer), std::make_pair(0, 0));
  ASSERT_TRUE(s.WaitFor([&] {
    return CountIn(s, rowsX, rowsY + 2 * 24, 340, 22, Bright) > 20 && CountIn(s, showX, showY, 400, 16, Bright) > 20;
  })) << "no rows or rank line";

  // A country tab asks for that category.
  s.Click(sampledata::kRankX + 128 + 64 + 20, sampledata::kRankY + 28 + 8);
  ASSERT_TRUE(worldrun::ReceivedWithin(w.peer, [](const gamepeer::Frame& f) {
    gamepeer::RankRequest r;
    return gamepeer::ReadRankRequest(f, &r) && r.category == 1;
  }, 10000));
  EXPECT_EQ(LastRequest(w.peer), std::make_pair(0, 1));

  // The first record is online: its query button asks for the player.
  ASSERT_TRUE(s.WaitFor([&] { return CountIn(s, rowsX, rowsY, 340, 22, Bright) > 20; }));
  s.Click(sampledata::kRankX + 480 + 10, sampledata::kRankY + 74 + 8);
  ASSERT_TRUE(worldrun::ReceivedWithin(w.peer, [](const gamepeer::Frame& f) {
    return f.main == 64 && f.sub == 130 && f.body.size() == 8 && GetU32(f.body.data()) == 7 &&
           GetU32(f.body.data() + 4) == 5000u;
  }, 10000));

  // The popularity board: list 19 of category 1; its first row in purple.
  // The ranking window goes first (it covers the map frame's left edge).
  s.Click(sampledata::kRankX + 534 + 6, sampledata::kRankY + 4 + 6);
  s.Click(kRenqiX, kRenqiY);
  ASSERT_TRUE(worldrun::ReceivedWithin(w.peer, [](const gamepeer::Frame& f) {
    gamepeer::RankRequest r;
    return gamepeer::ReadRankRequest(f, &r) && r.list == 19 && r.category == 1;
  }, 10000));
  const int boardX = sampledata::kRenqiX + 14, boardY = sampledata::kRenqiY + 48;
  ASSERT_TRUE(s.WaitFor([&] { return CountIn(s, boardX, boardY, 302, 18, Purple) > 10; }, 8000)) << "no first row";
  // The own popularity (1234) is written beside "我的人气".
  EXPECT_GT(CountIn(s, sampledata::kRenqiX + 110, sampledata::kRenqiY + 300, 90, 16, Bright), 10);
}

}  // namespace
