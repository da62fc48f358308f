// Pictures, the clip rectangle and the picture draws.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "tests/render/RenderFixture.h"

using rendertest::Fmt;
using rendertest::Screen;
using rendertest::UseTable;

namespace {

// A picture whose pixel at (x, y) is 1 + x + 10 * y.
Bitmap16* Numbered(int w, int h, int bottomUp = 0) {
  // Pixels are set through rows, so the numbering holds for a bottom-up picture as well.
  Bitmap16* b = CreateBitmap16(w, h, bottomUp);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b->rows[y][x] = static_cast<uint16_t>(1 + x + 10 * y);
  return b;
}

// The first four values go to SetClipRect as left, top, right and bottom; the other four are the
// edges expected afterwards.
struct ClipCase {
  int l, t, r, b;
  int el, et, er, eb;
};

TEST(Bitmap16, ClipRectangleIsOrderedAndClamped) {
  Screen screen(800, 600);
  // Edges are put in order first and limited to the screen second. In the last case 700 and -5
  // change places to give -5 to 700, which is then cut to 0 to 599.
  const ClipCase cases[] = {
      {10, 10, 5, 5, 5, 5, 10, 10},
      {-3, -3, 5000, 5000, 0, 0, 799, 599},
      {0, 0, 799, 599, 0, 0, 799, 599},
      {100, 50, 800, 600, 100, 50, 799, 599},
      {-10, 700, 20, -5, 0, 0, 20, 599},
  };
  for (const ClipCase& c : cases) {
    SetClipRect(c.l, c.t, c.r, c.b);
    SCOPED_TRACE(testing::Message() << c.l << "," << c.t << "," << c.r << "," << c.b);
    EXPECT_EQ(g_clipRect.left, c.el);
    EXPECT_EQ(g_clipRect.top, c.et);
    EXPECT_EQ(g_clipRect.right, c.er);
    EXPECT_EQ(g_clipRect.bottom, c.eb);
    // Right and bottom belong to the rectangle, hence the + 1: 0 to 799 is 800 columns.
    EXPECT_EQ(g_clipRect.width, c.er - c.el + 1);
    EXPECT_EQ(g_clipRect.height, c.eb - c.et + 1);
  }
}

// The expected box counts only where the result is 2; the other rows leave it empty.
struct BoxCase {
  int x, y, w, h;
  int result;
  VisibleBox v;
};

TEST(Bitmap16, ClipBox) {
  Screen screen(100, 100);
  SetClipRect(10, 20, 59, 79);  // 50 x 60
  // In the corner case a 10 x 10 box at (5, 15) meets a rectangle that begins at (10, 20). Five
  // columns and five rows are skipped, drawing starts at (10, 20), and 5 x 5 pixels are left.
  const BoxCase cases[] = {
      {0, 0, 10, 10, 0, {}},                      // last column at left - 1
      {0, 25, 10, 5, 0, {}},
      {60, 25, 5, 5, 0, {}},                      // first column past right
      {5, 15, 10, 10, 2, {5, 5, 10, 20, 5, 5}},   // corner cut
      {55, 75, 10, 10, 2, {0, 0, 55, 75, 5, 5}},
      {20, 30, 5, 5, 2, {0, 0, 20, 30, 5, 5}},    // wholly inside
      {0, 0, 100, 100, 2, {10, 20, 10, 20, 50, 60}},
  };
  for (const BoxCase& c : cases) {
    VisibleBox v;
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " " << c.w << "x" << c.h);
    // The vertical position comes before the horizontal one here, the reverse of the order in the
    // case table.
    ASSERT_EQ(ClipBox(c.y, c.x, c.w, c.h, &v), c.result);
    if (c.result != 2) continue;
    EXPECT_EQ(v.skippedColumns, c.v.skippedColumns);
    EXPECT_EQ(v.skippedRows, c.v.skippedRows);
    EXPECT_EQ(v.firstColumn, c.v.firstColumn);
    EXPECT_EQ(v.firstRow, c.v.firstRow);
    EXPECT_EQ(v.columns, c.v.columns);
    EXPECT_EQ(v.rows, c.v.rows);
  }
}

TEST(Bitmap16, LeftEdgePastTheRightDrawsNothing) {
  Screen screen(100, 100, 7);
  // Only the right edge is limited, so the rectangle turns inside out: 99 - 150 + 1 columns is a
  // negative count. Draw has to treat that as nothing and not loop on it.
  SetClipRect(150, 0, 300, 50);  // left stays 150, right becomes 99
  Bitmap16* b = Numbered(200, 10);
  b->Draw(0, 0, 256, 0);
  for (int x = 0; x < 100; ++x) EXPECT_EQ(screen.At(x, 0), 7);
  FreeBitmap16(b);
}

TEST(Bitmap16, DrawPlainClippedAndMirrored) {
  UseTable(Fmt::k565);
  Screen screen(8, 4, 0);
  Bitmap16* b = Numbered(4, 2);
  // The picture starts one column left of the screen, so its first pixel is cut and the row begins
  // with 2.
  b->Draw(-1, 1, 256, 0);
  EXPECT_EQ(screen.Row(1), (std::vector<uint16_t>{2, 3, 4, 0, 0, 0, 0, 0}));
  EXPECT_EQ(screen.Row(2), (std::vector<uint16_t>{12, 13, 14, 0, 0, 0, 0, 0}));
  b->Draw(5, 0, 256, 1);  // columns 3, 2, 1 of the source (the fourth is cut)
  EXPECT_EQ(screen.Row(0), (std::vector<uint16_t>{0, 0, 0, 0, 0, 4, 3, 2}));
  FreeBitmap16(b);
}

TEST(Bitmap16, MirroredBelowOpaqueBlendsTheMirroredPixels) {
  UseTable(Fmt::k565);
  Bitmap16* b = CreateBitmap16(3, 1, 0);
  b->rows[0][0] = 0xFFFF;
  b->rows[0][1] = 0xF800;
  b->rows[0][2] = 0x001F;
  Screen opaque(3, 1, 0);
  b->Draw(0, 0, 256, 1);
  std::vector<uint16_t> mirrored = opaque.Row(0);
  EXPECT_EQ(mirrored, (std::vector<uint16_t>{0x001F, 0xF800, 0xFFFF}));
  // A new Screen becomes the draw target, so the second draw lands here and leaves the opaque
  // result alone.
  Screen blended(3, 1, 0);
  b->Draw(0, 0, 200, 1);
  // The expected colour starts from the row that was already mirrored. A blend that read the
  // source in its unmirrored order would differ at both ends.
  for (int x = 0; x < 3; ++x) EXPECT_EQ(blended.At(x, 0), g_pixelOps->BlendColor(0, mirrored[x], 200));
  FreeBitmap16(b);
}

TEST(Bitmap16, ScaledDraws) {
  UseTable(Fmt::k565);
  Bitmap16* b = Numbered(2, 2);
  {
    Screen a(6, 6), c(6, 6);
    // Two screens are alive at once and the later one would receive both draws, so the target is
    // chosen by hand before each.
    SetRenderTarget(a.bitmap());
    b->Draw(1, 1, 256, 0);
    SetRenderTarget(c.bitmap());
    b->DrawScaled(1, 1, 2, 2, 256, 0);
    for (int y = 0; y < 6; ++y) EXPECT_EQ(a.Row(y), c.Row(y));
  }
  // The two screens of the block above are gone, so a new target is needed before drawing goes on.
  Screen s(4, 4);
  b->DrawScaled(0, 0, 4, 4, 256, 0);
  EXPECT_EQ(s.Row(0), (std::vector<uint16_t>{1, 1, 2, 2}));
  EXPECT_EQ(s.Row(3), (std::vector<uint16_t>{11, 11, 12, 12}));
  // This covers only the top two rows: each source pixel is doubled across but not down, and the
  // columns come out in reverse.
  b->DrawScaled(0, 0, 4, 2, 256, 1);
  EXPECT_EQ(s.Row(0), (std::vector<uint16_t>{2, 2, 1, 1}));
  EXPECT_EQ(s.Row(1), (std::vector<uint16_t>{12, 12, 11, 11}));
  // A width of 0 has to end the draw before any scaling step is worked out from it; the row keeps
  // its earlier contents.
  b->DrawScaled(0, 0, 0, 4, 256, 0);  // nothing
  EXPECT_EQ(s.Row(0), (std::vector<uint16_t>{2, 2, 1, 1}));
  FreeBitmap16(b);
}

TEST(Bitmap16, Scroll) {
  Bitmap16* b = Numbered(3, 3);
  // Rows move down by one and row 0 keeps its pixels. The copy has to run from the bottom up:
  // going down, row 1 would be overwritten before it was read and row 2 would show 1, 2, 3 too.
  ScrollBitmap16(b, 0, 1);
  EXPECT_EQ(std::vector<uint16_t>(b->rows[0], b->rows[0] + 3), (std::vector<uint16_t>{1, 2, 3}));
  EXPECT_EQ(std::vector<uint16_t>(b->rows[1], b->rows[1] + 3), (std::vector<uint16_t>{1, 2, 3}));
  EXPECT_EQ(std::vector<uint16_t>(b->rows[2], b->rows[2] + 3), (std::vector<uint16_t>{11, 12, 13}));
  // Row 0 takes the old row 1 shifted left, so 1, 2, 3 becomes 2, 3 and the last column keeps the
  // 3 it had.
  ScrollBitmap16(b, -1, -1);
  EXPECT_EQ(std::vector<uint16_t>(b->rows[0], b->rows[0] + 3), (std::vector<uint16_t>{2, 3, 3}));
  EXPECT_EQ(std::vector<uint16_t>(b->rows[1], b->rows[1] + 3), (std::vector<uint16_t>{12, 13, 3}));  // the uncovered column keeps its pixel
  // A shift by the full width leaves no pixel to move, so the call changes nothing and does not
  // clear the picture.
  ScrollBitmap16(b, 3, 0);  // too far: nothing
  EXPECT_EQ(b->rows[0][0], 2);
  FreeBitmap16(b);
}

// A picture made to scroll in its block scrolls exactly as a plain one:
// moved pixels, uncovered strips keeping theirs, too-far scrolls ignored,
// also when the picture reaches an end of its block and is moved back.
TEST(Bitmap16, ScrollingInItsBlockEqualsMovingThePixels) {
  const int w = 37, h = 23;
  // A small spare brings the picture to the end of its block after few scrolls, a large one after
  // many, so moving it back is tested at different rates.
  for (int spare : {1, 4, 30}) {
    Bitmap16* plain = CreateBitmap16(w, h, 0);
    Bitmap16* inBlock = CreateScrollingBitmap16(w, h, spare);
    ASSERT_NE(inBlock, nullptr);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) plain->rows[y][x] = inBlock->rows[y][x] = static_cast<uint16_t>(1 + x + 100 * y);
    // The fixed seed makes a failing step repeatable with the same library.
    std::srand(7 + spare);
    for (int step = 0; step < 400; ++step) {
      // Mostly one way for a while (the block's end is reached), now and
      // then a scroll too far, and a few pixels written between scrolls.
      const int dx = std::rand() % 13 - (step / 50 % 2 ? 4 : 8), dy = std::rand() % 9 - (step / 70 % 2 ? 2 : 6);
      // Adding the width of 37 gives sideways shifts of 29 to 45, so these steps include both very
      // large valid scrolls and ones that must be ignored.
      const int far = step % 97 == 0 ? w : 0;
      ScrollBitmap16(plain, dx + far, dy);
      ScrollBitmap16(inBlock, dx + far, dy);
      const int px = std::rand() % w, py = std::rand() % h;
      plain->rows[py][px] = inBlock->rows[py][px] = static_cast<uint16_t>(step);
      for (int y = 0; y < h; ++y)
        ASSERT_EQ(std::vector<uint16_t>(plain->rows[y], plain->rows[y] + w),
                  std::vector<uint16_t>(inBlock->rows[y], inBlock->rows[y] + w))
            << "spare " << spare << ", step " << step << ", row " << y;
    }
    // After all the scrolling the rows still follow each other without gaps, so code that walks
    // the picture as one run of pixels stays correct.
    for (int y = 1; y < h; ++y) EXPECT_EQ(inBlock->rows[y], inBlock->rows[y - 1] + w) << "one block in order";
    FreeBitmap16(plain);
    FreeBitmap16(inBlock);
  }
}

TEST(Bitmap16, CloneOfTheBackBufferCopiesTheVisibleFrame) {
  // The back buffer's form: a header whose rows point bottom-up into memory it does not own.
  Bitmap16* back = CreateBitmap16Header(3, 2);
  std::vector<uint16_t> memory = {11, 12, 13, 1, 2, 3};
  // Row 0 is the second half of the memory and row 1 the first, so the pixels lie in the reverse
  // order of the rows.
  back->rows[0] = memory.data() + 3;
  back->rows[1] = memory.data();
  back->bottomUp = 1;
  Bitmap16* copy = CloneBitmap16(back);
  ASSERT_NE(copy, nullptr);
  // The copy has storage of its own, unlike the header it was made from, and keeps the bottom-up
  // order.
  EXPECT_NE(copy->pixels, nullptr);
  EXPECT_EQ(copy->bottomUp, 1);
  EXPECT_EQ(copy->rows[0][2], 3);
  EXPECT_EQ(copy->rows[1][0], 11);
  Bitmap16* target = nullptr;
  // Starting from a null target, the call has to create the picture; the test then frees it like
  // the others.
  CopyBitmap16Into(back, &target);
  EXPECT_EQ(target->rows[1][1], 12);
  // The corners arrive in the wrong order and partly outside. Sorted they are columns 1 to 5 and
  // rows -4 to 1; cut to the picture, columns 1 to 2 and rows 0 to 1 remain, giving a 2 x 2 crop
  // that begins with pixel 2.
  Bitmap16* crop = CropBitmap16(copy, 5, 1, 1, -4);
  ASSERT_NE(crop, nullptr);
  EXPECT_EQ(crop->width, 2);
  EXPECT_EQ(crop->height, 2);
  EXPECT_EQ(crop->rows[0][0], 2);
  EXPECT_EQ(crop->rows[1][1], 13);
  FreeBitmap16(crop);
  FreeBitmap16(target);
  FreeBitmap16(copy);
  // The vector owns these pixels, so freeing the header must leave them alone.
  FreeBitmap16(back);
  EXPECT_EQ(CreateBitmap16(0, 5, 0), nullptr);
  EXPECT_EQ(CloneBitmap16(nullptr), nullptr);
}

TEST(Bitmap16, MaskedDrawSpans) {
  UseTable(Fmt::k565);
  Bitmap16* b = Numbered(5, 1);
  Bitmap16* mask = CreateBitmap16(5, 1, 0);
  const uint16_t m[5] = {0, 1, 0, 1, 0};
  for (int i = 0; i < 5; ++i) mask->rows[0][i] = m[i];
  Screen spans(5, 1, 0);
  // With 1 as the last argument each run of set mask pixels is drawn by itself, so the gap in
  // column 2 stays empty.
  b->DrawMasked(mask, 0, 0, 5, 1, 256, 0, 1);
  EXPECT_EQ(spans.Row(0), (std::vector<uint16_t>{0, 2, 0, 4, 0}));
  Screen whole(5, 1, 0);
  // With 0 the row is drawn in one piece from the first to the last set mask pixel, columns 1 to
  // 3, and the gap is filled with 3.
  b->DrawMasked(mask, 0, 0, 5, 1, 256, 0, 0);
  EXPECT_EQ(whole.Row(0), (std::vector<uint16_t>{0, 2, 3, 4, 0}));
  FreeBitmap16(mask);
  FreeBitmap16(b);
}

TEST(Bitmap16, ClearScreenAndAdditive) {
  for (Fmt f : {Fmt::k565, Fmt::k555}) {
    UseTable(f);
    Screen s(4, 2);
    ClearScreen(255, 255, 255);
    EXPECT_EQ(s.At(3, 1), MakeColor(255, 255, 255));
    // Additive draws build on what is already there, so the screen has to be black for the sums
    // below to hold.
    ClearScreen(0, 0, 0);
    Bitmap16* b = CreateBitmap16(2, 1, 0);
    b->rows[0][0] = MakeColor(64, 0, 0);
    b->rows[0][1] = MakeColor(0, 0, 64);
    b->DrawAdditive(0, 0, 256, 0);
    // The mirrored draw puts blue on the pixel that got red and red on the one that got blue. Both
    // end as the same sum, which a draw that replaced pixels would not give.
    b->DrawAdditive(0, 0, 256, 1);
    EXPECT_EQ(s.At(0, 0), MakeColor(64, 0, 64));
    EXPECT_EQ(s.At(1, 0), MakeColor(64, 0, 64));
    FreeBitmap16(b);
  }
}

}  // namespace

namespace {

TEST(Bitmap16, RowSpanAndScaledAdditive) {
  UseTable(Fmt::k565);
  Bitmap16* b = Numbered(4, 2);
  Screen s(4, 2, 0);
  // The arguments after the opacity are first column, row and count. Ten pixels from column 1 are
  // cut to the three that exist, and they stay in their own columns.
  b->DrawRowSpan(256, 1, 1, 10);  // cut at the picture's width
  EXPECT_EQ(s.Row(1), (std::vector<uint16_t>{0, 12, 13, 14}));
  EXPECT_EQ(s.Row(0), (std::vector<uint16_t>{0, 0, 0, 0}));
  // Columns -2, -1 and 0 are asked for; the two before the picture are dropped, and the count
  // shrinks with them to one pixel.
  b->DrawRowSpan(256, -2, 0, 3);
  EXPECT_EQ(s.Row(0), (std::vector<uint16_t>{1, 0, 0, 0}));
  FreeBitmap16(b);
  Bitmap16* one = CreateBitmap16(1, 1, 0);
  one->rows[0][0] = MakeColor(0, 0, 64);
  Screen add(3, 2, MakeColor(64, 0, 0));
  // One source pixel is stretched over 3 x 2, and every target pixel must receive it once: red and
  // blue at 64 each show that none was added twice.
  one->DrawScaledAdditive(0, 0, 3, 2, 256, 0);
  for (int y = 0; y < 2; ++y) EXPECT_EQ(add.Row(y), std::vector<uint16_t>(3, MakeColor(64, 0, 64)));
  FreeBitmap16(one);
}

}  // namespace
