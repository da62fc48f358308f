/*
 * Builds the map files as byte vectors in memory: lists open with a record count, grids with their
 * width and height in tiles, and the records follow without padding. The builders share Put32 for
 * integers, RegionFile uses PutText for fixed-width names, and WriteFile saves a finished vector.
 */
#include "tools/formats/map/MapWriter.h"

#include <cstdio>

namespace mapfmt {
namespace {

void Put32(Bytes& b, int32_t v) {
  uint32_t u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(u >> (8 * i)));
}

void PutText(Bytes& b, const std::string& text, size_t field) {
  // Text is cut to field - 1 bytes and the rest is zero, so the field ends in a zero: with field
  // 20, a 25-byte name keeps 19 bytes.
  for (size_t i = 0; i < field; ++i) b.push_back(i < text.size() && i + 1 < field ? static_cast<uint8_t>(text[i]) : 0);
}

}  // namespace

Bytes TileFile(const TileGrid& grid) {
  Bytes b;
  Put32(b, grid.width);
  Put32(b, grid.height);
  for (const TileCell& c : grid.cells) b.insert(b.end(), {c.packA, c.frameA, c.packB, c.frameB});
  return b;
}

Bytes BarrierFile(const WalkGrid& grid) {
  Bytes b;
  Put32(b, grid.tilesW);
  Put32(b, grid.tilesH);
  // Rows are padded to whole bytes: 3 tiles give 12 cells and 2 bytes, the low 4 bits of the
  // second staying zero. The leftmost cell is the top bit of its byte.
  const int rowBytes = (grid.cellsW() + 7) / 8;
  for (int y = 0; y < grid.cellsH(); ++y) {
    std::vector<uint8_t> row(static_cast<size_t>(rowBytes), 0);
    for (int x = 0; x < grid.cellsW(); ++x)
      if (grid.blocked[static_cast<size_t>(y) * grid.cellsW() + x]) row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    b.insert(b.end(), row.begin(), row.end());
  }
  return b;
}

Bytes RegionFile(const std::vector<Region>& regions) {
  Bytes b;
  Put32(b, static_cast<int32_t>(regions.size()));
  for (const Region& r : regions) {
    PutText(b, r.name, 20);
    PutText(b, r.music, 260);
    b.push_back(r.id);
  }
  return b;
}

Bytes ChunkFile(const std::vector<Chunk>& chunks) {
  Bytes b;
  Put32(b, static_cast<int32_t>(chunks.size()));
  for (const Chunk& c : chunks) {
    Put32(b, c.type);
    Put32(b, c.x);
    Put32(b, c.y);
  }
  return b;
}

Bytes ObjectFile(const std::vector<PlacedObject>& objects) {
  Bytes b;
  Put32(b, static_cast<int32_t>(objects.size()));
  for (const PlacedObject& o : objects) {
    Put32(b, o.type);
    b.push_back(o.flag);
    Put32(b, o.x);
    Put32(b, o.y);
    Put32(b, o.extra);
  }
  return b;
}

Bytes TileInfoFile(const std::vector<std::string>& spriteFiles) {
  Bytes b;
  Put32(b, static_cast<int32_t>(spriteFiles.size()));
  for (const std::string& name : spriteFiles) {
    Bytes record(280, 0);
    // Name bytes fill 33 to 278, at most 246 of them, and byte 279 stays zero to end the name.
    for (size_t i = 0; i < name.size() && 33 + i < 279; ++i) record[33 + i] = static_cast<uint8_t>(name[i]);
    b.insert(b.end(), record.begin(), record.end());
  }
  return b;
}

void SetCount(Bytes& file, int32_t count) {
  // A file shorter than the count is grown so that the writes below stay inside it.
  if (file.size() < 4) file.resize(4);
  uint32_t u = static_cast<uint32_t>(count);
  for (int i = 0; i < 4; ++i) file[i] = static_cast<uint8_t>(u >> (8 * i));
}

bool WriteFile(const std::string& path, const Bytes& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace mapfmt
