// Fonts and formatted text: the glyph index of every charset, the inline
// codes with lengths that lie, wrapping, antialiased glyphs, damaged files
// and the font set read from "fontconfig.ini".
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "client/src/core/FileSystem.h"
#include "client/src/data/DataServices.h"
#include "client/src/data/GameConfig.h"
#include "client/src/render/Font.h"
#include "tests/render/RenderFixture.h"
#include "tests/support/TempDir.h"
#include "tools/formats/font/FontWriter.h"

using rendertest::Fmt;
using rendertest::Screen;
using rendertest::UseTable;

namespace {

constexpr int kSingleW = 3, kH = 8, kW = 8;

// Single-byte glyphs are solid 3 x 8 blocks; double-byte glyph i shows the
// bits of i + 1 in its first two rows (low byte, then high byte), so a drawn
// glyph tells its index.
fontwriter::FontFile TestFontFile(int charset, int doubleCount, int singleWidth = kSingleW, int height = kH,
                                  int doubleWidth = kW) {
  fontwriter::FontFile f;
  f.charset = charset;
  f.doubleWidth = doubleWidth;
  f.height = height;
  for (int i = 0; i < fontwriter::SingleCount(charset); ++i)
    f.single.push_back(fontwriter::MakeGlyph(singleWidth, height, std::vector<uint8_t>(singleWidth * height, 1)));
  for (int i = 0; i < doubleCount; ++i) {
    std::vector<uint8_t> ink(doubleWidth * height, 0);
    for (int b = 0; b < 8 && b < doubleWidth; ++b) {
      ink[b] = ((i + 1) >> b) & 1;
      if (height > 1) ink[doubleWidth + b] = ((i + 1) >> (8 + b)) & 1;
    }
    f.doubles.push_back(fontwriter::PackBits(doubleWidth, height, ink));
  }
  return f;
}

Font* MakeFont(const fontwriter::FontFile& file, bool antialiased = false) {
  std::vector<uint8_t> bytes = fontwriter::Encode(file);
  Font* font = LoadFontFromMemory(bytes.data(), bytes.size());
  if (font) font->antialiased = antialiased ? 1 : 0;
  return font;
}

// The index shown by a double-byte glyph drawn at x, y (-1: nothing drawn).
int GlyphAt(const Screen& s, int x, int y) {
  int v = 0;
  bool any = false;
  for (int b = 0; b < 8; ++b) {
    if (s.At(x + b, y)) v |= 1 << b, any = true;
    if (s.At(x + b, y + 1)) v |= 1 << (8 + b), any = true;
  }
  return any ? v - 1 : -1;
}

std::string g_object;  // what the object callback received, with its pen x

int InkCount(const Screen& s) {
  int n = 0;
  for (int y = 0; y < s.bitmap()->height; ++y)
    for (uint16_t p : s.Row(y)) n += p != 0;
  return n;
}

class FontTest : public testing::Test {
 protected:
  void SetUp() override { UseTable(Fmt::k565); }
};

TEST_F(FontTest, DoubleByteGlyphIndexOfEveryCharset) {
  struct Case {
    int charset, lead, trail, index;
  } cases[] = {
      {1, 0x81, 0x40, 0},   {1, 0x81, 0x80, 63},  {1, 0x81, 0x7E, 62}, {1, 0x82, 0x40, 190},
      {1, 0x80, 0x40, -1},  {1, 0xFF, 0x40, -1},  {1, 0x81, 0x00, 192},  // a zero trail wraps in 8 bits
      {2, 0xA1, 0x40, 0},   {2, 0xA1, 0xA1, 63},  {2, 0xA2, 0x40, 157}, {2, 0xA0, 0x40, -1}, {2, 0xFA, 0x40, -1},
      {3, 0x81, 0x40, 0},   {3, 0x9F, 0x41, 30 * 189 + 1}, {3, 0xE0, 0x40, 31 * 189}, {3, 0xA0, 0x40, -1},
      {3, 0xFD, 0x40, -1},  {4, 0x88, 0x40, 0},   {4, 0x89, 0xA1, 157 + 63}, {4, 0x87, 0x40, -1},
      {0, 0x81, 0x40, -1},  {7, 0x81, 0x40, -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DoubleGlyphIndex(c.charset, c.lead, c.trail), c.index)
        << "charset " << c.charset << " lead " << std::hex << c.lead << " trail " << c.trail;
}

// The text cases: what is drawn where, and the height returned.
TEST_F(FontTest, InlineCodesAndDoubleByteTextAsATable) {
  struct Case {
    const char* name;
    std::string text;
    int charset;
    // Expected: glyph indexes (or -2 for a single-byte block) at pen x 0, 8, 16 ...
    std::vector<int> cells;
  };
  auto word = [](int v) {
    int w = (v << 1) | 0x8001;
    return std::string{static_cast<char>(w & 0xFF), static_cast<char>(w >> 8)};
  };
  std::string object3 = std::string("\x05") + "\x07" + word(3) + word(0) + "\xF0" + "xyz";
  ASSERT_EQ(object3.size(), 10u);
  Case cases[] = {
      {"GBK 81 40 is glyph 0, 81 80 glyph 63", "\x81\x40\x81\x80", 1, {0, 63}},
      {"a lead byte at the end draws with a zero trail", "\x81", 1, {192}},
      {"hidden data is skipped", "\x03" + word(2) + "\x81\x40" + "\x81\x41", 1, {1}},
      {"a hidden length past the end stops there", "\x81\x41" + std::string("\x03") + word(100) + "\x81\x40", 1, {1}},
      {"an object length past the end stops there",
       "\x81\x41" + std::string("\x05\x07") + word(50) + word(0) + "\xF0" + "\x81\x40", 1, {1}},
      {"a cut object header stops the text", "\x81\x41" + std::string("\x05\x07\x81"), 1, {1}},
      {"an object of 3 bytes takes 10 bytes and no room", object3 + "\x81\x42", 1, {2}},
      {"0x02 skips its byte", std::string("\x02\x81") + "\x81\x43", 1, {3}},
      {"charset 3 skips 0xA0..0xDF", "\xB0\x81\x44", 3, {4}},
      {"charset 3 has leads below 0xA0", "\x81\x45", 3, {5}},
      {"Big5 leads start at 0xA1", "\xA1\x46", 2, {6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Screen screen(64, 16);
    Font* font = MakeFont(TestFontFile(c.charset, 300));
    ASSERT_NE(font, nullptr);
    g_object.clear();
    font->objectCallback = [](int x, int y, int value, const char* text) {
      EXPECT_EQ(value, 7);
      g_object = std::to_string(x) + ":" + text;
    };
    EXPECT_EQ(DrawText(font, 0, 0, 0, "%s", c.text.c_str()), kH);
    for (size_t i = 0; i < c.cells.size(); ++i) EXPECT_EQ(GlyphAt(screen, 8 * static_cast<int>(i), 0), c.cells[i]);
    EXPECT_EQ(GlyphAt(screen, 8 * static_cast<int>(c.cells.size()), 0), -1) << "nothing after";
    if (c.text[0] == '\x05') { EXPECT_EQ(g_object, "0:xyz"); }
    if (c.text.size() > 3 && c.text[2] == '\x05' && c.text.size() > 9) { EXPECT_EQ(g_object, "8:\x81\x40") << "cut at the end"; }
    FreeFont(font);
  }
}

TEST_F(FontTest, WrappingLinesAndHeights) {
  Font* font = MakeFont(TestFontFile(1, 4));
  font->lineSpace = 2;
  const int lh = kH + 2;
  Screen screen(200, 64);
  EXPECT_EQ(FontLineHeight(font), lh);
  EXPECT_EQ(DrawText(font, 0, 0, 0, "A\nB\nC"), 3 * lh) << "width 0: three lines";
  EXPECT_EQ(DrawText(font, 0, 0, 0, "%s", std::string(60, 'x').c_str()), lh) << "width 0 never wraps";
  EXPECT_EQ(MeasureTextHeight(font, 0, "%s", std::string(60, 'x').c_str()), lh);
  // 3-pixel glyphs in 7 pixels: two a line.
  EXPECT_EQ(MeasureTextHeight(font, 7, "xxxxx"), 3 * lh);
  EXPECT_EQ(DrawTextBlock(font, 0, 7, 0, "xxxxx"), 2 * lh) << "the block returns the last line's top";
  EXPECT_EQ(DrawTextBlock(font, 0, 7, 0, "xx"), 0);
  // A glyph wider than the whole width moves down even from the line start.
  EXPECT_EQ(MeasureTextHeight(font, 2, "x"), 2 * lh);
  int x = 5, y = 1;
  EXPECT_EQ(MeasureTextEnd(font, &x, &y, 7, "xxx"), lh);
  EXPECT_EQ(x, 5 + 3);
  EXPECT_EQ(y, 1 + lh);
  EXPECT_EQ(MeasureTextWidth(font, "xx\nxxxx\nx"), 12);
  // Line return only when the flag is set.
  EXPECT_EQ(MeasureTextHeight(font, 0, "a\\nb"), lh);
  font->lineReturn = 1;
  EXPECT_EQ(MeasureTextHeight(font, 0, "a\\nb"), 2 * lh);
  FreeFont(font);
  EXPECT_EQ(DrawText(nullptr, 0, 0, 0, "x"), 0);
}

TEST_F(FontTest, AColourCodeDrawsRedAndLeavesTheFontRed) {
  Screen screen(32, 16);
  Font* font = MakeFont(TestFontFile(1, 4));
  DrawText(font, 0, 0, 0, "\x01(255,0,0)x");
  EXPECT_EQ(screen.At(0, 0), MakeColor(255, 0, 0));
  EXPECT_EQ(font->color, MakeColor(255, 0, 0));
  // Fewer than three numbers: only the code byte goes, the rest is text.
  Font::SetColor(font, 0, 255, 0);
  EXPECT_EQ(MeasureTextWidth(font, "\x01(1,2)"), 5 * kSingleW);
  DrawText(font, 0, 0, 0, "\x01(1,2)");
  EXPECT_EQ(font->color, MakeColor(0, 255, 0));
  // The width measure leaves the colour alone; the layout measures set it.
  MeasureTextWidth(font, "\x01(0,0,255)x");
  EXPECT_EQ(font->color, MakeColor(0, 255, 0));
  MeasureTextHeight(font, 0, "\x01(0,0,255)x");
  EXPECT_EQ(font->color, MakeColor(0, 0, 255));
  FreeFont(font);
}

TEST_F(FontTest, AnAntialiasedGlyphStored20WideAdvances10Everywhere) {
  Font* font = MakeFont(TestFontFile(1, 4, 20, 16, 16), true);
  Screen screen(64, 32);
  EXPECT_EQ(DrawGlyph(font, 'x', 0, 0), 10);
  EXPECT_EQ(MeasureTextWidth(font, "xx"), 20);
  int x = 0, y = 0;
  MeasureTextEnd(font, &x, &y, 0, "xx");
  EXPECT_EQ(x, 20);
  EXPECT_EQ(MeasureTextHeight(font, 25, "xxx"), 2 * 8) << "two 10-pixel glyphs a line of 25";
  EXPECT_EQ(DrawText(font, 0, 0, 25, "xxx"), 2 * 8);
  // A full 2 x 2 block of ink draws at full alpha; the glyph covers 10 x 8.
  EXPECT_EQ(screen.At(0, 0), font->color);
  EXPECT_EQ(screen.At(9, 7), font->color);
  EXPECT_EQ(screen.At(0, 8), font->color) << "the third glyph on the second line";
  EXPECT_EQ(screen.At(10, 8), 0);
  FreeFont(font);

  // One ink bit of four blends at half alpha.
  fontwriter::FontFile f = TestFontFile(1, 0, 2, 2, 2);
  f.single['y' - 32] = fontwriter::MakeGlyph(2, 2, {1, 0, 0, 0});
  Font* thin = MakeFont(f, true);
  Screen s2(4, 4);
  DrawGlyph(thin, 'y', 0, 0);
  EXPECT_EQ(s2.At(0, 0), g_pixelOps->BlendColor(0, thin->color, 255 * 2 / 4));
  FreeFont(thin);
}

TEST_F(FontTest, ShadowOutlineClipAndIcons) {
  Font* font = MakeFont(TestFontFile(1, 4, 1, 1, 8));
  Font::SetEdgeColor(font, 0, 0, 255);
  Screen screen(8, 8);
  font->shadow = 1;
  DrawGlyph(font, 'x', 2, 2);
  EXPECT_EQ(screen.At(2, 2), font->color);
  EXPECT_EQ(screen.At(3, 4), font->edgeColor);
  EXPECT_EQ(screen.At(4, 3), font->edgeColor);
  EXPECT_EQ(screen.At(4, 4), font->edgeColor);
  font->shadow = 0;
  font->outline = 1;
  Screen s2(8, 8);
  DrawGlyph(font, 'x', 2, 2);
  EXPECT_EQ(InkCount(s2), 5);
  EXPECT_EQ(s2.At(1, 2), font->edgeColor);
  EXPECT_EQ(s2.At(2, 1), font->edgeColor);
  // Drawn outside the clip rectangle: nothing, and no write past the buffer.
  Screen s3(8, 8);
  SetClipRect(0, 0, 3, 3);
  DrawText(font, -5, -5, 0, "xxxxxxxxxxxxxxxxxxxxxxxxxx");
  DrawText(font, 6, 6, 0, "xxxxxxxxxxxxxxxxx");
  EXPECT_EQ(InkCount(s3), 0);
  font->outline = 0;

  // Icons: the callback draws and moves the pen; measuring asks the width.
  Screen s4(64, 8);
  font->iconCallback = [](int x, int y, int id) { return id; };
  font->iconWidth = 17;
  int x = 0, y = 0;
  MeasureTextEnd(font, &x, &y, 0, "\x04\x05x");
  EXPECT_EQ(x, 17 + 1);
  EXPECT_EQ(MeasureTextWidth(font, "\x04\x05x"), 18);
  DrawText(font, 0, 0, 0, "\x04\x05x");
  EXPECT_EQ(s4.At(5, 0), font->color);
  FreeFont(font);
}

// The drawing of a glyph as a plain bitmap walk: every stored bit looked at,
// the shadow or outline drawn as whole passes of the glyph in the edge
// colour before the ink, each pixel clipped on its own. The font's drawing
// must leave exactly these pixels.
void ReferenceBitmap(const Font* font, const uint8_t* bits, int w, int h, int x, int y, uint16_t colour) {
  const int stride = (w + 7) / 8;
  auto put = [&](int px, int py, int alpha) {
    if (px < g_clipRect.left || px > g_clipRect.right || py < g_clipRect.top || py > g_clipRect.bottom || alpha <= 0)
      return;
    uint16_t* p = &g_backBuffer->rows[py][px];
    *p = alpha >= 248 ? colour : g_pixelOps->BlendColor(*p, colour, alpha);
  };
  if (!font->antialiased) {
    for (int r = 0; r < h; ++r)
      for (int c = 0; c < w; ++c)
        if (bits[r * stride + c / 8] & (1 << (c % 8))) put(x + c, y + r, font->alpha);
    return;
  }
  for (int r = 0; r < h / 2; ++r)
    for (int c = 0; c < w / 2; ++c) {
      auto bit = [&](int row, int col) { return (bits[row * stride + col / 8] >> (col % 8)) & 1; };
      int ink = bit(2 * r, 2 * c) + bit(2 * r, 2 * c + 1) + bit(2 * r + 1, 2 * c) + bit(2 * r + 1, 2 * c + 1);
      if (ink) put(x + c, y + r, font->alpha * (ink + 1 < 4 ? ink + 1 : 4) / 4);
    }
}

void ReferenceGlyph(const Font* font, const uint8_t* bits, int w, int h, int x, int y) {
  if (font->shadow == 1) {
    for (auto [dx, dy] : {std::pair{1, 2}, {2, 1}, {2, 2}}) ReferenceBitmap(font, bits, w, h, x + dx, y + dy, font->edgeColor);
  } else if (font->outline) {
    for (auto [dx, dy] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}})
      ReferenceBitmap(font, bits, w, h, x + dx, y + dy, font->edgeColor);
  }
  ReferenceBitmap(font, bits, w, h, x, y, font->color);
}

TEST_F(FontTest, CachedGlyphFormsLeaveThePixelsOfThePlainBitmapWalk) {
  // Random glyphs of odd and even sizes over a patterned background, drawn
  // close enough to overlap, in every form, at solid and blending alphas,
  // with the clip rectangle cutting through them.
  uint32_t seed = 12345;
  auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
  for (bool antialiased : {false, true}) {
    const int w = antialiased ? 22 : 11, h = antialiased ? 18 : 9;
    fontwriter::FontFile f = TestFontFile(1, 0, 3, h, 16);
    std::vector<std::vector<uint8_t>> inks;
    for (char c : std::string("abcd")) {
      std::vector<uint8_t> ink(w * h);
      for (uint8_t& b : ink) b = next() % 3 != 0;
      f.single[c - 32] = fontwriter::MakeGlyph(w, h, ink);
    }
    Font* font = MakeFont(f, antialiased);
    ASSERT_NE(font, nullptr);
    Font::SetColor(font, 250, 220, 40);
    Font::SetEdgeColor(font, 10, 20, 200);
    struct Case {
      int shadow, outline, alpha;
    };
    for (Case c : {Case{0, 0, 255}, {1, 0, 255}, {0, 1, 255}, {0, 1, 250}, {0, 1, 200}, {1, 0, 120}, {0, 0, 0}}) {
      for (int clipped = 0; clipped < 2; ++clipped) {
        std::vector<uint16_t> expected, actual;
        for (int pass = 0; pass < 2; ++pass) {
          Screen screen(48, 32);
          for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 48; ++x) screen.bitmap()->rows[y][x] = static_cast<uint16_t>((x * 37 + y * 101) * 577);
          if (clipped) SetClipRect(5, 4, 30, 20);
          font->shadow = static_cast<uint8_t>(c.shadow);
          font->outline = static_cast<uint8_t>(c.outline);
          font->alpha = c.alpha;
          int x = 2;
          for (char ch : std::string("abcdab")) {
            const uint8_t* bits = font->singleGlyphs[ch - 32] + 4;
            if (pass == 0) ReferenceGlyph(font, bits, w, h, x, 3);
            else DrawGlyph(font, ch, x, 3);
            x += (antialiased ? w / 2 : w) - 2;  // neighbours overlap
          }
          std::vector<uint16_t>& out = pass == 0 ? expected : actual;
          for (int y = 0; y < 32; ++y) {
            std::vector<uint16_t> row = screen.Row(y);
            out.insert(out.end(), row.begin(), row.end());
          }
        }
        EXPECT_EQ(actual, expected) << "antialiased " << antialiased << " shadow " << c.shadow << " outline "
                                    << c.outline << " alpha " << c.alpha << " clipped " << clipped;
      }
    }
    FreeFont(font);
  }
}

TEST_F(FontTest, LongTextsAreCutNotOverrun) {
  Font* font = MakeFont(TestFontFile(1, 4, 1, 1, 8));
  std::string big(20000, 'x');
  EXPECT_EQ(MeasureTextWidth(font, "%s", big.c_str()), 10239);
  // Outside text holding format directives is only ever an argument.
  EXPECT_EQ(MeasureTextWidth(font, "%s", "%s%n%x"), 6);
  FreeFont(font);
}

TEST_F(FontTest, DamagedFilesAreRefused) {
  std::vector<uint8_t> good = fontwriter::Encode(TestFontFile(1, 2));
  Font* ok = LoadFontFromMemory(good.data(), good.size());
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(ok->doubleCount, 2);
  FreeFont(ok);
  // Cut inside the offset table, inside a glyph record, inside the double block.
  for (size_t size : {size_t{10}, size_t{16 + 4 * 50}, size_t{16 + 4 * 96 + 3}, good.size() - 1}) {
    Font* f = LoadFontFromMemory(good.data(), size);
    if (size == good.size() - 1) {
      ASSERT_NE(f, nullptr) << "a short double block only holds fewer glyphs";
      EXPECT_EQ(f->doubleCount, 1);
      Screen screen(32, 16);
      DrawText(f, 0, 0, 0, "\x81\x41");  // glyph 1 is not in the file: nothing
      EXPECT_EQ(InkCount(screen), 0);
      FreeFont(f);
    } else {
      EXPECT_EQ(f, nullptr) << size;
    }
  }
  std::vector<uint8_t> bad = good;
  bad[16] = 0xFF, bad[17] = 0xFF, bad[18] = 0xFF, bad[19] = 0x7F;  // the first glyph's offset
  EXPECT_EQ(LoadFontFromMemory(bad.data(), bad.size()), nullptr);
  bad = good;
  bad[8] = 0xFF, bad[9] = 0xFF, bad[10] = 0xFF, bad[11] = 0x7F;  // the double block's offset
  EXPECT_EQ(LoadFontFromMemory(bad.data(), bad.size()), nullptr);
}

TEST_F(FontTest, TheFontConfigReadsFontconfigIni) {
  testsupport::TempDir dir;
  InitFileSystem();
  ASSERT_TRUE(fontwriter::WriteFile("small.fnt", TestFontFile(1, 1)));
  ASSERT_TRUE(fontwriter::WriteFile("mid.fnt", TestFontFile(1, 1)));
  dir.Write("fontconfig.ini",
            "[SmallFont]\n"
            "[MiddleFont]\nPath=mid.fnt\nAntialiased=2\nLineSpace=5\nEnableLineReturn=0\n"
            "[BigFont]\nPath=missing.fnt\n");
  UseRendererFonts();
  {
    FontConfig set;
    set.Load("fontconfig.ini");
    Font* fonts[4] = {set.Get(0), set.Get(1), set.Get(2), set.Get(3)};
    ASSERT_NE(fonts[0], nullptr);
    EXPECT_EQ(fonts[0]->antialiased, 0);
    EXPECT_EQ(fonts[0]->lineSpace, 3);
    EXPECT_EQ(fonts[0]->lineReturn, 0);
    ASSERT_NE(fonts[1], nullptr);
    EXPECT_EQ(fonts[1]->antialiased, 1);
    EXPECT_EQ(fonts[1]->lineSpace, 5);
    EXPECT_EQ(fonts[1]->lineReturn, 0);
    EXPECT_EQ(fonts[2], nullptr) << "no section";
    EXPECT_EQ(fonts[3], nullptr) << "missing file";
    GetDataServices().publishFonts(fonts);
    EXPECT_EQ(g_middleFont, fonts[1]);
    EXPECT_EQ(g_defaultTextColor, MakeColor(219, 201, 141));
    SetGlobalFonts(nullptr, nullptr, nullptr, nullptr);
  }
  GetDataServices() = DataServices{};
  ShutdownFileSystem();
}

}  // namespace
