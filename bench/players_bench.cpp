// 200 players of five layers (body, mount, the mount's front layer, weapon,
// mantel) drawn through their avatars every frame, against blitting the same
// sprite frames at the same points directly. Printed as a ratio measured in
// the same run.
// bench-links: client_app
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/RatioReporter.h"
#include "client/src/core/AppState.h"
#include "client/src/core/FileSystem.h"
#include "client/src/data/Cloth.h"
#include "client/src/map/mapPlayer.h"
#include "client/src/render/Bitmap16.h"
#include "client/src/render/PixelOps.h"
#include "client/src/render/Sprite.h"
#include "client/src/render/sprCache.h"

namespace {

constexpr int kW = 800, kH = 600, kPlayers = 200;

// The two vectors run in parallel: points[i] is where players[i] is drawn, in both benchmarks.
struct Scene {
  std::vector<MapObj_Player*> players;
  std::vector<std::pair<int, int>> points;
};
Scene g_scene;

bool MakeScene(const char* argv0) {
  // Made absolute from the program's own path, so the data generator is found whatever directory
  // the benchmark is started from.
  std::filesystem::path self = std::filesystem::absolute(argv0).parent_path();
  std::string program = (self / ".." / "tools" / "sampledata" / "sampledata").string();
  // An array, not a pointer to a literal, since mkdtemp writes the chosen name over the X
  // characters.
  char dir[] = "/tmp/players_bench_XXXXXX";
  if (!mkdtemp(dir)) return false;
  std::string cmd = program + " " + dir + " >/dev/null";
  // The relative file names below resolve inside the new directory, so the chdir has to come
  // before them.
  if (std::system(cmd.c_str()) != 0 || chdir(dir) != 0) {
    std::fprintf(stderr, "players_bench: cannot run %s\n", program.c_str());
    return false;
  }
  g_pixelOps = &g_pixelOps565;
  g_screenWidth = kW;
  g_screenHeight = kH;
  InitFileSystem();
  if (!MountPack("data.pak", true)) return false;
  AddSearchPath("Data\\", false);
  // A mount that keeps the weapon (no height) and has a front layer.
  std::ofstream("hourse.txt") << "[2]\npath=bai\nrelativeheight=0\nismullayer=1\n";
  // The temporary stream above has closed by now, so the mount's text is on disk before the tables
  // are loaded.
  g_clothTables = ClothTables::Load();
  g_backBuffer = g_defaultBackBuffer = CreateBitmap16(kW, kH, 0);
  for (int i = 0; i < kPlayers; ++i) {
    MapObj_Player* p = new MapObj_Player();
    p->Setup(static_cast<uint32_t>(i + 1), 1);
    // Every player gets the same looks; only direction and place differ.
    const uint8_t looks[8] = {0, 1, 0, 2, 1, 2, 0, 0};
    std::memcpy(p->m_looks, looks, sizeof looks);
    p->m_avatar->m_dir = i % 8;
    p->m_avatar->SetLook(looks);
    g_scene.players.push_back(p);
    // A grid of 20 columns and 10 rows: player 45 is in column 5, row 2, at (230, 190). The last
    // stands at (762, 540), inside the 800x600 bitmap.
    g_scene.points.push_back({40 + (i % 20) * 38, 90 + (i / 20) * 50});
  }
  while (!SpriteCache::Instance()->loader()->Idle()) usleep(1000);
  // Done after the loader has gone idle, so that the sprites it loaded can be taken over before
  // the layers are checked and drawn.
  for (MapObj_Player* p : g_scene.players) p->m_avatar->PromotePending();
  std::filesystem::remove_all(dir);
  const PlayerAvatar* a = g_scene.players[0]->m_avatar;
  // All five layers must be there: a missing one would make the avatars draw less than the peer,
  // and BM_PlainBlits uses the handles without a null test. The first player is looked at for all,
  // as the looks are equal.
  return a->m_body.Get() && a->m_mount.Get() && a->m_mountFront.Get() && a->m_weapon.Get() && a->m_mantel.Get();
}

void BM_Avatars(benchmark::State& state) {
  Scene& s = g_scene;
  for (auto _ : state)
    for (int i = 0; i < kPlayers; ++i) s.players[i]->m_avatar->Draw(1, s.points[i].first, s.points[i].second, 256, false);
}
BENCHMARK(BM_Avatars);

void BM_PlainBlits(benchmark::State& state) {
  Scene& s = g_scene;
  for (auto _ : state)
    for (int i = 0; i < kPlayers; ++i) {
      const PlayerAvatar* a = s.players[i]->m_avatar;
      const int x = s.points[i].first, y = s.points[i].second;
      // Five blits for each of 200 players, 1000 a round, with later layers painting over earlier
      // ones.
      for (const SpriteHandle* h : {&a->m_mount, &a->m_body, &a->m_mantel, &a->m_weapon, &a->m_mountFront})
        DrawSpriteFrame(h->Get()->GetSprite(), 1, x, y, 256, 0);
    }
}
BENCHMARK(BM_PlainBlits);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (!MakeScene(argv[0])) {
    std::fprintf(stderr, "players_bench: the scene cannot be set up\n");
    return 1;
  }
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // Rates are inverse to times, so b / a is the avatars' time over the blits': 50 and 60 rounds a
  // second print 1.20x. Without a rate for the avatars it prints 0.00x.
  double a = reporter.Rate("BM_Avatars"), b = reporter.Rate("BM_PlainBlits");
  std::printf("\nratios (same run):\n");
  std::printf("  %d players of five layers drawn through their avatars: %.2fx the time of the plain sprite blits "
              "(goal within 1.3)\n",
              kPlayers, a > 0 ? b / a : 0.0);
  benchmark::Shutdown();
  return 0;
}
