// A busy frame of the software renderer: the back buffer cleared, 300 run-
// length sprites of 64 x 96 with alpha runs and 50 stretched ones, drawn
// clipped, in both pixel formats with the portable and the SIMD bodies; and
// the opaque run copy against memcpy. Printed as frames a second and ratios
// against baselines measured in the same run.
// bench-links: client_render tools_sprite_writer
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "client/src/core/AppState.h"
#include "client/src/render/Bitmap16.h"
#include "client/src/render/PixelOps.h"
#include "client/src/render/Sprite.h"
#include "tools/formats/sprite/SpriteWriter.h"

namespace {

constexpr int kW = 800, kH = 600;

std::vector<uint8_t> SpriteBytes() {
  using spritewriter::RowItem;
  std::mt19937 rng(3);
  spritewriter::Frame f{64, 96, 32, 90, {}};
  for (int y = 0; y < 96; ++y) {
    int edge = 8 + static_cast<int>(rng() % 8);
    std::vector<uint16_t> body(static_cast<size_t>(64 - 2 * edge - 4));
    for (auto& p : body) p = static_cast<uint16_t>(rng());
    std::vector<uint16_t> rim(2, 0x8410);
    f.rows.push_back({RowItem::Skip(edge), RowItem::Run(rim, 128), RowItem::Run(body), RowItem::Run(rim, 96)});
  }
  spritewriter::SpriteFile file;
  file.frames = {f};
  return spritewriter::Encode(file);
}

struct Frame {
  Bitmap16* back = nullptr;
  Sprite* sprite = nullptr;
  std::vector<std::pair<int, int>> plain, stretched;

  explicit Frame(bool rgb565) {
    g_pixelOps = rgb565 ? &g_pixelOps565 : &g_pixelOps555;
    back = CreateBitmap16(kW, kH, 1);
    g_screenWidth = kW;
    g_screenHeight = kH;
    SetRenderTarget(back);
    SetClipRect(0, 0, kW - 1, kH - 1);
    std::vector<uint8_t> bytes = SpriteBytes();
    sprite = LoadSpriteFromMemory(bytes.data(), bytes.size(), false);
    std::mt19937 rng(5);
    for (int i = 0; i < 300; ++i) plain.push_back({static_cast<int>(rng() % (kW + 64)) - 32,
                                                   static_cast<int>(rng() % (kH + 96))});
    for (int i = 0; i < 50; ++i) stretched.push_back({static_cast<int>(rng() % (kW + 64)) - 32,
                                                      static_cast<int>(rng() % (kH + 96))});
  }
  ~Frame() {
    FreeSprite(sprite);
    FreeBitmap16(back);
    g_backBuffer = nullptr;
  }
  void Draw() {
    ClearScreen(0, 0, 0);
    for (auto [x, y] : plain) DrawSpriteFrame(sprite, 0, x, y, 256, 0);
    for (auto [x, y] : stretched) DrawSpriteFrameScaled(sprite, 0, x, y, 96, 144, 256, 0);
  }
};

void UseBodies(int kind) {
  g_hasMMX = true;
  DetectSSE2();
  for (PixelOps* t : {&g_pixelOps565, &g_pixelOps555}) {
    t->BlitRun = kind == 2 && g_hasSSE2 ? t->BlitRunSse2 : kind == 1 ? t->BlitRunMmx : t->BlitRunPortable;
    t->FillRun = kind == 2 && g_hasSSE2 ? t->FillRunSse2 : kind == 1 ? t->FillRunMmx : t->FillRunPortable;
  }
}

void BM_BusyFrame(benchmark::State& state) {
  UseBodies(static_cast<int>(state.range(1)));
  Frame frame(state.range(0) == 565);
  for (auto _ : state) {
    frame.Draw();
    benchmark::DoNotOptimize(frame.back->rows[0][0]);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BusyFrame)->ArgNames({"format", "simd"})->Args({565, 0})->Args({565, 2})->Args({555, 0})->Args({555, 2});

// Rows of the size of a sprite run: 48 pixels.
constexpr int kRun = 48, kRows = 4096;
std::vector<uint16_t> g_src(kRun * kRows), g_dst(kRun * kRows);

volatile size_t g_runBytes = kRun * 2;  // a length known only at run time, as a blit's is

void BM_Memcpy(benchmark::State& state) {
  for (auto _ : state)
    for (int r = 0; r < kRows; ++r) {
      std::memcpy(&g_dst[r * kRun], &g_src[r * kRun], g_runBytes);
      benchmark::ClobberMemory();
    }
  state.SetBytesProcessed(state.iterations() * kRun * kRows * 2);
}
BENCHMARK(BM_Memcpy);

void BM_OpaqueRunCopy(benchmark::State& state) {
  UseBodies(2);
  for (auto _ : state)
    for (int r = 0; r < kRows; ++r) {
      g_pixelOps565.BlitRun(&g_dst[r * kRun], &g_src[r * kRun], kRun, 256);
      benchmark::ClobberMemory();
    }
  state.SetBytesProcessed(state.iterations() * kRun * kRows * 2);
}
BENCHMARK(BM_OpaqueRunCopy);

void BM_BlendedRun(benchmark::State& state) {
  UseBodies(static_cast<int>(state.range(0)));
  for (auto _ : state)
    for (int r = 0; r < kRows; ++r) {
      g_pixelOps565.BlitRun(&g_dst[r * kRun], &g_src[r * kRun], kRun, 128);
      benchmark::ClobberMemory();
    }
  state.SetBytesProcessed(state.iterations() * kRun * kRows * 2);
}
BENCHMARK(BM_BlendedRun)->ArgName("simd")->Arg(0)->Arg(1)->Arg(2);

// Keeps each run's rate to print the ratios at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      if (r.run_type != Run::RT_Iteration || r.iterations == 0) continue;
      double seconds = r.GetAdjustedRealTime() / 1e9;  // per iteration, in ns by default
      rates[r.benchmark_name()] = seconds > 0 ? 1.0 / seconds : 0;
    }
  }
  std::map<std::string, double> rates;  // iterations a second
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto& r = reporter.rates;
  auto get = [&r](const std::string& name) { return r.count(name) ? r[name] : 0.0; };
  std::printf("\nratios (same run):\n");
  for (const char* f : {"565", "555"}) {
    double portable = get(std::string("BM_BusyFrame/format:") + f + "/simd:0");
    double simd = get(std::string("BM_BusyFrame/format:") + f + "/simd:2");
    std::printf("  busy frame RGB%s: %.0f frames/s portable, %.0f frames/s SIMD (%.2fx the portable body)\n", f,
                portable, simd, portable > 0 ? simd / portable : 0);
  }
  double memcpyRate = get("BM_Memcpy"), copy = get("BM_OpaqueRunCopy");
  if (memcpyRate > 0)
    std::printf("  opaque run copy: %.2fx memcpy's bytes/s\n", copy / memcpyRate);
  double b0 = get("BM_BlendedRun/simd:0"), b2 = get("BM_BlendedRun/simd:2");
  if (memcpyRate > 0)
    std::printf("  blended run (alpha 128): portable %.2fx, SSE2 %.2fx memcpy's bytes/s\n", b0 / memcpyRate,
                b2 / memcpyRate);
  benchmark::Shutdown();
  return 0;
}
