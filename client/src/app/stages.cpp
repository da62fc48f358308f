// The login and in-game stages, and the table that gives the three stage
// records their operations.
#include <cstdlib>
#include <cstdio>

#include "client/src/data/DataServices.h"
#include "client/src/core/AppState.h"
#include "client/src/core/InputDevice.h"
#include "client/src/core/Profiler.h"
#include "client/src/render/Font.h"
#include "client/src/core/Stage.h"
#include "client/src/core/TextInput.h"
#include "client/src/app/FrameScheduler.h"
#include "client/src/app/GameApp.h"
#include "client/src/app/GameNet.h"
#include "client/src/app/GameHud.h"
#include "client/src/app/logo.h"
#include "client/src/app/StageTransition.h"
#include "client/src/net/INetClientMgr.h"
#include "client/src/net/HeartBeat.h"
#include "client/src/net/LatencyMeters.h"
#include "client/src/windows/chat/EmotePanel.h"
#include "client/src/windows/hud/MouseTip.h"
#include "client/src/windows/social/MailBox.h"
#include "client/src/net/login/SafeLockWindows.h"
#include "client/src/net/login/loginMenu.h"
#include "client/src/windows/chat/TeamLoot.h"
#include "client/src/windows/pets/CwguaMenu.h"
#include "client/src/windows/pets/CwrongxueMenu.h"
#include "client/src/windows/pets/SlaveImprove.h"
#include "client/src/windows/pets/SlaveSlots.h"
#include "client/src/windows/hud/MsgBox.h"
#include "client/src/app/GameStage.h"
#include "client/src/net/login/SoftKeyboard.h"
#include "client/src/map/DragItem.h"
#include "client/src/player/bagMenu.h"
#include "client/src/map/GuideMapWindow.h"
#include "client/src/windows/chat/ChatSystem.h"
#include "client/src/windows/chat/ScrollBanner.h"
#include "client/src/windows/hud/ShortCutMenu.h"
#include "client/src/windows/autoplay/ActionMode.h"
#include "client/src/windows/autoplay/AutoFight.h"
#include "client/src/windows/chat/ViewEquipMenu.h"
#include "client/src/map/MapList.h"
#include "client/src/map/MapWindows.h"
#include "client/src/map/map.h"
#include "client/src/map/WeatherSystem.h"
#include "client/src/windows/hud/BlinkOverlayList.h"
#include "client/src/player/ItemUseMode.h"
#include "client/src/player/Character.h"
#include "client/src/player/bagMenu.h"
#include "client/src/media/SoundManager.h"
#include "client/src/render/Bitmap16.h"
#include "client/src/ui/CScript.h"
#include "client/src/ui/MouseCursor.h"
#include "client/src/render/sprCache.h"
#include "client/src/ui/HourMeter.h"
#include "client/src/ui/SpriteTip.h"
#include "client/src/ui/ToolkitSample.h"
#include "client/src/ui/hotkey.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/hud/SystemConfig.h"
#include "client/src/windows/hud/MainMenu.h"
#include "client/src/map/MoveTarget.h"
#include "client/src/windows/activities/CropMenu.h"

namespace {
// Sounds and music follow the settings while the window has the focus.
void UpdateSoundVolumes() {
  SystemConfig* config = SystemConfig::Instance();
  SoundManager::GetInstance()->SetChannelVolume(g_window.focus ? config->soundVolume : 0, 0);
  if (!g_musicPlayer) return;
  g_musicPlayer->SetVolume(g_window.focus ? config->musicVolume : 0, 0);
  g_musicPlayer->FadeTick(0);
}
}  // namespace

namespace LoginStage {
namespace {
void KeyboardDispatch() {
  if (!g_keyboardDevice) return;
  while (InputEvent* e = g_keyboardDevice->PopEvent()) {
    InputEvent key = *e;
    if (g_interfaceManager && g_interfaceManager->OnKey(&key)) continue;
    if (!TextInput_IsIdle() && key.key == 47 && key.released == 1) {
      TextInput_End();
      continue;
    }
    // Up and Down walk the account history while the account panel is open.
    if (g_loginMenu && g_loginMenu->panel() && g_loginMenu->panel()->IsOpen() && !key.released &&
        (key.key == kKeyUp || key.key == kKeyDown)) {
      if (key.key == kKeyUp)
        g_loginMenu->panel()->PreviousHistory();
      else
        g_loginMenu->panel()->NextHistory();
      continue;
    }
    if (g_loginMenu && g_loginMenu->charMenu()->shown() && g_loginMenu->charMenu()->selection() >= 0 && key.key == 47 &&
        key.released == 1) {
      g_loginMenu->charMenu()->EnterGame(false);
      continue;
    }
    // The screenshot and boss keys work on the login screen too.
    if (g_hotKeyManager) g_hotKeyManager->OnKey(&key);
  }
}
}  // namespace

bool Init(int) {
  SpriteCache::Instance()->FlushReleased();
  if (g_freshLogin && g_tcpClient) {
    LogNetStatus("shutdown reason: 初始化登入环节\n");
    g_tcpClient->shutdown();
  }
  SetFrameRate(50, 1000);
  SystemConfig::Instance()->Apply(2);
  if (InterfaceManager::Instance()) new LoginMenu();
  CreateLoginAccountWindows();
  SetCursorFrame(2);
  if (InterfaceManager* ui = InterfaceManager::Instance()) {
    ui->SetAlpha(255);
  }
  StartStageTransition();
  if (g_musicPlayer) g_musicPlayer->Play("login01.mp3", 255, 0);
  // The toolkit's sample window (its controls side by side, for the
  // toolkit's own checks), when asked for and the data has its form.
  if (std::getenv("TESSALY_TOOLKIT_SAMPLE")) ToolkitSample::Open();
  CScript::Instance()->Reset();
  SpriteTipManager::Instance()->Show("login_welcome", g_screenWidth / 2, g_screenHeight / 2, true);
  return true;
}
void Exit() {
  FreeLoginAccountWindows();
  delete g_loginMenu;
  ToolkitSample::Close();
  SpriteTipManager::Instance()->Clear(true);
}
void Update() {
  int x, y;
  GetInputMousePos(g_mouseDevice, &x, &y);
  InputEvent* e = g_mouseDevice ? g_mouseDevice->PopEvent() : nullptr;
  InputEvent event = e ? *e : InputEvent{};
  if (!g_loginMenu && InterfaceManager::Instance()) new LoginMenu();
  if (g_interfaceManager) g_interfaceManager->OnMouse(x, y, e ? &event : nullptr);
  if (g_loginMenu) g_loginMenu->Update();
  UpdateLoginAccountWindows();
  // The toolkit's sample window belongs to the first screen only.
  if (g_loginMenu && g_loginMenu->loginState != 0) ToolkitSample::Close();
  ToolkitSample::Update();
  KeyboardDispatch();
  if (g_tcpClient) g_tcpClient->flush();
  UpdateSoundVolumes();
  UpdateStageTransition();
  SpriteTipManager::Instance()->Update();
}
void Draw() {
  ClearScreen(0, 0, 0);
  if (g_loginMenu) g_loginMenu->Draw();
  if (g_interfaceManager) g_interfaceManager->Draw();
  DrawStageTransition();
  SpriteTipManager::Instance()->Draw();
}
}  // namespace LoginStage

namespace GameStage {
namespace {
Map* g_map = nullptr;
Bitmap16* g_tileCache = nullptr;
Bitmap16* g_frameCache = nullptr;

// The ground picture kept between frames. It scrolls with the camera by
// moving where it starts in its block; the rows of room above and below
// are used up by about 30 frames of steady walking before it is moved back.
Bitmap16* NewTileCache() { return CreateScrollingBitmap16(g_screenWidth, g_screenHeight, 128); }
}  // namespace

Map* CurrentMap() { return g_map; }
Bitmap16* TileCache() { return g_tileCache; }

bool Init(int) {
  // What the login screen let go of (its art, its windows' pictures) is
  // not kept for a return that may never come.
  SpriteCache::Instance()->FlushReleased();
  g_inGame = true;
  g_loadedMapId = -1;
  SetFrameRate(SystemConfig::Instance()->fps, 1000);
  SystemConfig::Instance()->Apply(3);
  g_freshLogin = 1;
  CScript::Instance()->Reset();
  CScript::Instance()->OnJoinGame();
  HeartBeat::Instance();
  InstallReconnectorHooks();
  if (g_reconnector) g_reconnector->Reset();
  LatencyMeters::Instance().Reset();
  CreateHudWindows();
  InstallChatHooks();
  g_chatSystem = ChatSystem::Create();
  g_mainMenu = MainMenu::Create();
  if (CwlistMenu* chooser = CwlistMenu::Instance()) chooser->Create();
  CwrongxueMenu::Instance()->Create();
  CwguaMenu::Instance()->Create();
  Character::chosenEntryLevelHook = &SetEnteredCharacterLevel;
  g_privateMessageLogOn = false;
  DebugPrintf("game stage entered\n");
  // Every hook of the data tables has its owner by now.
  const std::string emptyHooks = EmptyDataServices();
  if (emptyHooks.empty())
    DebugPrintf("data hooks filled\n");
  else
    DebugPrintf("data hooks empty: %s\n", emptyHooks.c_str());
  FreeBitmap16(g_tileCache);
  g_tileCache = NewTileCache();
  InitGameAccountWindows();
  delete WeatherSystem::Instance();
  auto* weather = new WeatherSystem();
  WeatherSystem::SetInstance(weather);
  // The player's saved weather switch holds from the first frame of every entry.
  weather->SetEnabled(SystemConfig::Instance()->weatherShown != 0);
  return true;
}

void Exit() {
  // Auto-play ends with the stage (the status window and the HUD go with it).
  if (AutoFight::IsRunning()) AutoFight::Stop();
  AutoFight::ResetCharacter();
  // The character's settings and counters are written on leaving the game.
  if (g_systemConfig && g_character && g_character->id) g_systemConfig->Save(true);
  // The advanced auto-play settings of the character whose file was read.
  if (ActionMode* a = ActionMode::Instance(); a && g_character && g_character->id && a->loadedId == g_character->id)
    a->SaveConfig(g_character->id);
  delete WeatherSystem::Instance();
  FreeGameAccountWindows();
  HeartBeat::Free();
  delete g_privateMessageLog;
  g_privateMessageLog = nullptr;
  ChatSystem::Destroy(g_chatSystem);
  g_chatSystem = nullptr;
  if (CwlistMenu* chooser = CwlistMenu::Instance()) chooser->Release();
  CwguaMenu::Instance()->Destroy();
  CwrongxueMenu::Instance()->Destroy();
  MainMenu::Destroy(g_mainMenu);
  g_mainMenu = nullptr;
  FreeHudWindows();
  if (g_freshLogin) {
    LogNetStatus("shutdown reason: 退出游戏环节\n");
    if (g_tcpClient) g_tcpClient->shutdown();
    // The login is over with its connection; a return to the character
    // list keeps both, and the kept password with them, so that a loss
    // after entering again can still log in.
    if (g_reconnector) g_reconnector->ForgetPassword();
    std::free(g_charList);
    g_charList = nullptr;
    g_charCount = 0;
  }
  MsgBox::Destroy(g_lostConnectionBox);
  g_lostConnectionBox = nullptr;
  g_inGame = false;
  BlinkOverlayList::Clear();
  if (g_reconnector) g_reconnector->Reset();
  SpriteTipManager::Instance()->Clear(true);
  // A splash or reveal still on show gives the input back with the stage.
  LoadingSplash::Free();
  FreeStageTransition();
  g_loadedMapId = -1;
  if (g_character) g_character->map = nullptr;
  if (g_character) g_character->Reset();
  FreeMap(g_map);
  g_map = nullptr;
  FreeBitmap16(g_tileCache);
  FreeBitmap16(g_frameCache);
  g_tileCache = g_frameCache = nullptr;
}

bool ChangeMap(int mapIndex) {
  // The map of the last change, loaded or refused; -1 (a reconnection or a
  // line change) has the same map loaded again with its own objects.
  LoadingSplash::Start();
  g_loadedMapId = mapIndex;
  if (g_character) {
    g_character->ClearAttackTarget();
    g_character->ClearSkillTarget();
    g_character->map = nullptr;
    delete g_character->movePath;
    g_character->movePath = nullptr;
  }
  FreeMap(g_map);
  g_map = nullptr;
  const MapListEntry* entry = g_mapList ? g_mapList->Find(mapIndex) : nullptr;
  if (!entry || !entry->dir[0]) return false;
  char path[300];
  std::snprintf(path, sizeof path, "map\\%s", entry->dir);
  g_map = LoadMap(path);
  if (!g_map) return false;
  LogFile::Printf(g_systemLog, "map %d loaded from %s", mapIndex, path);
  g_map->m_id = mapIndex;
  int x = g_character ? g_character->x : 0, y = g_character ? g_character->y : 0;
  g_map->SetCamera(x - g_map->m_viewW / 2, y - g_map->m_viewH / 2);
  g_map->AddStaticDirtyRectScreen(0, 0, g_map->m_viewW, g_map->m_viewH);
  if (g_character) {
    g_character->hero = nullptr;
    g_character->map = g_map;
    if (MiniMap* panel = MiniMap::Current()) panel->OnMapChanged(g_map);
    MiniMap::SetRegion(g_character->zoneIndex);
    BigMapMenu::ScrollNpcSearch();
    g_character->castConfirmed = g_character->castRequested = g_character->awaitingCast = 0;
    g_character->itemUseLock = 0;
  }
  if (WeatherSystem* weather = WeatherSystem::Instance()) weather->OnMapChange(mapIndex);
  if (LootRollMenu* loot = LootRollMenu::Instance()) loot->ClearAll();  // requests die with the map
  return true;
}

void FollowCharacterMap() {
  if (!g_character || g_character->mapIndex < 0 || g_character->mapIndex == g_loadedMapId) return;
  // The first map of an entry: no auto-play of an earlier entry or character
  // goes on; the player starts it again.
  if (g_loadedMapId == -1) {
    AutoFight::ResetRun();
    AutoFight::Stop();
  }
  ChangeMap(g_character->mapIndex);
  if (CScript* script = CScript::Instance()) script->OnJoinMap();
}

void UpdateStep();

void Update() {
  if (Profiler::Instance().IsEnabled()) Profiler::Instance().StartFrame();
  ProfileScope update("更新");
  UpdateStep();
}

void UpdateStep() {
  // The splash of an entered map, then its reveal, hold the input. The
  // reveal runs even while the connection is down, so the lost-connection
  // box it covers can still be answered.
  LoadingSplash::Update();
  UpdateStageTransition();
  // The interface takes the mouse first (the game menu, the line change window, boxes).
  int x, y;
  GetInputMousePos(g_mouseDevice, &x, &y);
  InputEvent* e = g_mouseDevice ? g_mouseDevice->PopEvent() : nullptr;
  InputEvent event = e ? *e : InputEvent{};
  bool uiTook = g_interfaceManager && g_interfaceManager->OnMouse(x, y, e ? &event : nullptr);
  // While the interface holds the mouse in its modal state (a countdown, the
  // wheel) it takes every event, also those no window took: a click on the
  // ground then neither walks the hero nor ends a drag.
  const bool modal = g_interfaceManager && g_interfaceManager->locked;
  // The soft keyboard goes away when the interface takes the mouse or holds it in its modal state.
  if (uiTook || modal) SoftKeyboard::Show(nullptr);
  // Any button but the left one taken by the interface ends an item-use mode;
  // a mouse event that reaches the map ends it too.
  if ((uiTook || modal) && e && e->key != kMouseLeft) ItemUseMode::GetInstance()->Reset();
  if (modal && !uiTook && e) {
    // A press swallowed here still ends a walk the held button was making.
    if (g_character && !event.released) g_character->heldMoveActive = 0;
    e = nullptr;
    event = InputEvent{};
  }
  // A shortcut let go over the world leaves the bar.
  if (e && !uiTook && event.key == kMouseLeft && event.released) ShortCutMenu::DropOnWorld();
  // A drag let go over the world ends there: a bag item is asked about
  // (discard it?), a quick potion leaves its box, anything else (a skill,
  // an auto-play slot's content) goes nowhere.
  if (e && !uiTook && event.key == kMouseLeft && event.released && g_dragItem.dragging) {
    if (g_dragItem.source == 1)
      BagMenu::DropOnWorld(static_cast<uint32_t>(g_dragItem.sourceId), g_dragItem.extra);
    else
      MainMenu::DropPotionOnWorld();
    DragItem::Clear();
    DragItem::ClearTarget();
  }
  // A press a chat link took (a name, a position) is no map click.
  const bool chatTook = g_chatSystem && g_chatSystem->Update(x, y, e ? &event : nullptr);
  LoginStage::KeyboardDispatch();
  bool connected;
  {
    ProfileScope packets("包处理");
    connected = GameNetUpdate();
  }
  if (!connected) {
    SpriteTipManager::Instance()->Update();
    return;
  }
  // The chosen character's settings file, once its id is known.
  if (g_character && g_character->id) SystemConfig::Instance()->LoadCurrentCharacter();
  UpdateGameAccountWindows();
  UpdateHudWindows();
  NoteList::RefreshWindow();
  if (g_tcpClient) g_tcpClient->flush();
  if (HourMeterList* meters = HourMeterList::Instance()) meters->Update();
  SpriteTipManager::Instance()->Update();
  UpdateSoundVolumes();
  FollowCharacterMap();
  {
    ProfileScope map("地图更新");
    if (g_map) g_map->Update();
    if (g_map) g_map->OnMouse(x, y);
  }
  // The map gets the frame's press when no form took it: {button, 0}.
  uint8_t press[2] = {event.key, 0};
  const bool mapClick =
      e && !event.released && !chatTook && !(g_interfaceManager && g_interfaceManager->formUnderMouse);
  // A press that began on a window (or a chat link) never walks the hero.
  if (g_character && e && !event.released && !mapClick) g_character->heldMoveActive = 0;
  // A press on the scene puts the chat away: its emote pickers, the typing focus and its input forms.
  if (mapClick && g_chatSystem) {
    if (g_chatSystem->emotePanel) g_chatSystem->emotePanel->Show(false);
    if (g_chatSystem->magicFacePanel) g_chatSystem->magicFacePanel->Show(false);
    if (g_interfaceManager) g_interfaceManager->SetFocus(nullptr);
    ChatSystem::Show(false);
  }
  if (g_character) {
    ProfileScope character("角色更新");
    g_character->Update(g_map, x, y, mapClick ? press : nullptr);
  }
  if (WeatherSystem* weather = WeatherSystem::Instance()) weather->Update();
  for (ScrollBanner* banner : {g_upperBanner, g_lowerBanner}) if (banner) banner->Update();
  if (g_mainMenu) {
    ProfileScope menu("主菜单更新");
    g_mainMenu->Update(x, y);
  }
  CwrongxueMenu::Instance()->Update();
  CwguaMenu::Instance()->Update();
  // After the map's mouse handling, so the engraving cursor stays on show.
  ItemUseMode::GetInstance()->Update(x, y, !uiTook && e ? &event : nullptr);
}

void DrawStep();
void DrawDebugOverlay();

void Draw() {
  {
    ProfileScope draw("绘制");
    DrawStep();
  }
  Profiler& profiler = Profiler::Instance();
  profiler.EndFrame();
  if (!profiler.IsEnabled() || !g_middleFont) return;
  // The report over the game, in yellow with a black outline.
  Font* font = g_middleFont;
  const uint16_t colour = font->color, edge = font->edgeColor;
  const uint8_t outline = font->outline;
  Font::SetColor(font, 255, 255, 0);
  Font::SetEdgeColor(font, 0, 0, 0);
  font->outline = 1;
  DrawText(font, 100, 100, 500, "%s", profiler.GetReport());
  font->color = colour;
  font->edgeColor = edge;
  font->outline = outline;
}

void DrawStep() {
  if (LoadingSplash::Shown()) {
    LoadingSplash::Draw();
    return;
  }
  if (g_map) {
    if (!g_tileCache || g_tileCache->width != g_screenWidth || g_tileCache->height != g_screenHeight) {
      // The display mode changed: a new tile cache, everything painted again.
      FreeBitmap16(g_tileCache);
      g_tileCache = NewTileCache();
      g_map->AddStaticDirtyRectScreen(0, 0, g_screenWidth, g_screenHeight);
    }
    {
      ProfileScope map("地图绘制");
      g_map->Draw(g_tileCache, &g_frameCache);
    }
    {
      ProfileScope info("地图信息绘制");
      g_map->DrawInfo();
    }
    if (WeatherSystem* weather = WeatherSystem::Instance()) weather->Draw();
    BlinkOverlayList::Draw();
  } else {
    ClearScreen(0, 0, 0);
  }
  {
    ProfileScope chat("聊天内容绘制");
    if (g_chatSystem) g_chatSystem->Draw();
    for (ScrollBanner* banner : {g_upperBanner, g_lowerBanner}) if (banner) banner->Draw();
  }
  if (g_mainMenu) g_mainMenu->DrawLogs();
  {
    ProfileScope ui("界面绘制");
    if (g_interfaceManager) g_interfaceManager->Draw();
  }
  CropMenu::DrawHooks();  // the fishing hooks lie over the fishing window
  MapWindows::DrawTips();
  if (g_mainMenu) g_mainMenu->Draw();
  DragItem::Draw();
  ItemUseMode::GetInstance()->DrawHint();
  DrawStageTransition();
  // The front screen effects (the quest-complete banner) lie over everything but the tips.
  if (g_map) g_map->DrawScreenEffects(true);
  if (g_chatSystem) g_chatSystem->LayoutMainPane();
  SpriteTipManager::Instance()->Draw();
  DrawDebugOverlay();
}

// "$open debug msg": the build, the frame rates and the three latency
// meters (minimum-maximum(average)), rebuilt every frame.
void DrawDebugOverlay() {
  MouseTip* tip = MouseTip::Instance();
  if (!tip->IsShown()) return;
  tip->Clear();
  const LatencyMeters& m = LatencyMeters::Instance();
  tip->Printf("SVN:%s\nLogicFPS:%d\nRenderFPS:%d\nCN2SN:%d-%d(%d)\nCG2SN:%d-%d(%d)\nCG2SG:%d-%d(%d)\n", "14878",
              g_frameScheduler.logicMeter.rate, g_frameScheduler.renderMeter.rate, m.GetValue(2, 1), m.GetValue(2, 2),
              m.GetValue(2, 0), m.GetValue(0, 1), m.GetValue(0, 2), m.GetValue(0, 0), m.GetValue(1, 1), m.GetValue(1, 2),
              m.GetValue(1, 0));
  tip->Draw(g_screenWidth / 2 + 80, g_screenHeight - 200);
}
}  // namespace GameStage

void RegisterStages() {
  g_countRunningClients = CountRunningClients;
  g_logoStage = {LogoStage::Init, LogoStage::Exit, LogoStage::Update, LogoStage::Draw};
  g_loginStage = {LoginStage::Init, LoginStage::Exit, LoginStage::Update, LoginStage::Draw};
  g_gameStage = {GameStage::Init, GameStage::Exit, GameStage::Update, GameStage::Draw};
}
