// The maps: "Map\maplist.ini" (map 1 "sample1", map 2 "sample2", a
// battlefield), the tile packs drawn here (grass, road, water) and the map
// folders. Map 1 is 48 x 36 tiles: grass with a crossing road, a lake in
// the south-east, flowers drawn over some grass from the upper layer, and a
// wall along tile column 13 with one gap; two regions.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/formats/map/MapWriter.h"
#include "tools/formats/sprite/SpriteWriter.h"
#include "tools/sampledata/sampledata.h"

namespace fs = std::filesystem;

namespace sampledata {
namespace {

constexpr uint16_t kClear = 0xF81F;  // never an opaque tile colour

uint32_t Hash(int x, int y, int salt) {
  uint32_t h = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u ^ static_cast<uint32_t>(salt) * 83492791u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  return h ^ (h >> 15);
}

// A 64 x 64 tile from a colour function of the pixel.
template <typename Pixel>
spritewriter::Frame Tile(Pixel pixel) {
  std::vector<uint16_t> px(64 * 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) px[static_cast<size_t>(y) * 64 + x] = pixel(x, y);
  return spritewriter::FrameFromPicture(64, 64, px, kClear, 0, 0);
}

// Frame 0: an overlay (drawn from the upper layer); frames 1..3 opaque variants.
spritewriter::SpriteFile Pack(int r, int g, int b, int salt, bool overlayFlowers) {
  spritewriter::SpriteFile file;
  file.version = 1;
  file.frames.push_back(Tile([&](int x, int y) {
    uint32_t h = Hash(x / 4, y / 4, salt + 7);
    if (overlayFlowers) return h % 23 == 0 ? spritewriter::Rgb565(250, 220, 60) : h % 29 == 0 ? spritewriter::Rgb565(230, 90, 140) : kClear;
    return h % 17 == 0 ? spritewriter::Rgb565(r / 2, g / 2, b / 2) : kClear;
  }));
  for (int variant = 1; variant <= 3; ++variant)
    file.frames.push_back(Tile([&](int x, int y) {
      int n = static_cast<int>(Hash(x / 2, y / 2, salt * 10 + variant) % 24) - 12;
      return spritewriter::Rgb565(std::clamp(r + n, 0, 255), std::clamp(g + n, 0, 255), std::clamp(b + n, 0, 255));
    }));
  return file;
}

enum TilePackIndex : uint8_t { kGrass = 0, kRoad = 1, kWater = 2 };

bool WriteMap(const fs::path& dir, int w, int h, bool wall, const std::vector<mapfmt::Chunk>& plots = {},
              const std::vector<mapfmt::PlacedObject>& things = {}) {
  fs::create_directories(dir);
  mapfmt::TileGrid tiles(w, h);
  mapfmt::WalkGrid walk(w, h);
  const int roadRow = h / 2, roadColumn = w / 3;
  for (int r = 0; r < h; ++r) {
    for (int c = 0; c < w; ++c) {
      mapfmt::TileCell& cell = tiles.At(c, r);
      uint8_t variant = static_cast<uint8_t>(1 + Hash(c, r, 3) % 3);
      bool water = c > w * 2 / 3 && r > h * 2 / 3;
      if (water) {
        cell.packA = kWater;
        for (int y = 0; y < 4; ++y)
          for (int x = 0; x < 4; ++x) walk.Block(4 * c + x, 4 * r + y);
      } else if (r == roadRow || c == roadColumn) {
        cell.packA = kRoad;
      } else {
        cell.packA = kGrass;
        if (Hash(c, r, 9) % 5 == 0) {  // flowers: frame 0 of the grass pack over it
          cell.packB = kGrass;
          cell.frameB = 0;
        }
      }
      cell.frameA = variant;
    }
  }
  if (wall) {
    for (int y = 0; y < walk.cellsH(); ++y)
      if (y < 4 * roadRow || y >= 4 * roadRow + 4) walk.Block(kMapWallColumn, y);  // the gap is where the road crosses
  }
  std::vector<mapfmt::Region> regions = {{"青草原", "music\\grass.mp3", 1}, {"湖畔", "music\\lake.mp3", 2}};
  return mapfmt::WriteFile((dir / "Tile.til").string(), mapfmt::TileFile(tiles)) &&
         mapfmt::WriteFile((dir / "Barrier.bar").string(), mapfmt::BarrierFile(walk)) &&
         mapfmt::WriteFile((dir / "Regoin.lst").string(), mapfmt::RegionFile(regions)) &&
         mapfmt::WriteFile((dir / "Chunk.ck").string(), mapfmt::ChunkFile(plots)) &&
         mapfmt::WriteFile((dir / "MapObj.obj").string(), mapfmt::ObjectFile(things));
}

}  // namespace

bool WriteMapFiles(const fs::path& root) {
  WriteText(root, "map/maplist.ini", "[MapList]\nCount=2\n1=sample1\n2=sample2\n");
  WriteText(root, "data/battleconfig.ini", "[BattleMap]\nMap1=2\n");
  WriteText(root, "Data/MiniMapHideList.txt", "[Hide]\nMap1=2\n");
  fs::create_directories(root / "Tile");
  bool ok = spritewriter::WriteFile((root / "Tile" / "grass.spr").string(), Pack(70, 150, 60, 1, true)) &&
            spritewriter::WriteFile((root / "Tile" / "road.spr").string(), Pack(170, 140, 100, 2, false)) &&
            spritewriter::WriteFile((root / "Tile" / "water.spr").string(), Pack(40, 90, 190, 3, false)) &&
            mapfmt::WriteFile((root / "Tile" / "TileInfo.lst").string(),
                              mapfmt::TileInfoFile({"Tile\\grass.spr", "Tile\\road.spr", "Tile\\water.spr"}));
  // Map 1's things in the first view (camera at 300, 200): a swaying tree
  // and a house with an inside view, and a building plot.
  std::vector<mapfmt::PlacedObject> things = {{0, 0, 520, 420, 0}, {1, 0, 860, 620, 0}};
  std::vector<mapfmt::Chunk> plots = {{0, 560, 700}};
  return ok && WriteMap(root / "map" / "sample1", 48, 36, true, plots, things) && WriteMap(root / "map" / "sample2", 20, 15, false);
}

}  // namespace sampledata
