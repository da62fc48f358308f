// The launcher's canvas against memcpy of the same window's pixels, both
// measured in this run: a whole-window copy, AND, OR and XOR, a pattern
// fill and the area tree's mask composition, each printed as a ratio of
// memcpy's time (lower is better), never bare times.
// bench-links: platform_skin
#include <benchmark/benchmark.h>
#include <time.h>

#include <cstring>
#include <functional>
#include <vector>

#include "platform/skin/canvas.h"

namespace {

constexpr int kW = 874, kH = 656;

double Seconds() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void Compare(benchmark::State& state, const char* name, const std::function<void(plat::Canvas&)>& op) {
  std::vector<uint32_t> a(static_cast<size_t>(kW) * kH, 1), b(a.size());
  plat::Canvas face(kW, kH, 0x654321);
  double base = 0, ours = 0;
  for (auto _ : state) {
    const double t0 = Seconds();
    std::memcpy(b.data(), a.data(), a.size() * 4);
    benchmark::DoNotOptimize(b.data());
    const double t1 = Seconds();
    op(face);
    benchmark::DoNotOptimize(face.data());
    const double t2 = Seconds();
    base += t1 - t0;
    ours += t2 - t1;
  }
  state.counters[std::string(name) + "_over_memcpy"] = ours / base;
}

void BM_Blt(benchmark::State& state) {
  const plat::Canvas src(kW, kH, 0x123456);
  const struct {
    const char* name;
    plat::Rop rop;
  } ops[] = {{"copy", plat::Rop::kCopy}, {"and", plat::Rop::kAnd}, {"or", plat::Rop::kPaint}, {"xor", plat::Rop::kInvert}};
  const auto& op = ops[state.range(0)];
  Compare(state, op.name, [&](plat::Canvas& face) { face.Blt(0, 0, kW, kH, src, 0, 0, op.rop); });
}
BENCHMARK(BM_Blt)->DenseRange(0, 3)->Iterations(200);

void BM_PatternFill(benchmark::State& state) {
  const plat::Canvas pattern(8, 10, 0x3366FF);
  Compare(state, "pattern", [&](plat::Canvas& face) { face.FillPattern(plat::Rect{0, 0, kW, kH}, pattern); });
}
BENCHMARK(BM_PatternFill)->Iterations(200);

void BM_TreeCompose(benchmark::State& state) {
  plat::Canvas mem(kW, kH, plat::kWhite);
  mem.Fill(plat::Rect{0, 0, kW, kH / 2}, 0x00FF00);
  const plat::Canvas back(kW, kH, 0x102030);
  Compare(state, "tree_compose", [&](plat::Canvas& face) {
    plat::Canvas mask = mem.MakeMask(plat::kWhite);
    mask.Invert();
    face.Blt(0, 0, kW, kH, back, 0, 0, plat::Rop::kCopy);
    face.Blt(0, 0, kW, kH, mask, 0, 0, plat::Rop::kAnd);
    face.Blt(0, 0, kW, kH, mem, 0, 0, plat::Rop::kPaint);
  });
}
BENCHMARK(BM_TreeCompose)->Iterations(100);

}  // namespace

BENCHMARK_MAIN();
