// Sprite files of every version, written from the file layout: row code
// streams, frame records, the palette block, the "Ver" tag and the frame
// table at the end.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace spritewriter {

// One piece of a row: a skip of transparent pixels, or a run of pixels
// (16-bit RGB565 colours, or palette indexes for versions 8 and 9) that is
// opaque (alpha < 0) or carries its own alpha.
struct RowItem {
  int skip = 0;
  std::vector<uint16_t> pixels;
  int alpha = -1;

  static RowItem Skip(int n) { return RowItem{n, {}, -1}; }
  static RowItem Run(std::vector<uint16_t> p, int alpha = -1) { return RowItem{0, std::move(p), alpha}; }
};
using Row = std::vector<RowItem>;

struct Frame {
  int width = 0, height = 0, hotX = 0, hotY = 0;
  std::vector<Row> rows;  // height rows
};

struct SpriteFile {
  int version = 1;         // 1, 2, 8 or 9 (anything else is written as given)
  bool versionTag = true;  // false: no "Ver" tag (read as version 1)
  bool shareRows = true;   // identical rows are stored once
  std::vector<Frame> frames;
  std::vector<std::array<uint16_t, 256>> palettes;  // versions 8 and 9
};

std::vector<uint8_t> Encode(const SpriteFile& sprite);
bool WriteFile(const std::string& path, const SpriteFile& sprite);

// A frame from a picture: pixels equal to `transparent` become skips, the
// others opaque runs. Row-major RGB565, width x height.
Frame FrameFromPicture(int width, int height, const std::vector<uint16_t>& pixels, uint16_t transparent, int hotX,
                       int hotY);

inline uint16_t Rgb565(int r, int g, int b) {
  return static_cast<uint16_t>(((r & 0xF8) << 8) | ((g & 0xFC) << 3) | ((b & 0xF8) >> 3));
}

}  // namespace spritewriter
