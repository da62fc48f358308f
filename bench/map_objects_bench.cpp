// A burst of new objects on sample map 1: 32,000 monsters in random id
// order taken into the map's object list by Map::AddObject, against the
// same objects inserted into a std::vector kept sorted by std::lower_bound.
// Printed as a ratio measured in the same run.
// bench-links: client_map
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <numeric>
#include <random>
#include <vector>

#include "client/src/core/PtrArray.h"
#include "client/src/map/MapObjPool.h"
#include "client/src/map/map.h"
#include "client/src/map/mapMOB.h"
#include "client/src/map/tilepak.h"
#include "bench/RatioReporter.h"
#include "bench/SampleRun.h"

namespace {

constexpr int kObjects = 32000;

Map* g_map = nullptr;
std::vector<MapObj*> g_objects;  // in the order they arrive

bool MakeObjects(const char* argv0) {
  char dir[64];
  if (!MakeSampleRun(argv0, "map_objects_bench", 800, 600, dir)) return false;
  LoadTilePacks("Tile\\TileInfo.lst");
  MapObjPool::Instance();
  g_map = LoadMap("map\\sample1");
  std::filesystem::remove_all(dir);
  if (!g_map) return false;
  std::vector<uint32_t> ids(kObjects);
  std::iota(ids.begin(), ids.end(), 1000u);
  std::shuffle(ids.begin(), ids.end(), std::mt19937(7));
  for (uint32_t id : ids) {
    MapObj_Mob* m = Map::CreateMonster(nullptr, id, 1, 0, 1200, 900);
    if (!m) return false;
    g_objects.push_back(m);
  }
  return true;
}

void BM_MapAddObject(benchmark::State& state) {
  PtrArray* list = g_map->m_objects;
  // The map's own objects, put back after each burst.
  const std::vector<void*> own(list->items, list->items + list->count);
  for (auto _ : state) {
    for (MapObj* o : g_objects) g_map->AddObject(o);
    benchmark::DoNotOptimize(list->items);
    state.PauseTiming();
    std::copy(own.begin(), own.end(), list->items);
    list->count = static_cast<int32_t>(own.size());
    state.ResumeTiming();
  }
}
BENCHMARK(BM_MapAddObject)->Unit(benchmark::kMillisecond);

void BM_SortedVector(benchmark::State& state) {
  auto before = [](const MapObj* a, const MapObj* b) {
    return a->m_kind != b->m_kind ? a->m_kind < b->m_kind : a->m_id < b->m_id;
  };
  std::vector<MapObj*> sorted;
  for (auto _ : state) {
    sorted.clear();
    for (MapObj* o : g_objects) sorted.insert(std::lower_bound(sorted.begin(), sorted.end(), o, before), o);
    benchmark::DoNotOptimize(sorted.data());
  }
}
BENCHMARK(BM_SortedVector)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (!MakeObjects(argv[0])) {
    std::fprintf(stderr, "map_objects_bench: the sample map cannot be set up\n");
    return 1;
  }
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  double add = reporter.Rate("BM_MapAddObject"), vec = reporter.Rate("BM_SortedVector");
  std::printf("\nratios (same run):\n");
  std::printf("  %d new objects into the map's list: %.2fx the time of a std::vector kept sorted by "
              "std::lower_bound (goal at most 2)\n",
              kObjects, add > 0 ? vec / add : 0.0);
  benchmark::Shutdown();
  return 0;
}
