// Lines, pixels, rectangles and diamonds.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "client/src/render/Primitives.h"
#include "tests/render/RenderFixture.h"

using rendertest::Fmt;
using rendertest::Screen;
using rendertest::UseTable;

namespace {

// A pixel counts as touched when it is not 0, so callers draw a non-black colour on a black
// screen. The set makes the order of drawing irrelevant when results are compared.
std::set<std::pair<int, int>> Touched(const Screen& s, int w, int h) {
  std::set<std::pair<int, int>> out;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (s.At(x, y)) out.insert({x, y});
  return out;
}

TEST(Primitives, FillRectIsOneColumnWiderThanItsWidth) {
  UseTable(Fmt::k565);
  Screen s(20, 20);
  FillRectAlpha(0, 0, 10, 10, 0xFFFF, 256);
  auto t = Touched(s, 20, 20);
  // Columns 0 to 10 and rows 0 to 9: the width is inclusive, the height is not.
  EXPECT_EQ(t.size(), 11u * 10u);
  EXPECT_TRUE(t.count({10, 9}));
  EXPECT_FALSE(t.count({11, 0}));
  EXPECT_FALSE(t.count({0, 10}));
}

TEST(Primitives, FillRectStopsAboveTheClipBottom) {
  UseTable(Fmt::k565);
  Screen s(20, 20);
  SetClipRect(0, 0, 19, 9);
  // Rows 5 to 14 are asked for, but the clip ends at 9, so filling stops after row 8.
  FillRectAlpha(2, 5, 3, 10, 0xFFFF, 256);
  auto t = Touched(s, 20, 20);
  EXPECT_TRUE(t.count({2, 8}));
  EXPECT_FALSE(t.count({2, 9}));  // the clip's bottom row is not filled
}

TEST(Primitives, Lines) {
  UseTable(Fmt::k565);
  {
    Screen s(8, 4);
    DrawLine(0, 0, 3, 1, 0xFFFF, 256);
    // The line rises by 1/3 a column: 0.33 rounds to row 0 and 0.67 to row 1.
    EXPECT_EQ(Touched(s, 8, 4), (std::set<std::pair<int, int>>{{0, 0}, {1, 0}, {2, 1}, {3, 1}}));
  }
  {
    Screen a(8, 4), b(8, 4);
    SetRenderTarget(a.bitmap());
    // Both calls cover columns 1 to 6 with both ends included, whichever end comes first.
    DrawHLine(6, 1, 2, 0xFFFF, 256);
    SetRenderTarget(b.bitmap());
    DrawHLine(1, 6, 2, 0xFFFF, 256);
    EXPECT_EQ(Touched(a, 8, 4), Touched(b, 8, 4));
    EXPECT_EQ(Touched(a, 8, 4).size(), 6u);
  }
  {
    Screen s(8, 4, 0x1234);
    PutPixelBlend(1, 1, 0xFFFF, 3);
    DrawLine(0, 0, 7, 3, 0xFFFF, 3);
    DrawVLine(2, 0, 3, 0xFFFF, 3);  // blends by 0/32: unchanged
    for (int y = 0; y < 4; ++y) EXPECT_EQ(s.Row(y), std::vector<uint16_t>(8, 0x1234));
    DrawVLine(2, 3, 0, 0xFFFF, 256);
    EXPECT_EQ(s.At(2, 0), 0xFFFF);
    EXPECT_EQ(s.At(2, 3), 0xFFFF);
  }
}

TEST(Primitives, DiamondAndRoundFrameStayInTheClip) {
  UseTable(Fmt::k555);
  Screen s(40, 40);
  SetClipRect(5, 5, 34, 34);
  FillDiamond(0, 0, 39, 39, 0x7FFF, 256);
  DrawRoundRectFrame(-10, -10, 50, 50, 8, 8);
  for (auto [x, y] : Touched(s, 40, 40)) {
    EXPECT_GE(x, 5);
    EXPECT_LE(x, 34);
    EXPECT_GE(y, 5);
    EXPECT_LE(y, 34);
  }
  SetClipRect(0, 0, 39, 39);
  // A new Screen makes itself the back buffer and resets the clip, so drawing now goes to f. Its
  // fill is not black because the frame's black line has to show against it.
  Screen f(40, 40, 0x1111);
  DrawRoundRectFrame(10, 10, 30, 30, 6, 6);
  EXPECT_EQ(f.At(20, 10), 0);                        // black inside frame
  EXPECT_EQ(f.At(20, 9), MakeColor(255, 246, 213));  // the light frame one pixel out
  EXPECT_EQ(f.At(9, 9), 0x1111);                     // the corners are rounded off
  EXPECT_EQ(f.At(10, 10), MakeColor(255, 246, 213));
}

}  // namespace
