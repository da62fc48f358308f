// 100 live effects and 200 floating combat numbers, updated and drawn every
// frame on sample map 1, against drawing the same pictures (the same sprite
// frames at the same points) with the plain sprite blit. Printed as a ratio
// measured in the same run.
// bench-links: client_app tools_sprite_writer tools_act_writer
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/RatioReporter.h"
#include "client/src/core/AppState.h"
#include "client/src/core/FileSystem.h"
#include "client/src/core/PtrArray.h"
#include "client/src/map/EffectTable.h"
#include "client/src/map/MapObjPool.h"
#include "client/src/map/ScreenEffect.h"
#include "client/src/map/map.h"
#include "client/src/map/mapMOB.h"
#include "client/src/map/mapObjMisc.h"
#include "client/src/map/tilepak.h"
#include "client/src/render/ActionPlayer.h"
#include "client/src/render/Bitmap16.h"
#include "client/src/render/PixelOps.h"
#include "client/src/render/Primitives.h"
#include "client/src/render/Sprite.h"
#include "platform/sys/frametime.h"
#include "tools/formats/act/ActWriter.h"
#include "tools/formats/sprite/SpriteWriter.h"

namespace {

// Times the game's own updating and drawing of effects and floating numbers against bare sprite
// blits of the same pictures. MakeScene writes a small effect, loads the map and fills g_scene,
// which both benchmarks then use. BM_PlainBlits reads frames, points and values from those live
// objects without updating them, so it draws them as they stand. main turns the two rates into one
// time ratio.
constexpr int kW = 800, kH = 600, kEffects = 100, kNumbers = 200;

struct Scene {
  Map* map = nullptr;
  Bitmap16* back = nullptr;
  std::vector<MapObj_Mob*> owners;
  std::vector<FloatingNumber*> numbers;
  const Sprite* effect = nullptr;  // the effect's picture, for the plain blits
};
Scene g_scene;

// A looping effect of play type 0 on its target: a 48 x 48 ring of 6 frames.
bool WriteEffectFiles() {
  spritewriter::SpriteFile file;
  for (int f = 0; f < 6; ++f) {
    std::vector<uint16_t> px(48 * 48, 0x0001);
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 48; ++x) {
        // The radius grows from 10 to 20 over the six frames and the ring is 5 wide: frame 0
        // colours the pixels whose squared distance from the centre is 25 to 100, frame 5 those
        // from 225 to 400.
        int d2 = (x - 24) * (x - 24) + (y - 24) * (y - 24), r = 10 + 2 * f;
        if (d2 <= r * r && d2 >= (r - 5) * (r - 5)) px[static_cast<size_t>(y * 48 + x)] = spritewriter::Rgb565(250, 40 * f, 90);
      }
    file.frames.push_back(spritewriter::FrameFromPicture(48, 48, px, 0x0001, 24, 24));
  }
  std::filesystem::create_directories("effect");
  actwriter::ActFile act;
  act.Loop(true).Name("Action").Clip({{0, 60}, {1, 60}, {2, 60}, {3, 60}, {4, 60}, {5, 60}}).End();
  std::FILE* t = std::fopen("effect/effect.txt", "w");
  if (!t) return false;
  // The section name matches the two BENCHRING files written below, and the id 500 is the one
  // MakeScene passes to CreateEffect.
  std::fputs("[BENCHRING]\nEffectID=500\nPlaytype=0\nType=0\nDirection=0\n", t);
  std::fclose(t);
  return spritewriter::WriteFile("effect/BENCHRING.spr", file) && act.WriteFile("effect/BENCHRING.ACT");
}

bool MakeScene(const char* argv0) {
  // The path is made absolute before chdir below, after which a relative argv0 would no longer
  // lead to the program.
  std::filesystem::path self = std::filesystem::absolute(argv0).parent_path();
  std::string program = (self / ".." / "tools" / "sampledata" / "sampledata").string();
  char dir[] = "/tmp/effects_bench_XXXXXX";
  if (!mkdtemp(dir)) return false;
  std::string cmd = program + " " + dir + " >/dev/null";
  // The new folder becomes the current one, since the pack, the effect files and the map are all
  // named by relative paths from here on.
  if (std::system(cmd.c_str()) != 0 || chdir(dir) != 0) {
    std::fprintf(stderr, "effects_bench: cannot run %s\n", program.c_str());
    return false;
  }
  g_pixelOps = &g_pixelOps565;
  g_screenWidth = kW;
  g_screenHeight = kH;
  InitFileSystem();
  // The effect files have to exist before LoadEffectTable reads effect.txt further down.
  if (!MountPack("data.pak", true) || !WriteEffectFiles()) return false;
  LoadTilePacks("Tile\\TileInfo.lst");
  MapObjPool::Instance();
  LoadNumberSprites();
  g_effectTable = LoadEffectTable("effect\\effect.txt");
  Scene& s = g_scene;
  s.back = CreateBitmap16(kW, kH, 0);
  // Both globals point at the scene's one bitmap, so the two benchmarks draw to the same target.
  g_defaultBackBuffer = g_backBuffer = s.back;
  s.map = LoadMap("map\\sample1");
  if (!s.map) return false;
  s.map->SetCamera(0, 0);
  // Owners on a grid over the view, each carrying an effect on its neighbour.
  for (int i = 0; i < kEffects; ++i)
    s.owners.push_back(Map::CreateMonster(s.map, static_cast<uint32_t>(i + 1), 1, 0, 40 + (i % 10) * 75, 60 + (i / 10) * 55));
  // A second loop, because the targets must exist first: owner 0 aims at owner 1, and the last
  // one, 99, wraps round to owner 0.
  for (int i = 0; i < kEffects; ++i) {
    MapObj_Mob* target = s.owners[(i + 1) % kEffects];
    if (!s.map->CreateEffect(500, {s.owners[i]->m_x, s.owners[i]->m_y}, {0, 0}, s.owners[i], target, 0, -1)) return false;
  }
  // Two numbers go to each owner, i and i + 100. The kinds 1 and 2 alternate, and the values run
  // from 100 to 100 + 199 * 37 = 7463, so they have three or four digits.
  for (int i = 0; i < kNumbers; ++i)
    s.numbers.push_back(FloatingNumber::Create(s.owners[i % kEffects], static_cast<uint8_t>(1 + (i % 2)),
                                               100 + i * 37, 0, 1000000000));
  SpriteHandle h;
  h.Load("effect\\BENCHRING.spr", false);
  s.effect = h.Get() ? h.Get()->GetSprite() : nullptr;
  std::filesystem::remove_all(dir);
  return s.effect != nullptr;
}

void BM_EffectsAndNumbers(benchmark::State& state) {
  Scene& s = g_scene;
  for (auto _ : state) {
    {
      plat::FrameTimeScope step;  // as the game's logic step
      // All updates come before the drawing, as in a game frame, and both parts are inside the
      // measured time.
      for (MapObj_Mob* o : s.owners) o->UpdateEffects();
      for (FloatingNumber* n : s.numbers) n->Update();
    }
    {
      plat::FrameTimeScope drawing;  // as the game's drawing
      for (MapObj_Mob* o : s.owners) {
        // The effects are drawn in two passes that differ in the last argument, 1 and then 0; the
        // plain version needs one blit for each effect.
        o->DrawEffects(256, 1);
        o->DrawEffects(256, 0);
      }
      for (FloatingNumber* n : s.numbers) n->Draw();
    }
    // Empties the map's dirty record after the frame, so that an iteration does not begin with
    // what the previous one marked.
    MapDirtyControl::Clear(&s.map->m_frameDirty);
  }
}
BENCHMARK(BM_EffectsAndNumbers);

// The same frames with the plain blit: each effect's current frame at its
// point, each number's sign and digits at theirs.
void BM_PlainBlits(benchmark::State& state) {
  Scene& s = g_scene;
  // The sprites and their widths are looked up before the loop, so that blitting is nearly all
  // that is timed.
  const Sprite* jian = NumberSprite("NUMJIAN.spr");
  const Sprite* jia = NumberSprite("NUMJIA.spr");
  const Sprite* digits[10];
  for (int d = 0; d < 10; ++d) digits[d] = NumberSprite(("num" + std::to_string(d) + ".spr").c_str());
  int digitW = 0, signW = 0, h = 0;
  // The width of digit 0 serves as the step for all ten digits; h is needed for the call but not
  // used afterwards.
  GetSpriteFrameSize(digits[0], 5, &digitW, &h);
  GetSpriteFrameSize(jian, 0, &signW, &h);
  for (auto _ : state) {
    for (MapObj_Mob* o : s.owners) {
      // Each owner is the source of one effect and the target of one, so its first item is the one
      // to draw.
      auto* e = static_cast<MapObj_SkillEffect*>(o->m_effects->items[0]);
      DrawSpriteFrame(s.effect, e->m_instance->m_action->frame, e->m_x, e->m_y, 256, 0);
    }
    for (FloatingNumber* n : s.numbers) {
      int x = n->m_x + 0;
      const bool heal = n->SignKind() == 2;
      DrawSpriteFrame(heal ? jia : jian, heal ? 3 : 5, x, n->m_y, n->m_alpha, 0);
      // The digits start after the sign: 137 is drawn as 1, 3 and 7 at x, x + digitW and x + 2 *
      // digitW.
      x += signW;
      char text[16];
      std::snprintf(text, sizeof text, "%d", n->m_value);
      // Indexing by *p - '0' requires a value that is not negative, since a minus sign would fall
      // outside the ten digits; the scene's values start at 100.
      for (const char* p = text; *p; ++p, x += digitW) DrawSpriteFrame(digits[*p - '0'], heal ? 3 : 5, x, n->m_y, n->m_alpha, 0);
    }
  }
}
BENCHMARK(BM_PlainBlits);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Runs before the benchmarks because they use g_scene without checking it.
  if (!MakeScene(argv[0])) {
    std::fprintf(stderr, "effects_bench: the scene cannot be set up\n");
    return 1;
  }
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // Rates are iterations a second, so the time ratio is the inverse, b / a: 500 a second against
  // 600 for the blits gives 1.20x. A rate of 0 means the benchmark did not run.
  double a = reporter.Rate("BM_EffectsAndNumbers"), b = reporter.Rate("BM_PlainBlits");
  std::printf("\nratios (same run):\n");
  std::printf("  %d effects and %d floating numbers updated and drawn: %.2fx the time of the plain sprite blits "
              "(goal within 1.3)\n",
              kEffects, kNumbers, a > 0 ? b / a : 0.0);
  benchmark::Shutdown();
  return 0;
}
