// The busy frame of the render benchmark (an 800 x 600 RGB565 back buffer
// cleared, 300 sprites of 64 x 96 with alpha rims and 50 stretched to
// 96 x 144, clipped) drawn by our blitters and by SDL2's software blitter on
// the same pictures (ARGB surfaces with per-pixel alpha and SDL_RLEACCEL
// onto an RGB565 surface); and a sprite cache look-up among 5,000 resident
// sprites against std::unordered_map. Printed as ratios of the same run.
// bench-links: client_render tools_sprite_writer PkgConfig::SDL2
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "client/src/core/AppState.h"
#include "client/src/core/FileSystem.h"
#include "client/src/render/Bitmap16.h"
#include "client/src/render/PixelOps.h"
#include "client/src/render/Sprite.h"
#include "client/src/render/sprCache.h"
#include "tools/formats/sprite/SpriteWriter.h"

namespace {

// The hot spot is the point of the sprite placed at the drawing position. The SDL side has to
// subtract it by hand.
constexpr int kW = 800, kH = 600, kSpriteW = 64, kSpriteH = 96, kHotX = 32, kHotY = 90;

// One picture in two forms: ARGB (alpha 0 transparent, 128 and 96 rims, 255
// body) and RGB565 runs with the same alphas.
struct Picture {
  // Starts fully transparent, so MakePicture writes only the rims and the body and leaves the
  // edges alone.
  std::vector<uint32_t> argb = std::vector<uint32_t>(kSpriteW * kSpriteH, 0);
  spritewriter::Frame frame{kSpriteW, kSpriteH, kHotX, kHotY, {}};
};

// Widens RGB565 by shifting, leaving the low bits zero, so reducing the colour to 565 again gives
// the same value. The rim colour 0x8410 at alpha 128 becomes 0x80808080.
uint32_t Argb(uint16_t p, int alpha) {
  int r = (p >> 11) << 3, g = ((p >> 5) & 63) << 2, b = (p & 31) << 3;
  return (static_cast<uint32_t>(alpha) << 24) | (r << 16) | (g << 8) | b;
}

// The fixed seed yields the same picture on each call, so both blitters draw identical pixels
// although each benchmark makes its own copy. Edge and body must draw from the generator in the
// same order to keep it so.
Picture MakePicture() {
  using spritewriter::RowItem;
  Picture pic;
  std::mt19937 rng(3);
  for (int y = 0; y < kSpriteH; ++y) {
    int edge = 8 + static_cast<int>(rng() % 8);
    // Both edges, the two 2-pixel rims and the body add up to 64 in every row. An edge of 8 leaves
    // a body of 44 pixels, an edge of 15 leaves 30.
    std::vector<uint16_t> rim(2, 0x8410), body(static_cast<size_t>(kSpriteW - 2 * edge - 4));
    for (auto& p : body) p = static_cast<uint16_t>(rng());
    pic.frame.rows.push_back({RowItem::Skip(edge), RowItem::Run(rim, 128), RowItem::Run(body), RowItem::Run(rim, 96)});
    uint32_t* row = &pic.argb[static_cast<size_t>(y) * kSpriteW];
    int x = edge;
    for (uint16_t p : rim) row[x++] = Argb(p, 128);
    for (uint16_t p : body) row[x++] = Argb(p, 255);
    for (uint16_t p : rim) row[x++] = Argb(p, 96);
  }
  return pic;
}

// The drawing positions, the same for both sides because the seed is fixed and braces evaluate x
// before y. x runs from -32 to 831 and y from 0 to 695; less the hot spot, a plain sprite can lie
// partly or wholly outside the screen, so clipping is part of the work.
struct Placement {
  std::vector<std::pair<int, int>> plain, stretched;
  Placement() {
    std::mt19937 rng(5);
    for (int i = 0; i < 300; ++i)
      plain.push_back({static_cast<int>(rng() % (kW + 64)) - 32, static_cast<int>(rng() % (kH + 96))});
    for (int i = 0; i < 50; ++i)
      stretched.push_back({static_cast<int>(rng() % (kW + 64)) - 32, static_cast<int>(rng() % (kH + 96))});
  }
};

void BM_OurBusyFrame(benchmark::State& state) {
  g_pixelOps = &g_pixelOps565;
  g_hasMMX = true;
  DetectSSE2();
  // DetectSSE2 has to run first, since g_hasSSE2 chooses the body. The choice is written into the
  // shared RGB565 table and stays there after this benchmark.
  g_pixelOps->BlitRun = g_hasSSE2 ? g_pixelOps->BlitRunSse2 : g_pixelOps->BlitRunMmx;
  g_pixelOps->FillRun = g_hasSSE2 ? g_pixelOps->FillRunSse2 : g_pixelOps->FillRunMmx;
  Bitmap16* back = CreateBitmap16(kW, kH, 0);
  g_screenWidth = kW;
  g_screenHeight = kH;
  SetRenderTarget(back);
  SetClipRect(0, 0, kW - 1, kH - 1);
  spritewriter::SpriteFile file;
  file.frames = {MakePicture().frame};
  // The picture goes through the encoder and the memory loader, so no sprite file is needed.
  std::vector<uint8_t> bytes = spritewriter::Encode(file);
  Sprite* sprite = LoadSpriteFromMemory(bytes.data(), bytes.size(), false);
  Placement at;
  for (auto _ : state) {
    ClearScreen(0, 0, 0);
    for (auto [x, y] : at.plain) DrawSpriteFrame(sprite, 0, x, y, 256, 0);
    for (auto [x, y] : at.stretched) DrawSpriteFrameScaled(sprite, 0, x, y, 96, 144, 256, 0);
    benchmark::DoNotOptimize(back->rows[0][0]);
  }
  FreeSprite(sprite);
  FreeBitmap16(back);
  // Clears the global so that it does not keep pointing at the bitmap just freed.
  g_backBuffer = nullptr;
}
BENCHMARK(BM_OurBusyFrame);

void BM_SdlBusyFrame(benchmark::State& state) {
  SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 16, SDL_PIXELFORMAT_RGB565);
  Picture pic = MakePicture();
  // Two surfaces with the same pixels: one is run-length encoded for the plain blits, the other
  // stays unencoded for the scaled ones.
  SDL_Surface* rle = SDL_CreateRGBSurfaceWithFormat(0, kSpriteW, kSpriteH, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Surface* plain = SDL_CreateRGBSurfaceWithFormat(0, kSpriteW, kSpriteH, 32, SDL_PIXELFORMAT_ARGB8888);
  for (SDL_Surface* s : {rle, plain}) {
    // Copied row by row, because a surface's pitch may be larger than its width times four bytes.
    for (int y = 0; y < kSpriteH; ++y)
      std::memcpy(static_cast<uint8_t*>(s->pixels) + y * s->pitch, &pic.argb[static_cast<size_t>(y) * kSpriteW],
                  kSpriteW * 4);
    SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_BLEND);
  }
  SDL_SetSurfaceRLE(rle, 1);
  Placement at;
  for (auto _ : state) {
    SDL_FillRect(target, nullptr, 0);
    for (auto [x, y] : at.plain) {
      // SDL_BlitSurface writes the clipped rectangle back into r, so it is built afresh for each
      // sprite.
      SDL_Rect r{x - kHotX, y - kHotY, kSpriteW, kSpriteH};
      SDL_BlitSurface(rle, nullptr, target, &r);
    }
    for (auto [x, y] : at.stretched) {
      // The hot spot grows with the sprite, by 3/2 from 64 x 96 to 96 x 144, so (32, 90) becomes
      // (48, 135).
      SDL_Rect r{x - kHotX * 3 / 2, y - kHotY * 3 / 2, 96, 144};
      SDL_BlitScaled(plain, nullptr, target, &r);  // scaled blits take no RLE surface
    }
    benchmark::DoNotOptimize(static_cast<uint16_t*>(target->pixels)[0]);
  }
  SDL_FreeSurface(rle);
  SDL_FreeSurface(plain);
  SDL_FreeSurface(target);
}
BENCHMARK(BM_SdlBusyFrame);

std::vector<std::string> Names() {
  std::vector<std::string> names;
  // 7919 and 100000 share no factor, so the 5,000 numbers are all different and out of order: i =
  // 13 gives 102947 % 100000 = 2947. A duplicate would leave fewer resident sprites than the
  // printed text says.
  for (int i = 0; i < 5000; ++i) names.push_back("data\\effect\\sprite" + std::to_string(i * 7919 % 100000) + ".spr");
  return names;
}

void BM_CacheLookup(benchmark::State& state) {
  InitFileSystem();
  std::vector<std::string> names = Names();
  // These handles are held through the whole timed loop, so each timed Load asks for a name that
  // has already been loaded. They are released before the cache is destroyed and the file system
  // shut down.
  std::vector<SpriteHandle> resident(names.size());
  for (size_t i = 0; i < names.size(); ++i) resident[i].Load(names[i].c_str(), false);  // missing files: empty
  size_t i = 0;
  for (auto _ : state) {
    SpriteHandle h;
    h.Load(names[i].c_str(), false);
    benchmark::DoNotOptimize(h.Get());
    // 7 shares no factor with 5,000, so every name is visited once before any repeats. The map
    // benchmark takes the same steps, so both look names up in the same order.
    i = (i + 7) % names.size();
  }
  for (SpriteHandle& h : resident) h.Release();
  SpriteCache::Destroy();
  ShutdownFileSystem();
}
BENCHMARK(BM_CacheLookup);

void BM_UnorderedMapLookup(benchmark::State& state) {
  std::vector<std::string> names = Names();
  std::unordered_map<std::string, int> map;
  for (size_t i = 0; i < names.size(); ++i) map[names[i]] = static_cast<int>(i);
  size_t i = 0;
  for (auto _ : state) {
    // find takes a std::string here, so each look-up also builds a temporary from the C string,
    // and that is part of the measured time.
    auto it = map.find(names[i].c_str());  // from a C string, as the cache is asked
    benchmark::DoNotOptimize(it);
    i = (i + 7) % names.size();
  }
}
BENCHMARK(BM_UnorderedMapLookup);

// Prints the usual console lines and also keeps each benchmark's time, which main divides. With
// repetitions, the last run of a name replaces the earlier ones.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    // Aggregates such as mean or median are skipped, and so are runs without iterations, which
    // have no time per iteration.
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Iteration && r.iterations) times[r.benchmark_name()] = r.GetAdjustedRealTime();
  }
  std::map<std::string, double> times;  // per iteration
};

}  // namespace

int main(int argc, char** argv) {
  // No subsystem is started: surfaces in memory and software blits need neither a window nor a
  // video driver.
  SDL_Init(0);
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto& t = reporter.times;
  // Times divide directly, without the inversion that rates need: 2 ms against 4 ms is 0.50x. The
  // result is 0 if either benchmark did not run, for example because of a filter. count is asked
  // first because operator[] would insert a missing name.
  auto ratio = [&t](const char* a, const char* b) { return t.count(a) && t.count(b) && t[b] > 0 ? t[a] / t[b] : 0.0; };
  std::printf("\nratios (same run):\n");
  std::printf("  busy frame: our time / SDL2's software blitter's time = %.2fx (goal: at most 1.0x)\n",
              ratio("BM_OurBusyFrame", "BM_SdlBusyFrame"));
  std::printf("  sprite cache look-up among 5000 resident sprites / std::unordered_map find = %.2fx\n",
              ratio("BM_CacheLookup", "BM_UnorderedMapLookup"));
  benchmark::Shutdown();
  SDL_Quit();
  return 0;
}
