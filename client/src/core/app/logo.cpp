/*
 * Runs the logo stage as a small state machine on g_kind while one background thread loads the map
 * data. Init sets up the video and wallpaper and starts the loader; Update moves from kind 0 to 1
 * and then to the login stage, or, when entered with kind 2, frees the data and goes on to kind 3,
 * which quits. The loader is joined before its data is used by the next stage or freed.
 */
#include "client/src/core/app/logo.h"

#include <atomic>
#include <cstdlib>
#include <thread>

#include "client/src/core/AppState.h"
#include "client/src/core/IniFile.h"
#include "client/src/core/PtrArray.h"
#include "client/src/core/InputDevice.h"
#include "client/src/core/Stage.h"
#include "client/src/map/MapList.h"
#include "client/src/map/MapObjPool.h"
#include "client/src/map/MapSprite.h"
#include "client/src/map/tilepak.h"
#include "client/src/media/SoundManager.h"
#include "client/src/render/Bitmap16.h"
#include "client/src/render/Display.h"
#include "client/src/render/JpegPicture.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/hud/SystemConfig.h"
#include "platform/sys/clock.h"

namespace {

int g_kind = 0;
VideoPlayer* g_video = nullptr;
Bitmap16* g_background = nullptr;
std::thread* g_loader = nullptr;
std::atomic<bool> g_loaderDone{false};
bool g_loaderStarted = false;  // the loader runs once a process
LoadingBar* g_loadingBar = nullptr;

void LoaderThreadProc() {
  LoadGameData();
  // Set last, so a true flag means that LoadGameData has returned.
  g_loaderDone = true;
}

}  // namespace

LoadingBar* LoadingBar::Instance() {
  if (!g_loadingBar) g_loadingBar = new LoadingBar();
  return g_loadingBar;
}

void LoadingBar::Free() {
  delete g_loadingBar;
  g_loadingBar = nullptr;
}

void LoadingBar::Draw(int, int, int) {}

// Stays true after the thread has finished, until JoinLoaderThread clears the pointer.
bool LoaderThreadRunning() { return g_loader != nullptr; }

void JoinLoaderThread() {
  if (!g_loader) return;
  g_loader->join();
  delete g_loader;
  g_loader = nullptr;
}

void LoadGameData() {
  uint32_t start = plat::TimeGetTime();
  LoadingBar* bar = LoadingBar::Instance();
  DebugPrintf("1===================:%d\n", static_cast<int>(plat::TimeGetTime() - start));
  LoadTilePacks("Tile\\TileInfo.lst");
  ReloadMapList();
  if (!g_miniMapHideList) {
    g_miniMapHideList = new MiniMapHideList();
    g_miniMapHideList->Load("Data\\MiniMapHideList.txt");
  }
  MapObjPool::Instance();
  bar->percent = 100;
}

// The loader must be joined before this, since both work on the same globals.
void FreeLoadedData() {
  MapObjPool::ReleaseInstance();
  if (g_miniMapHideList) {
    g_miniMapHideList->Free();
    delete g_miniMapHideList;
    g_miniMapHideList = nullptr;
  }
  if (g_mapList) g_mapList->Free();
  g_mapList = nullptr;
  FreeTilePacks();
  FreeMapSprites();
}

char* PickWallpaper() {
  IniFile* ini = IniFile::Open("data\\logo_pic\\wallpaper.INI");
  if (!ini) return nullptr;
  std::srand(plat::TimeGetTime());
  char* result = nullptr;
  if (IniFile::SelectSection(ini, 0) && ini->entryCount > 0) {
    const char* value = IniFile::GetValueAt(ini, std::rand() % ini->entryCount, nullptr);
    // The value is copied before the INI is closed; the caller frees the copy with MemFree.
    if (value) result = MemStrDup(value);
  }
  IniFile::Close(ini);
  return result;
}

namespace LogoStage {

bool Init(int kind) {
  ClearScreen(0, 0, 0);
  SetClipRect(0, 0, g_screenWidth, g_screenHeight);
  HideGameCursor();
  g_kind = kind;
  // Made before the loader starts, because Instance creates the bar without a lock and both
  // threads use it.
  LoadingBar::Instance();
  SystemConfig::Instance()->Apply(1);
  char* wallpaper = PickWallpaper();
  if (kind == 0) {
    g_video = new VideoPlayer();
    // Tried in order up to the first failure; any failure leaves g_video null and the stage goes
    // on with the wallpaper.
    if (GetWindowMode() != kDisplayWindowed || g_video->CreateGraph() < 0 || g_video->Open("KV.avi", false) < 0) {
      delete g_video;
      g_video = nullptr;
    } else {
      g_video->AttachWindow(g_window.window);
      g_video->SetNotifyWindow();
      HookVideoWndProc(g_window.window, true);
      SetVideoSkippable(true);
      g_video->Play();
    }
  }
  if (kind == 0 || kind == 1) {
    FreeBitmap16(g_background);
    g_background = LoadJpegPicture(wallpaper ? wallpaper : "title\\logo.jpg");
  }
  MemFree(wallpaper);
  if (!InterfaceManager::Instance() && !g_loaderStarted) {
    g_loaderStarted = true;
    g_loaderDone = false;
    g_loader = new std::thread(LoaderThreadProc);
  }
  return true;
}

void Exit() {
  SetClipRect(0, 0, g_screenWidth, g_screenHeight);
  ShowGameCursor();
  // The loader writes the bar's percent, so it must have finished before the bar is freed below.
  JoinLoaderThread();
  FreeBitmap16(g_background);
  g_background = nullptr;
  LoadingBar::Free();
}

void Update() {
  switch (g_kind) {
    case 0:
      // Without a video this waits for the loader to be done; with one, kind 1 waits for playback
      // to end.
      if (g_video || g_loaderDone) g_kind = 1;
      break;
    case 1:
      if (g_video) {
        if (g_video->IsPlaying()) break;
        SetVideoSkippable(false);
        g_video->Stop();
        g_video->ReleaseAll();
        delete g_video;
        g_video = nullptr;
        HookVideoWndProc(g_window.window, false);
        DebugPrintf("bActive=%d\n", g_window.active ? 1 : 0);
      } else {
        DebugPrintf("bActive=%d\n", g_window.active ? 1 : 0);
        // Blocks until loading is done, as a skipped or short video can end before the loader
        // does.
        JoinLoaderThread();
        RequestStage(&g_loginStage, 0);
      }
      break;
    case 2:
      JoinLoaderThread();
      FreeLoadedData();
      // Asks for this stage again with kind 3, whose Update ends the main loop.
      RequestStage(&g_logoStage, 3);
      break;
    case 3:
      RequestMainLoopQuit();
      break;
    default:
      break;
  }
}

void Draw() {
  if (g_video) return;
  if (g_background) {
    g_background->DrawScaled(0, 0, g_screenWidth, g_screenHeight, 256, 0);
    LoadingBar::Instance()->Draw(LoadingBar::Instance()->percent, -1, -1);
  }
}

}  // namespace LogoStage
