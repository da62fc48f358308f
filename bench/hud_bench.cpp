// One in-game frame on sample map 1 with the sample HUD on show: the main
// bar with its 20 filled shortcut slots (both rows), the map frame, the
// target frame of a player beside the hero, the five message logs full and
// both chat panes at their 99 lines; against the same frame drawing only
// the map. Printed as a ratio measured in the same run.
// bench-links: client_app
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/GameFrames.h"
#include "bench/RatioReporter.h"
#include "bench/SampleRun.h"
#include "client/src/core/PtrArray.h"
#include "client/src/app/GameApp.h"
#include "client/src/app/GameStage.h"
#include "client/src/data/SmallTables.h"
#include "client/src/map/MapList.h"
#include "client/src/map/MapObjPool.h"
#include "client/src/map/map.h"
#include "client/src/map/mapPlayer.h"
#include "client/src/map/tilepak.h"
#include "client/src/player/Character.h"
#include "client/src/player/ItemTemplate.h"
#include "client/src/render/Bitmap16.h"
#include "client/src/render/Font.h"
#include "client/src/ui/ScriptState.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/chat/ChatLine.h"
#include "client/src/windows/chat/ChatSystem.h"
#include "client/src/windows/hud/MainMenu.h"
#include "client/src/windows/hud/MessageLog.h"
#include "client/src/windows/hud/ObjInfoMenu.h"
#include "client/src/windows/hud/ShortCutMenu.h"

namespace {

constexpr int kW = 800, kH = 600;
constexpr int kLogLines = 40;  // more than any log shows
constexpr int kPaneLines = 99;

Bitmap16* g_mapTileCache = nullptr;
Bitmap16* g_mapFrameCache = nullptr;

bool MakeScene(const char* argv0) {
  char dir[64];
  if (!MakeSampleRun(argv0, "hud_bench", kW, kH, dir)) return false;
  AddGameSearchPaths();
  LoadTilePacks("Tile\\TileInfo.lst");
  ReloadMapList();
  MapObjPool::Instance();
  new ScriptStateManager();
  g_backBuffer = g_defaultBackBuffer = CreateBitmap16(kW, kH, 0);
  if (!LoadInterface("Data\\Interface.IFP")) return false;
  SetGlobalFonts(LoadFont("small.fnt"), LoadFont("smallb.fnt"), LoadFont("middle.fnt"), LoadFont("BigFont.fnt"));
  g_itemTemplates = ItemTemplateTable::Load("data\\ItemClient.txt");
  AdvExpConfig::Instance()->Load("data\\AdvExpConfig.txt");
  Character::Create();
  g_character->id = 7;
  g_character->level = 60;
  g_character->x = 1200, g_character->y = 900;
  g_character->experience = 4000, g_character->expMax = 10000;
  g_character->mapIndex = 1;
  if (!GameStage::Init(0) || !g_mainMenu || !g_chatSystem) return false;
  if (!GameStage::ChangeMap(1)) return false;
  Map* map = GameStage::CurrentMap();
  g_character->hero = Map::CreatePlayer(map, 7, 1);
  MapObj_Player* other = Map::CreatePlayer(map, 8, 1);
  if (!g_character->hero || !other) return false;
  ObjInfoMenu::Select(other);
  // Twenty filled slots, both rows on show.
  ShortCutMenu* bar = g_mainMenu->shortCutMenu;
  for (int i = 0; i < ShortCutMenu::kSlots; ++i) bar->entries[i] = {static_cast<uint32_t>(1001 + i % 10), kShortcutTemplate};
  if (bar->rowState == 0) bar->ShowSecondRow(false);
  // The five logs and both chat panes full.
  MainMenu* m = g_mainMenu;
  for (int i = 0; i < kLogLines; ++i)
    for (MessageLog* log : {m->questLog, m->systemLog, m->itemLog, m->warLog, m->sysMsgLog})
      log->AddLine("你获得了经验 1234 点, 还需要继续努力才能升到下一级", static_cast<uint8_t>(i % 2), 0);
  for (int i = 0; i < kPaneLines; ++i) {
    ChatSystem::AddLine(ChatLine::Build(8, 3, "今天天气不错, 一起去打怪吧, 顺便做几个任务", 1, "Ann", 7, "勇者", 0));
    ChatSystem::ShowSystemMessage("%s", 5, 1, "你的背包已满, 无法拾取更多物品");
  }
  // Past the map's splash and reveal, then let the forms fade in and the
  // loaders finish.
  if (!PassMapSplash()) return false;
  for (int i = 0; i < 200; ++i) {
    PtrArray* forms = g_interfaceManager->forms;
    for (int n = 0; n < forms->count; ++n)
      if (auto* f = static_cast<Form*>(forms->items[n]); f->open) f->alpha = 255;
    GameStage::Draw();
  }
  g_mapTileCache = CreateBitmap16(kW, kH, 0);
  if (!MapAndHudDrawn(g_mapTileCache, &g_mapFrameCache)) return false;
  map->AddStaticDirtyRectScreen(0, 0, kW, kH);
  std::filesystem::remove_all(dir);
  return true;
}

// With a range argument of 1 the camera scrolls two pixels a frame both
// ways (bouncing at the map's edges), as when it follows a walking hero;
// with 0 it stands.
int g_dx = 2, g_dy = 2;
void Scroll(benchmark::State& state) {
  if (state.range(0) == 0) return;
  Map* map = GameStage::CurrentMap();
  int cx = map->m_cameraX + g_dx, cy = map->m_cameraY + g_dy;
  if (cx < 0 || cx > map->m_widthPx - kW) g_dx = -g_dx;
  if (cy < 0 || cy > map->m_heightPx - kH) g_dy = -g_dy;
  map->SetCamera(cx, cy);
}

// The whole frame as the game draws it.
void BM_FrameWithHud(benchmark::State& state) {
  for (auto _ : state) {
    Scroll(state);
    GameStage::Draw();
  }
}
BENCHMARK(BM_FrameWithHud)->Arg(0)->Arg(1);

// The same frame's map part alone.
void BM_MapOnly(benchmark::State& state) {
  Map* map = GameStage::CurrentMap();
  for (auto _ : state) {
    Scroll(state);
    map->Draw(g_mapTileCache, &g_mapFrameCache);
    map->DrawInfo();
  }
}
BENCHMARK(BM_MapOnly)->Arg(0)->Arg(1);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (!MakeScene(argv[0])) {
    std::fprintf(stderr, "hud_bench: the game frame cannot be set up\n");
    return 1;
  }
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nratios (same run): a game frame with the HUD (bar, map frame, 20 slots, target frame, five full "
              "logs, both chat panes at 99 lines) against the map alone (goals: at most 3 standing, 2 scrolling)\n");
  for (const char* camera : {"0", "1"}) {
    double hud = reporter.Rate(std::string("BM_FrameWithHud/") + camera);
    double map = reporter.Rate(std::string("BM_MapOnly/") + camera);
    bool standing = camera[0] == '0';
    std::printf("  camera %s: %.2fx\n", standing ? "standing" : "scrolling", hud > 0 ? map / hud : 0.0);
    std::printf("result: hud frame/map alone, camera %s\t%.2fx\tat most %s\n", standing ? "standing" : "scrolling",
                hud > 0 ? map / hud : 0.0, standing ? "3x" : "2x");
  }
  benchmark::Shutdown();
  return 0;
}
