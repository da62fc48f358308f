/*
 * Loads the tile sprites and map files, draws the ground and answers which places are blocked. A
 * tile image and a barrier each take over the file buffer they are made from and read their cells
 * directly out of it. Tiles name their sprites by index into the shared pack list, so
 * LoadTilePacks has to run before DrawTiles can show them. A barrier joins the fixed bits of its
 * file with a layer of cells that can change at run time; readers use that layer without the lock
 * that its writers hold.
 */
#include "client/src/map/tilepak.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "client/src/core/FileSystem.h"
#include "client/src/core/PtrArray.h"
#include "client/src/map/MapBytes.h"
#include "client/src/render/Primitives.h"
#include "client/src/render/Sprite.h"

Sprite** g_tilePacks = nullptr;
int g_tilePackCount = 0;

namespace {
constexpr size_t kTileInfoRecord = 280;
constexpr size_t kTileInfoNameAt = 33;
constexpr int32_t kMaxTiles = 8192;  // per side; keeps every pixel size well inside int32

// atomic_ref needs a non-const object, hence the cast; the cell is only read. Relaxed order
// suffices, since each cell is a value of its own and the array is published separately.
uint8_t CellLoad(const uint8_t* cell) { return std::atomic_ref<uint8_t>(*const_cast<uint8_t*>(cell)).load(std::memory_order_relaxed); }
void CellStore(uint8_t* cell, uint8_t v) { std::atomic_ref<uint8_t>(*cell).store(v, std::memory_order_relaxed); }
}  // namespace

// Frees the old packs first, so a failed load leaves an empty list and not the previous one.
void LoadTilePacks(const char* listFile) {
  FreeTilePacks();
  size_t size = 0;
  uint8_t* data = ReadWholeFile(listFile, &size, true);
  if (!data) return;
  MapBytes in(data, size);
  int32_t count = 0;
  if (in.Count(&count, kTileInfoRecord) && count > 0) {
    g_tilePacks = static_cast<Sprite**>(MemAlloc(sizeof(Sprite*) * static_cast<size_t>(count)));
    if (g_tilePacks) {
      g_tilePackCount = count;
      for (int i = 0; i < count; ++i) {
        // One byte more than the 280 - 33 = 247 bytes of the name field, to hold a terminator.
        char name[kTileInfoRecord - kTileInfoNameAt + 1];
        in.Skip(kTileInfoNameAt);
        in.Text(name, kTileInfoRecord - kTileInfoNameAt);
        // A record without a name keeps its slot as null, so the indexes stored in the tile cells
        // still match.
        g_tilePacks[i] = name[0] ? LoadSprite(name, true) : nullptr;
      }
    }
  }
  FreeFileData(data);
}

// Resets both the pointer and the count, so a second call finds no sprites to free.
void FreeTilePacks() {
  for (int i = 0; i < g_tilePackCount; ++i) FreeSprite(g_tilePacks[i]);
  MemFree(g_tilePacks);
  g_tilePacks = nullptr;
  g_tilePackCount = 0;
}

// Takes ownership of data in every case: a file with bad sizes or too few cells is freed here, so
// the caller must not free it again. Each tile takes 4 bytes.
TileImage* MakeTileImage(uint8_t* data, size_t size) {
  if (!data) return nullptr;
  MapBytes in(data, size);
  int32_t w = 0, h = 0;
  if (!in.I32(&w) || !in.I32(&h) || w < 0 || h < 0 || w > kMaxTiles || h > kMaxTiles ||
      !in.Has(4 * static_cast<size_t>(w) * static_cast<size_t>(h))) {
    FreeFileData(data);
    return nullptr;
  }
  TileImage* t = new TileImage;
  t->file = data;
  t->size = size;
  t->width = w;
  t->height = h;
  return t;
}

void FreeTileImage(TileImage* tiles) {
  if (!tiles) return;
  FreeFileData(tiles->file);
  delete tiles;
}

void DrawTiles(const TileImage* tiles, int x, int y, int w, int h) {
  if (!tiles) return;
  // Limits the loop to tiles in view. With x = 100 and w = 800 it runs over columns 1 to 14, the
  // first drawn at 64 - 100 = -36.
  int c0 = std::max(0, x / 64), c1 = std::min(tiles->width, (x + w) / 64 + 1);
  int r0 = std::max(0, y / 64), r1 = std::min(tiles->height, (y + h) / 64 + 1);
  for (int r = r0; r < r1; ++r) {
    for (int c = c0; c < c1; ++c) {
      const uint8_t* cell = tiles->Cell(c, r);
      int sx = 64 * c - x, sy = 64 * r - y;
      uint8_t packA = cell[0], frameA = cell[1], packB = cell[2], frameB = cell[3];
      // In the ground layer frame 0 counts as empty as well as 255, and the tile is filled with
      // black so that nothing of the last picture stays. The upper layer does draw its frame 0.
      if (packA != 255 && frameA != 255 && frameA != 0 && packA < g_tilePackCount)
        DrawSpriteFrame(g_tilePacks[packA], frameA, sx, sy, 256, 0);
      else
        FillRectAlpha(sx, sy, 64, 64, 0, 256);
      if (packB != 255 && frameB != 255 && packB < g_tilePackCount)
        DrawSpriteFrame(g_tilePacks[packB], frameB, sx, sy, 256, 0);
    }
  }
}

// Takes ownership of data like MakeTileImage and frees it on failure.
Barrier* Barrier::FromFile(uint8_t* data, size_t size) {
  if (!data) return nullptr;
  MapBytes in(data, size);
  int32_t w = 0, h = 0, rowBytes = 0;
  bool ok = in.I32(&w) && in.I32(&h) && w >= 0 && h >= 0 && w <= kMaxTiles && h <= kMaxTiles;
  if (ok) {
    // Each tile has 4 by 4 cells of 16 px with one bit per cell, rows padded to whole bytes: 3
    // tiles give 12 bits, and (12 + 7) / 8 = 2 bytes.
    rowBytes = (4 * w + 7) / 8;
    ok = in.Has(static_cast<size_t>(rowBytes) * 4 * static_cast<size_t>(h));
  }
  if (!ok) {
    FreeFileData(data);
    return nullptr;
  }
  Barrier* b = new Barrier;
  b->file_ = data;
  b->width = w * 64;
  b->height = h * 64;
  b->rowBytes = rowBytes;
  b->cellsW = w * 4;
  b->cellsH = h * 4;
  // The bits follow the two 4-byte sizes and live in the file buffer, so they are valid only as
  // long as file_ is.
  b->bitmap = data + 8;
  return b;
}

Barrier::~Barrier() {
  FreeFileData(file_);
  delete[] dynamic_.load();
  delete[] dynamicRows_;
}

void Barrier::Free(Barrier* barrier) { delete barrier; }

// Pairs with the release store in SetBlockPolygon: whoever sees the array also sees its zeroed
// cells. Null means that no polygon has been set yet.
uint8_t* Barrier::DynamicCells() const { return dynamic_.load(std::memory_order_acquire); }

bool Barrier::DynamicCell(int cx, int cy) const {
  const uint8_t* cells = DynamicCells();
  return cells && CellLoad(cells + static_cast<size_t>(cy) * cellsW + cx) != 0;
}

bool Barrier::BlockedUnchecked(int x, int y) const {
  // Outside the map counts as blocked. Negative values must be caught before the division, which
  // would round -5 / 16 to cell 0.
  if (x < 0 || y < 0 || x >= width || y >= height) return true;
  int cx = x / 16, cy = y / 16;
  return StaticBit(cx, cy) || DynamicCell(cx, cy);
}

bool Barrier::IsBlocked(const Barrier* barrier, int x, int y) {
  return !barrier || barrier->BlockedUnchecked(x, y);
}

bool Barrier::IsLineBlocked(const Barrier* barrier, GeoPoint from, GeoPoint to) {
  // The end point is tested first because the loops stop before it. The start point is not tested
  // unless it equals the end.
  if (!barrier || barrier->BlockedUnchecked(to.x, to.y)) return true;
  int dx = to.x - from.x, dy = to.y - from.y;
  if (dx == 0 && dy == 0) return false;
  // Steps one pixel along the longer axis and carries the other in 1/256 pixel. From (0,0) to
  // (10,4) yStep is 1024 / 10 = 102, so at x = 9 the row is 918 / 256 = 3.
  if (std::abs(dx) < std::abs(dy)) {
    int xStep = dx * 256 / std::abs(dy), yStep = dy / std::abs(dy);
    int xFixed = from.x * 256 + xStep;
    for (int y = from.y + yStep; y != to.y; y += yStep, xFixed += xStep)
      if (barrier->BlockedUnchecked(xFixed / 256, y)) return true;
  } else {
    int yStep = dy * 256 / std::abs(dx), xStep = dx / std::abs(dx);
    int yFixed = from.y * 256 + yStep;
    for (int x = from.x + xStep; x != to.x; x += xStep, yFixed += yStep)
      if (barrier->BlockedUnchecked(x, yFixed / 256)) return true;
  }
  return false;
}

// Writes value into the changeable cells under the polygon; 0 opens them again, though the file's
// own bits still block. Points outside the map are left out, and the rest are joined in their
// given order.
void Barrier::SetBlockPolygon(Barrier* barrier, int value, const GeoPoint points[6]) {
  if (!barrier) return;
  std::lock_guard<std::mutex> hold(barrier->lock);
  std::vector<GeoPoint> kept;
  for (int i = 0; i < 6; ++i)
    if (points[i].x >= 0 && points[i].x <= barrier->width && points[i].y >= 0 && points[i].y <= barrier->height)
      kept.push_back(points[i]);
  if (kept.empty()) return;
  uint8_t* cells = barrier->DynamicCells();
  if (!cells) {
    size_t n = static_cast<size_t>(barrier->cellsW) * barrier->cellsH;
    cells = new uint8_t[n > 0 ? n : 1]();
    barrier->dynamicRows_ = new uint8_t*[barrier->cellsH > 0 ? barrier->cellsH : 1];
    for (int r = 0; r < barrier->cellsH; ++r) barrier->dynamicRows_[r] = cells + static_cast<size_t>(r) * barrier->cellsW;
    // Published only when zeroed and complete, since readers do not take the lock.
    barrier->dynamic_.store(cells, std::memory_order_release);
  }
  int yMin = kept[0].y, yMax = kept[0].y;
  for (const GeoPoint& p : kept) {
    yMin = std::min(yMin, p.y);
    yMax = std::max(yMax, p.y);
  }
  const size_t n = kept.size();
  std::vector<int> crossings;
  for (int y = yMin; y <= yMax; ++y) {
    crossings.clear();
    for (size_t i = 0; i < n; ++i) {
      const GeoPoint& a = kept[i];
      const GeoPoint& b = kept[(i + 1) % n];
      if ((a.y < y && y < b.y) || (b.y < y && y < a.y))
        crossings.push_back(a.x + static_cast<int>(static_cast<int64_t>(b.x - a.x) * (y - a.y) / (b.y - a.y)));
      // A corner is counted once, by the edge that starts there; the strict comparisons above
      // leave it out of both edges.
      if (a.y == y) crossings.push_back(a.x);
    }
    if (crossings.empty()) continue;
    std::sort(crossings.begin(), crossings.end());
    int cy = y / 16;
    // A point may lie on the lower border, where y equals the height and has no cell row.
    if (cy >= barrier->cellsH) continue;
    for (size_t k = 0; k < crossings.size(); k += 2) {
      // A crossing without a partner, such as the tip of a corner, marks just its own cell. A pair
      // from 20 to 50 marks cells 1 to 3.
      int from = crossings[k], to = k + 1 < crossings.size() ? crossings[k + 1] : crossings[k];
      for (int cx = from / 16; cx <= to / 16 && cx < barrier->cellsW; ++cx)
        CellStore(cells + static_cast<size_t>(cy) * barrier->cellsW + cx, static_cast<uint8_t>(value));
    }
  }
}
