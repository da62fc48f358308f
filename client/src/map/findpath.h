// The grid search behind every walk: a uniform-cost search on a window of
// the walk grid, one search at a time in the whole process.
#pragma once
#include <atomic>
#include <cstdint>

#include "client/src/core/helpers.h"

// {count, count points}; one heap block freed with FreeGridPath.
struct GridPath {
  int32_t count;
  GeoPoint* Points() { return reinterpret_cast<GeoPoint*>(this + 1); }
  const GeoPoint* Points() const { return reinterpret_cast<const GeoPoint*>(this + 1); }
};
GridPath* NewGridPath(int count);
void FreeGridPath(GridPath* path);

// Searches the W x H window `grid` (rows of W / 8 bytes, bit 0x80 >> (x & 7)
// of byte x / 8 set = blocked) from start to goal; cells on the window's
// edge count as blocked. The result runs from start to goal in cell
// coordinates, its corners smoothed where a straight line between cell
// centres stays on open cells. None when there is no path, or when `stop`
// is raised while the search runs.
// Whether a search holds the search lock at this moment.
bool SearchRunning();

GridPath* FindPath(const uint8_t* grid, int W, int H, GeoPoint goal, GeoPoint start,
                   const std::atomic<bool>* stop = nullptr);
