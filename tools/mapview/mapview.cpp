// Shows a map of the run folder in the current directory (map 1 unless a
// map index is given) in an 800 x 600 window, with the camera on (700, 500):
// its decorations animate and blend, its plots draw. Reads the tables the
// map needs the way the start-up loader does. Once every decoration in view
// has drawn it prints, on standard error, "decoration L T R B" and
// "plot L T R B" (view rectangles, right and bottom exclusive) and "ready";
// it runs until the window is closed or the program is ended.
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "client/src/core/AppState.h"
#include "client/src/core/FileSystem.h"
#include "client/src/core/PtrArray.h"
#include "client/src/app/GameApp.h"
#include "client/src/app/GameStage.h"
#include "client/src/app/StageTransition.h"
#include "client/src/map/EffectTable.h"
#include "client/src/map/MapList.h"
#include "client/src/map/MapObjPool.h"
#include "client/src/map/ScreenEffect.h"
#include "client/src/map/map.h"
#include "client/src/map/mapObjMisc.h"
#include "client/src/map/mapObjtype.h"
#include "client/src/map/tilepak.h"
#include "client/src/player/Character.h"
#include "client/src/player/ItemTemplate.h"
#include "client/src/render/Display.h"
#include "platform/sys/clock.h"
#include "platform/window/window.h"

namespace {
volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }

// True when every decoration in view has its picture; prints the rectangles.
bool ReportWhenDrawn(Map* map) {
  const int cx = map->m_cameraX, cy = map->m_cameraY;
  auto inView = [&](const DirtyRect& r) {
    return r.right > cx && r.bottom > cy && r.left < cx + map->m_viewW && r.top < cy + map->m_viewH;
  };
  for (int i = 0; i < map->m_objects->count; ++i) {
    auto* misc = dynamic_cast<MapObj_Misc*>(static_cast<MapObj*>(map->m_objects->items[i]));
    if (!misc || !misc->m_type) continue;
    DirtyRect r = misc->GetRect();
    if (!misc->m_active || r.right <= r.left) return false;
  }
  for (int i = 0; i < map->m_objects->count; ++i) {
    auto* misc = dynamic_cast<MapObj_Misc*>(static_cast<MapObj*>(map->m_objects->items[i]));
    if (!misc || !misc->m_type) continue;
    DirtyRect r = misc->GetRect();
    if (inView(r)) std::fprintf(stderr, "decoration %d %d %d %d\n", r.left - cx, r.top - cy, r.right - cx, r.bottom - cy);
  }
  for (int i = 0; i < map->m_plots->count; ++i) {
    DirtyRect r = static_cast<MapObj_Plot*>(map->m_plots->items[i])->GetRect();
    if (inView(r)) std::fprintf(stderr, "plot %d %d %d %d\n", r.left - cx, r.top - cy, r.right - cx, r.bottom - cy);
  }
  std::fprintf(stderr, "ready\n");
  return true;
}
}  // namespace

int main(int argc, char** argv) {
  std::signal(SIGTERM, OnSignal);
  std::signal(SIGINT, OnSignal);
  const int mapIndex = argc > 1 ? std::atoi(argv[1]) : 1;
  plat::WindowParams params;
  params.title = "map view";
  params.width = 800;
  params.height = 600;
  params.borderless = false;
  g_window.window = plat::Window::Create(params, plat::DefaultWindowProc);
  if (!g_window.window) return 1;
  g_window.window->Show(true);
  if (!InitDisplay(800, 600, 16, kDisplayWindowed, 800, 600, 1, nullptr)) return 1;
  InitFileSystem();
  if (!MountPack("data.pak", true)) {
    std::fprintf(stderr, "no data.pak here\n");
    return 1;
  }
  AddGameSearchPaths();
  g_objectTypes = LoadObjectList("object\\objlist.lst");
  g_chunkTypes = LoadChunkList("ChunkList.lst");
  g_effectTable = LoadEffectTable("Effect\\effect.txt");
  g_itemTemplates = ItemTemplateTable::Load("ItemClient.txt");
  LoadNumberSprites();
  LoadTilePacks("Tile\\TileInfo.lst");
  ReloadMapList();
  MapObjPool::Instance();
  Character::Create();
  g_character->x = 700;
  g_character->y = 500;
  if (!GameStage::ChangeMap(mapIndex)) {
    std::fprintf(stderr, "map %d cannot be loaded\n", mapIndex);
    return 1;
  }
  // The viewer shows the map itself, not the splash of an entry.
  LoadingSplash::Free();
  bool reported = false;
  while (!g_stop) {
    plat::Message m;
    while (plat::PeekMessage(&m, true))
      if (m.message == plat::kMsgQuit || m.message == plat::kMsgClose) g_stop = 1;
    Map* map = GameStage::CurrentMap();
    map->Update();
    GameStage::Draw();
    Present();
    if (!reported) reported = ReportWhenDrawn(map);
    plat::Sleep(20);
  }
  GameStage::Exit();
  Character::Destroy();
  MapObjPool::ReleaseInstance();
  FreeNumberSprites();
  ItemTemplateTable::Free(g_itemTemplates);
  FreeEffectTable(g_effectTable);
  FreeChunkList(g_chunkTypes);
  FreeObjectList(g_objectTypes);
  ShutdownDisplay();
  plat::Window::Destroy(g_window.window);
  return 0;
}
