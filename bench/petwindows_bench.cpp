// In-game frames on sample map 1 with every window of the NPC services,
// forging and pets created (the HUD's and the game stage's) and the pet
// improvement windows each opened and closed once. The improvement windows'
// per-frame steps are timed alone too, so the frame's cost without them is
// the whole frame less theirs; the ratio of the two is measured in one run.
// bench-links: client_app
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/GameFrames.h"
#include "bench/RatioReporter.h"
#include "bench/SampleRun.h"
#include "client/src/app/GameApp.h"
#include "client/src/app/GameStage.h"
#include "client/src/core/PtrArray.h"
#include "client/src/data/MonBase.h"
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
#include "client/src/windows/hud/MainMenu.h"
#include "client/src/windows/pets/PetWindows.h"
#include "client/src/windows/pets/SlaveConfigs.h"
#include "client/src/windows/pets/SlaveMenu.h"

namespace {

constexpr int kW = 800, kH = 600;

bool MakeScene(const char* argv0) {
  char dir[64];
  if (!MakeSampleRun(argv0, "petwindows_bench", kW, kH, dir)) return false;
  AddGameSearchPaths();
  LoadTilePacks("Tile\\TileInfo.lst");
  ReloadMapList();
  MapObjPool::Instance();
  new ScriptStateManager();
  g_backBuffer = g_defaultBackBuffer = CreateBitmap16(kW, kH, 0);
  if (!LoadInterface("Data\\Interface.IFP")) return false;
  SetGlobalFonts(LoadFont("small.fnt"), LoadFont("smallb.fnt"), LoadFont("middle.fnt"), LoadFont("BigFont.fnt"));
  g_itemTemplates = ItemTemplateTable::Load("data\\ItemClient.txt");
  g_monBase = MonBase::Load("data\\monster\\Mon.clt");
  LoadSlaveTables();
  Character::Create();
  g_character->id = 7;
  g_character->level = 60;
  g_character->x = 1200, g_character->y = 900;
  g_character->mapIndex = 1;
  if (!GameStage::Init(0) || !g_mainMenu) return false;
  if (!GameStage::ChangeMap(1)) return false;
  g_character->hero = Map::CreatePlayer(GameStage::CurrentMap(), 7, 1);
  if (!g_character->hero) return false;
  // Every improvement window opened and closed once.
  for (int page : {1, 2, 3, 4, -1}) SlaveTabs::ShowPage(page);
  CwguaMenu::Toggle();
  CwguaMenu::Toggle();
  if (CwbankMenu* bank = CwbankMenu::Instance()) bank->Open(), bank->Close();
  for (auto* w : {static_cast<SlaveBindWindow*>(CwbangdingMenu::Instance()),
                  static_cast<SlaveBindWindow*>(CwjiebangMenu::Instance()),
                  static_cast<SlaveBindWindow*>(CwqubangMenu::Instance())})
    if (w) w->Show(), w->Hide();
  SlaveCompose::Toggle();
  SlaveCompose::Toggle();
  // The frames measured are the game's past the map's splash.
  if (!PassMapSplash()) return false;
  Bitmap16* tileCache = CreateBitmap16(kW, kH, 0);
  Bitmap16* frameCache = nullptr;
  const bool drawn = MapAndHudDrawn(tileCache, &frameCache);
  FreeBitmap16(tileCache);
  FreeBitmap16(frameCache);
  if (!drawn) return false;
  std::filesystem::remove_all(dir);
  return true;
}

// The pet improvement windows' per-frame steps (the HUD's and the game stage's).
void PetImproveSteps() {
  MainMenu* m = g_mainMenu;
  m->cwbangdingMenu->Update();
  m->cwjiebangMenu->Update();
  m->cwqubangMenu->Update();
  m->slaveCompose->Update();
  m->slaveExtendMenu->Update();
  m->slavePhaseUpMenu->Update();
  m->slaveNewRevive->Update();
  m->cwbankMenu->Update(400, 300);
  CwrongxueMenu::Instance()->Update();
  CwguaMenu::Instance()->Update();
}

// One frame's steps and drawing as the game stage makes them (without input).
void BM_FramesWithPetWindows(benchmark::State& state) {
  for (auto _ : state) {
    g_mainMenu->Update(400, 300);
    CwrongxueMenu::Instance()->Update();
    CwguaMenu::Instance()->Update();
    GameStage::Draw();
  }
}
BENCHMARK(BM_FramesWithPetWindows);

void BM_PetImproveSteps(benchmark::State& state) {
  for (auto _ : state) PetImproveSteps();
}
BENCHMARK(BM_PetImproveSteps);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (!MakeScene(argv[0])) {
    std::fprintf(stderr, "petwindows_bench: the game frame cannot be set up\n");
    return 1;
  }
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // Rates are frames (or step rounds) a second: a frame takes 1/with, the steps 1/steps of it.
  const double with = reporter.Rate("BM_FramesWithPetWindows");
  const double steps = reporter.Rate("BM_PetImproveSteps");
  const double frame = with > 0 ? 1 / with : 0, own = steps > 0 ? 1 / steps : 0;
  std::printf("\nratio (same run): game frames with the pet improvement windows' steps against the same frames "
              "without them (goal: at most 1.05x)\n");
  std::printf("result: pet windows frame/frame without their steps\t%.3fx\tat most 1.05x\n",
              frame > own ? frame / (frame - own) : 0.0);
  benchmark::Shutdown();
  return 0;
}
