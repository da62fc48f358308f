/*
 * Turns frames of skips and pixel runs into one sprite file and can save it. Encode writes the row
 * code streams first and notes where each starts, then the frame records, the palette block, the
 * version tag, and last the table of record offsets with the frame count. Records and table hold
 * offsets from the start of the file, so what they point at has to be written before them.
 * FrameFromPicture makes a frame for Encode out of plain pixels.
 */
#include "tools/formats/sprite/SpriteWriter.h"

#include <algorithm>
#include <cstdio>
#include <map>

namespace spritewriter {
namespace {

void Put8(std::vector<uint8_t>& out, unsigned v) { out.push_back(static_cast<uint8_t>(v)); }
void Put16(std::vector<uint8_t>& out, unsigned v) {
  out.push_back(static_cast<uint8_t>(v & 0xFF));
  out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Versions 2 and 9 use 8-bit row codes; all others, unknown ones included, use 16-bit codes.
bool WideCodes(int version) { return version != 2 && version != 9; }
bool IndexPixels(int version) { return version == 8 || version == 9; }

void PutPixels(std::vector<uint8_t>& out, const uint16_t* p, size_t n, bool indexes) {
  for (size_t i = 0; i < n; ++i) indexes ? Put8(out, p[i]) : Put16(out, p[i]);
}

// 16-bit codes: 0..0x4000 opaque run, 0x4001..0x7FFF run with an alpha word,
// 0x8000 end, 0x8001..0xFFFF skip.
std::vector<uint8_t> EncodeRowWide(const Row& row, bool indexes) {
  std::vector<uint8_t> out;
  for (const RowItem& item : row) {
    // A skip of 0 must write nothing, since 0x8000 + 0 is the end code. A skip of 40000 splits
    // into 0xFFFF (32767) and 0x9C41 (7233).
    for (int left = item.skip; left > 0;) {
      int n = std::min(left, 0x7FFF);
      Put16(out, 0x8000 + n);
      left -= n;
    }
    size_t at = 0, total = item.pixels.size();
    while (at < total) {
      size_t n;
      if (item.alpha < 0) {
        n = std::min<size_t>(total - at, 0x4000);
        Put16(out, static_cast<unsigned>(n));
      } else {
        // One pixel fewer than an opaque run, as 0x4000 itself already means opaque; 0x4000 +
        // 0x3FFF stops just below the end code. Each piece of a split run repeats the alpha word.
        n = std::min<size_t>(total - at, 0x3FFF);
        Put16(out, static_cast<unsigned>(0x4000 + n));
        Put16(out, static_cast<unsigned>(item.alpha));
      }
      PutPixels(out, item.pixels.data() + at, n, indexes);
      at += n;
    }
  }
  Put16(out, 0x8000);
  return out;
}

// 8-bit codes: 0..64 opaque run, 65..127 run with an alpha byte, 128 end,
// 129..255 skip.
std::vector<uint8_t> EncodeRowNarrow(const Row& row, bool indexes) {
  std::vector<uint8_t> out;
  for (const RowItem& item : row) {
    for (int left = item.skip; left > 0;) {
      int n = std::min(left, 127);
      Put8(out, 128 + n);
      left -= n;
    }
    size_t at = 0, total = item.pixels.size();
    while (at < total) {
      size_t n;
      if (item.alpha < 0) {
        // An opaque run of 140 pixels becomes codes 64, 64 and 12, each followed by its own
        // pixels.
        n = std::min<size_t>(total - at, 64);
        Put8(out, static_cast<unsigned>(n));
      } else {
        n = std::min<size_t>(total - at, 63);
        Put8(out, static_cast<unsigned>(64 + n));
        Put8(out, static_cast<unsigned>(std::min(item.alpha, 255)));
      }
      PutPixels(out, item.pixels.data() + at, n, indexes);
      at += n;
    }
  }
  Put8(out, 128);
  return out;
}

}  // namespace

std::vector<uint8_t> Encode(const SpriteFile& sprite) {
  std::vector<uint8_t> out;
  bool indexes = IndexPixels(sprite.version);
  bool wide = WideCodes(sprite.version);
  std::map<std::vector<uint8_t>, uint32_t> stored;
  std::vector<std::vector<uint32_t>> lineOffsets;
  for (const Frame& f : sprite.frames) {
    std::vector<uint32_t> offsets;
    for (int r = 0; r < f.height; ++r) {
      Row empty;
      // A frame with fewer rows than its height gets empty ones, so its record still holds height
      // offsets.
      const Row& row = r < static_cast<int>(f.rows.size()) ? f.rows[r] : empty;
      std::vector<uint8_t> code = wide ? EncodeRowWide(row, indexes) : EncodeRowNarrow(row, indexes);
      // The key is the encoded bytes, so equal rows are found across all frames of the sprite;
      // with sharing off the map stays empty and every row is stored.
      auto it = sprite.shareRows ? stored.find(code) : stored.end();
      if (it != stored.end()) {
        offsets.push_back(it->second);
        continue;
      }
      if (out.size() & 1) Put8(out, 0);  // rows start on even offsets
      uint32_t at = static_cast<uint32_t>(out.size());
      out.insert(out.end(), code.begin(), code.end());
      // Has to follow the insert above, because the move gives away the contents of code.
      if (sprite.shareRows) stored.emplace(std::move(code), at);
      offsets.push_back(at);
    }
    lineOffsets.push_back(std::move(offsets));
  }
  // Rounds up to a multiple of four before the 32-bit records: 10 becomes 12.
  if (out.size() & 3) out.resize((out.size() + 3) & ~size_t{3}, 0);
  std::vector<uint32_t> records;
  for (size_t i = 0; i < sprite.frames.size(); ++i) {
    const Frame& f = sprite.frames[i];
    records.push_back(static_cast<uint32_t>(out.size()));
    Put32(out, static_cast<uint32_t>(f.width));
    Put32(out, static_cast<uint32_t>(f.height));
    Put32(out, static_cast<uint32_t>(f.hotX));
    Put32(out, static_cast<uint32_t>(f.hotY));
    for (uint32_t off : lineOffsets[i]) Put32(out, off);
  }
  // Stays 0 for versions without palettes, and reaches the file only along with the version tag.
  uint32_t paletteAt = 0;
  if (indexes) {
    paletteAt = static_cast<uint32_t>(out.size());
    Put32(out, static_cast<uint32_t>(sprite.palettes.size()));
    for (const auto& p : sprite.palettes)
      for (uint16_t c : p) Put16(out, c);
    Put16(out, 0);  // reserved
  }
  if (sprite.versionTag) {
    Put32(out, paletteAt);
    out.insert(out.end(), {'V', 'e', 'r', static_cast<uint8_t>(sprite.version)});
  }
  for (uint32_t r : records) Put32(out, r);
  Put32(out, static_cast<uint32_t>(sprite.frames.size()));
  return out;
}

bool WriteFile(const std::string& path, const SpriteFile& sprite) {
  std::vector<uint8_t> bytes = Encode(sprite);
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

// pixels needs at least width * height values. With T for transparent, a row T T A B T T becomes a
// skip of 2 and a run of A, B; a fully transparent row stays empty and encodes to the end code
// alone.
Frame FrameFromPicture(int width, int height, const std::vector<uint16_t>& pixels, uint16_t transparent, int hotX,
                       int hotY) {
  Frame f{width, height, hotX, hotY, {}};
  for (int y = 0; y < height; ++y) {
    Row row;
    int x = 0;
    while (x < width) {
      int start = x;
      while (x < width && pixels[static_cast<size_t>(y) * width + x] == transparent) ++x;
      if (x >= width) break;  // trailing transparency needs no code
      if (x > start) row.push_back(RowItem::Skip(x - start));
      start = x;
      while (x < width && pixels[static_cast<size_t>(y) * width + x] != transparent) ++x;
      row.push_back(RowItem::Run(std::vector<uint16_t>(pixels.begin() + static_cast<long>(y) * width + start,
                                                       pixels.begin() + static_cast<long>(y) * width + x)));
    }
    f.rows.push_back(std::move(row));
  }
  return f;
}

}  // namespace spritewriter
