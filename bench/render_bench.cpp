// A busy frame of the software renderer: the back buffer cleared, 300 run-
// length sprites of 64 x 96 with alpha runs and 50 stretched ones, drawn
// clipped, in both pixel formats with the portable and the SIMD bodies; and
// the opaque run copy against memcpy. Printed as frames a second and ratios
// against baselines measured in the same run.
// bench-links: client_render tools_sprite_writer
#include <benchmark/benchmark.h>
#include <emmintrin.h>

#include <algorithm>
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
#include "bench/RatioReporter.h"
#include "tools/formats/sprite/SpriteWriter.h"

namespace {

constexpr int kW = 800, kH = 600;

// The benchmark sprite's rows: a transparent edge, a two-pixel rim at alpha
// 128, an opaque body and a two-pixel rim at alpha 96.
struct RowShape {
  int edge;
  std::vector<uint16_t> body;
};
constexpr int kSpriteW = 64, kSpriteH = 96, kHotX = 32, kHotY = 90;

const std::vector<RowShape>& SpriteRows() {
  static const std::vector<RowShape> rows = [] {
    std::mt19937 rng(3);
    std::vector<RowShape> out;
    for (int y = 0; y < kSpriteH; ++y) {
      int edge = 8 + static_cast<int>(rng() % 8);
      std::vector<uint16_t> body(static_cast<size_t>(kSpriteW - 2 * edge - 4));
      for (auto& p : body) p = static_cast<uint16_t>(rng());
      out.push_back({edge, std::move(body)});
    }
    return out;
  }();
  return rows;
}

std::vector<uint8_t> SpriteBytes() {
  using spritewriter::RowItem;
  spritewriter::Frame f{kSpriteW, kSpriteH, kHotX, kHotY, {}};
  std::vector<uint16_t> rim(2, 0x8410);
  for (const RowShape& row : SpriteRows())
    f.rows.push_back({RowItem::Skip(row.edge), RowItem::Run(rim, 128), RowItem::Run(row.body), RowItem::Run(rim, 96)});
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

// At least 8 pixels, as 16-byte moves, the last one overlapping.
inline void CopyPixels(uint16_t* d, const uint16_t* s, int n) {
  int i = 0;
  for (; i + 8 <= n; i += 8)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i)));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d + n - 8), _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + n - 8)));
}

// What the machine allows at best: the same clear and only the opaque body
// copies of the 300 plain sprites, clipped, as bare memset and inline 16-byte
// moves (no rims, no stretched sprites, no pixel tables). The busy frame
// cannot run faster than this.
void BM_FloorFrame(benchmark::State& state) {
  Frame frame(true);
  const auto& rows = SpriteRows();
  uint16_t* base = frame.back->pixels;  // the whole block, whichever way its rows run
  for (auto _ : state) {
    std::memset(base, 0, sizeof(uint16_t) * kW * kH);
    for (auto [x, y] : frame.plain) {
      const int left = x - kHotX, top = y - kHotY;
      for (int j = 0; j < kSpriteH; ++j) {
        const int row = top + j;
        if (row < 0 || row >= kH) continue;
        const RowShape& shape = rows[static_cast<size_t>(j)];
        const int from = left + shape.edge + 2, count = static_cast<int>(shape.body.size());
        const int a = std::max(from, 0), b = std::min(from + count, kW);
        if (b - a == count)
          CopyPixels(frame.back->rows[row] + a, shape.body.data(), count);
        else if (b > a)
          std::memcpy(frame.back->rows[row] + a, shape.body.data() + (a - from), sizeof(uint16_t) * (b - a));
      }
    }
    benchmark::DoNotOptimize(base[0]);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FloorFrame);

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
  std::printf("  floor (the clear and the plain sprites' opaque copies only, as memset and 16-byte moves): %.0f frames/s\n",
              get("BM_FloorFrame"));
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
