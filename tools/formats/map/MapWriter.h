// Map folder files written from their layouts (little-endian, records
// back to back): "Tile.til", "Barrier.bar", "Regoin.lst", "Chunk.ck",
// "MapObj.obj" and the tile pack list "Tile\TileInfo.lst".
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace mapfmt {

using Bytes = std::vector<uint8_t>;

struct TileCell {
  uint8_t packA = 255, frameA = 255, packB = 255, frameB = 255;
};

// width x height cells, row by row.
struct TileGrid {
  int width = 0, height = 0;
  std::vector<TileCell> cells;
  TileGrid(int w, int h) : width(w), height(h), cells(static_cast<size_t>(w) * h) {}
  TileCell& At(int c, int r) { return cells[static_cast<size_t>(r) * width + c]; }
};
Bytes TileFile(const TileGrid& grid);

// Walk cells of 16 x 16 px: 4 x 4 per tile.
struct WalkGrid {
  int tilesW = 0, tilesH = 0;
  std::vector<uint8_t> blocked;  // (4 * tilesW) x (4 * tilesH), 1 = blocked
  WalkGrid(int w, int h) : tilesW(w), tilesH(h), blocked(static_cast<size_t>(16) * w * h) {}
  int cellsW() const { return 4 * tilesW; }
  int cellsH() const { return 4 * tilesH; }
  void Block(int cx, int cy, bool on = true) { blocked[static_cast<size_t>(cy) * cellsW() + cx] = on ? 1 : 0; }
};
Bytes BarrierFile(const WalkGrid& grid);

struct Region {
  std::string name;   // GBK, up to 19 bytes
  std::string music;  // up to 259 bytes
  uint8_t id = 0;
};
Bytes RegionFile(const std::vector<Region>& regions);

struct Chunk {
  int32_t type = 0, x = 0, y = 0;
};
Bytes ChunkFile(const std::vector<Chunk>& chunks);

struct PlacedObject {
  int32_t type = 0;
  uint8_t flag = 0;
  int32_t x = 0, y = 0;
  int32_t extra = 0;
};
Bytes ObjectFile(const std::vector<PlacedObject>& objects);

// One 280-byte record per pack, the sprite's file name at byte 33.
Bytes TileInfoFile(const std::vector<std::string>& spriteFiles);

// A count header claiming `count` records whatever follows (for refusals).
void SetCount(Bytes& file, int32_t count);

bool WriteFile(const std::string& path, const Bytes& bytes);

}  // namespace mapfmt
