// Raster operations, regions and the skinned controls, checked by pixels.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "launcher/app/SkinControls.h"
#include "tests/support/TempDir.h"

namespace {

constexpr plat::Color kMagenta = plat::Rgb(255, 0, 255);

// The controls find a bitmap by its number, as skin/<number>.bmp. The path is relative to the
// working directory, so the tests create their TempDir before calling this.
void WriteSkin(int number, const plat::Canvas& c) {
  std::filesystem::create_directories("skin");
  const auto bytes = plat::EncodeBmp(c);
  std::ofstream("skin/" + std::to_string(number) + ".bmp", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

TEST(Canvas, RasterOperationsAreBitwise) {
  // The two colours are picked so that the four results differ: copy 0x0F00F0, and 0x0F0000, or
  // 0x3F0FFF, exclusive or 0x300FFF. A mixed-up operation cannot pass by chance.
  constexpr plat::Color kDst = 0x3F0F0F, kSrc = 0x0F00F0;
  const struct {
    plat::Rop rop;
    plat::Color expect;
  } cases[] = {{plat::Rop::kCopy, kSrc}, {plat::Rop::kAnd, kDst & kSrc}, {plat::Rop::kPaint, kDst | kSrc},
               {plat::Rop::kInvert, kDst ^ kSrc}};
  for (const auto& c : cases) {
    plat::Canvas dst(3, 2, kDst);
    const plat::Canvas src(2, 1, kSrc);
    // The call asks for 5 x 5, but the source is 2 x 1 and starts at (1, 1) of a 3 x 2 target, so
    // exactly (1, 1) and (2, 1) may change.
    dst.Blt(1, 1, 5, 5, src, 0, 0, c.rop);  // clipped to both surfaces
    EXPECT_EQ(dst.Pixel(1, 1), c.expect);
    EXPECT_EQ(dst.Pixel(2, 1), c.expect);
    EXPECT_EQ(dst.Pixel(0, 1), kDst);
    EXPECT_EQ(dst.Pixel(1, 0), kDst);
  }
}

TEST(Canvas, BmpRoundTripAndRefusal) {
  plat::Canvas c(3, 2);
  // Opposite corners with three different bytes each would reveal flipped rows or swapped colour
  // channels.
  c.SetPixel(0, 0, 0x112233);
  c.SetPixel(2, 1, 0xABCDEF);
  const auto bytes = plat::EncodeBmp(c);
  plat::Canvas back;
  ASSERT_TRUE(plat::DecodeBmp(bytes.data(), bytes.size(), &back));
  EXPECT_EQ(back.Pixel(0, 0), 0x112233u);
  EXPECT_EQ(back.Pixel(2, 1), 0xABCDEFu);
  // One byte too few must be refused, not decoded into a partly filled picture.
  EXPECT_FALSE(plat::DecodeBmp(bytes.data(), bytes.size() - 1, &back));
}

TEST(Region, RowsAndColumnsInclusiveWithOutsideNeverTheKey) {
  // 4 x 3, key black: a run touching the right edge and the last row.
  plat::Canvas mask(4, 3, plat::kWhite);
  mask.SetPixel(2, 0, plat::kBlack);
  mask.SetPixel(3, 0, plat::kBlack);
  mask.SetPixel(0, 2, plat::kBlack);
  // Each horizontal run of the key colour becomes one rectangle whose right and bottom are
  // exclusive. Pixels 2 and 3 of row 0 give {2, 0, 4, 1}, so x = 3 is inside and x = 4, past the
  // mask, is not.
  const plat::Region r = plat::RegionFromMask(mask, plat::kBlack);
  ASSERT_EQ(r.rects().size(), 2u);
  EXPECT_EQ(r.rects()[0], (plat::Rect{2, 0, 4, 1}));
  EXPECT_EQ(r.rects()[1], (plat::Rect{0, 2, 1, 3}));
  EXPECT_TRUE(r.Contains(3, 0));
  EXPECT_FALSE(r.Contains(4, 0));
  EXPECT_FALSE(r.Contains(1, 1));
}

TEST(SkinBitmap, TransparentThumbShowsTrackThroughMagentaAndKeepsItsMask) {
  testsupport::TempDir dir;
  plat::Canvas thumb(3, 2, kMagenta);
  thumb.SetPixel(1, 0, 0x00FF00);
  thumb.SetPixel(1, 1, 0x0000FF);
  CSkinBitmap bmp;
  bmp.Attach(thumb);
  plat::Canvas track(5, 2, 0x123456);
  // Drawn at x = 1, the thumb's middle column lands on track column 2, and its magenta sides on
  // columns 1 and 3.
  bmp.DrawTransparent(track, 1, 0);
  EXPECT_EQ(track.Pixel(1, 0), 0x123456u);  // magenta: the track shows
  EXPECT_EQ(track.Pixel(2, 0), 0x00FF00u);
  EXPECT_EQ(track.Pixel(2, 1), 0x0000FFu);
  EXPECT_EQ(track.Pixel(3, 1), 0x123456u);
  bmp.DrawTransparent(track, 0, 0);
  // The second drawing reuses the mask built by the first.
  EXPECT_EQ(bmp.maskBuilds(), 1);
  // Drawn partly outside: nothing outside is written, nothing crashes.
  bmp.DrawTransparent(track, 4, 1);
  // At (4, 1) only the thumb's top left pixel falls on the 5 x 2 track, and it is magenta, so the
  // track's colour stays.
  EXPECT_EQ(track.Pixel(4, 1), 0x123456u);
}

TEST(SkinButton, PaintsBackgroundOrThenStateAndWithinItsShape) {
  testsupport::TempDir dir;
  // Background: white inside (shape), black outside at column 0.
  plat::Canvas background(4, 2, plat::kWhite);
  background.SetPixel(0, 0, plat::kBlack);
  background.SetPixel(0, 1, plat::kBlack);
  WriteSkin(1, background);
  plat::Canvas normal(4, 2, 0x00FF00), hover(4, 2, 0xFF0000);
  normal.SetPixel(3, 0, plat::kWhite);  // white: background shows through
  WriteSkin(2, normal);
  WriteSkin(3, hover);
  CSkinButton button;
  // The background gives the button its shape, so its number is set before PreSubclassWindow()
  // runs.
  button.SetBackground(1);
  button.PreSubclassWindow();
  button.MoveWindow(0, 0, 4, 2);
  EXPECT_EQ(button.SetBitmaps(2, 0, 3, 0), 1);
  plat::Canvas face(4, 2, 0x0000AA);
  button.Paint(face);
  EXPECT_EQ(face.Pixel(0, 0), 0x0000AAu);  // outside the shape: untouched
  EXPECT_EQ(face.Pixel(1, 0), 0x00FF00u);  // (below | white) & state
  // The background turns the face white here, and a white pixel of the state bitmap keeps what is
  // below: (0x0000AA | white) & white is white.
  EXPECT_EQ(face.Pixel(3, 0), plat::kWhite);
  // Hit testing follows the same shape as painting, so the black corner takes no mouse.
  EXPECT_FALSE(button.HitTest(0, 0));
  EXPECT_TRUE(button.HitTest(1, 1));
  button.OnMouse(plat::kSkinMouseMove, 1, 1, 0);
  EXPECT_EQ(button.state(), CSkinButton::kHover);
  button.Paint(face);
  EXPECT_EQ(face.Pixel(1, 0), 0xFF0000u);
  // Disabled without a disabled bitmap: the normal one.
  button.EnableWindow(false);
  button.Paint(face);
  EXPECT_EQ(button.state(), CSkinButton::kDisabled);
  EXPECT_EQ(face.Pixel(1, 0), 0x00FF00u);
  // A missing normal bitmap: 0 and nothing kept.
  EXPECT_EQ(button.SetBitmaps(99, 3, 3, 3), 0);
}

TEST(ProgressBar, FilledWidthTable) {
  // Width is pos * width / range: 50 * 520 / 100 = 260. An empty range gives 0 instead of dividing
  // by it, and a position past the range, 200 of 100, stops at the full 520.
  struct Case {
    int pos, range, width, filled;
  } cases[] = {{50, 100, 520, 260}, {500000, 1000000, 520, 260}, {0, 100, 520, 0},
               {100, 100, 520, 520}, {50, 0, 520, 0}, {50, 100, 0, 0}, {200, 100, 520, 520}};
  for (const Case& c : cases) EXPECT_EQ(CSkinProgressCtrl::FilledWidth(c.pos, c.range, c.width), c.filled) << c.pos;
  CSkinProgressCtrl bar;
  bar.SetPos(-5);
  EXPECT_EQ(bar.GetPos(), 0);
}

TEST(ProgressBar, PaintsTrackAndTiledFill) {
  testsupport::TempDir dir;
  WriteSkin(149, plat::Canvas(4, 4, 0x3366FF));
  CSkinProgressCtrl bar;
  bar.SetBitmap(149);
  bar.MoveWindow(0, 0, 520, 10);
  bar.SetRange(100);
  bar.SetPos(50);
  plat::Canvas face(520, 10);
  bar.Paint(face);
  // Half of 520 is 260, so column 259 is the last one filled and column 260 the first of the bare
  // track. The 4-pixel bitmap has to repeat to get that far.
  EXPECT_EQ(face.Pixel(259, 5), 0x3366FFu);
  EXPECT_EQ(face.Pixel(260, 5), plat::Rgb(20, 7, 1));
}

TEST(Slider, ThumbPositionAndEmptyRange) {
  testsupport::TempDir dir;
  CSkinSliderCtrl slider;
  slider.thumb().Attach(plat::Canvas(10, 16, kMagenta));
  slider.MoveWindow(0, 0, 200, 16);
  slider.SetRange(0, 100);
  EXPECT_EQ(slider.GetPos(), 0);
  slider.SetPos(50);
  // The thumb travels over the width less its own: (200 - 10) * 50 / 100 = 95.
  EXPECT_EQ(slider.ThumbX(), 95);
  slider.SetRange(5, 5);
  EXPECT_EQ(slider.ThumbX(), 0);  // no division by the empty range
  plat::Canvas face(200, 16);
  // Nothing is compared afterwards; painting with an empty range just has to return.
  slider.Paint(face);
}

TEST(LinkLabel, WithoutAddressOpensNothingAndKeepsTheArrow) {
  CLinkStatic label;
  label.MoveWindow(0, 0, 100, 14);
  char text[260] = "1.0.2";
  label.SetLink(text, plat::kWhite, plat::kDtVCenter, 0, nullptr);
  EXPECT_EQ(label.CursorAt(1, 1), plat::CursorKind::kArrow);
  plat::Canvas face(100, 14, 0x101010);
  label.Paint(face);
  // Pixels are sorted into text colour, untouched background and anything else. A filled label
  // background or blended glyph edges would count as other.
  int white = 0, other = 0;
  for (int y = 0; y < 14; ++y) {
    for (int x = 0; x < 100; ++x) {
      const plat::Color p = face.Pixel(x, y);
      if (p == plat::kWhite) ++white;
      else if (p != 0x101010) ++other;
    }
  }
  EXPECT_GT(white, 5);  // the text, in one colour, over what lay below
  EXPECT_EQ(other, 0);
}

}  // namespace
