// The cross-map route search: FindRoute over a full graph of 499 gates (100
// maps in a ring, five gates each) against a memcpy of its 500 x 500
// distance matrix, the copy every search of this kind starts from. Prints
// the ratio only.
// bench-links: client_map client_app
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "bench/RatioReporter.h"
#include "client/src/core/FileSystem.h"
#include "client/src/map/PathWorldRead.h"

namespace {

PathWorldRead* g_graph = nullptr;

// Map m (1..100) has gates to m - 1 and m + 1 around the ring and three to
// far maps; the last gates past 499 are dropped by the reader.
bool MakeGraph() {
  char dir[] = "/tmp/route-bench-XXXXXX";
  if (!mkdtemp(dir) || chdir(dir) != 0) return false;
  std::ofstream pos("PosConfig.ini");
  for (int m = 1; m <= 100; ++m) {
    pos << "[" << m << "]\n";
    const int to[5] = {m == 1 ? 100 : m - 1, m == 100 ? 1 : m + 1, (m + 33) % 100 + 1, (m + 50) % 100 + 1,
                       (m + 71) % 100 + 1};
    for (int k = 0; k < 5; ++k) pos << to[k] << "=" << (m * 7 + k * 13) % 60 << "," << (m * 11 + k * 5) % 60 << "\n";
  }
  pos.close();
  std::ofstream("DistConfig.ini") << "";
  InitFileSystem();
  g_graph = new PathWorldRead();
  g_graph->Load("PosConfig.ini", "DistConfig.ini");
  return g_graph->GetCount() > 400;
}

void BM_FindRoute(benchmark::State& state) {
  int i = 0;
  for (auto _ : state) {
    const int from = 1 + i % 100, to = 1 + (i * 37 + 50) % 100;
    ++i;
    Route* r = FindRoute(g_graph, from, to, 640, 640, 100, 100, 0);
    benchmark::DoNotOptimize(r);
    Route::Free(r);
  }
}
BENCHMARK(BM_FindRoute);

void BM_MatrixCopy(benchmark::State& state) {
  std::vector<int32_t> copy(PathWorldRead::kSlots * PathWorldRead::kSlots);
  for (auto _ : state) {
    std::memcpy(copy.data(), g_graph->Matrix(), copy.size() * sizeof(int32_t));
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_MatrixCopy);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (!MakeGraph()) {
    std::fprintf(stderr, "route_bench: the graph cannot be set up\n");
    return 1;
  }
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double ratio =
      reporter.Rate("BM_FindRoute") > 0 ? reporter.Rate("BM_MatrixCopy") / reporter.Rate("BM_FindRoute") : 0.0;
  std::printf("\nratios (same run):\n");
  std::printf("  FindRoute over %d gates: %.2fx the time of a memcpy of its matrix (goal within 4)\n", g_graph->GetCount(), ratio);
  benchmark::Shutdown();
  return 0;
}
