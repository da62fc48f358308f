#include <gtest/gtest.h>

#include <cstring>

#include "client/src/core/PtrArray.h"
#include "client/src/map/tilepak.h"
#include "client/src/render/Sprite.h"
#include "tests/map/MapFixture.h"
#include "tests/render/RenderFixture.h"
#include "tools/formats/map/MapWriter.h"
#include "tools/formats/sprite/SpriteWriter.h"

namespace {

using maptest::GameCopy;
uint8_t* Copy(const mapfmt::Bytes& b) { return GameCopy(b); }

// A 4 x 3 tile map (16 x 12 cells, 256 x 192 px) with the given blocked cells.
Barrier* MakeBarrier(std::initializer_list<std::pair<int, int>> blocked) {
  mapfmt::WalkGrid walk(4, 3);
  for (auto [x, y] : blocked) walk.Block(x, y);
  return maptest::BarrierFrom(walk);
}

TEST(Barrier, PointsAndLines) {
  Barrier* b = MakeBarrier({{0, 0}, {5, 3}});
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->width, 256);
  EXPECT_EQ(b->height, 192);
  struct Case {
    const char* what;
    GeoPoint from, to;
    bool blocked;
  };
  // Cell (5, 3) covers x 80..95, y 48..63; cell (0, 0) x 0..15, y 0..15.
  const Case lines[] = {
      {"zero length on an open pixel", {100, 100}, {100, 100}, false},
      {"zero length to a blocked end", {85, 50}, {85, 50}, true},
      {"blocked start, open end", {95, 50}, {120, 50}, false},
      {"vertical through the cell", {88, 20}, {88, 90}, true},
      {"vertical beside the cell", {96, 20}, {96, 90}, false},
      {"45 degrees through the cell's corner", {70, 38}, {100, 68}, true},
      {"45 degrees missing it", {70, 40}, {75, 45}, false},
      {"end outside the map", {10, 100}, {256, 100}, true},
  };
  for (const Case& c : lines) EXPECT_EQ(Barrier::IsLineBlocked(b, c.from, c.to), c.blocked) << c.what;
  EXPECT_FALSE(Barrier::IsBlocked(b, 255, 191));  // the last cell, open
  EXPECT_TRUE(Barrier::IsBlocked(b, 256, 0));
  EXPECT_TRUE(Barrier::IsBlocked(b, -1, 5));
  EXPECT_TRUE(Barrier::IsBlocked(b, 15, 15));
  EXPECT_FALSE(Barrier::IsBlocked(b, 16, 0));
  EXPECT_TRUE(Barrier::IsBlocked(nullptr, 1, 1));
  EXPECT_TRUE(Barrier::IsLineBlocked(nullptr, {1, 1}, {2, 2}));
  Barrier::Free(b);

  Barrier* last = MakeBarrier({{15, 11}});
  EXPECT_TRUE(Barrier::IsBlocked(last, 255, 191));
  Barrier::Free(last);
}

TEST(Barrier, ShortOrLyingFilesAreRefused) {
  mapfmt::Bytes file = mapfmt::BarrierFile(mapfmt::WalkGrid(4, 3));
  mapfmt::Bytes shortFile(file.begin(), file.end() - 1);
  EXPECT_EQ(Barrier::FromFile(Copy(shortFile), shortFile.size()), nullptr);
  mapfmt::Bytes negative = file;
  negative[4] = 0xFF, negative[5] = 0xFF, negative[6] = 0xFF, negative[7] = 0xFF;
  EXPECT_EQ(Barrier::FromFile(Copy(negative), negative.size()), nullptr);
}

TEST(Barrier, PolygonsFillTheDynamicLayerOnly) {
  Barrier* b = MakeBarrier({{2, 2}});
  const GeoPoint none{-1, -1};
  // A triangle whose apex (40, 8) lies on pixel row 8: that row holds the
  // apex once, so only its own cell.
  GeoPoint triangle[6] = {{40, 8}, {72, 40}, {8, 40}, none, none, none};
  Barrier::SetBlockPolygon(b, 1, triangle);
  EXPECT_TRUE(Barrier::IsBlocked(b, 40, 8));
  EXPECT_FALSE(Barrier::IsBlocked(b, 20, 8));
  EXPECT_FALSE(Barrier::IsBlocked(b, 56, 8));
  EXPECT_TRUE(Barrier::IsBlocked(b, 10, 39));  // the base row, both ends included
  EXPECT_TRUE(Barrier::IsBlocked(b, 70, 39));
  EXPECT_FALSE(Barrier::IsBlocked(b, 100, 39));
  // Value 0 opens the dynamic cells again; the static bitmap stays as the file says.
  GeoPoint square[6] = {{0, 0}, {80, 0}, {80, 80}, {0, 80}, none, none};
  Barrier::SetBlockPolygon(b, 0, square);
  EXPECT_FALSE(Barrier::IsBlocked(b, 40, 8));
  EXPECT_FALSE(Barrier::IsBlocked(b, 10, 39));
  EXPECT_TRUE(Barrier::IsBlocked(b, 40, 40));  // static cell (2, 2)
  // Points all outside change nothing; a point on the right edge writes no cell past it.
  GeoPoint outside[6] = {none, none, {-5, 3}, {300, 3}, none, none};
  Barrier::SetBlockPolygon(b, 1, outside);
  EXPECT_FALSE(Barrier::IsBlocked(b, 100, 100));
  GeoPoint edge[6] = {{200, 100}, {256, 100}, {256, 120}, {200, 120}, none, none};
  Barrier::SetBlockPolygon(b, 1, edge);
  EXPECT_TRUE(Barrier::IsBlocked(b, 255, 110));
  Barrier::Free(b);
}

// Two packs of two frames: pack 0 frame 1 solid red, frame 0 a green square
// in the middle (transparent around); pack 1 frame 0 solid blue.
class TileDraw : public ::testing::Test {
 protected:
  void SetUp() override {
    rendertest::UseTable(rendertest::Fmt::k565);
    auto solid = [](uint16_t colour) {
      return spritewriter::FrameFromPicture(64, 64, std::vector<uint16_t>(64 * 64, colour), 0xF81F, 0, 0);
    };
    std::vector<uint16_t> middle(64 * 64, 0xF81F);
    for (int y = 16; y < 48; ++y)
      for (int x = 16; x < 48; ++x) middle[y * 64 + x] = spritewriter::Rgb565(0, 255, 0);
    spritewriter::SpriteFile a, b;
    a.frames = {spritewriter::FrameFromPicture(64, 64, middle, 0xF81F, 0, 0), solid(spritewriter::Rgb565(255, 0, 0))};
    b.frames = {solid(spritewriter::Rgb565(0, 0, 255)), solid(spritewriter::Rgb565(0, 0, 255))};
    for (auto* file : {&a, &b}) {
      std::vector<uint8_t> bytes = spritewriter::Encode(*file);
      packs_.push_back(LoadSpriteFromMemory(bytes.data(), bytes.size(), false));
    }
    g_tilePacks = packs_.data();
    g_tilePackCount = 2;
  }
  void TearDown() override {
    g_tilePacks = nullptr;
    g_tilePackCount = 0;
    for (Sprite* s : packs_) FreeSprite(s);
  }
  std::vector<Sprite*> packs_;
};

TEST_F(TileDraw, LayersFollowTheCellRules) {
  mapfmt::TileGrid grid(4, 1);
  grid.At(0, 0) = {0, 1, 255, 255};  // red
  grid.At(1, 0) = {0, 0, 255, 255};  // frame 0 below: black
  grid.At(2, 0) = {0, 1, 0, 0};      // red with frame 0 of pack 0 over it
  grid.At(3, 0) = {7, 1, 1, 1};      // pack out of range below: black, blue above
  mapfmt::Bytes file = mapfmt::TileFile(grid);
  TileImage* tiles = MakeTileImage(Copy(file), file.size());
  ASSERT_NE(tiles, nullptr);
  rendertest::Screen screen(256, 64, 0x1234);
  DrawTiles(tiles, 0, 0, 256, 64);
  const uint16_t red = spritewriter::Rgb565(255, 0, 0), green = spritewriter::Rgb565(0, 255, 0),
                 blue = spritewriter::Rgb565(0, 0, 255);
  EXPECT_EQ(screen.At(10, 10), red);
  EXPECT_EQ(screen.At(64 + 30, 30), 0);
  EXPECT_EQ(screen.At(128 + 5, 5), red);
  EXPECT_EQ(screen.At(128 + 30, 30), green);
  EXPECT_EQ(screen.At(192 + 30, 30), blue);
  // Drawn relative to the rectangle's corner.
  DrawTiles(tiles, 64, 0, 128, 64);
  EXPECT_EQ(screen.At(30, 30), 0);
  EXPECT_EQ(screen.At(64 + 30, 30), green);
  FreeTileImage(tiles);
  mapfmt::Bytes shortFile(file.begin(), file.end() - 1);
  EXPECT_EQ(MakeTileImage(Copy(shortFile), shortFile.size()), nullptr);
}

}  // namespace
