// 300 walking monsters of the sample ghoul type (its action file, its
// sprites for eight directions) updated and drawn each frame, against
// blitting the same sprite frames at the same places. Printed as a ratio
// measured in the same run.
// bench-links: client_map
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/RatioReporter.h"
#include "bench/SampleRun.h"
#include "client/src/core/AppState.h"
#include "client/src/core/FileSystem.h"
#include "client/src/map/MapObjPool.h"
#include "client/src/map/map.h"
#include "client/src/map/mapMOB.h"
#include "client/src/map/mapObjtype.h"
#include "client/src/map/tilepak.h"
#include "client/src/render/ActionPlayer.h"
#include "client/src/render/Bitmap16.h"
#include "client/src/render/PixelOps.h"
#include "client/src/render/Sprite.h"
#include "client/src/render/SpriteResource.h"
#include "platform/sys/frametime.h"

namespace {

constexpr int kW = 800, kH = 600, kMonsters = 300, kGhoul = 3;

struct Scene {
  Map* map = nullptr;
  Bitmap16* back = nullptr;
  std::vector<MapObj_Mob*> mobs;
  std::mt19937 rng{7};
};
Scene g_scene;

bool MakeScene(const char* argv0) {
  char dir[64];
  if (!MakeSampleRun(argv0, "monsters_bench", kW, kH, dir)) return false;
  AddSearchPath("Data\\", false);
  LoadTilePacks("Tile\\TileInfo.lst");
  g_monsterTypes = LoadCreatureList("monster\\monlist.lst");
  MapObjPool::Instance();
  Scene& s = g_scene;
  s.back = CreateBitmap16(kW, kH, 0);
  g_defaultBackBuffer = g_backBuffer = s.back;
  SetClipRect(0, 0, kW - 1, kH - 1);
  s.map = LoadMap("map\\sample1");
  if (!s.map || !g_monsterTypes) {
    std::fprintf(stderr, "monsters_bench: no map or monster list\n");
    return false;
  }
  s.map->SetCamera(0, 0);
  std::uniform_int_distribution<int> x(40, kW - 40), y(60, kH - 10);
  for (uint32_t id = 1; id <= kMonsters; ++id) {
    MapObj_Mob* m = Map::CreateMonster(s.map, id, kGhoul, 0, x(s.rng), y(s.rng));
    m->m_fps = 10;
    m->m_alpha = 255;
    s.mobs.push_back(m);
  }
  std::filesystem::remove_all(dir);
  return true;
}

// Every monster walks: one that arrived gets a new point nearby.
void Walk() {
  Scene& s = g_scene;
  std::uniform_int_distribution<int> d(-60, 60);
  for (MapObj_Mob* m : s.mobs) {
    if (m->m_walkX != m->m_targetX || m->m_walkY != m->m_targetY) continue;
    m->SetState(1);
    m->WalkTo(std::clamp(m->m_walkX + d(s.rng), 40, kW - 40), std::clamp(m->m_walkY + d(s.rng), 60, kH - 10));
  }
}

void BM_MonstersUpdatedAndDrawn(benchmark::State& state) {
  for (auto _ : state) {
    Walk();
    {
      plat::FrameTimeScope step;  // as the game's logic step
      for (MapObj_Mob* m : g_scene.mobs) {
        m->Update();
        m->SetPosition(m->m_walkX, m->m_walkY);
      }
    }
    plat::FrameTimeScope drawing;  // as the game's drawing
    for (MapObj_Mob* m : g_scene.mobs) m->MapObj::Draw(0, 0, 256, false, true);
  }
}
BENCHMARK(BM_MonstersUpdatedAndDrawn);

// The same frames blitted: each monster's sprite and frame at its place.
void BM_SameFramesBlitted(benchmark::State& state) {
  std::vector<const Sprite*> sprites;
  std::vector<int> frames;
  for (MapObj_Mob* m : g_scene.mobs) {
    const SpriteResource* r = m->m_sprite.Get();
    sprites.push_back(r ? r->GetSprite() : nullptr);
    frames.push_back(m->m_action ? m->m_action->frame : 0);
  }
  for (auto _ : state) {
    for (size_t i = 0; i < g_scene.mobs.size(); ++i)
      if (sprites[i]) DrawSpriteFrame(sprites[i], frames[i], g_scene.mobs[i]->m_x, g_scene.mobs[i]->m_y, 255, 0);
  }
}
BENCHMARK(BM_SameFramesBlitted);

}  // namespace

int main(int argc, char** argv) {
  if (!MakeScene(argv[0])) return 1;
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  double own = reporter.Rate("BM_MonstersUpdatedAndDrawn"), blit = reporter.Rate("BM_SameFramesBlitted");
  if (own > 0 && blit > 0)
    std::printf("monsters: updating and drawing 300 walking monsters takes %.2fx the time of blitting their frames (goal 1.5x)\n",
                blit / own);
  return 0;
}
