// The map frame and the path search on sample map 1 (written by the
// sample data program beside this benchmark): a scrolling frame with 200
// moving monsters drawn through the dirty rectangles against a full repaint
// of the same scene, and Map::FindPath across the map against a plain
// std::priority_queue Dijkstra on the same walk grid. Printed as ratios
// measured in the same run.
// bench-links: client_map tools_sprite_writer
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <queue>
#include <random>
#include <string>
#include <vector>

#include "client/src/core/AppState.h"
#include "client/src/core/FileSystem.h"
#include "client/src/core/PtrArray.h"
#include "client/src/map/MapObjPool.h"
#include "client/src/map/findpath.h"
#include "client/src/map/map.h"
#include "client/src/map/mapMOB.h"
#include "client/src/map/tilepak.h"
#include "client/src/render/Bitmap16.h"
#include "client/src/render/PixelOps.h"
#include "client/src/render/Sprite.h"
#include "bench/RatioReporter.h"
#include "bench/SampleRun.h"
#include "tools/formats/sprite/SpriteWriter.h"

namespace {

constexpr int kW = 800, kH = 600, kObjects = 200;

struct Scene {
  Map* map = nullptr;
  Bitmap16* back = nullptr;
  Bitmap16* tileCache = nullptr;
  Bitmap16* frameCache = nullptr;
  Sprite* sprite = nullptr;
  std::vector<MapObj_Mob*> mobs;
  std::mt19937 rng{5};
  int dx = 3, dy = 2;
};
Scene g_scene;

Sprite* MonsterSprite() {
  spritewriter::SpriteFile file;
  for (int f = 0; f < 4; ++f) {
    spritewriter::Frame frame{48, 72, 24, 68, {}};
    for (int y = 0; y < 72; ++y) {
      int edge = 4 + (y * 7 + f) % 9;
      std::vector<uint16_t> body(static_cast<size_t>(48 - 2 * edge), spritewriter::Rgb565(180, 60 + y, 40 * f));
      frame.rows.push_back({spritewriter::RowItem::Skip(edge), spritewriter::RowItem::Run({0}, 128),
                            spritewriter::RowItem::Run(body)});
    }
    file.frames.push_back(frame);
  }
  std::vector<uint8_t> bytes = spritewriter::Encode(file);
  return LoadSpriteFromMemory(bytes.data(), bytes.size(), false);
}

bool MakeScene(const char* argv0) {
  char dir[64];
  if (!MakeSampleRun(argv0, "map_bench", kW, kH, dir)) return false;
  LoadTilePacks("Tile\\TileInfo.lst");
  MapObjPool::Instance();
  Scene& s = g_scene;
  s.back = CreateBitmap16(kW, kH, 0);
  g_defaultBackBuffer = g_backBuffer = s.back;
  s.tileCache = CreateScrollingBitmap16(kW, kH, 128);  // as the game stage makes it
  s.map = LoadMap("map\\sample1");
  if (!s.map) return false;
  s.sprite = MonsterSprite();
  std::uniform_int_distribution<int> x(0, 48 * 64 - 1), y(0, 36 * 64 - 1);
  for (uint32_t id = 1; id <= kObjects; ++id) {
    MapObj_Mob* m = Map::CreateMonster(s.map, id, 1, 0, x(s.rng), y(s.rng));
    m->SetSprite(s.sprite, static_cast<int>(id % 4));
    s.mobs.push_back(m);
  }
  s.map->AddStaticDirtyRectScreen(0, 0, kW, kH);
  std::filesystem::remove_all(dir);
  return true;
}

// One step of the scene: the camera scrolls diagonally (bouncing at the
// edges) and every monster walks a few pixels.
void Step() {
  Scene& s = g_scene;
  int cx = s.map->m_cameraX + s.dx, cy = s.map->m_cameraY + s.dy;
  if (cx < 0 || cx > s.map->m_widthPx - kW) s.dx = -s.dx;
  if (cy < 0 || cy > s.map->m_heightPx - kH) s.dy = -s.dy;
  s.map->SetCamera(cx, cy);
  std::uniform_int_distribution<int> step(-3, 3);
  for (MapObj_Mob* m : s.mobs) {
    m->m_walkX = std::clamp(m->m_x + step(s.rng), 0, s.map->m_widthPx - 1);
    m->m_walkY = std::clamp(m->m_y + step(s.rng), 0, s.map->m_heightPx - 1);
  }
  s.map->Update();
}

void BM_ScrollingFrame(benchmark::State& state) {
  for (auto _ : state) {
    Step();
    g_scene.map->Draw(g_scene.tileCache, &g_scene.frameCache);
  }
}
BENCHMARK(BM_ScrollingFrame);

// The same scene painted whole every frame: every tile of the view, then
// every object of the draw list.
void BM_FullRepaint(benchmark::State& state) {
  Map* map = g_scene.map;
  for (auto _ : state) {
    Step();
    MapDirtyControl::Clear(&map->m_frameDirty);
    MapDirtyControl::Clear(&map->m_tileDirty);
    SetClipRect(0, 0, kW - 1, kH - 1);
    DrawTiles(map->m_tiles, map->m_cameraX, map->m_cameraY, kW, kH);
    for (int i = 0; i < map->m_drawList->count; ++i)
      static_cast<MapObj*>(map->m_drawList->items[i])->Draw(map->m_cameraX, map->m_cameraY, 256, false, true);
    map->m_scrollX = map->m_scrollY = 0;
  }
  // Leave the map's own pictures consistent for the next benchmark.
  map->AddStaticDirtyRectScreen(0, 0, kW, kH);
}
BENCHMARK(BM_FullRepaint);

// From the west side of the wall to the east side, around it through its gap.
const GeoPoint kFrom{400, 300}, kTo{2400, 400};

void BM_FindPath(benchmark::State& state) {
  for (auto _ : state) {
    GridPath* p = Map::FindPath(g_scene.map->m_barrier, kFrom, kTo, -1, false);
    if (!p) state.SkipWithError("no path");
    FreeGridPath(p);
  }
}
BENCHMARK(BM_FindPath);

// Eight-neighbour Dijkstra with the same costs (10 straight, 14 diagonal,
// diagonals only between open cells) on the whole walk grid, with a plain
// priority queue and the path read back from the goal.
void BM_PlainDijkstra(benchmark::State& state) {
  const Barrier* b = g_scene.map->m_barrier;
  const int W = b->cellsW, H = b->cellsH;
  std::vector<uint8_t> blocked(static_cast<size_t>(W) * H);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) blocked[static_cast<size_t>(y) * W + x] = b->StaticBit(x, y) || x == 0 || y == 0 || x == W - 1 || y == H - 1;
  const int start = kFrom.y / 16 * W + kFrom.x / 16, goal = kTo.y / 16 * W + kTo.x / 16;
  std::vector<int> dist(blocked.size());
  std::vector<int> from(blocked.size());
  using Entry = std::pair<int, int>;
  for (auto _ : state) {
    std::fill(dist.begin(), dist.end(), INT_MAX);
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
    dist[start] = 0;
    open.push({0, start});
    while (!open.empty()) {
      auto [d, p] = open.top();
      open.pop();
      if (p == goal) break;
      if (d != dist[p]) continue;
      auto relax = [&](int n, int cost) {
        if (!blocked[n] && d + cost < dist[n]) {
          dist[n] = d + cost;
          from[n] = p;
          open.push({dist[n], n});
        }
      };
      relax(p + 1, 10), relax(p + W, 10), relax(p - 1, 10), relax(p - W, 10);
      if (!blocked[p + 1] && !blocked[p + W]) relax(p + W + 1, 14);
      if (!blocked[p - 1] && !blocked[p + W]) relax(p + W - 1, 14);
      if (!blocked[p - 1] && !blocked[p - W]) relax(p - W - 1, 14);
      if (!blocked[p + 1] && !blocked[p - W]) relax(p - W + 1, 14);
    }
    std::vector<int> path;
    for (int p = goal; p != start; p = from[p]) path.push_back(p);
    benchmark::DoNotOptimize(path.data());
  }
}
BENCHMARK(BM_PlainDijkstra);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (!MakeScene(argv[0])) {
    std::fprintf(stderr, "map_bench: the sample map cannot be set up\n");
    return 1;
  }
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // Time ratios: a rate's inverse.
  auto ratio = [&reporter](const char* a, const char* b) {
    return reporter.Rate(a) > 0 ? reporter.Rate(b) / reporter.Rate(a) : 0.0;
  };
  std::printf("\nratios (same run):\n");
  std::printf("  scrolling frame with %d moving objects: %.2fx the time of a full repaint (goal at most 0.8)\n", kObjects,
              ratio("BM_ScrollingFrame", "BM_FullRepaint"));
  std::printf("result: map scrolling frame/full repaint\t%.2fx\tat most 0.8x\n", ratio("BM_ScrollingFrame", "BM_FullRepaint"));
  std::printf("  Map::FindPath across the map: %.2fx the time of a plain priority-queue Dijkstra (goal within 1.5)\n",
              ratio("BM_FindPath", "BM_PlainDijkstra"));
  benchmark::Shutdown();
  return 0;
}
