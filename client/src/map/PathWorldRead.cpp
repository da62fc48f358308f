/*
 * Builds a graph of map gates from two ini files and finds the shortest journey across it. Load
 * fills the node table and a symmetric distance matrix, then ListEdges condenses the matrix into
 * the per-gate edge lists that the search walks. FindRoute treats the player as one extra node,
 * runs Dijkstra from him and turns the chain of predecessors into a Route, which is released with
 * Route::Free. Distances are in tiles, waypoints in pixels. Load must come before a search: until
 * then there are no gates and FindRoute returns null.
 */
#include "client/src/map/PathWorldRead.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include "client/src/core/AppState.h"
#include "client/src/core/IniFile.h"
#include "client/src/core/PtrArray.h"
#include "client/src/core/debug_def.h"

PathWorldRead* g_pathWorld = nullptr;

// --- Route

Route* Route::Create() {
  Route* r = new Route();
  r->waypoints = PtrArray::Create();
  return r;
}

// Deletes the waypoints before their array, since the array holds plain pointers. userData is left
// to whoever set it.
void Route::Free(Route* route) {
  if (!route) return;
  if (route->waypoints) {
    for (int i = 0; i < route->waypoints->count; ++i) delete static_cast<RouteWaypoint*>(route->waypoints->items[i]);
    PtrArray::Free(route->waypoints);
  }
  delete route;
}

int Route::Count() const { return waypoints ? waypoints->count : 0; }

RouteWaypoint* Route::At(int i) const {
  return i >= 0 && i < Count() ? static_cast<RouteWaypoint*>(waypoints->items[i]) : nullptr;
}

RouteWaypoint* Route::Last() const { return At(Count() - 1); }

// index starts at 0, so the first call returns waypoint 1; the opening one is read with At(0).
// Past the end it returns null while index keeps growing.
RouteWaypoint* Route::Next() {
  ++index;
  return At(index);
}

void Route::Add(int mapId, int x, int y) { PtrArray::Add(waypoints, new RouteWaypoint{mapId, x, y}); }

// --- the graph

namespace {

// Rounds to the nearest tile: an offset of (1, 2) is 2.24 and gives 2, (2, 2) is 2.83 and gives 3.
int32_t TileDistance(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  const double dx = x0 - x1, dy = y0 - y1;
  return static_cast<int32_t>(std::sqrt(dx * dx + dy * dy) + 0.5);
}

// The first run of digits after `from` (from excluded); false when none.
bool DigitsAfter(const char* from, int32_t* out) {
  const char* p = from + 1;
  while (*p && !std::isdigit(static_cast<unsigned char>(*p))) ++p;
  if (!*p) return false;
  long v = 0;
  // Stopping once v reaches 100000000 keeps it at 999999999 or less, which fits an int32_t;
  // further digits are ignored.
  for (; std::isdigit(static_cast<unsigned char>(*p)) && v < 100000000; ++p) v = v * 10 + (*p - '0');
  *out = static_cast<int32_t>(v);
  return true;
}

}  // namespace

// "12,34:2" gives x 12, y 34, country 2; "12,34" gives country 0, open to all. When it returns
// false, no output has been written.
bool ParseGateValue(const char* value, int32_t* x, int32_t* y, int32_t* country) {
  if (!value || !*value || std::strlen(value) > 15) return false;
  const char* comma = std::strchr(value, ',');
  if (!comma || !DigitsAfter(comma, y)) return false;
  *x = static_cast<int32_t>(std::strtol(value, nullptr, 10));
  *country = 0;
  if (const char* colon = std::strchr(value, ':')) {
    if (!DigitsAfter(colon, country)) *country = 0;
  }
  return true;
}

PathWorldRead::PathWorldRead() {
  g_pathWorld = this;
  distance_ = new int32_t[kSlots * kSlots];
  for (int i = 0; i < kSlots * kSlots; ++i) distance_[i] = kNoEdge;
  for (int i = 0; i < kSlots; ++i) distance_[i * kSlots + i] = 0;
}

PathWorldRead::~PathWorldRead() {
  FreeNodes();
  delete[] distance_;
  // Only clears the global while it still points here, so destroying an older graph leaves a newer
  // one registered.
  if (g_pathWorld == this) g_pathWorld = nullptr;
}

// Leaves the matrix and the edge lists as they are; Load rebuilds both after calling this.
void PathWorldRead::FreeNodes() {
  count_ = 0;
  for (GateNode*& n : nodes_) {
    delete n;
    n = nullptr;
  }
}

int32_t PathWorldRead::GetDistance(int i, int j) const {
  if (i < 0 || j < 0 || i >= kSlots || j >= kSlots) return kNoEdge;
  return distance_[i * kSlots + j];
}

const GateNode* PathWorldRead::GetNode(int i) const { return i >= 0 && i < kSlots ? nodes_[i] : nullptr; }

// In the positions file, section q key p describes the gate on map q that leads to map p. A
// repeated call replaces nodes and edges in place, so no search may be running meanwhile.
void PathWorldRead::Load(const char* posPath, const char* distPath) {
  FreeNodes();
  count_ = 0;
  for (int i = 0; i < kSlots * kSlots; ++i) distance_[i] = kNoEdge;
  for (int i = 0; i < kSlots; ++i) distance_[i * kSlots + i] = 0;
  IniFile* pos = IniFile::Open(posPath);
  IniFile* dist = IniFile::Open(distPath);
  auto set = [&](int a, int b, int32_t d) { distance_[a * kSlots + b] = distance_[b * kSlots + a] = d; };
  char name[16], key[32];
  for (int q = 0; q <= 500 && pos; ++q) {
    std::snprintf(name, sizeof name, "%d", q);
    if (!IniFile::SelectSectionByName(pos, name)) continue;
    std::vector<int> list;  // this map's gates in reading order
    for (int p = 0; p <= 500; ++p) {
      std::snprintf(key, sizeof key, "%d", p);
      const char* value = IniFile::GetValue(pos, key, "");
      if (!value || !*value) continue;
      int32_t x, y, country;
      if (!ParseGateValue(value, &x, &y, &country)) {
        LogFile::Printf(g_systemLog, "PosConfig.ini: [%d] %d skipped, not a gate position", q, p);
        continue;
      }
      // One slot stays free for the player in every search.
      if (count_ >= kSlots - 1) {
        LogFile::Printf(g_systemLog, "PosConfig.ini: [%d] %d ignored, more than %d gates", q, p, kSlots - 1);
        continue;
      }
      const int n = count_;
      // Joins the gate to its opposite number at length 0: the gate on map 1 to map 2 pairs with
      // the one on map 2 to map 1. Whichever is read second makes the link, so scanning the
      // earlier slots is enough.
      for (int m = 0; m < n; ++m)
        if (nodes_[m]->mapId == p && nodes_[m]->neighbourMapId == q) set(n, m, 0);
      nodes_[n] = new GateNode{n, q, p, country, x, y};
      const bool haveDist = dist && IniFile::SelectSection(dist, q);
      for (int e : list) {
        int32_t d = 0;
        if (haveDist) {
          // For gates of map 10 leading to 11 and 12, section 10 is asked for "11:12", then
          // "12:11". A missing or zero entry falls back to the straight line between the two
          // gates.
          std::snprintf(key, sizeof key, "%d:%d", nodes_[e]->neighbourMapId, p);
          d = std::atoi(IniFile::GetValue(dist, key, "0"));
          if (d == 0) {
            std::snprintf(key, sizeof key, "%d:%d", p, nodes_[e]->neighbourMapId);
            d = std::atoi(IniFile::GetValue(dist, key, "0"));
          }
        }
        if (d == 0) d = TileDistance(nodes_[e]->x, nodes_[e]->y, x, y);
        set(e, n, d);
      }
      list.push_back(n);
      ++count_;
    }
  }
  // Fillers make GetNode non-null for every slot after a load, including slot count_, which
  // FindRoute uses for the player.
  for (int i = count_; i < kSlots; ++i) nodes_[i] = new GateNode{i, -1, -1, -1, -1, -1};
  IniFile::Close(pos);
  IniFile::Close(dist);
  ListEdges();
}

// Edges of gate i lie in edges_ from edgeStart_[i] up to edgeStart_[i + 1]. With 2, 1 and 1 edges
// the offsets run 0, 2, 3, 4, and stay 4 for the unused slots, which therefore have none.
void PathWorldRead::ListEdges() {
  edgeStart_.assign(kSlots + 1, 0);
  edges_.clear();
  for (int i = 0; i < kSlots; ++i) {
    edgeStart_[i] = static_cast<int32_t>(edges_.size());
    const int32_t* row = distance_ + i * kSlots;
    for (int j = 0; j < count_; ++j)
      if (j != i && row[j] < kNoEdge) edges_.push_back({j, row[j]});
  }
  edgeStart_[kSlots] = static_cast<int32_t>(edges_.size());
}

const PathWorldRead::Edge* PathWorldRead::Edges(int i, int* count) const {
  if (i < 0 || i >= kSlots || edgeStart_.empty()) {
    *count = 0;
    return nullptr;
  }
  *count = edgeStart_[i + 1] - edgeStart_[i];
  return edges_.data() + edgeStart_[i];
}

// --- the search

Route* FindRoute(const PathWorldRead* graph, int fromMap, int toMap, int x, int y, int targetX, int targetY,
                 int country) {
  constexpr int N = PathWorldRead::kSlots;
  constexpr int32_t kNone = PathWorldRead::kNoEdge;
  if (!graph) return nullptr;
  const int v = graph->GetCount();
  if (v >= N) return nullptr;
  // Slots past v are fillers that no edge reaches: the search covers 0..v,
  // v being the player, whose edges lead to the gates of his map.
  const int n = v + 1;
  bool closed[N];
  const GateNode* nodes[N];
  for (int i = 0; i < n; ++i) {
    nodes[i] = graph->GetNode(i);
    closed[i] = !nodes[i] || (nodes[i]->country != 0 && nodes[i]->country != country) || i == v;
  }
  int32_t D[N];
  int P[N];
  bool done[N];
  const int tx = x / 64, ty = y / 64;
  // Dijkstra over the edge lists with a binary heap of (distance, slot):
  // among equal distances the lower slot is taken first, as a scan would.
  struct Entry {
    int32_t d;
    int slot;
    bool operator>(const Entry& o) const { return d != o.d ? d > o.d : slot > o.slot; }
  };
  std::vector<Entry> heap;
  heap.reserve(static_cast<size_t>(n) * 2);
  auto push = [&heap](Entry e) {
    heap.push_back(e);
    std::push_heap(heap.begin(), heap.end(), std::greater<Entry>());
  };
  // Seeds the search with the gates of the starting map, at their straight distance from the
  // player, and with him as predecessor.
  for (int h = 0; h < v; ++h) {
    D[h] = nodes[h]->mapId == fromMap ? TileDistance(nodes[h]->x, nodes[h]->y, tx, ty) : kNone;
    P[h] = D[h] < kNone ? v : -1;
    done[h] = false;
    if (D[h] < kNone) push({D[h], h});
  }
  D[v] = 0, P[v] = -1, done[v] = true;
  while (!heap.empty()) {
    std::pop_heap(heap.begin(), heap.end(), std::greater<Entry>());
    const Entry top = heap.back();
    heap.pop_back();
    const int u = top.slot;
    // An improved slot is pushed again rather than moved within the heap, so outdated entries
    // surface later and are dropped here.
    if (done[u] || top.d != D[u]) continue;
    done[u] = true;
    int count = 0;
    const PathWorldRead::Edge* edges = graph->Edges(u, &count);
    for (int k = 0; k < count; ++k) {
      const int m = edges[k].to;
      if (m >= v || done[m]) continue;
      // A passage (length 0) with a closed side is shut.
      const int32_t w = edges[k].length;
      if (w == 0 && (closed[u] || closed[m])) continue;
      // D starts at kNoEdge, so a journey totalling 65535 tiles or more counts as unreachable.
      if (D[u] + w < D[m]) {
        D[m] = D[u] + w;
        P[m] = u;
        push({D[m], m});
      }
    }
  }
  int dest = -1;
  int32_t best = kNone;
  // The journey ends at the nearest passable gate leading into toMap, not at a gate standing on
  // it. An unreached gate has D equal to kNone and can't win.
  for (int h = 0; h < v; ++h) {
    const GateNode* g = nodes[h];
    if (g->neighbourMapId == toMap && (g->country == 0 || g->country == country) && D[h] < best)
      best = D[h], dest = h;
  }
  if (dest < 0) return nullptr;
  std::vector<int> chain;
  for (int c = dest; c != -1 && static_cast<int>(chain.size()) < N; c = P[c]) chain.push_back(c);
  Route* route = Route::Create();
  // Walks the chain from the player forwards and leaves out arrival gates, reached through a
  // passage at no cost. With gate A 10 tiles away, its far side B and gate C 20 tiles beyond, D is
  // 10, 10, 30: A and C are added, B is not.
  for (size_t k = chain.size() - 1; k >= 1; --k) {
    const int a = chain[k], b = chain[k - 1];
    const int32_t aMap = a == v ? -1 : nodes[a]->mapId;
    if (!(D[a] == D[b] && aMap != nodes[b]->mapId)) route->Add(nodes[b]->mapId, nodes[b]->x * 64, nodes[b]->y * 64);
  }
  route->Add(toMap, targetX, targetY);
  return route;
}

Route* FindRoute(int fromMap, int toMap, int x, int y, int targetX, int targetY, int country) {
  return FindRoute(g_pathWorld, fromMap, toMap, x, y, targetX, targetY, country);
}
