// The four fonts of the font set, rasterised from Debian's WenQuanYi Zen Hei
// with FreeType into the ".fnt" layout (GBK), two of them antialiased
// (stored at twice the size), and "fontconfig.ini" naming them.
#include <ft2build.h>
#include FT_FREETYPE_H
#include <iconv.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/formats/font/FontWriter.h"
#include "tools/sampledata/sampledata.h"

namespace fs = std::filesystem;

namespace sampledata {
namespace {

constexpr const char* kFace = "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc";

// The Unicode character of a GBK code, 0 when it has none.
uint32_t GbkToUnicode(iconv_t cd, unsigned char lead, unsigned char trail) {
  char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
  uint32_t out = 0;
  char* ip = in;
  char* op = reinterpret_cast<char*>(&out);
  size_t il = lead < 0x80 ? 1 : 2, ol = sizeof out;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (iconv(cd, &ip, &il, &op, &ol) == static_cast<size_t>(-1)) return 0;
  return out;
}

// One character as FreeType draws it: its ink box (left and top from the
// pen and the baseline), one byte per pixel, and its advance.
struct Shape {
  int left = 0, top = 0, width = 0, rows = 0, advance = 0;
  std::vector<uint8_t> ink;
};

// A bold shape is the plain one drawn again one pixel to the right.
Shape Load(FT_Face face, uint32_t ch, bool bold) {
  Shape s;
  if (!ch || FT_Load_Char(face, ch, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME | FT_LOAD_FORCE_AUTOHINT)) return s;
  const FT_GlyphSlot g = face->glyph;
  const FT_Bitmap& bm = g->bitmap;
  s.advance = static_cast<int>((g->advance.x + 32) >> 6);
  s.left = g->bitmap_left;
  s.top = g->bitmap_top;
  s.rows = static_cast<int>(bm.rows);
  s.width = static_cast<int>(bm.width) + (bold && bm.width ? 1 : 0);
  if (bold) ++s.advance;
  s.ink.assign(static_cast<size_t>(s.width) * s.rows, 0);
  for (unsigned r = 0; r < bm.rows; ++r)
    for (unsigned c = 0; c < bm.width; ++c)
      if (bm.buffer[r * bm.pitch + c / 8] & (0x80 >> (c % 8))) {
        s.ink[r * s.width + c] = 1;
        if (bold) s.ink[r * s.width + c + 1] = 1;
      }
  if (!s.width || !s.rows) s.width = s.rows = 0;
  return s;
}

// The shape in a width x height cell: its left edge `shift` pixels right of
// where FreeType puts it, the baseline at `baseline`.
std::vector<uint8_t> Place(const Shape& s, int shift, int width, int height, int baseline) {
  std::vector<uint8_t> cell(static_cast<size_t>(width) * height, 0);
  for (int r = 0; r < s.rows; ++r)
    for (int c = 0; c < s.width; ++c) {
      int x = s.left + shift + c, y = baseline - s.top + r;
      if (x < 0 || y < 0 || x >= width || y >= height) continue;
      if (s.ink[static_cast<size_t>(r) * s.width + c]) cell[static_cast<size_t>(y) * width + x] = 1;
    }
  return cell;
}

int RoundUp(int v, bool even) { return even && (v & 1) ? v + 1 : v; }

// A GBK font whose glyphs are drawn from FreeType at `size` pixels (stored
// twice as large when antialiased). The cell's height holds the highest and
// the lowest ink of every glyph; each single-byte glyph is as wide as its
// advance or its ink, whichever reaches further, and the double-byte width
// is the widest of the double-byte glyphs: no glyph loses a column.
bool WriteFont(FT_Library lib, iconv_t cd, const fs::path& file, int size, bool antialiased, bool bold) {
  FT_Face face;
  if (FT_New_Face(lib, kFace, 0, &face)) return false;
  const int s = antialiased ? size * 2 : size;
  FT_Set_Pixel_Sizes(face, 0, s);
  std::vector<Shape> singles;
  for (int c = 32; c < 32 + fontwriter::SingleCount(1); ++c) {
    singles.push_back(Load(face, c < 127 ? c : 0, bold));
    if (c >= 127) singles.back().advance = s / 2;  // no character: a blank half cell
  }
  std::vector<Shape> doubles;
  for (int lead = 0x81; lead <= 0xFE; ++lead)
    for (int t = 0; t < 190; ++t) {
      int trail = t < 63 ? 0x40 + t : 0x41 + t;
      // The GB2312 area (both bytes from 0xA1) is drawn; the rest of GBK's
      // block stays blank, which keeps the tool quick.
      bool gb2312 = lead >= 0xA1 && trail >= 0xA1;
      uint32_t ch = gb2312 ? GbkToUnicode(cd, static_cast<unsigned char>(lead), static_cast<unsigned char>(trail)) : 0;
      doubles.push_back(ch == 0x3000 ? Shape() : Load(face, ch, bold));
    }
  FT_Done_Face(face);

  // A shape whose ink starts left of the pen moves right by as much.
  auto shift = [](const Shape& g) { return std::max(0, -g.left); };
  auto reach = [&](const Shape& g) { return g.rows ? shift(g) + g.left + g.width : 0; };
  int ascent = 0, descent = 0;
  for (const std::vector<Shape>* set : {&singles, &doubles})
    for (const Shape& g : *set) {
      if (!g.rows) continue;
      ascent = std::max(ascent, g.top);
      descent = std::max(descent, g.rows - g.top);
    }
  int doubleWidth = s;
  for (const Shape& g : doubles) doubleWidth = std::max({doubleWidth, g.advance, reach(g)});
  doubleWidth = RoundUp(doubleWidth, antialiased);
  const int height = RoundUp(std::max(s, ascent + descent), antialiased);
  const int baseline = ascent;

  fontwriter::FontFile font;
  font.charset = 1;
  font.doubleWidth = doubleWidth;
  font.height = height;
  for (const Shape& g : singles) {
    const int w = RoundUp(std::max(g.advance, reach(g)), antialiased);
    font.single.push_back(fontwriter::MakeGlyph(w, height, Place(g, shift(g), w, height, baseline)));
  }
  for (const Shape& g : doubles)
    font.doubles.push_back(fontwriter::PackBits(doubleWidth, height, Place(g, shift(g), doubleWidth, height, baseline)));
  return fontwriter::WriteFile(file.string(), font);
}

}  // namespace

bool WriteFonts(const fs::path& root) {
  FT_Library lib;
  if (FT_Init_FreeType(&lib)) return false;
  iconv_t cd = iconv_open("UTF-32LE", "GBK");
  bool ok = cd != reinterpret_cast<iconv_t>(-1);
  ok = ok && WriteFont(lib, cd, root / "small.fnt", 12, false, false);
  ok = ok && WriteFont(lib, cd, root / "smallb.fnt", 12, false, true);
  ok = ok && WriteFont(lib, cd, root / "middle.fnt", 14, true, false);
  ok = ok && WriteFont(lib, cd, root / "BigFont.fnt", 16, true, false);
  ok = ok && WriteFont(lib, cd, root / "esmall.fnt", 12, false, false);  // the HUD's font
  if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
  FT_Done_FreeType(lib);
  WriteText(root, "fontconfig.ini",
            "[SmallFont]\r\nPath=small.fnt\r\n"
            "[MiddleFont]\r\nPath=smallb.fnt\r\n"
            "[MiddleExFont]\r\nPath=middle.fnt\r\nAntialiased=1\r\n"
            "[BigFont]\r\nPath=BigFont.fnt\r\nAntialiased=1\r\n");
  return ok;
}

}  // namespace sampledata
