// The pixel tables: colour packing, blends, additive mixing and the bodies of
// the run blit and the fill.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "tests/render/RenderFixture.h"

using rendertest::Fmt;
using rendertest::UseTable;

namespace {

// One row checks both directions: r, g, b must pack to pixel, and pixel must split into sr, sg,
// sb. The two colours differ wherever packing drops low bits.
struct ColourCase {
  Fmt fmt;
  int r, g, b;
  uint16_t pixel;
  int sr, sg, sb;  // SplitColor of the pixel
};

TEST(PixelOps, MakeAndSplitColourInBothFormats) {
  // SplitColor leaves the lost low bits at zero, so full red comes back as 31 * 8 = 248 and not
  // 255. In the row with 0x1FF, 0x104, 0x108 the inputs are first cut to 0xFF, 4 and 8, which
  // gives fields 31, 1 and 1, packed as 0xF821.
  const ColourCase cases[] = {
      {Fmt::k565, 255, 255, 255, 0xFFFF, 248, 252, 248},
      {Fmt::k555, 255, 255, 255, 0x7FFF, 248, 248, 248},
      {Fmt::k565, 255, 0, 0, 0xF800, 248, 0, 0},
      {Fmt::k555, 255, 0, 0, 0x7C00, 248, 0, 0},
      {Fmt::k565, 0, 255, 0, 0x07E0, 0, 252, 0},
      {Fmt::k555, 0, 255, 0, 0x03E0, 0, 248, 0},
      {Fmt::k565, 0, 0, 255, 0x001F, 0, 0, 248},
      {Fmt::k565, 7, 3, 7, 0x0000, 0, 0, 0},            // below each channel's precision
      {Fmt::k565, 0x1FF, 0x104, 0x108, 0xF821, 248, 4, 8},  // bits above the eighth dropped
      {Fmt::k555, 16, 40, 200, (2 << 10) | (5 << 5) | 25, 16, 40, 200},
  };
  for (const ColourCase& c : cases) {
    UseTable(c.fmt);
    SCOPED_TRACE(testing::Message() << rendertest::Name(c.fmt) << " " << c.r << "," << c.g << "," << c.b);
    EXPECT_EQ(MakeColor(c.r, c.g, c.b), c.pixel);
    int r, g, b;
    SplitColor(c.pixel, &r, &g, &b);
    EXPECT_EQ(r, c.sr);
    EXPECT_EQ(g, c.sg);
    EXPECT_EQ(b, c.sb);
  }
}

TEST(PixelOps, ScaleColour) {
  for (Fmt f : {Fmt::k565, Fmt::k555}) {
    UseTable(f);
    uint16_t p = MakeColor(96, 160, 40);
    // The factor is in 128ths: 128 keeps the colour, 256 doubles it and larger values count as
    // 256. So 64 becomes 128 below, while full red has no room to double and stays as it is.
    EXPECT_EQ(g_pixelOps->ScaleColor(p, 128), p);
    uint16_t red = MakeColor(255, 0, 0);
    EXPECT_EQ(g_pixelOps->ScaleColor(red, 256), red);  // saturated
    EXPECT_EQ(g_pixelOps->ScaleColor(p, 0), 0);
    EXPECT_EQ(g_pixelOps->ScaleColor(MakeColor(64, 64, 64), 256), MakeColor(128, 128, 128));
    EXPECT_EQ(g_pixelOps->ScaleColor(p, 1000), g_pixelOps->ScaleColor(p, 256));  // clamped
  }
}

TEST(PixelOps, AddPixelSaturatesPerChannel) {
  for (Fmt f : {Fmt::k565, Fmt::k555}) {
    UseTable(f);
    uint16_t white = MakeColor(255, 255, 255);
    uint16_t some = MakeColor(80, 120, 200);
    // A weight of 256 adds the whole second colour, and a weight of 0 or less adds nothing.
    EXPECT_EQ(g_pixelOps->AddPixel(some, white, 256), white);
    EXPECT_EQ(g_pixelOps->AddPixel(some, white, 0), some);
    EXPECT_EQ(g_pixelOps->AddPixel(some, white, -5), some);
    // Each channel overflows on its own.
    EXPECT_EQ(g_pixelOps->AddPixel(MakeColor(200, 0, 0), MakeColor(200, 8, 0), 256), MakeColor(255, 8, 0));
    // Green lies between red and blue, so an unclamped sum of 200 + 200 would carry into red. The
    // expected red of 8 comes from the added colour alone.
    EXPECT_EQ(g_pixelOps->AddPixel(MakeColor(0, 200, 0), MakeColor(8, 200, 0), 256), MakeColor(8, 255, 0));
    EXPECT_EQ(g_pixelOps->AddPixel(MakeColor(0, 0, 200), MakeColor(0, 8, 200), 256), MakeColor(0, 8, 255));
    EXPECT_EQ(g_pixelOps->AddPixel(MakeColor(0, 0, 0), MakeColor(64, 128, 64), 256), MakeColor(64, 128, 64));
  }
}

// The reference blend on black is exact per channel: s * (alpha >> 3) / 32.
TEST(PixelOps, BlendColourOnBlack) {
  UseTable(Fmt::k565);
  // The factor is 128 >> 3 = 16, so red and blue give 31 * 16 / 32 = 15 and green gives 63 * 16 /
  // 32 = 31, both rounded down.
  EXPECT_EQ(g_pixelOps->BlendColor(0, 0xFFFF, 128), (15 << 11) | (31 << 5) | 15);
  // Here the factor is 8: 31 * 8 / 32 = 7 and 63 * 8 / 32 = 15.
  EXPECT_EQ(g_pixelOps->BlendColor(0, 0xFFFF, 64), (7 << 11) | (15 << 5) | 7);
  EXPECT_EQ(g_pixelOps->BlendColor(0x1234, 0xFFFF, 7), 0x1234);  // factor 0
  UseTable(Fmt::k555);
  EXPECT_EQ(g_pixelOps->BlendColor(0, 0x7FFF, 128), (15 << 10) | (15 << 5) | 15);
  // Blending white over white stays white (no borrow between channels).
  EXPECT_EQ(g_pixelOps->BlendColor(0x7FFF, 0x7FFF, 100), 0x7FFF);
}

std::vector<uint16_t> RandomPixels(std::mt19937& rng, size_t n, Fmt f) {
  std::vector<uint16_t> v(n);
  // The generator is taken by reference, so successive calls go on along one sequence and give
  // different pixels. The 555 mask clears the top bit, which no colour channel uses in that
  // format.
  for (auto& p : v) p = static_cast<uint16_t>(rng() & (f == Fmt::k565 ? 0xFFFF : 0x7FFF));
  return v;
}

TEST(PixelOps, RunBlitLimits) {
  std::mt19937 rng(7);
  for (Fmt f : {Fmt::k565, Fmt::k555}) {
    for (int kind : {0, 1, 2}) {
      UseTable(f, kind);
      SCOPED_TRACE(testing::Message() << rendertest::Name(f) << " kind " << kind);
      // A run of 37 is nine groups of four and one pixel over, or four groups of eight and five
      // over, so the wide bodies also have to handle leftovers.
      auto src = RandomPixels(rng, 37, f), dst = RandomPixels(rng, 37, f);
      auto d = dst;
      g_pixelOps->BlitRun(d.data(), src.data(), 37, 0);
      EXPECT_EQ(d, dst);
      g_pixelOps->BlitRun(d.data(), src.data(), -4, 256);
      EXPECT_EQ(d, dst);
      // By the blend formula 248 >> 3 = 31 would still keep 1/32 of the destination. The exact
      // match shows that from 248 up the run is a plain copy.
      g_pixelOps->BlitRun(d.data(), src.data(), 37, 248);
      EXPECT_EQ(d, src);
      d = dst;
      g_pixelOps->BlitRun(d.data(), src.data(), 37, 256);
      EXPECT_EQ(d, src);
      d = dst;
      g_pixelOps->FillRun(d.data(), 0x1234, 37, -1);
      EXPECT_EQ(d, dst);
      g_pixelOps->FillRun(d.data(), 0x1234, 37, 250);
      EXPECT_EQ(d, std::vector<uint16_t>(37, 0x1234));
    }
  }
}

// The SSE2 body and the 4-pixel body compute the same per-channel formula and
// agree on every pixel; the fill bodies all agree; from 248 up and at 0 or
// below every body agrees with the portable one.
TEST(PixelOps, BodiesAgreeWhereTheyMust) {
  std::mt19937 rng(11);
  for (Fmt f : {Fmt::k565, Fmt::k555}) {
    UseTable(f);
    // UseTable has just run DetectSSE2, so the flag is current here. The three bodies are called
    // below through their own pointers, whatever BlitRun and FillRun are set to.
    if (!g_hasSSE2) GTEST_SKIP() << "no SSE2";
    PixelOps& t = *g_pixelOps;
    // The counts lie on and around multiples of 4 and 8, and the alphas run past both ends of the
    // range, so that the wide loops, the leftovers and both limits are all met.
    for (int count : {0, 1, 3, 4, 7, 8, 9, 15, 16, 31, 64, 100}) {
      for (int alpha = -2; alpha <= 258; ++alpha) {
        // The extra pixel is a guard behind the run, and it also gives src[0] a value when count
        // is 0.
        auto src = RandomPixels(rng, count + 1, f), dst = RandomPixels(rng, count + 1, f);
        auto mmx = dst, sse = dst, port = dst;
        t.BlitRunMmx(mmx.data(), src.data(), count, alpha);
        t.BlitRunSse2(sse.data(), src.data(), count, alpha);
        t.BlitRunPortable(port.data(), src.data(), count, alpha);
        ASSERT_EQ(sse, mmx) << "count " << count << " alpha " << alpha;
        // Between 1 and 247 the portable body may round differently from the wide ones, so it is
        // compared only at the limits.
        if (alpha <= 0 || alpha >= 248) {
          ASSERT_EQ(port, mmx) << "count " << count << " alpha " << alpha;
        }
        // The leftover pixels of the 4-pixel body are blended by the reference blend.
        for (int i = 0; i < (count & 3); ++i) ASSERT_EQ(mmx[i], port[i]);
        // The leftovers compared above are the first count & 3 pixels of the run, so the groups of
        // four end exactly at count, next to this guard.
        ASSERT_EQ(mmx[count], dst[count]);  // nothing past the run
        uint16_t colour = src[0];
        auto fm = dst, fs = dst, fp = dst;
        t.FillRunMmx(fm.data(), colour, count, alpha);
        t.FillRunSse2(fs.data(), colour, count, alpha);
        t.FillRunPortable(fp.data(), colour, count, alpha);
        ASSERT_EQ(fs, fm) << "count " << count << " alpha " << alpha;
        ASSERT_EQ(fp, fm) << "count " << count << " alpha " << alpha;
      }
    }
  }
}

// The 4- and 8-pixel formula stays between the two colours in every channel.
TEST(PixelOps, StepFormulaStaysBetweenTheColours) {
  UseTable(Fmt::k565);
  for (int alpha = 1; alpha < 248; alpha += 3)
    for (int s = 0; s < 64; s += 7)
      for (int d = 0; d < 64; d += 5) {
        // Both colours lie in the six green bits alone, so a borrow or carry between channels
        // cannot blur the result.
        uint16_t dst = static_cast<uint16_t>(d << 5), src = static_cast<uint16_t>(s << 5);
        uint16_t out[4] = {dst, dst, dst, dst}, in[4] = {src, src, src, src};
        // A count of 4 is exactly one step with no leftovers, so the reference blend plays no
        // part.
        g_pixelOps565.BlitRunMmx(out, in, 4, alpha);
        int g = (out[0] >> 5) & 63;
        // One unit of slack on each side allows for rounding.
        ASSERT_GE(g, std::min(s, d) - 1) << alpha << " " << s << " " << d;
        ASSERT_LE(g, std::max(s, d) + 1) << alpha << " " << s << " " << d;
      }
}

TEST(PixelOps, ConversionsOnlyOnRgb555) {
  std::vector<uint16_t> pixels = {0xFFFF, 0x07E0, 0xF800, 0x001F, 0x0020};
  auto copy = pixels;
  g_pixelOps565.ConvertPixels(copy.data(), static_cast<int>(copy.size()));
  EXPECT_EQ(copy, pixels);
  g_pixelOps555.ConvertPixels(copy.data(), static_cast<int>(copy.size()));
  // Red and green move down by one bit and green loses its lowest: 0x07E0 holds 63 in green, which
  // becomes 31, or 0x03E0. The lone low green bit of 0x0020 vanishes.
  EXPECT_EQ(copy, (std::vector<uint16_t>{0x7FFF, 0x03E0, 0x7C00, 0x001F, 0x0000}));
  // Eight bytes precede the pixels, the little-endian 32-bit values 2 and 1, matching the two
  // pixels that follow. The pixels are little-endian too: 0xFFFF and 0x07E0.
  uint8_t picture[8 + 4] = {2, 0, 0, 0, 1, 0, 0, 0, 0xFF, 0xFF, 0xE0, 0x07};
  g_pixelOps565.ConvertPicturePixels(picture);
  EXPECT_EQ(picture[8], 0xFF);
  g_pixelOps555.ConvertPicturePixels(picture);
  EXPECT_EQ(picture[8] | picture[9] << 8, 0x7FFF);
  EXPECT_EQ(picture[10] | picture[11] << 8, 0x03E0);
}

TEST(PixelOps, SelectionAndBlitterKinds) {
  // Setting the pending flag arms SelectPixelOps for one choice. The display and processor flags
  // must be set before the call, since a later change no longer moves the table.
  g_pixelOpsPending = 1;
  g_displayIsRGB565 = 0;
  g_hasMMX = true;
  g_hasSSE2 = false;
  SelectPixelOps();
  EXPECT_EQ(g_pixelOps, &g_pixelOps555);
  EXPECT_EQ(g_pixelOps->BlitRun, g_pixelOps->BlitRunMmx);
  EXPECT_EQ(g_pixelOps->FillRun, g_pixelOps->FillRunMmx);
  g_displayIsRGB565 = 1;
  SelectPixelOps();  // once only
  EXPECT_EQ(g_pixelOps, &g_pixelOps555);
  SetBlitterKind(2);  // no SSE2: nothing changes
  EXPECT_EQ(g_pixelOps->BlitRun, g_pixelOps->BlitRunMmx);
  SetBlitterKind(7);
  EXPECT_EQ(g_pixelOps->BlitRun, g_pixelOps->BlitRunMmx);
  SetBlitterKind(0);
  EXPECT_EQ(g_pixelOps->BlitRun, g_pixelOps->BlitRunPortable);
  EXPECT_EQ(g_pixelOps->FillRun, g_pixelOps->FillRunPortable);
}

TEST(PixelOps, TintedRun) {
  UseTable(Fmt::k565);
  std::vector<uint16_t> src(5, 0xFFFF), dst(5, 0);
  // With 256 as the fifth argument white takes on the tint colour, and with 0 the source arrives
  // untinted.
  g_pixelOps->BlitRunTinted(dst.data(), src.data(), 5, 256, 256, 0x001F);
  EXPECT_EQ(dst, std::vector<uint16_t>(5, 0x001F));
  dst.assign(5, 0);
  g_pixelOps->BlitRunTinted(dst.data(), src.data(), 5, 256, 0, 0x001F);
  EXPECT_EQ(dst, src);
  dst.assign(5, 0);
  // 0x10002 cut to 16 bits is 2, so only two pixels are written and the five-pixel vectors are not
  // overrun.
  g_pixelOps->BlitRunTinted(dst.data(), src.data(), 0x10000 + 2, 256, 0, 0x001F);  // count taken as 16 bits
  EXPECT_EQ(dst, (std::vector<uint16_t>{0xFFFF, 0xFFFF, 0, 0, 0}));
}

}  // namespace
