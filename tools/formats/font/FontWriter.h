// Bitmap fonts (".fnt"), written from the file layout: a 16-byte header
// (charset kind at 3, the double-byte block's offset at 8, the double-byte
// width and the height at 12 and 14), the offsets of the single-byte glyph
// records from character 32 on, the records {w, h, rows}, then the
// double-byte glyphs in glyph-index order. Bit 0 of a byte is the leftmost
// pixel.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace fontwriter {

struct Glyph {
  int width = 0, height = 0;
  std::vector<uint8_t> bits;  // height rows of (width + 7) / 8 bytes
};

struct FontFile {
  int charset = 1;
  int doubleWidth = 0, height = 0;
  std::vector<Glyph> single;                 // characters 32, 33, ...; missing ones are 0 x 0
  std::vector<std::vector<uint8_t>> doubles;  // each height rows of (doubleWidth + 7) / 8 bytes
};

// How many single-byte records a charset kind has.
int SingleCount(int charset);
// Packs row-major ink values (non-zero = ink) into rows of bits.
std::vector<uint8_t> PackBits(int width, int height, const std::vector<uint8_t>& ink);
Glyph MakeGlyph(int width, int height, const std::vector<uint8_t>& ink);

std::vector<uint8_t> Encode(const FontFile& font);
bool WriteFile(const std::string& path, const FontFile& font);

}  // namespace fontwriter
