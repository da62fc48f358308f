// The four fonts of the font set, rasterised from Debian's WenQuanYi Zen Hei
// with FreeType into the ".fnt" layout (GBK), two of them antialiased
// (stored at twice the size), and "fontconfig.ini" naming them.
#include <ft2build.h>
#include FT_FREETYPE_H
#include <iconv.h>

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

// One character drawn into a width x height cell, the baseline at `baseline`.
std::vector<uint8_t> Render(FT_Face face, uint32_t ch, int width, int height, int baseline) {
  std::vector<uint8_t> ink(static_cast<size_t>(width) * height, 0);
  if (!ch || ch == 0x3000 || FT_Load_Char(face, ch, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME)) return ink;
  const FT_Bitmap& bm = face->glyph->bitmap;
  int left = face->glyph->bitmap_left, top = baseline - face->glyph->bitmap_top;
  for (unsigned r = 0; r < bm.rows; ++r)
    for (unsigned c = 0; c < bm.width; ++c) {
      int x = left + static_cast<int>(c), y = top + static_cast<int>(r);
      if (x < 0 || y < 0 || x >= width || y >= height) continue;
      if (bm.buffer[r * bm.pitch + c / 8] & (0x80 >> (c % 8))) ink[static_cast<size_t>(y) * width + x] = 1;
    }
  return ink;
}

// A GBK font whose drawn glyphs are `size` pixels high (stored twice as large
// when antialiased).
bool WriteFont(FT_Library lib, iconv_t cd, const fs::path& file, int size, bool antialiased, bool bold) {
  FT_Face face;
  if (FT_New_Face(lib, kFace, 0, &face)) return false;
  const int s = antialiased ? size * 2 : size;
  FT_Set_Pixel_Sizes(face, 0, s);
  const int baseline = s * 7 / 8;
  fontwriter::FontFile font;
  font.charset = 1;
  font.doubleWidth = s;
  font.height = s;
  auto embolden = [&](std::vector<uint8_t> ink, int w) {
    if (!bold) return ink;
    for (size_t i = ink.size(); i-- > 0;)
      if (i % w && ink[i - 1]) ink[i] = 1;
    return ink;
  };
  for (int c = 32; c < 32 + fontwriter::SingleCount(1); ++c) {
    int w = s / 2;
    font.single.push_back(fontwriter::MakeGlyph(w, s, embolden(Render(face, c < 127 ? c : 0, w, s, baseline), w)));
  }
  for (int lead = 0x81; lead <= 0xFE; ++lead)
    for (int t = 0; t < 190; ++t) {
      int trail = t < 63 ? 0x40 + t : 0x41 + t;
      // The GB2312 area (both bytes from 0xA1) is drawn; the rest of GBK's
      // block stays blank, which keeps the tool quick.
      bool gb2312 = lead >= 0xA1 && trail >= 0xA1;
      uint32_t ch = gb2312 ? GbkToUnicode(cd, static_cast<unsigned char>(lead), static_cast<unsigned char>(trail)) : 0;
      font.doubles.push_back(fontwriter::PackBits(s, s, embolden(Render(face, ch, s, s, baseline), s)));
    }
  FT_Done_Face(face);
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
