#include <gtest/gtest.h>

#include <vector>

#include "client/src/map/findpath.h"
#include "client/src/map/map.h"
#include "tests/map/MapFixture.h"

namespace {

std::vector<GeoPoint> Points(GridPath* p) {
  std::vector<GeoPoint> out;
  if (p) out.assign(p->Points(), p->Points() + p->count);
  FreeGridPath(p);
  return out;
}

bool Same(GeoPoint a, GeoPoint b) { return a.x == b.x && a.y == b.y; }

// A grid window of W x H cells (W a multiple of 8) with the given cells blocked.
std::vector<uint8_t> Grid(int W, int H, std::initializer_list<std::pair<int, int>> blocked) {
  std::vector<uint8_t> g(static_cast<size_t>(W / 8) * H, 0);
  for (auto [x, y] : blocked) g[static_cast<size_t>(y) * (W / 8) + x / 8] |= static_cast<uint8_t>(0x80 >> (x & 7));
  return g;
}

TEST(GridSearch, RefusalsAndCorners) {
  std::vector<uint8_t> g = Grid(8, 8, {});
  EXPECT_EQ(FindPath(g.data(), 8, 2, {3, 1}, {1, 1}), nullptr) << "a window under three cells";
  EXPECT_EQ(FindPath(g.data(), 8, 8, {3, 3}, {3, 3}), nullptr) << "start and goal the same";
  EXPECT_EQ(FindPath(g.data(), 8, 8, {9, 3}, {3, 3}), nullptr) << "goal outside";
  // One blocked cell beside the diagonal: the path steps around it.
  g = Grid(8, 8, {{3, 2}});
  std::vector<GeoPoint> p = Points(FindPath(g.data(), 8, 8, {3, 3}, {2, 2}));
  ASSERT_EQ(p.size(), 3u);
  EXPECT_TRUE(Same(p[0], {2, 2}) && Same(p[1], {2, 3}) && Same(p[2], {3, 3}));
  // Two blocked cells touching at a corner are a wall, also for the smoothing.
  g = Grid(8, 8, {{3, 2}, {2, 3}});
  p = Points(FindPath(g.data(), 8, 8, {3, 3}, {2, 2}));
  ASSERT_GE(p.size(), 3u);
  EXPECT_TRUE(Same(p.front(), {2, 2}) && Same(p.back(), {3, 3}));
  g = Grid(8, 8, {{4, 4}});
  EXPECT_EQ(FindPath(g.data(), 8, 8, {4, 4}, {2, 2}), nullptr) << "goal blocked";
}

// A straight run of open cells is one segment: the corners are smoothed away.
TEST(GridSearch, StraightLinesKeepOnlyTheEnds) {
  std::vector<uint8_t> g = Grid(32, 8, {});
  std::vector<GeoPoint> p = Points(FindPath(g.data(), 32, 8, {25, 5}, {2, 2}));
  ASSERT_EQ(p.size(), 2u);
  EXPECT_TRUE(Same(p[0], {2, 2}) && Same(p[1], {25, 5}));
}

class MapPath : public ::testing::Test {
 protected:
  void TearDown() override { Barrier::Free(b_); }
  Barrier* b_ = nullptr;
};

TEST_F(MapPath, StraightLinesAndNear) {
  b_ = maptest::BarrierFrom(mapfmt::WalkGrid(20, 10));
  EXPECT_TRUE(Points(Map::FindPath(b_, {100, 100}, {100, 100}, -1, false)).empty());
  EXPECT_TRUE(Points(Map::FindPath(b_, {100, 100}, {200, 100}, 100, false)).empty()) << "already within near";
  std::vector<GeoPoint> p = Points(Map::FindPath(b_, {100, 100}, {201, 100}, 100, false));
  ASSERT_EQ(p.size(), 2u);
  EXPECT_TRUE(Same(p[0], {100, 100}) && Same(p[1], {201, 100}));
  EXPECT_EQ(Points(Map::FindPath(b_, {100, 100}, {101, 100}, -1, false)).size(), 2u);
  EXPECT_TRUE(Points(Map::FindPath(nullptr, {1, 1}, {100, 100}, -1, false)).empty());
}

TEST_F(MapPath, AroundAWall) {
  // A wall along cell column 20 from the top to row 20, an open bottom.
  mapfmt::WalkGrid walk(20, 10);
  for (int y = 0; y < 20; ++y) walk.Block(20, y);
  walk.Block(30, 30);  // the destination's cell
  b_ = maptest::BarrierFrom(walk);
  EXPECT_TRUE(Points(Map::FindPath(b_, {100, 100}, {500, 100}, -1, true)).empty()) << "direct: no search";
  EXPECT_TRUE(Points(Map::FindPath(b_, {100, 100}, {488, 488}, -1, false)).empty()) << "destination blocked";
  std::vector<GeoPoint> p = Points(Map::FindPath(b_, {100, 100}, {500, 100}, -1, false));
  ASSERT_GE(p.size(), 3u);
  EXPECT_TRUE(Same(p.front(), {100, 100}) && Same(p.back(), {500, 100}));
  // The line from the exact start to the second point is free, so the start
  // cell's centre (104, 104) is skipped.
  EXPECT_FALSE(Same(p[1], {104, 104}));
  for (size_t i = 0; i + 1 < p.size(); ++i) EXPECT_FALSE(Barrier::IsLineBlocked(b_, p[i], p[i + 1])) << i;
}

TEST_F(MapPath, ShortSearchesStayInTheirWindow) {
  // 40 x 8 tiles (2560 x 512 px). A vertical wall at x = 1400 from the top
  // to a horizontal wall at y = 192..207, which runs from x = 96 to the
  // right edge with one gap right of the vertical wall. From (1000, 100) the
  // way to the top-right pocket goes left through x < 96, outside the window
  // of a search shorter than 800 px.
  mapfmt::WalkGrid walk(40, 8);
  for (int y = 0; y < 13; ++y) walk.Block(87, y);
  for (int x = 6; x < 160; ++x)
    if (x < 95 || x > 98) walk.Block(x, 12);
  b_ = maptest::BarrierFrom(walk);
  EXPECT_TRUE(Points(Map::FindPath(b_, {1000, 100}, {1799, 100}, -1, false)).empty()) << "799 px: a window";
  std::vector<GeoPoint> p = Points(Map::FindPath(b_, {1000, 100}, {1800, 100}, -1, false));
  ASSERT_GE(p.size(), 3u) << "800 px: the whole map";
  bool wentLeft = false;
  for (const GeoPoint& q : p) wentLeft = wentLeft || q.x < 96;
  EXPECT_TRUE(wentLeft);
}

}  // namespace
