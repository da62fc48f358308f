// The ground of a map: the tile packs (sprites whose frames are 64 x 64 px
// tiles), the tile image of "Tile.til" and its painting, and the walk grid
// of 16 x 16 px cells ("Barrier.bar" plus a dynamic layer filled by scripts).
#pragma once
#include <cstddef>
#include <cstdint>
#include <atomic>
#include <mutex>

#include "client/src/core/helpers.h"

struct Sprite;

// The tile packs of the whole program, index = pack number of a tile cell.
extern Sprite** g_tilePacks;
extern int g_tilePackCount;

// Reads the list ("Tile\TileInfo.lst") and loads every named sprite; a pack
// that cannot be loaded keeps a null entry. A missing or damaged list leaves
// no packs.
void LoadTilePacks(const char* listFile);
void FreeTilePacks();

// "Tile.til" as read: the width and height in tiles and 4 bytes a cell
// {packA, frameA, packB, frameB}, row by row.
struct TileImage {
  uint8_t* file = nullptr;  // owned
  size_t size = 0;
  int32_t width = 0;
  int32_t height = 0;
  const uint8_t* Cell(int column, int row) const { return file + 8 + 4 * (static_cast<size_t>(row) * width + column); }
};
// Null when the bytes are shorter than their header says (the data is taken
// over either way: freed on refusal).
TileImage* MakeTileImage(uint8_t* data, size_t size);
void FreeTileImage(TileImage* tiles);

// Paints the tiles meeting the map rectangle (x, y, w, h) onto the back
// buffer, relative to (x, y); the caller sets the clip rectangle.
void DrawTiles(const TileImage* tiles, int x, int y, int w, int h);

// The walk grid. Its static bitmap is the file's, untouched; the dynamic
// layer is written on the main thread (SetBlockPolygon) while the path
// worker may read it: single cells are read and written as relaxed atomics,
// and `lock` is held while a polygon is filled or a search grid is copied.
class Barrier {
 public:
  // Takes the file's bytes over; null (bytes freed) when they are shorter
  // than the header says or the size is out of range.
  static Barrier* FromFile(uint8_t* data, size_t size);
  static void Free(Barrier* barrier);

  static bool IsBlocked(const Barrier* barrier, int x, int y);
  static bool IsLineBlocked(const Barrier* barrier, GeoPoint from, GeoPoint to);
  // value 0 opens, 1 blocks; points outside the map (such as (-1, -1)) are skipped.
  static void SetBlockPolygon(Barrier* barrier, int value, const GeoPoint points[6]);

  int32_t width = 0;   // pixels
  int32_t height = 0;
  int32_t rowBytes = 0;  // bytes per bitmap row: (width / 16 + 7) / 8
  int32_t cellsW = 0, cellsH = 0;
  const uint8_t* bitmap = nullptr;  // inside file
  // Blocked bit of cell (cx, cy) of the static bitmap.
  bool StaticBit(int cx, int cy) const {
    return (bitmap[static_cast<size_t>(cy) * rowBytes + cx / 8] & (0x80 >> (cx & 7))) != 0;
  }
  // Nonzero dynamic cell (cx, cy); false without a dynamic layer.
  bool DynamicCell(int cx, int cy) const;
  uint8_t* DynamicCells() const;
  mutable std::mutex lock;

 private:
  Barrier() = default;
  ~Barrier();
  bool BlockedUnchecked(int x, int y) const;
  uint8_t* file_ = nullptr;
  std::atomic<uint8_t*> dynamic_{nullptr};  // cellsW x cellsH, published once
  uint8_t** dynamicRows_ = nullptr;
};
