// The snow's two emitters of 500 particles each, updated and drawn every
// frame, against drawing the same 1,000 scaled sprite frames directly with
// the plain scaled blit. Printed as a ratio measured in the same run.
// bench-links: client_app tools_sprite_writer
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "bench/RatioReporter.h"
#include "client/src/core/AppState.h"
#include "client/src/core/FileSystem.h"
#include "client/src/map/ParticleSystem.h"
#include "client/src/render/Bitmap16.h"
#include "client/src/render/PixelOps.h"
#include "client/src/render/Primitives.h"
#include "client/src/render/Sprite.h"
#include "tools/formats/sprite/SpriteWriter.h"

namespace {

constexpr int kW = 800, kH = 600;

// One particle frozen as whole-pixel arguments for DrawSpriteFrameScaled.
struct Flake {
  int x, y, w, h, alpha;
};

// MakeScene fills these globals before any benchmark runs, and they stay allocated until the
// process ends.
ParticleSprite* g_sprite = nullptr;
ParticleSystem* g_emitters[2] = {};
std::vector<Flake> g_flakes;  // what the emitters draw, for the plain blits

// Builds everything the two benchmarks draw with and returns false as soon as a step fails. The
// emitters are created last, since they need the sprite, which in turn needs its file on disk.
bool MakeScene() {
  // mkdtemp writes the real name over the X characters, so this must be a writable array. The same
  // array later names the directory to remove.
  char dir[] = "/tmp/snow_bench_XXXXXX";
  if (!mkdtemp(dir) || chdir(dir) != 0) return false;
  spritewriter::SpriteFile file;
  // The picture starts as all background, value 0x0001, which is also passed to FrameFromPicture.
  // The loop then sets a disc of 32 white pixels: (1,2) lies at squared distance 8.5 and is in,
  // (1,1) at 12.5 is out.
  std::vector<uint16_t> px(8 * 8, 0x0001);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      if ((x - 3.5) * (x - 3.5) + (y - 3.5) * (y - 3.5) <= 12) px[static_cast<size_t>(y * 8 + x)] = 0xFFFF;
  file.frames.push_back(spritewriter::FrameFromPicture(8, 8, px, 0x0001, 4, 4));
  if (!spritewriter::WriteFile("SNOW.spr", file)) return false;
  g_pixelOps = &g_pixelOps565;
  g_screenWidth = kW;
  g_screenHeight = kH;
  InitFileSystem();
  Bitmap16* back = CreateBitmap16(kW, kH, 0);
  g_defaultBackBuffer = g_backBuffer = back;
  SetClipRect(0, 0, kW - 1, kH - 1);
  g_sprite = new ParticleSprite("SNOW.spr");
  // The working directory is gone from here on, so nothing later may open a file by relative name.
  // Removing it before the sprite check means a failed load leaves no directory behind either.
  std::filesystem::remove_all(dir);
  if (!g_sprite->sprite()) return false;
  ParticleDesc d;
  d.sprite = g_sprite;
  d.emission = 2000;
  d.lifetime = -1;
  d.lifeMin = d.lifeMax = 1e6f;  // none dies while measured
  d.sizeStart = 0.8f;
  d.sizeEnd = 2.0f;
  d.sizeVar = 1;
  for (int c = 0; c < 4; ++c) d.colourStart[c] = d.colourEnd[c] = 0.9f;
  for (ParticleSystem*& e : g_emitters) {
    e = new ParticleSystem(d);
    e->FireAt(0, 0);
    // Spread the particles over the view by moving the emitter while it emits.
    for (int i = 0; e->liveCount() < ParticleSystem::kMaxParticles; ++i) {
      // rand is not seeded in this file, so the positions do not vary by clock or process. The
      // loop ends only once the emitter holds its full number of particles.
      e->MoveTo(static_cast<float>(std::rand() % kW), static_cast<float>(std::rand() % kH), false);
      e->Update(0.01f);
    }
    for (int i = 0; i < e->liveCount(); ++i) {
      const Particle& p = e->particle(i);
      // Positions and sizes are cut to whole pixels: a size of 0.8 makes the 8-pixel picture 6
      // wide, 2.0 makes it 16. The alpha is the top byte of the packed colour.
      g_flakes.push_back({static_cast<int>(p.x), static_cast<int>(p.y), static_cast<int>(8 * p.size),
                          static_cast<int>(8 * p.size), static_cast<int>(PackParticleColour(p.colour) >> 24)});
    }
  }
  return g_flakes.size() == 2 * ParticleSystem::kMaxParticles;
}

// The emitters carry their state from one iteration to the next, so the particles keep changing
// while g_flakes stays as it was captured. Neither loop clears the back buffer, which keeps that
// cost out of the ratio.
void BM_SnowEmitters(benchmark::State& state) {
  for (auto _ : state) {
    for (ParticleSystem* e : g_emitters) e->Update(0.016f);
    for (ParticleSystem* e : g_emitters) e->Render();
  }
}
BENCHMARK(BM_SnowEmitters);

void BM_PlainScaledBlits(benchmark::State& state) {
  const Sprite* s = g_sprite->sprite();
  for (auto _ : state)
    for (const Flake& f : g_flakes) DrawSpriteFrameScaled(s, 0, f.x, f.y, f.w, f.h, f.alpha, 0);
}
BENCHMARK(BM_PlainScaledBlits);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Must come before the benchmarks run, because they use the emitters, the sprite and the flakes
  // without checking them.
  if (!MakeScene()) {
    std::fprintf(stderr, "snow_bench: the scene cannot be set up\n");
    return 1;
  }
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // Rates, not times, so the emitters' relative time is b / a: 500 emitter frames against 600
  // plain ones a second print 1.20x.
  double a = reporter.Rate("BM_SnowEmitters"), b = reporter.Rate("BM_PlainScaledBlits");
  std::printf("\nratios (same run):\n");
  std::printf("  2 emitters of %d particles updated and drawn: %.2fx the time of %zu plain scaled blits "
              "(goal within 1.3)\n",
              ParticleSystem::kMaxParticles, a > 0 ? b / a : 0.0, g_flakes.size());
  benchmark::Shutdown();
  return 0;
}
