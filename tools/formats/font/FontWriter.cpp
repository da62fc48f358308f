/*
 * Turns a font description into file bytes and saves them. Encode reserves a zeroed header and
 * offset table, then appends the glyph records, so each offset is simply the output size at that
 * moment. Glyph bits must already be packed, which MakeGlyph does through PackBits.
 */
#include "tools/formats/font/FontWriter.h"

#include <cstdio>

namespace fontwriter {

namespace {
void Put16(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  out[at] = v & 0xFF;
  out[at + 1] = (v >> 8) & 0xFF;
}
void Put32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = (v >> (8 * i)) & 0xFF;
}
}  // namespace

int SingleCount(int charset) {
  switch (charset) {
    case 0: return 224;
    case 1: case 2: case 4: return 96;
    case 3: return 192;
    default: return 97;
  }
}

// Each row starts on a byte boundary: at width 10 a row takes 2 bytes and x = 9 sets bit 1 of the
// second. ink must hold width * height values.
std::vector<uint8_t> PackBits(int width, int height, const std::vector<uint8_t>& ink) {
  const int stride = (width + 7) / 8;
  std::vector<uint8_t> bits(static_cast<size_t>(stride) * height, 0);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (ink[static_cast<size_t>(y) * width + x]) bits[static_cast<size_t>(y) * stride + x / 8] |= 1 << (x % 8);
  return bits;
}

Glyph MakeGlyph(int width, int height, const std::vector<uint8_t>& ink) {
  return Glyph{width, height, PackBits(width, height, ink)};
}

std::vector<uint8_t> Encode(const FontFile& font) {
  const int k = SingleCount(font.charset);
  std::vector<uint8_t> out(16 + 4 * static_cast<size_t>(k), 0);
  out[0] = 'F', out[1] = 'N', out[2] = 'T';
  out[3] = static_cast<uint8_t>(font.charset);
  Put16(out, 12, static_cast<uint32_t>(font.doubleWidth));
  Put16(out, 14, static_cast<uint32_t>(font.height));
  for (int i = 0; i < k; ++i) {
    // The table has k entries whatever the font holds, so a missing glyph still gets a four-byte 0
    // x 0 record, and glyphs past k are dropped.
    Glyph g = i < static_cast<int>(font.single.size()) ? font.single[i] : Glyph{};
    // With charset 1 the first offset is 16 + 4 * 96 = 400.
    Put32(out, 16 + 4 * i, static_cast<uint32_t>(out.size()));
    size_t at = out.size();
    out.resize(at + 4);
    Put16(out, at, static_cast<uint32_t>(g.width));
    Put16(out, at + 2, static_cast<uint32_t>(g.height));
    out.insert(out.end(), g.bits.begin(), g.bits.end());
  }
  Put32(out, 4, static_cast<uint32_t>(out.size()));  // the unused block: empty, at the double block
  Put32(out, 8, static_cast<uint32_t>(out.size()));
  for (const auto& glyph : font.doubles) out.insert(out.end(), glyph.begin(), glyph.end());
  return out;
}

bool WriteFile(const std::string& path, const FontFile& font) {
  std::vector<uint8_t> bytes = Encode(font);
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose comes first so that the file is closed even after a short write.
  return std::fclose(f) == 0 && ok;
}

}  // namespace fontwriter
