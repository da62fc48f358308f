/*
 * Finds walking paths around obstacles. Map::FindPath works in map pixels: it tries the straight
 * line, then cuts a window of 16-pixel cells out of the barrier, has the grid search solve it and
 * turns the cells back into points. The grid search is Dijkstra's algorithm run from the goal to
 * the start, so that following falling costs back gives the path in walking order. Its buffers are
 * global and reused, so one search runs at a time under a lock. The caller frees the returned path
 * with FreeGridPath.
 */
#include "client/src/map/findpath.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "client/src/core/PtrArray.h"
#include "client/src/map/map.h"
#include "client/src/map/tilepak.h"

namespace {

// The one search lock and the search state it guards.
std::mutex g_searchLock;

// The cost is the one at the time of pushing; the search compares it with the cell's present cost
// to detect outdated entries.
struct HeapEntry {
  int32_t cost;
  int32_t cell;
};

struct SearchState {
  std::vector<uint8_t> state;  // 0 blocked, 1 open, 2 search start (the goal), 3 search goal (the start)
  std::vector<int32_t> cost;
  std::vector<HeapEntry> heap;  // a cell may be in it more than once: it grows as needed

  // A binary heap with the lowest cost on top. Larger parents move down until the new entry's
  // place is found.
  void Push(HeapEntry e) {
    heap.push_back(e);
    size_t i = heap.size() - 1;
    while (i > 0) {
      size_t parent = (i - 1) / 2;
      if (heap[parent].cost <= e.cost) break;
      heap[i] = heap[parent];
      i = parent;
    }
    heap[i] = e;
  }
  // The heap must not be empty. The last entry fills the gap at the top and sinks below cheaper
  // children.
  HeapEntry Pop() {
    HeapEntry top = heap[0];
    HeapEntry last = heap.back();
    heap.pop_back();
    size_t n = heap.size(), i = 0;
    if (n == 0) return top;
    for (;;) {
      size_t child = 2 * i + 1;
      if (child >= n) break;
      if (child + 1 < n && heap[child + 1].cost < heap[child].cost) ++child;
      if (heap[child].cost >= last.cost) break;
      heap[i] = heap[child];
      i = child;
    }
    heap[i] = last;
    return top;
  }
};
SearchState g_search;

// The leftmost cell is the highest bit: x = 10 is byte 1, mask 0x20. W must be a multiple of 8.
bool GridBlocked(const uint8_t* grid, int W, int x, int y) {
  return (grid[static_cast<size_t>(y) * (W / 8) + x / 8] & (0x80 >> (x & 7))) != 0;
}

// Whether the straight line between the centres of two cells crosses no
// blocked cell (the goal cell never blocks).
bool LineClear(const SearchState& s, int W, int a, int b, int goal) {
  int ax = 16 * (a % W) + 8, ay = 16 * (a / W) + 8;
  int bx = 16 * (b % W) + 8, by = 16 * (b / W) + 8;
  int dx = bx - ax, dy = by - ay;
  auto openCell = [&](int x, int y) {
    int cell = y * W + x;
    return cell == goal || s.state[static_cast<size_t>(cell)] != 0;
  };
  // A step into a diagonal neighbour also needs both cells beside it open,
  // as a diagonal step of the search does: a line through the touching
  // corners of two blocked cells is not a way through.
  int cx = ax >> 4, cy = ay >> 4;
  auto open = [&](int x, int y) {
    if (!openCell(x, y)) return false;
    if (x != cx && y != cy && (!openCell(x, cy) || !openCell(cx, y))) return false;
    cx = x, cy = y;
    return true;
  };
  if (std::abs(dx) >= std::abs(dy)) {
    // With dx the longer side, 0 means both cells are the same; this also avoids dividing by 0
    // below.
    if (dx == 0) return true;
    int sx = dx > 0 ? 1 : -1, len = std::abs(dx);
    // Fixed point with 10 fraction bits; shifting by 14 also divides by the cell size of 16. From
    // cell (0,0) to (2,1) the step is 512, and the line enters row 1 at x = 24.
    int step = dy * 1024 / len, fy = ay * 1024 + step;
    for (int x = ax + sx; x != bx; x += sx, fy += step)
      if (!open(x >> 4, fy >> 14)) return false;
  } else {
    int sy = dy > 0 ? 1 : -1, len = std::abs(dy);
    int step = dx * 1024 / len, fx = ax * 1024 + step;
    for (int y = ay + sy; y != by; y += sy, fx += step)
      if (!open(fx >> 14, y >> 4)) return false;
  }
  // The end cell is tested by its exact position, so rounding in the step cannot miss it.
  return open(bx >> 4, by >> 4);
}

}  // namespace

// Header and points share one block, so a single MemFree releases both. The caller fills in the
// points.
GridPath* NewGridPath(int count) {
  GridPath* p = static_cast<GridPath*>(MemAlloc(sizeof(GridPath) + sizeof(GeoPoint) * static_cast<size_t>(count)));
  if (p) p->count = count;
  return p;
}

void FreeGridPath(GridPath* path) { MemFree(path); }

// A momentary answer: a search may start or end right after it.
bool SearchRunning() {
  if (!g_searchLock.try_lock()) return true;
  g_searchLock.unlock();
  return false;
}

GridPath* FindPath(const uint8_t* grid, int W, int H, GeoPoint goal, GeoPoint start, const std::atomic<bool>* stop) {
  if (!grid || W <= 2 || H <= 2 || W % 8 != 0) return nullptr;
  auto inside = [&](GeoPoint p) { return p.x >= 0 && p.x < W && p.y >= 0 && p.y < H; };
  if (!inside(goal) || !inside(start)) return nullptr;
  std::lock_guard<std::mutex> hold(g_searchLock);
  // The outer ring always counts as blocked. The search relies on this to look at neighbours
  // without bounds checks.
  auto blocked = [&](int x, int y) { return x == 0 || y == 0 || x == W - 1 || y == H - 1 || GridBlocked(grid, W, x, y); };
  if (blocked(goal.x, goal.y) || blocked(start.x, start.y) || (goal.x == start.x && goal.y == start.y)) return nullptr;

  SearchState& s = g_search;
  const size_t N = static_cast<size_t>(W) * H;
  // Above any real cost: a path has fewer than N steps of at most 14, and the goal starts at 1.
  const int32_t kNone = static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(N) * 14 + 1, INT32_MAX));
  s.state.resize(N);
  s.cost.resize(N);
  s.heap.clear();
  for (int y = 0; y < H; ++y) {
    for (int x = 0; x < W; ++x) {
      size_t i = static_cast<size_t>(y) * W + x;
      bool b = blocked(x, y);
      s.state[i] = b ? 0 : 1;
      // Blocked cells cost 0, so the tests for a cheaper way never enter them.
      s.cost[i] = b ? 0 : kNone;
    }
  }
  const int goalCell = goal.y * W + goal.x, startCell = start.y * W + start.x;
  s.state[static_cast<size_t>(goalCell)] = 2;
  s.state[static_cast<size_t>(startCell)] = 3;
  int32_t* cost = s.cost.data();
  // The goal starts at 1 because 0 means blocked.
  cost[goalCell] = 1;
  s.Push({1, goalCell});
  uint32_t pops = 0;
  while (!s.heap.empty()) {
    HeapEntry e = s.Pop();
    // The stop flag is looked at once every 4096 entries to keep the loop cheap.
    if ((++pops & 4095) == 0 && stop && stop->load(std::memory_order_relaxed)) return nullptr;
    const int p = e.cell;
    const int32_t c = e.cost;
    // An entry comes off the heap in order of cost, so the start's cost is final here.
    if (s.state[static_cast<size_t>(p)] == 3) break;
    if (c != cost[p]) continue;  // a stale entry: the cell was reached cheaper since
    const int right = p + 1, down = p + W, left = p - 1, up = p - W;
    // 10 and 14 approximate the ratio of a cell's side to its diagonal.
    const int32_t straight = c + 10, diagonal = c + 14;
    for (int n : {right, down, left, up}) {
      if (cost[n] > straight) {
        cost[n] = straight;
        s.Push({straight, n});
      }
    }
    auto diag = [&](int n, int side1, int side2) {
      if (cost[side1] != 0 && cost[side2] != 0 && cost[n] > diagonal) {
        cost[n] = diagonal;
        s.Push({diagonal, n});
      }
    };
    diag(p + W + 1, right, down);
    diag(p + W - 1, left, down);
    diag(p - W - 1, left, up);
    diag(p - W + 1, right, up);
  }
  // The heap ran empty without reaching the start: there is no way.
  if (cost[startCell] == kNone) return nullptr;

  // Back from the start to the goal along falling costs.
  std::vector<int> cells{startCell};
  // a is the cell being walked, last the latest corner kept.
  int last = startCell, a = startCell;
  int32_t c = cost[a];
  for (;;) {
    int b = -1;
    // A diagonal step back needs at least 1 + 14. From cost 25 the walk looks for a diagonal
    // neighbour of cost 11, then for a straight one of cost 1.
    if (c >= 15) {
      // A diagonal step only where both cells beside it are open, as in the search.
      const int options[4][3] = {{a + W + 1, a + 1, a + W}, {a + W - 1, a - 1, a + W}, {a - W - 1, a - 1, a - W},
                                 {a - W + 1, a + 1, a - W}};
      for (const auto& o : options)
        if (cost[o[0]] == c - 14 && cost[o[1]] != 0 && cost[o[2]] != 0) {
          b = o[0];
          break;
        }
    }
    if (b < 0)
      for (int n : {a + 1, a + W, a - 1, a - W})
        if (cost[n] == c - 10) {
          b = n;
          break;
        }
    if (b < 0) break;
    int32_t e = cost[b];
    // Once b can no longer be seen from the last corner, the cell before it becomes a corner. This
    // drops the cells in between.
    if (b != last && !LineClear(s, W, last, b, goalCell)) {
      cells.push_back(a);
      last = a;
    }
    a = b;
    // Costs run 1, 11, 15 and up, so 10 or less means the goal.
    if (e <= 10) break;
    c = e;
  }
  cells.push_back(goalCell);
  GridPath* path = NewGridPath(static_cast<int>(cells.size()));
  if (!path) return nullptr;
  for (size_t i = 0; i < cells.size(); ++i) path->Points()[i] = {cells[i] % W, cells[i] / W};
  return path;
}

GridPath* Map::FindPath(const Barrier* barrier, GeoPoint from, GeoPoint to, int near, bool direct,
                        const std::atomic<bool>* stop) {
  if (!barrier) return nullptr;
  double dx = static_cast<double>(to.x) - from.x, dy = static_cast<double>(to.y) - from.y;
  int64_t d = static_cast<int64_t>(std::sqrt(dx * dx + dy * dy));
  if (d == 0) return nullptr;
  auto twoPoints = [&] {
    GridPath* p = NewGridPath(2);
    if (p) {
      p->Points()[0] = from;
      p->Points()[1] = to;
    }
    return p;
  };
  // With a clear line, a target within near gives no path: near 50 rejects distance 50 and accepts
  // 51. A negative near turns this off.
  if (!Barrier::IsLineBlocked(barrier, from, to)) return near < 0 || d > near ? twoPoints() : nullptr;
  if (direct) return nullptr;

  int x0, y0, x1, y1;
  if (d >= 800) {
    // Long walks search the whole map; shorter ones only a margin around both points, which limits
    // the work but also the detours found.
    x0 = 0, y0 = 0, x1 = barrier->width, y1 = barrier->height;
  } else {
    x0 = std::max(0, std::min(from.x, to.x) - 816);
    y0 = std::max(0, std::min(from.y, to.y) - 616);
    x1 = std::min(barrier->width, std::max(from.x, to.x) + 816);
    y1 = std::min(barrier->height, std::max(from.y, to.y) + 616);
  }
  // Rounding to 8 columns lets rows be copied as whole bytes. From x 184 to 2116, L is 8 and R is
  // 136, a window 128 cells wide.
  int L = x0 / 16 / 8 * 8, R = ((x1 + 15) / 16 + 7) / 8 * 8;
  int T = y0 / 16, B = (y1 + 15) / 16;
  int W = R - L, H = B - T;
  if (W <= 0 || H <= 0) return nullptr;

  // The window of the walk grid, with a blocked border. Columns past the
  // bitmap's row (the rounding of R) stay blocked.
  const int rowBytes = W / 8;
  std::vector<uint8_t> grid(static_cast<size_t>(rowBytes) * H, 0xFF);
  {
    // The barrier is locked just for the copy; the search then works on the copy.
    std::lock_guard<std::mutex> hold(barrier->lock);
    const uint8_t* dynamic = barrier->DynamicCells();
    for (int y = 1; y < H - 1; ++y) {
      int by = T + y;
      if (by < 0 || by >= barrier->cellsH) continue;
      uint8_t* row = &grid[static_cast<size_t>(y) * rowBytes];
      const uint8_t* src = barrier->bitmap + static_cast<size_t>(by) * barrier->rowBytes;
      for (int k = 0; k < rowBytes; ++k) {
        int byte = L / 8 + k;
        row[k] = byte < barrier->rowBytes ? src[byte] : 0xFF;
      }
      if (dynamic) {
        // Dynamic obstacles are added to the fixed ones; they never open a cell.
        for (int x = 0; x < W && L + x < barrier->cellsW; ++x)
          if (barrier->DynamicCell(L + x, by)) row[x / 8] |= static_cast<uint8_t>(0x80 >> (x & 7));
      }
      for (int x = barrier->cellsW - L; x >= 0 && x < W; ++x) row[x / 8] |= static_cast<uint8_t>(0x80 >> (x & 7));
      row[0] |= 0x80;
      row[rowBytes - 1] |= 0x01;
    }
  }
  // The goal comes first in the arguments, and the resulting path begins at from.
  GridPath* cells = ::FindPath(grid.data(), W, H, {to.x / 16 - L, to.y / 16 - T}, {from.x / 16 - L, from.y / 16 - T}, stop);
  // The line was blocked at the first test; it is used if the barrier has opened since.
  if (!cells) return Barrier::IsLineBlocked(barrier, from, to) ? nullptr : twoPoints();

  const int n = cells->count;
  std::vector<GeoPoint> c(static_cast<size_t>(n));
  // Back to map pixels, at the cell's centre: window column 3 with L = 8 gives 184.
  for (int i = 0; i < n; ++i) c[i] = {(cells->Points()[i].x + L) * 16 + 8, (cells->Points()[i].y + T) * 16 + 8};
  FreeGridPath(cells);
  std::vector<GeoPoint> out{from};
  auto same = [](GeoPoint a, GeoPoint b) { return a.x == b.x && a.y == b.y; };
  // The first cell's centre is kept only when the walker cannot go straight to the next corner,
  // which avoids a needless step sideways. The last cell is treated likewise below.
  if (n >= 2 && !same(from, c[0]) && Barrier::IsLineBlocked(barrier, from, c[1])) out.push_back(c[0]);
  for (int i = 1; i <= n - 2; ++i) out.push_back(c[i]);
  if (n >= 2 && !same(c[n - 1], to) && Barrier::IsLineBlocked(barrier, to, c[n - 2])) out.push_back(c[n - 1]);
  out.push_back(to);
  GridPath* path = NewGridPath(static_cast<int>(out.size()));
  if (!path) return nullptr;
  std::copy(out.begin(), out.end(), path->Points());
  return path;
}
