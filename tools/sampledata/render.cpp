// The renderer's sample files: the cursor sprite "m.spr" and a border
// picture for outputs wider than the game picture.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "tools/formats/sprite/SpriteWriter.h"
#include "tools/sampledata/sampledata.h"

namespace fs = std::filesystem;

namespace sampledata {
namespace {

// An arrow pointing up-left, white with a soft shadow run on its right, hot
// spot at its tip; one frame for each thing a click would do, told by the
// colour of its edge: black normal (2), red attack (0), grey blocked ground
// (4), green talk (6), gold pick up (10), orange gathering (18..31), purple
// a special monster (42).
spritewriter::SpriteFile Cursor() {
  using spritewriter::RowItem;
  const uint16_t white = spritewriter::Rgb565(255, 255, 255), gold = spritewriter::Rgb565(232, 190, 96);
  auto edgeOf = [](int frame) -> uint16_t {
    switch (frame) {
      case 0: return spritewriter::Rgb565(230, 30, 30);
      case 4: return spritewriter::Rgb565(128, 128, 128);
      case 6: return spritewriter::Rgb565(30, 200, 60);
      case 10: return spritewriter::Rgb565(232, 190, 96);
      case 18: case 19: case 26: case 27: case 30: case 31: return spritewriter::Rgb565(240, 130, 20);
      case 42: return spritewriter::Rgb565(170, 60, 200);
      default: return 0;
    }
  };
  spritewriter::SpriteFile file;
  file.version = 1;
  for (int frame = 0; frame < 44; ++frame) {
    const uint16_t black = 0, edge = edgeOf(frame);
    spritewriter::Frame f{14, 20, 0, 0, {}};
    for (int y = 0; y < 20; ++y) {
      spritewriter::Row row;
      int width = y < 13 ? y + 1 : std::max(0, 8 - (y - 13));
      if (width > 0) {
        std::vector<uint16_t> px(static_cast<size_t>(width), white);
        px.front() = edge;
        px.back() = edge;
        if (y == 12 || width == 1) std::fill(px.begin(), px.end(), edge);
        if (y > 2 && y < 12 && width > 4) px[1] = frame == 2 || edge == black ? gold : edge;
        row.push_back(RowItem::Run(px));
        row.push_back(RowItem::Run({black}, 96));  // shadow
      }
      f.rows.push_back(row);
    }
    file.frames.push_back(f);
  }
  return file;
}

// A deep teal tile with a lighter lattice: the side bars of a wide output.
void BorderPixel(int x, int y, unsigned char* rgb) {
  bool lattice = (x + y) % 32 < 2 || (x - y + 64) % 32 < 2;
  rgb[0] = lattice ? 40 : 16;
  rgb[1] = lattice ? 150 : 96;
  rgb[2] = lattice ? 150 : 104;
}

}  // namespace

bool WriteRenderFiles(const fs::path& root) {
  fs::create_directories(root / "Data" / "Interface");
  fs::create_directories(root / "title");
  return spritewriter::WriteFile((root / "Data" / "Interface" / "m.spr").string(), Cursor()) &&
         WriteJpeg(root / "title" / "border.jpg", 64, 64, BorderPixel);
}

}  // namespace sampledata
