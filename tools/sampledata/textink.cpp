/*
 * Turns a short GBK string into a one-bit word picture and builds a bordered sprite face around
 * it. The text goes through iconv to UTF-32 and then FreeType, giving one byte per pixel, row by
 * row. The face builder centres that mask and paints each pixel from it; an empty mask, from a
 * failed conversion or font load or from empty text, yields a default frame.
 */
#include "tools/sampledata/TextInk.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <iconv.h>

#include <algorithm>

namespace sampledata {

std::vector<uint8_t> TextInk(const std::string& gbk, int pixels, int* width, int* height) {
  *width = *height = 0;
  // A GBK character takes at least one byte, so one slot per input byte is enough.
  std::vector<uint32_t> chars(gbk.size() + 1, 0);
  iconv_t cd = iconv_open("UTF-32LE", "GBK");
  if (cd == reinterpret_cast<iconv_t>(-1)) return {};
  std::string in = gbk;
  char* ip = in.data();
  char* op = reinterpret_cast<char*>(chars.data());
  size_t il = in.size(), ol = chars.size() * sizeof(uint32_t);
  const bool converted = iconv(cd, &ip, &il, &op, &ol) != static_cast<size_t>(-1);
  iconv_close(cd);
  if (!converted) return {};
  // ol holds the unused bytes: two double-byte characters fill 8 of 20, leaving 12, so two slots
  // remain.
  chars.resize((chars.size() * sizeof(uint32_t) - ol) / sizeof(uint32_t));

  FT_Library lib;
  if (FT_Init_FreeType(&lib)) return {};
  FT_Face face;
  if (FT_New_Face(lib, "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc", 0, &face)) {
    FT_Done_FreeType(lib);
    return {};
  }
  FT_Set_Pixel_Sizes(face, 0, pixels);
  // FreeType metrics are in 1/64 pixel; adding 63 rounds up. The descender is negative, hence its
  // sign flip below.
  const int ascent = static_cast<int>((face->size->metrics.ascender + 63) >> 6);
  const int h = ascent + static_cast<int>((-face->size->metrics.descender + 63) >> 6);
  int w = 0;
  for (uint32_t c : chars)
    if (!FT_Load_Char(face, c, FT_LOAD_DEFAULT)) w += static_cast<int>((face->glyph->advance.x + 32) >> 6);
  std::vector<uint8_t> ink(static_cast<size_t>(w) * h, 0);
  int pen = 0;
  for (uint32_t c : chars) {
    if (FT_Load_Char(face, c, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME | FT_LOAD_FORCE_AUTOHINT)) continue;
    const FT_Bitmap& bm = face->glyph->bitmap;
    for (unsigned r = 0; r < bm.rows; ++r)
      for (unsigned col = 0; col < bm.width; ++col) {
        int x = pen + face->glyph->bitmap_left + static_cast<int>(col);
        int y = ascent - face->glyph->bitmap_top + static_cast<int>(r);
        // A glyph may reach outside the measured box, for instance with a negative left bearing.
        if (x < 0 || y < 0 || x >= w || y >= h) continue;
        // Mono bitmaps pack eight pixels per byte, leftmost in the high bit: column 10 is byte 1,
        // mask 0x20.
        if (bm.buffer[r * bm.pitch + col / 8] & (0x80 >> (col % 8))) ink[static_cast<size_t>(y) * w + x] = 1;
      }
    pen += static_cast<int>((face->glyph->advance.x + 32) >> 6);
  }
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
  *width = w, *height = h;
  return ink;
}

spritewriter::Frame WordFace(const std::string& gbk, int w, int h, uint16_t face, uint16_t border, uint16_t ink) {
  int tw = 0, th = 0;
  const std::vector<uint8_t> word = TextInk(gbk, 12, &tw, &th);
  if (word.empty()) return {};
  const int ox = (w - tw) / 2, oy = (h - th) / 2;
  auto inked = [&](int x, int y) {
    x -= ox, y -= oy;
    return x >= 0 && y >= 0 && x < tw && y < th && word[static_cast<size_t>(y) * tw + x];
  };
  std::vector<uint16_t> px(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const bool edge = x == 0 || y == 0 || x == w - 1 || y == h - 1;
      // The shadow falls one pixel right, down and diagonally from the ink.
      const bool shade = !inked(x, y) && (inked(x - 1, y - 1) || inked(x - 1, y) || inked(x, y - 1));
      px[static_cast<size_t>(y) * w + x] = edge ? border : inked(x, y) ? ink : shade ? spritewriter::Rgb565(16, 12, 8) : face;
    }
  return spritewriter::FrameFromPicture(w, h, px, 0xF81F, 0, 0);
}

}  // namespace sampledata
