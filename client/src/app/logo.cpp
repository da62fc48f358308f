/*
 * Runs the opening stage, which shows a video or a logo while a second thread loads the game's
 * tables, then passes on to the login stage. LogoStage::Init starts the loader, LoadGameData moves
 * the shared loading bar as it goes, and a flag tells the main thread when the tables are
 * complete. The main thread joins the loader before it looks for damaged files, frees the tables
 * or leaves the stage. Window titles cross between the threads under a lock. FreeLoadedData undoes
 * the load, and the class and country texts are kept here too.
 */
#include "client/src/app/logo.h"
#include "client/src/app/StageTransition.h"
#include "client/src/data/Cloth.h"
#include "client/src/map/TitleTable.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "client/src/core/AppState.h"
#include "client/src/core/DamagedFiles.h"
#include "client/src/core/IniFile.h"
#include "client/src/core/debug_def.h"
#include "client/src/core/PtrArray.h"
#include "client/src/core/helpers.h"
#include "client/src/core/InputDevice.h"
#include "client/src/ui/MouseCursor.h"
#include "client/src/core/Stage.h"
#include "client/src/data/MonBase.h"
#include "client/src/data/NpcSpeechTable.h"
#include "client/src/data/BaseColor.h"
#include "client/src/data/DataServices.h"
#include "client/src/data/ForbidBase.h"
#include "client/src/data/GameConfig.h"
#include "client/src/core/FileSystem.h"
#include "client/src/net/ServerList.h"
#include "client/src/data/ItemConfig.h"
#include "client/src/data/ItemTrump.h"
#include "client/src/data/MakeItemBase.h"
#include "client/src/data/SmallTables.h"
#include "client/src/data/skillList.h"
#include "client/src/map/EffectTable.h"
#include "client/src/map/Entironment.h"
#include "client/src/map/ScreenEffect.h"
#include "client/src/map/EffectStateTables.h"
#include "client/src/player/ItemTemplate.h"
#include "client/src/map/mapObjtype.h"
#include "client/src/windows/npc/ShangchengMenu.h"
#include "client/src/windows/npc/QuestIndex.h"
#include "client/src/map/GuideMap.h"
#include "client/src/map/PathWorldRead.h"
#include "client/src/map/MapList.h"
#include "client/src/map/MapObjPool.h"
#include "client/src/map/MapSprite.h"
#include "client/src/map/tilepak.h"
#include "client/src/media/SoundManager.h"
#include "client/src/render/Bitmap16.h"
#include "client/src/render/Display.h"
#include "client/src/render/ActionPlayer.h"
#include "client/src/render/Font.h"
#include "client/src/render/JpegPicture.h"
#include "client/src/render/Sprite.h"
#include "client/src/render/sprCache.h"
#include "client/src/ui/HourMeter.h"
#include "client/src/ui/SpriteTip.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/chat/BLChatInput.h"
#include "client/src/windows/activities/NewbieGiftTable.h"
#include "client/src/windows/chat/ScrollBanner.h"
#include "client/src/windows/hud/SystemConfig.h"
#include "client/src/windows/forge/SmeltConfig.h"
#include "client/src/windows/pets/SlaveConfigs.h"
#include "platform/window/window.h"
#include "platform/sys/clock.h"

namespace {

// The step LogoStage::Update is in, first set from the stage's parameter: 0 waits for a video or
// the loader, 1 plays the video and then holds the logo, 2 frees the tables, 3 quits.
int g_kind = 0;
VideoPlayer* g_video = nullptr;
bool g_videoShown = false;  // the video window covers the stage's own screen
Bitmap16* g_background = nullptr;
std::thread* g_loader = nullptr;
// Set as the loader's last act. A reader that sees true also sees what the loader wrote before it,
// which is why the fonts may be used after this test.
std::atomic<bool> g_loaderDone{false};
bool g_loaderStarted = false;  // the loader runs once a process
// LogoStage::Init creates it before the loader thread starts, so both threads find the same bar
// already there.
LoadingBar* g_loadingBar = nullptr;
// Null means no hook. It is called on whichever thread runs LoadGameData, which is the loader
// thread when the stage starts the load.
void (*g_stepHook)(int percent) = nullptr;

// The emblem animated over the wallpaper and the line under it, shown once
// the fonts are loaded. LOGO_HOLD_MS keeps the stage up at least that long
// (the demo and the screenshot tests use it to look at the stage).
SpriteHandle* g_emblem = nullptr;
ActionPlayer* g_emblemPlayer = nullptr;
uint32_t g_logoStart = 0;
bool g_lineShown = false;

// Without the variable, or with text that is no number, the result is 0 and the logo is not held.
// A value of 3000 holds it for three seconds from g_logoStart.
uint32_t LogoHoldMs() {
  const char* hold = std::getenv("LOGO_HOLD_MS");
  return hold ? static_cast<uint32_t>(std::strtoul(hold, nullptr, 10)) : 0;
}

// The emblem does not depend on the loader and moves from the first frame on; without an action
// player it stays on frame 0. The line of text needs a font and so waits for the loader.
void DrawEmblemAndLine() {
  if (g_emblem && g_emblem->Get()) {
    if (g_emblemPlayer) g_emblemPlayer->Update();
    g_emblem->Get()->DrawFrame(g_emblemPlayer ? g_emblemPlayer->frame : 0, g_screenWidth / 2, g_screenHeight / 3, 256,
                               0);
  }
  Font* font = g_bigFont;
  if (!g_loaderDone.load(std::memory_order_acquire) || !font) return;  // the loader sets the fonts
  Font::SetColor(font, 219, 201, 141);
  const char* line = "天下英雄，皆入此门";
  DrawText(font, (g_screenWidth - MeasureTextWidth(font, "%s", line)) / 2, g_screenHeight * 2 / 3, 0, "%s", line);
  if (!g_lineShown) {
    g_lineShown = true;
    DebugPrintf("logo line shown\n");
  }
}

// The window title the loader chose; the main thread sets it.
std::mutex g_titleLock;
// Empty means that no title is waiting.
std::string g_pendingTitle;

// The server list of the area named by the first line of "area.lm" (no
// area when the file is missing), its title and the first line pings.
void LoadServerListStep() {
  char area[64] = {};
  size_t length = 0;
  if (uint8_t* data = ReadWholeFile("area.lm", &length, true)) {
    // The scan stops at 63 at the latest, so the zeroed buffer of 64 keeps its terminating zero
    // after the copy. A first line of 80 characters is cut to 63.
    size_t n = 0;
    while (n < length && n < 63 && data[n] != '\n' && data[n] != '\r') ++n;
    std::memcpy(area, data, n);
    FreeFileData(data);
  }
  if (g_serverList) return;
  g_serverList = ServerList::Load("Servers.cfg", area);
  if (!g_serverList) return;
  ServerArea* current = g_serverList->currentArea();
  char title[256];
  // Without a current area the title ends in the bare dash.
  std::snprintf(title, sizeof title, "%s-%s", GetAppString(kAppTitle), current ? current->section : "");
  {
    // The lock covers only the assignment, so the main thread never waits for the workers to
    // start.
    std::lock_guard<std::mutex> hold(g_titleLock);
    g_pendingTitle = title;
  }
  g_serverList->StartWorkers();
  g_serverList->RequestPing(true);
}

// Called on every update of the logo stage. A title that arrives before the window exists stays
// pending; once set it is cleared, so it is applied a single time.
void ApplyPendingTitle() {
  std::lock_guard<std::mutex> hold(g_titleLock);
  if (g_pendingTitle.empty() || !g_window.window) return;
  g_window.window->SetTitle(g_pendingTitle.c_str());
  g_pendingTitle.clear();
}

void LoaderThreadProc() {
  // The list of damaged files is emptied before the load, so what the main thread finds after
  // joining comes from this load.
  ClearDamagedFiles();
  LoadGameData();
  g_loaderDone = true;
}

}  // namespace

LoadingBar* LoadingBar::Instance() {
  if (!g_loadingBar) {
    g_loadingBar = new LoadingBar();
    g_loadingBar->sprite = LoadSprite("data\\logo_pic\\LoadingBar.spr", true);
  }
  return g_loadingBar;
}

// Also resets the pointer, so a later Instance call builds a new bar and loads its sprite again.
// The loader must have been joined before, because LoadGameData holds the bar's address for its
// whole run.
void LoadingBar::Free() {
  if (g_loadingBar) FreeSprite(g_loadingBar->sprite);
  delete g_loadingBar;
  g_loadingBar = nullptr;
}

// An x of -1 centres the bar, a y of -1 puts it 150 pixels above the bottom of the screen. Frame 0
// is the empty bar and frame 1 the full one, drawn over it through a clip rectangle.
void LoadingBar::Draw(int value, int x, int y) {
  if (!sprite || sprite->frameCount < 1) return;
  int width = 0, height = 0;
  GetSpriteFrameSize(sprite, 0, &width, &height);
  if (x == -1) x = (g_screenWidth - width) / 2;
  if (y == -1) y = g_screenHeight - 150;
  DrawSpriteFrame(sprite, 0, x, y, 256, 0);
  if (value < 0) value = 0;
  if (value > 100) value = 100;
  // The full bar shows over exactly value/100 of the empty bar's width
  // (the clip rectangle's right and bottom edges are inclusive).
  int filled = value * width / 100;
  if (filled > 0) {
    SetClipRect(x, y, x + filled - 1, y + height - 1);
    DrawSpriteFrame(sprite, 1, x, y, 256, 0);
  }
  // The clip goes back to the whole screen, not to what the caller had set.
  SetClipRect(0, 0, g_screenWidth, g_screenHeight);
}

void SetLoaderStepHook(void (*hook)(int percent)) { g_stepHook = hook; }

// Tells whether a thread is still to be joined, so it stays true after the loader has finished
// until JoinLoaderThread is called.
bool LoaderThreadRunning() { return g_loader != nullptr; }

// Blocks until the loader has ended. Clearing the pointer makes repeated calls harmless, and
// several steps of the stage rely on that.
void JoinLoaderThread() {
  if (!g_loader) return;
  g_loader->join();
  delete g_loader;
  g_loader = nullptr;
}

// Loads the tables in a fixed order. Some globals are freed and loaded anew, others are loaded
// only while they are null; for the second kind FreeLoadedData must have run before a new load can
// replace them.
void LoadGameData() {
  uint32_t start = plat::TimeGetTime();
  LoadingBar* bar = LoadingBar::Instance();
  // Each group of tables: the bar moves to its value first, its line goes
  // to the debug output after it, with the milliseconds since the start.
  int group = 0;
  auto begin = [&](int percent) {
    bar->percent = percent;
    if (g_stepHook) g_stepHook(percent);
  };
  auto done = [&]() { DebugPrintf("%d===================:%d\n", ++group, static_cast<int>(plat::TimeGetTime() - start)); };
  begin(0);
  LoadServerListStep();
  done();
  begin(3);
  // These pointers are overwritten without a look at their old value, so FreeLoadedData has to
  // come before a second load.
  g_objectTypes = LoadObjectList("object\\objlist.lst");
  g_monsterTypes = LoadCreatureList("monster\\monlist.lst");
  g_npcTypes = LoadCreatureList("NPC\\NPClist.lst");
  done();
  begin(4);
  g_chunkTypes = LoadChunkList("ChunkList.lst");
  BabyIdList::Instance()->Load("babyid.ini");
  MonBase::Free(g_monBase);
  g_monBase = MonBase::Load("Monster\\Mon.clt");
  NpcSpeechTable::Instance()->Load("NPC\\NPCActionConfig.ini");
  done();
  begin(10);
  WarAwardConfig::Instance()->Load("data\\WarAwardConfig.ini");
  AdvExpConfig::Instance()->Load("data\\AdvExpConfig.txt");
  done();
  begin(14);
  if (!g_skillTable) g_skillTable = LoadSkillTable("data\\effect\\SkillClient.txt");
  done();
  begin(18);
  LoadTilePacks("Tile\\TileInfo.lst");
  done();
  begin(20);
  if (FontConfig* fonts = FontConfig::Instance()) {
    fonts->Load("fontconfig.ini");
    // The four fonts are handed over together through the data services' hook; without a hook they
    // are not published.
    Font* published[4] = {fonts->Get(0), fonts->Get(1), fonts->Get(2), fonts->Get(3)};
    if (GetDataServices().publishFonts) GetDataServices().publishFonts(published);
  }
  if (InterfaceManager* ui = LoadInterface("Interface.IFP")) {
    // The layout is chosen from the screen size, which must therefore be settled before the loader
    // reaches this point.
    ui->SetResolution(LayoutIndexOf(g_screenWidth, g_screenHeight));
    // A file that is there but gives no form at all is no interface file
    // (empty or garbled); the game would show nothing to play on.
    if (ui->FormCount() == 0 && FileExists("Interface.IFP")) ReportDamagedFile("Interface.IFP");
  }
  if (g_pathWorld) g_pathWorld->Load("PosConfig.ini", "DistConfig.ini");
  ChatEffectTable::Load("xuanyan.ini");
  ScrollBanner::CreateBoth();
  done();
  begin(34);
  if (!g_makeItemBase) {
    MakeItemBase::Create();
    MakeItemBase::Load("Item\\MakeItem.txt");
  }
  done();
  begin(37);
  ClothTables::Free(g_clothTables);
  g_clothTables = ClothTables::Load();
  if (!g_forbidText) g_forbidText = ForbidBase::Load("effect\\Forbid.txt");
  if (!g_forbidName) g_forbidName = ForbidBase::Load("effect\\ForbidName.txt");
  done();
  begin(39);
  HourMeterList::Create();
  BaseColor::Free(g_baseColor);
  g_baseColor = BaseColor::Load("effect\\BaseColor.txt");
  if (!g_weatherTable) g_weatherTable = LoadWeatherTable("Effect_W\\weather.txt");
  FreeEffectTable(g_effectTable);
  g_effectTable = LoadEffectTable("Effect\\effect.txt");
  SpecialEffectTable::Free(g_specialEffectTable);
  g_specialEffectTable = new SpecialEffectTable();
  g_specialEffectTable->Load("Effect\\SpecialEffect.txt");
  StateClientTable::Free(g_stateClientTable);
  g_stateClientTable = new StateClientTable();
  g_stateClientTable->Load("Effect\\StateClient.txt");
  GuideMap::Create();
  LoadNumberSprites();
  GuideMap::Instance()->Load("MiniMap\\GuideMap.dat");
  done();
  begin(54);
  ReloadMapList();
  done();
  begin(60);
  TextConfig::Instance()->Load("Text\\TextConfig.ini");
  PullulateConfig::Instance()->Load("data\\PullulateCig.ini");
  done();
  begin(62);
  PathConfig::Instance()->Load("Data\\pathconfig.txt");
  MeridianConfig::Instance()->Load("Data\\tianmaicfg.txt");
  LoadSoundList("sound\\sound.txt");
  done();
  begin(72);
  QuestIndex::Load("Data\\Quest\\Questlist.txt");
  done();
  begin(90);
  NewbieGiftTable::Free(g_newbieGiftTable);
  g_newbieGiftTable = NewbieGiftTable::Create();
  g_newbieGiftTable->Load("data\\NewBeGift.ini");
  MallAdvert::Instance().Load();
  ItemTemplateTable::Free(g_itemTemplates);
  g_itemTemplates = ItemTemplateTable::Load("ItemClient.txt");
  ItemTrumpTable::Load("ItemTrump.txt");
  BattleInfo::Free(g_battleInfo);
  g_battleInfo = BattleInfo::Load("Battle\\BattleInfoList.txt");
  delete g_titleTable;
  g_titleTable = new TitleTable();
  g_titleTable->Load("Data\\TitleConfig.txt");
  done();
  begin(93);
  if (!g_miniMapHideList) {
    g_miniMapHideList = new MiniMapHideList();
    g_miniMapHideList->Load("Data\\MiniMapHideList.txt");
  }
  MapObjIconList::Instance()->Load("Data\\MapObjIconList.txt");
  done();
  begin(94);
  if (!g_classSkillTables)
    g_classSkillTables = ClassSkillTables::Load("skilllist.txt", "arrowlist.txt", "skillneedpoint.txt");
  done();
  begin(95);
  MapObjPool::Instance();
  done();
  begin(97);
  // Each player is freed as soon as it is made; nothing here keeps a pointer to one.
  for (const char* ring : {"Data\\Effect\\RING-RED.ACT", "Data\\Effect\\RING-GREEN.ACT", "Data\\Effect\\RING-YELLOW.ACT"})
    FreeActionPlayer(CreateActionPlayer(ring));
  done();
  begin(99);
  LoadSlaveTables();
  done();
  begin(100);
  SpItemConfig::Instance()->Load("data\\spitemcfg.txt");
  ItemSkillConfig::Instance()->Load("data\\itemskillconfig.ini");
  ClientSkillLimit::Instance()->Load("data\\clientskilllimit.txt");
  SmeltConfig::Instance();
  SpriteTipTable::Instance()->LoadTable("data\\spritetip\\spritetip.txt");
  // Must stay ahead of the country texts: LoadClassDescriptions first frees both sets, so in the
  // other order the country texts would be lost again.
  LoadClassDescriptions();
  LoadCountryDescriptions();
  // The version caption, where the interface has its form.
  if (InterfaceManager* ui = InterfaceManager::Instance())
    if (Form* form = ui->GetForm("version"))
      if (Component* c = form->GetComponent("version")) c->SetCaptionF(-1, "ver %s", "0.9.1111");
  // A list that failed to load is null and counts as 0 entries in the log line.
  auto entries = [](const ObjectTypeList* list) { return list ? list->entries->count : 0; };
  DebugPrintf("data tables: %d skills, %d quests, %d object types, %d monster types, %d NPC types, %d chunk types\n",
              g_skillTable ? g_skillTable->count : 0, QuestIndex::Count(), entries(g_objectTypes),
              entries(g_monsterTypes), entries(g_npcTypes), entries(g_chunkTypes));
}

// Call this only after the loader has been joined, since that thread fills the same globals. The
// pointers are set to null after the free so that the load-if-null tests in LoadGameData work
// again and nobody reads a freed table.
void FreeLoadedData() {
  FreeDescriptionTexts();
  HourMeterList::Destroy();
  ScrollBanner::FreeBoth();
  if (g_serverList) {
    // The workers belong to the list, so they are suspended before it is freed under them.
    g_serverList->SuspendWorkers();
    ServerList::Free(g_serverList);
    g_serverList = nullptr;
  }
  FreeChunkList(g_chunkTypes);
  g_chunkTypes = nullptr;
  FreeCreatureList(g_monsterTypes);
  g_monsterTypes = nullptr;
  FreeCreatureList(g_npcTypes);
  g_npcTypes = nullptr;
  FreeObjectList(g_objectTypes);
  g_objectTypes = nullptr;
  ForbidBase::Free(g_forbidText);
  g_forbidText = nullptr;
  ForbidBase::Free(g_forbidName);
  g_forbidName = nullptr;
  MakeItemBase::Free();
  MonBase::Free(g_monBase);
  g_monBase = nullptr;
  NpcSpeechTable::Free();
  ItemTrumpTable::Free();
  FreeClassSkillTables();
  ClothTables::Free(g_clothTables);
  g_clothTables = nullptr;
  BaseColor::Free(g_baseColor);
  g_baseColor = nullptr;
  BattleInfo::Free(g_battleInfo);
  g_battleInfo = nullptr;
  NewbieGiftTable::Free(g_newbieGiftTable);
  g_newbieGiftTable = nullptr;
  delete g_titleTable;
  g_titleTable = nullptr;
  QuestIndex::Free();
  FreeSkillTable(g_skillTable);
  g_skillTable = nullptr;
  MapObjPool::ReleaseInstance();
  GuideMap::Free();
  // Only the nodes go; the path object itself stays, and LoadGameData fills it again if it exists.
  if (g_pathWorld) g_pathWorld->FreeNodes();
  if (g_miniMapHideList) {
    g_miniMapHideList->Free();
    delete g_miniMapHideList;
    g_miniMapHideList = nullptr;
  }
  if (g_mapList) g_mapList->Free();
  g_mapList = nullptr;
  FreeTilePacks();
  FreeMapSprites();
  FreeEffectTable(g_effectTable);
  g_effectTable = nullptr;
  FreeWeatherTable(g_weatherTable);
  g_weatherTable = nullptr;
  SpecialEffectTable::Free(g_specialEffectTable);
  g_specialEffectTable = nullptr;
  StateClientTable::Free(g_stateClientTable);
  g_stateClientTable = nullptr;
  FreeNumberSprites();
  SmeltConfig::Free();
  ItemTemplateTable::Free(g_itemTemplates);
  g_itemTemplates = nullptr;
}

// False means only that the file could not be opened. The slot is the entry's position within its
// own section, so a later section replaces the names an earlier one put in the same slots. Entries
// from kSoundListSlots on are ignored.
bool LoadSoundList(const char* file) {
  IniFile* ini = IniFile::Open(file);
  if (!ini) return false;
  for (int section = 0; IniFile::SelectSection(ini, section); ++section) {
    for (int j = 0; j < ini->entryCount && j < kSoundListSlots; ++j) {
      const char* name = IniFile::GetValueAt(ini, j, "");
      // A slot's buffer is allocated once and used again by later sections and later loads. When
      // the allocation fails the slot is passed over.
      if (!g_soundList[j]) g_soundList[j] = static_cast<char*>(MemAlloc(65));
      if (!g_soundList[j]) continue;
      SafeCopyString(g_soundList[j], name, 50);
      SoundManager::GetInstance()->Preload(g_soundList[j], 0, 0);
    }
  }
  IniFile::Close(ini);
  return true;
}

// Returns a copy that the caller releases with MemFree, or null when the file, its first section
// or the value is missing; callers then fall back to the title picture.
char* PickWallpaper() {
  IniFile* ini = IniFile::Open("data\\logo_pic\\wallpaper.INI");
  if (!ini) return nullptr;
  // This seeds the generator for the whole thread, so the random tip that LoadingSplash::Start
  // picks right after this call depends on it as well.
  std::srand(plat::TimeGetTime());
  char* result = nullptr;
  if (IniFile::SelectSection(ini, 0) && ini->entryCount > 0) {
    const char* value = IniFile::GetValueAt(ini, std::rand() % ini->entryCount, nullptr);
    // Copied before the file is closed, so the result does not depend on the open file.
    if (value) result = MemStrDup(value);
  }
  IniFile::Close(ini);
  return result;
}

namespace LogoStage {

// Kind 0 tries the video and prepares the logo behind it, kind 1 prepares the logo alone. Other
// kinds only set the step that Update runs, with no picture loaded.
bool Init(int kind) {
  ClearScreen(0, 0, 0);
  SetClipRect(0, 0, g_screenWidth, g_screenHeight);
  HideGameCursor();
  g_kind = kind;
  SpriteCache::Instance()->SetLimit(50);
  LoadingBar::Instance();
  SystemConfig::Instance()->Apply(1);
  char* wallpaper = PickWallpaper();
  if (kind == 0) {
    g_video = new VideoPlayer();
    const bool windowed = GetWindowMode() == kDisplayWindowed;
    // The video is tried only in windowed mode, and the file is opened only if the graph could be
    // built. Otherwise opened is -1 and the stage goes on without it; the log line appears only
    // when the open itself failed.
    const bool graph = windowed && g_video->CreateGraph() >= 0;
    const int32_t opened = graph ? g_video->Open("KV.avi", false) : -1;
    if (opened < 0) {
      // A missing or damaged file skips the video: the logo follows at once.
      if (graph) LogFile::Printf(g_systemLog, "intro video KV.avi skipped (error 0x%08x).", static_cast<uint32_t>(opened));
      delete g_video;
      g_video = nullptr;
    } else {
      // Stays false when the video cannot be attached to the window, and Draw then keeps painting
      // the logo.
      g_videoShown = !VideoFailed(g_video->AttachWindow(g_window.window));
      g_video->SetNotifyWindow();
      HookVideoWndProc(g_window.window, true);
      SetVideoSkippable(true);
      g_video->Play();
    }
  }
  if (kind == 0 || kind == 1) {
    g_logoStart = plat::TimeGetTime();
    if (!g_emblem) g_emblem = new SpriteHandle("data\\logo_pic\\logo.spr", false);
    if (!g_emblemPlayer && !g_loaderStarted) {  // before the loader reads action files of its own
      g_emblemPlayer = CreateActionPlayer("data\\logo_pic\\logo.act");
      if (g_emblemPlayer) g_emblemPlayer->SetAction("action");
    }
    FreeBitmap16(g_background);
    g_background = LoadJpegPicture(wallpaper ? wallpaper : "title\\logo.jpg");
  }
  MemFree(wallpaper);
  // An existing interface means the tables are already there. The done flag is lowered before the
  // thread is created, because the new thread may raise it at once.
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
  // Has to come before LoadingBar::Free, as the loader writes its progress into that bar. Leaving
  // the stage in mid-load therefore waits for the load to end.
  JoinLoaderThread();
  FreeBitmap16(g_background);
  g_background = nullptr;
  FreeStageTransition();
  LoadingBar::Free();
  delete g_emblem;
  g_emblem = nullptr;
  FreeActionPlayer(g_emblemPlayer);
  g_emblemPlayer = nullptr;
}

void Update() {
  ApplyPendingTitle();
  switch (g_kind) {
    case 0:
      // With a video the step moves on at once and the loader works behind it. Without one the
      // stage stays here, drawing bar and emblem, until the loader is done.
      if (g_video || g_loaderDone) g_kind = 1;
      break;
    case 1:
      // The video is taken apart in the update that finds it stopped. The next update finds
      // g_video null and goes on to the logo branch.
      if (g_video) {
        if (g_video->IsPlaying()) break;
        SetVideoSkippable(false);
        g_video->Stop();
        g_video->ReleaseAll();
        delete g_video;
        g_video = nullptr;
        g_videoShown = false;
        HookVideoWndProc(g_window.window, false);
        DebugPrintf("bActive=%d\n", g_window.active ? 1 : 0);
      } else {
        if (plat::TimeGetTime() - g_logoStart < LogoHoldMs()) {
          if (g_loaderDone) JoinLoaderThread();  // a finished loader does not hold up quitting
          break;
        }
        DebugPrintf("bActive=%d\n", g_window.active ? 1 : 0);
        // Waits here if the loader is still at work, for instance after a short video. Past this
        // line the tables are complete and the list of damaged files can be read without a race.
        JoinLoaderThread();
        if (std::string damaged = FirstDamagedFile(); !damaged.empty()) {
          plat::MessageBox(g_window.window, DamagedFileMessage(damaged).c_str(), "错误", plat::MsgBoxButtons::kOk);
          // A damaged file never leads to the login stage: after the box is closed, the next
          // update runs step 3 and asks the main loop to quit.
          g_kind = 3;
          break;
        }
        RequestStage(&g_loginStage, 0);
      }
      break;
    case 2:
      // The thread must be finished before its tables are freed. The stage is then opened again as
      // kind 3, whose first update quits.
      JoinLoaderThread();
      FreeLoadedData();
      RequestStage(&g_logoStage, 3);
      break;
    case 3:
      RequestMainLoopQuit();
      break;
    default:
      break;
  }
}

// While the video window covers the screen nothing is painted. Without a background picture the
// bar and the emblem are left out too.
void Draw() {
  if (g_videoShown) return;
  if (g_background) {
    g_background->DrawScaled(0, 0, g_screenWidth, g_screenHeight, 256, 0);
    LoadingBar::Instance()->Draw(LoadingBar::Instance()->percent, -1, -1);
    DrawEmblemAndLine();
  }
}

}  // namespace LogoStage

// ---- description texts

namespace {
char* g_classDescriptions[6] = {};
char* g_countryDescriptions[10] = {};
constexpr size_t kDescriptionBuffer = 64 * 1024;

// A missing file leaves the array as it was. With dropLastByte the file's final byte is not
// parsed, so it can neither end a text nor become part of one.
void LoadDescriptions(const char* file, char** out, int count, bool dropLastByte) {
  size_t size = 0;
  uint8_t* data = ReadWholeFile(file, &size, false);
  if (!data) return;
  if (dropLastByte && size > 0) --size;
  CollectDescriptionTexts(data, size, out, count);
  FreeFileData(data);
}
}  // namespace

// A text runs from a ']' to the next '[', line breaks included. "[a]one[b]two[" stores "one" and
// "two"; without the last '[' only "one" is stored, as a text is kept only when a '[' ends it. The
// names between the brackets are skipped, so the order in the file decides the index. Returns how
// many were stored; the other entries of out are untouched.
int CollectDescriptionTexts(const uint8_t* data, size_t size, char** out, int count) {
  std::string text;
  bool collecting = false;
  int stored = 0;
  for (size_t i = 0; i < size && stored < count; ++i) {
    const char c = static_cast<char>(data[i]);
    if (c == '[') {
      if (collecting) {
        // Each stored copy belongs to the caller and goes back through MemFreeImpl. An empty text,
        // as in "[a][b]", still takes a slot and keeps later indexes in step.
        char* copy = static_cast<char*>(MemAllocImpl(text.size() + 1, "logo", __LINE__));
        std::memcpy(copy, text.data(), text.size());
        copy[text.size()] = 0;
        out[stored++] = copy;
      }
      collecting = false;
      text.clear();
    } else if (collecting) {
      // Text beyond 65535 bytes is dropped, but the scan goes on to the closing '['. A ']' inside
      // a text is an ordinary character.
      if (text.size() < kDescriptionBuffer - 1) text += c;
    } else if (c == ']') {
      collecting = true;
    }
  }
  return stored;
}

// Frees the country texts as well, so LoadCountryDescriptions has to be called again afterwards.
void LoadClassDescriptions() {
  FreeDescriptionTexts();
  LoadDescriptions("data\\classdes.txt", g_classDescriptions, 6, false);
}

void LoadCountryDescriptions() { LoadDescriptions("data\\countrydes.txt", g_countryDescriptions, 10, true); }

// The entries are set to null, so a second call does no harm and the lookups below return null
// until the next load.
void FreeDescriptionTexts() {
  for (char*& t : g_classDescriptions) MemFreeImpl(t, "logo"), t = nullptr;
  for (char*& t : g_countryDescriptions) MemFreeImpl(t, "logo"), t = nullptr;
}

// Null for an index out of range or a text that was not loaded. The pointer is only lent: it ends
// with the next FreeDescriptionTexts, which LoadClassDescriptions also calls.
const char* ClassDescription(int index) { return index >= 0 && index < 6 ? g_classDescriptions[index] : nullptr; }
const char* CountryDescription(int index) { return index >= 0 && index < 10 ? g_countryDescriptions[index] : nullptr; }
