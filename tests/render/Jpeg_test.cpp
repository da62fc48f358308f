// JPEG pictures: a saved picture loads back close to what was saved, and a
// damaged picture gives null instead of ending the program.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "client/src/render/JpegPicture.h"
#include "tests/render/RenderFixture.h"
#include "tests/support/TempDir.h"

using rendertest::Fmt;
using rendertest::UseTable;

namespace {

// A smooth picture: red across, green down, blue constant.
Bitmap16* Gradient(int w, int h) {
  Bitmap16* b = CreateBitmap16(w, h, 1);
  // The divisors w - 1 and h - 1 make the last column and row reach 255: with w = 64, x = 63 gives
  // 63 * 255 / 63. Both sides must therefore be at least 2, and the one-pixel test builds its own
  // bitmap.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b->rows[y][x] = MakeColor(x * 255 / (w - 1), y * 255 / (h - 1), 96);
  return b;
}

TEST(Jpeg, SavedAtQuality90LoadsBackWithinASmallError) {
  testsupport::TempDir dir;
  for (Fmt fmt : {Fmt::k565, Fmt::k555}) {
    UseTable(fmt);
    Bitmap16* picture = Gradient(64, 48);
    ASSERT_TRUE(SaveJpegPicture(picture, "Shot.jpg", 90));
    Bitmap16* back = LoadJpegPicture("shot.JPG");  // names resolve without regard to case
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->width, 64);
    ASSERT_EQ(back->height, 48);
    EXPECT_EQ(back->bottomUp, 0);
    int worst = 0;
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 64; ++x) {
        int r1, g1, b1, r2, g2, b2;
        SplitColor(picture->rows[y][x], &r1, &g1, &b1);
        SplitColor(back->rows[y][x], &r2, &g2, &b2);
        // The worst single channel difference counts, not an average. Red and blue move in steps
        // of 8 in both formats, so the limit of 16 below allows them two steps.
        worst = std::max({worst, std::abs(r1 - r2), std::abs(g1 - g2), std::abs(b1 - b2)});
      }
    EXPECT_LE(worst, 16) << rendertest::Name(fmt);
    FreeBitmap16(back);
    FreeBitmap16(picture);
  }
}

TEST(Jpeg, OnePixel) {
  testsupport::TempDir dir;
  UseTable(Fmt::k565);
  Bitmap16* one = CreateBitmap16(1, 1, 0);
  one->rows[0][0] = MakeColor(255, 255, 255);
  ASSERT_TRUE(SaveJpegPicture(one, "one.jpg", 90));
  Bitmap16* back = LoadJpegPicture("one.jpg");
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->width, 1);
  EXPECT_EQ(back->height, 1);
  // In 565 the bound packs to 0xF79E, that is 30 in red and blue and 60 in green, just below full
  // white.
  EXPECT_GE(back->rows[0][0], MakeColor(240, 240, 240));
  FreeBitmap16(back);
  FreeBitmap16(one);
}

TEST(Jpeg, DamagedOrMissingPicturesGiveNull) {
  testsupport::TempDir dir;
  UseTable(Fmt::k565);
  Bitmap16* picture = Gradient(32, 32);
  ASSERT_TRUE(SaveJpegPicture(picture, "good.jpg", 90));
  FreeBitmap16(picture);
  std::string good = dir.Read("good.jpg");
  // Twenty bytes are too few to hold the tables and scan data that a JPEG decoder needs.
  dir.Write("short.jpg", good.substr(0, 20));
  std::string broken = good;
  // The first 200 bytes stay intact, so decoding can get under way before it meets the damage.
  // 0xFF is the byte that introduces a JPEG marker, so the stream fills with false markers.
  for (size_t i = 200; i < broken.size(); i += 7) broken[i] = static_cast<char>(0xFF);
  dir.Write("broken.jpg", broken);
  dir.Write("text.jpg", "not a picture at all");
  dir.Write("empty.jpg", "");
  for (const char* name : {"short.jpg", "text.jpg", "empty.jpg", "missing.jpg"})
    EXPECT_EQ(LoadJpegPicture(name), nullptr) << name;
  FreeBitmap16(LoadJpegPicture("broken.jpg"));  // may decode with damage; must not end the program
  EXPECT_FALSE(SaveJpegPicture(nullptr, "x.jpg", 90));
  Bitmap16* p = Gradient(4, 4);
  EXPECT_FALSE(SaveJpegPicture(p, "no/such/folder/x.jpg", 90));
  FreeBitmap16(p);
}

}  // namespace
