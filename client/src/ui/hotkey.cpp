/*
 * Turns key events into game actions and saves screenshots. OnKey settles Esc, Enter and a few
 * reserved keys itself and sends the rest to Dispatch, which looks for an exactly equal
 * combination in the table and hands the action found to RunAction. The table is filled from the
 * ini file or from kHotKeyDefaults, and every change goes through HotKeyTable::Assign, which keeps
 * a combination on one action at a time. Action numbers index the defaults and the table alike, so
 * their order must stay in step with HotKeyAction.
 */
#include "client/src/ui/hotkey.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "client/src/core/AppState.h"
#include "client/src/core/FileSystem.h"
#include "client/src/core/IniFile.h"
#include "client/src/core/InputDevice.h"
#include "client/src/map/GuideMapWindow.h"
#include "client/src/media/SoundManager.h"
#include "client/src/net/GameMenu.h"
#include "client/src/net/INetClientMgr.h"
#include "client/src/net/ITCPClient.h"
#include "client/src/player/Character.h"
#include "client/src/player/bagMenu.h"
#include "client/src/render/Bitmap16.h"
#include "client/src/render/JpegPicture.h"
#include "client/src/ui/GameEventBus.h"
#include "client/src/ui/UiAdapter.h"
#include "client/src/windows/activities/BattleList.h"
#include "client/src/windows/autoplay/AutoFight.h"
#include "client/src/windows/chat/TeamMenu.h"
#include "client/src/windows/forge/FabaoMenu.h"
#include "client/src/windows/hud/MainMenu.h"
#include "client/src/windows/hud/SystemConfig.h"
#include "client/src/windows/npc/QuestMenu.h"
#include "client/src/windows/pets/SlaveMenu.h"
#include "client/src/windows/social/PrivateChatWindow.h"
#include "platform/fs/path.h"
#include "platform/window/window.h"

HotKeyManager* g_hotKeyManager = nullptr;

namespace {

struct KeyName {
  const char* name;
  int virtualKey;
};

// Indexed by KeyIndex, so the rows must keep the enum's order: row 16 is kKeyTab, "TAB" with
// virtual key 0x09. A row out of place would shift the names and codes of the keys after it.
const KeyName kKeyNames[kKeyIndexCount] = {
    {"ESC", 0x1B},   {"F1", 0x70},  {"F2", 0x71},    {"F3", 0x72},           {"F4", 0x73},     {"F5", 0x74},
    {"F6", 0x75},    {"F7", 0x76},  {"F8", 0x77},    {"F9", 0x78},           {"F10", 0x79},    {"F11", 0x7A},
    {"F12", 0x7B},   {"CTRL", 0x11}, {"SHIFT", 0x10}, {"ALT", 0x12},          {"TAB", 0x09},    {"PRINT SCREEN", 0x2C},
    {"SPACE", 0x20}, {"UP", 0x26},  {"DOWN", 0x28},  {"A", 'A'},             {"B", 'B'},       {"C", 'C'},
    {"D", 'D'},      {"E", 'E'},    {"F", 'F'},      {"G", 'G'},             {"H", 'H'},       {"I", 'I'},
    {"J", 'J'},      {"K", 'K'},    {"L", 'L'},      {"M", 'M'},             {"N", 'N'},       {"O", 'O'},
    {"P", 'P'},      {"Q", 'Q'},    {"R", 'R'},      {"S", 'S'},             {"T", 'T'},       {"U", 'U'},
    {"V", 'V'},      {"W", 'W'},    {"X", 'X'},      {"Y", 'Y'},             {"Z", 'Z'},       {"ENTER", 0x0D},
    {"1", '1'},      {"2", '2'},    {"3", '3'},      {"4", '4'},             {"5", '5'},       {"6", '6'},
    {"7", '7'},      {"8", '8'},    {"9", '9'},      {"0", '0'},             {"LEFT", 0x25},   {"RIGHT", 0x27},
    {"`", 0xC0},
};

// Valid for capital letters only: 'D' gives 21 + 3 = 24.
constexpr int Letter(char c) { return kKeyA + (c - 'A'); }

// The page sound of the relations key.
constexpr const char* kPageSound = "sound\\page.wav";

// The last number tried; it is raised before use, so a fresh run begins at 0001.
int g_screenshotCounter = 0;
bool g_bossHidden = false;
// Owns the text SaveScreenshot returns, so that pointer holds only until the next call.
std::string g_lastScreenshot;

// Without a keyboard device every key reads as up.
bool Held(int key) { return g_keyboardDevice && g_keyboardDevice->IsDown(key); }

// Locked UI or an edit box with the focus: most actions then do nothing.
bool Blocked() { return ui::IsLocked() || ui::EditBoxFocused(); }

// The tray's hide and show: the HUD keeps whether the game is hidden.
void BossKey() {
  MainMenu::BossKey();
  // Read back from the menu instead of flipped, so the flag follows what really happened to the
  // window.
  g_bossHidden = MainMenu::InTray();
}

void SitDown() {
  // A skill found here is made current and used; the plain sit toggle is the fallback when the
  // search gives 0.
  if (int skill = AutoFight::FindSkillTab()) {
    MainMenu::SetCurrentSkill(skill);
    if (g_character) g_character->UseSkill(0, 0, 0, 0);
  } else if (g_character) {
    g_character->ToggleSit();
  }
}

void ToggleAutoCast() {
  if (!g_character) return;
  g_character->autoCast = !g_character->autoCast;
  ui::SystemMessage(4, false, g_character->autoCast ? "自动施放技能开启!" : "自动施放技能关闭!");
  // Copied to the settings so they agree with the character's new state.
  SystemConfig::Instance()->autoCast = g_character->autoCast;
}

void QuickPet() {
  if (!g_character || !g_character->HasPets()) return;
  int pet = SlaveMenu::SelectedPet();
  if (!pet) return;
  SlaveMenu::DeployPet();
}

}  // namespace

const char* KeyIndexName(int key) { return key >= 0 && key < kKeyIndexCount ? kKeyNames[key].name : ""; }
int KeyIndexVirtualKey(int key) { return key >= 0 && key < kKeyIndexCount ? kKeyNames[key].virtualKey : 0; }

KeyCombo KeyCombo::Make(int key, int shift, int ctrl, int alt) {
  KeyCombo c;
  c.key = static_cast<uint8_t>(key);
  // OnKey dispatches Esc and Enter on release and other keys on press. The flag is part of the
  // comparison, so a binding with the wrong one would never match.
  c.release = c.key == kKeyEsc || c.key == kKeyEnter;
  // Reduced to 0 or 1 because combinations are compared field by field; a raw 5 would not equal a
  // held key's 1.
  c.shift = shift != 0;
  c.ctrl = ctrl != 0;
  c.alt = alt != 0;
  return c;
}

// Row number is action number: row 20 is kActPickUp on Space. The combinations must differ from
// one another, since a later row would take a shared one from an earlier row when loaded. The
// section texts are also the lookup names in the ini file, so changing one cuts that action off
// from its saved binding.
const HotKeyDefault kHotKeyDefaults[kHotKeyActionCount] = {
    {"快捷键1", kKey1, 0, 0, 0},
    {"快捷键2", kKey1 + 1, 0, 0, 0},
    {"快捷键3", kKey1 + 2, 0, 0, 0},
    {"快捷键4", kKey1 + 3, 0, 0, 0},
    {"快捷键5", kKey1 + 4, 0, 0, 0},
    {"快捷键6", kKey1 + 5, 0, 0, 0},
    {"快捷键7", kKey1 + 6, 0, 0, 0},
    {"快捷键8", kKey1 + 7, 0, 0, 0},
    {"快捷键9", kKey1 + 8, 0, 0, 0},
    {"快捷键10", kKey0, 0, 0, 0},
    {"上快捷键1", kKeyF1, 0, 0, 0},
    {"上快捷键2", kKeyF1 + 1, 0, 0, 0},
    {"上快捷键3", kKeyF1 + 2, 0, 0, 0},
    {"上快捷键4", kKeyF1 + 3, 0, 0, 0},
    {"上快捷键5", kKeyF1 + 4, 0, 0, 0},
    {"上快捷键6", kKeyF1 + 5, 0, 0, 0},
    {"上快捷键7", kKeyF1 + 6, 0, 0, 0},
    {"上快捷键8", kKeyF1 + 7, 0, 0, 0},
    {"上快捷键9", kKeyF1 + 8, 0, 0, 0},
    {"上快捷键10", kKeyF1 + 9, 0, 0, 0},
    {"捡取", kKeySpace, 0, 0, 0},
    {"坐下", Letter('D'), 0, 0, 0},
    {"自动挂机", Letter('K'), 0, 0, 0},
    {"NPC显示模式", Letter('N'), 0, 0, 0},
    {"自动施法", Letter('S'), 0, 0, 1},
    {"骑术", Letter('T'), 0, 0, 0},
    {"切换怪物", kKeyTab, 0, 0, 0},
    {"人物属性界面", Letter('A'), 0, 0, 0},
    {"包裹界面", Letter('B'), 0, 0, 0},
    {"好友界面", Letter('F'), 0, 0, 0},
    {"帮助界面", Letter('H'), 0, 0, 0},
    {"地图界面", Letter('M'), 0, 0, 0},
    {"关系界面", Letter('R'), 0, 0, 0},
    {"任务界面", Letter('Q'), 0, 0, 0},
    {"技能界面", Letter('S'), 0, 0, 0},
    {"宠物界面", Letter('W'), 0, 0, 0},
    {"自动挂机界面", Letter('G'), 0, 0, 0},
    {"系统界面", kKeyEsc, 0, 0, 0},
    {"安全锁界面", Letter('X'), 0, 0, 0},
    {"法宝界面", Letter('C'), 0, 0, 0},
    {"切换宠物攻击模式", kKey1, 0, 0, 1},
    {"设置宠物为被动模式", kKey1 + 1, 0, 0, 1},
    {"设置宠物为跟随模式", kKey1 + 2, 0, 0, 1},
    {"设置宠物为攻击模式", Letter('A'), 0, 0, 1},
    {"切换当前参战宠物", kKeyGrave, 0, 0, 1},
    {"上翻聊天内容", kKeyUp, 0, 0, 0},
    {"下翻聊天内容", kKeyDown, 0, 0, 0},
    {"截屏", kKeyPrintScreen, 0, 0, 0},
    {"友好单位隐藏模式", Letter('Z'), 0, 0, 0},
    {"宠物快速参战", Letter('W'), 0, 0, 1},
    {"老板键", Letter('Z'), 0, 0, 1},
    {"切换任务提示类型", Letter('Q'), 0, 0, 1},
};

// ---- the table

int HotKeyTable::Assign(int action, const KeyCombo& combo) {
  if (action < 0 || action >= kHotKeyActionCount) return -1;
  int loser = -1;
  // The present holder is cleared first, which keeps combinations unique and lets the search stop
  // at the first match. Giving an action the combination it already has returns that action's own
  // number.
  for (int i = 0; i < kHotKeyActionCount; ++i) {
    if (actions_[i] && *actions_[i] == combo) {
      loser = i;
      actions_[i].reset();
      break;
    }
  }
  actions_[action] = combo;
  return loser;
}

bool HotKeyTable::GetByAction(int action, KeyCombo* combo) const {
  // An action out of range or without a binding leaves the caller's combo untouched.
  if (action < 0 || action >= kHotKeyActionCount || !actions_[action]) return false;
  if (combo) *combo = *actions_[action];
  return true;
}

int HotKeyTable::FindAction(const KeyCombo& combo) const {
  for (int i = 0; i < kHotKeyActionCount; ++i)
    if (actions_[i] && *actions_[i] == combo) return i;
  return -1;
}

void HotKeyTable::Clear() {
  for (auto& a : actions_) a.reset();
}

// ---- the manager

HotKeyManager* HotKeyManager::Create() {
  if (!g_hotKeyManager) g_hotKeyManager = new HotKeyManager();
  return g_hotKeyManager;
}

void HotKeyManager::Destroy() {
  delete g_hotKeyManager;
  g_hotKeyManager = nullptr;
}

bool HotKeyManager::Load(const char* file) {
  IniFile* ini = IniFile::Open(file);
  // A null ini is passed on as it is: LoadAction then uses the defaults.
  LoadAll(ini);
  IniFile::Close(ini);
  return ini != nullptr;
}

// Actions load in ascending order and the last claim wins. If the file gives key 48 without
// modifiers to actions 0 and 1, action 1 keeps it and action 0 ends unbound.
void HotKeyManager::LoadAll(IniFile* ini) {
  for (int i = 0; i < kHotKeyActionCount; ++i) {
    const HotKeyDefault& d = kHotKeyDefaults[i];
    LoadAction(ini, i, d.key, d.shift, d.ctrl, d.alt);
  }
}

namespace {
// A number from the file: leading digits only, anything else reads as 0.
long ReadNumber(const char* text) {
  if (!text) return 0;
  char* end = nullptr;
  long v = std::strtol(text, &end, 10);
  return end == text ? 0 : v;
}
}  // namespace

void HotKeyManager::LoadAction(IniFile* ini, int action, int key, int shift, int ctrl, int alt) {
  // The arguments carry the default and are replaced only when the file has this action's section.
  // A section holding no key, as Save writes for an unbound action, must not fall back to the
  // default, or an action the player unbound would get its key back.
  if (ini && IniFile::SelectSectionByName(ini, kHotKeyDefaults[action].section)) {
    const char* keyIndex = IniFile::GetValue(ini, "keyindex", nullptr);
    if (!keyIndex) return;  // a section without "keyindex" leaves the action as it is
    key = static_cast<uint8_t>(ReadNumber(keyIndex));
    shift = ReadNumber(IniFile::GetValue(ini, "shift", "0")) != 0;
    ctrl = ReadNumber(IniFile::GetValue(ini, "ctrl", "0")) != 0;
    alt = ReadNumber(IniFile::GetValue(ini, "alt", "0")) != 0;
  }
  table_.Assign(action, KeyCombo::Make(key, shift, ctrl, alt));
}

void HotKeyManager::Save(const char* file) const {
  // The file's folder is made through the resolver too, so an existing
  // folder spelt otherwise ("Config") is the one written into.
  std::string name = file ? file : "";
  size_t slash = name.find_last_of("\\/");
  // For "config\hotkey.ini" the slash is at 6 and the folder is "config". A bare file name, or one
  // whose only slash comes first, has no folder to make.
  if (slash != std::string::npos && slash > 0) plat::fs::MakeDirectory(name.substr(0, slash));
  FILE* out = plat::fs::OpenFile(name, "w");
  if (!out) return;
  for (int i = 0; i < kHotKeyActionCount; ++i) {
    // The heading is written before the binding is checked, so an unbound action leaves an empty
    // section that LoadAction can tell from a missing one.
    std::fprintf(out, "[%s]\r\n", kHotKeyDefaults[i].section);
    KeyCombo c;
    if (!table_.GetByAction(i, &c)) continue;
    std::fprintf(out, "keyindex=%d\r\nshift=%d\r\nctrl=%d\r\nalt=%d\r\n", c.key, c.shift, c.ctrl, c.alt);
  }
  std::fclose(out);
}

int HotKeyManager::SetKey(int action, int key, int shift, int ctrl, int alt) {
  return table_.Assign(action, KeyCombo::Make(key, shift, ctrl, alt));
}

bool HotKeyManager::GetKey(int action, int* key, int* shift, int* ctrl, int* alt) const {
  KeyCombo c;
  if (!table_.GetByAction(action, &c)) return false;
  // Callers may pass null for parts they do not need; an unbound action writes none of them.
  if (key) *key = c.key;
  if (shift) *shift = c.shift;
  if (ctrl) *ctrl = c.ctrl;
  if (alt) *alt = c.alt;
  return true;
}

// Builds the combination by hand, because here the release flag comes from the event and not from
// the key. Modifiers must match exactly, so Shift+1 does not run an action bound to plain 1. The
// action found is returned even if RunAction then refuses to run it.
int HotKeyManager::Dispatch(int key, int release, int shift, int ctrl, int alt) {
  KeyCombo c;
  c.key = static_cast<uint8_t>(key);
  c.release = release != 0;
  c.shift = shift != 0;
  c.ctrl = ctrl != 0;
  c.alt = alt != 0;
  int action = table_.FindAction(c);
  if (action >= 0) RunAction(action);
  return action;
}

void HotKeyManager::PickUp() {
  // The request goes out only while the map has something to pick up near the player.
  if (!ui::MapHasPickUpObjects()) return;
  if (g_tcpClient) g_tcpClient->sendCommand(73, 38, true, true);
}

void HotKeyManager::RunAction(int action) {
  if (action < 0 || action >= kHotKeyActionCount) return;
  // These four still work while the UI is locked or an edit box has the focus.
  bool exempt = action == kActChatPrevious || action == kActChatNext || action == kActScreenshot ||
                action == kActBossKey;
  if (!exempt && Blocked()) return;
  if (action <= 9) return ShortCutMenu::UseSlot(action, 1, 0);
  // Both rows use slots 0 to 9, with the last argument choosing the row: action 13 becomes slot 3
  // of row 1.
  if (action <= 19) return ShortCutMenu::UseSlot(action - 10, 1, 1);
  switch (action) {
    case kActPickUp: return PickUp();
    case kActSit: return SitDown();
    case kActAutoPlay:
      if (AutoFight::IsRunning())
        AutoFight::Stop();
      else
        AutoFight::Start(1);
      return;
    case kActHidePlayers:
      if (g_character) g_character->ToggleHidePlayers();
      return;
    case kActAutoCast: return ToggleAutoCast();
    case kActRide:
      if (g_character) g_character->ToggleRide(0, 1);
      return;
    case kActNextTarget:
      // With no target found, the present selection stays.
      if (void* target = ui::FindNextTarget()) {
        if (g_character) g_character->selectedObject = static_cast<MapObj*>(target);
        ObjInfoMenu::Select(target);
      }
      return;
    case kActAttributes: return InformationMenu::Toggle();
    case kActBag:
      if (!g_character) return;
      // The character's bag mode picks which bag opens; modes other than 0 and 1 open none.
      if (g_character->bagMode == 0) BagMenu::ToggleMain();
      if (g_character->bagMode == 1) WarbagMenu::Toggle();
      return;
    case kActFriends: return MainMenu::ShowRelationPage(2);
    case kActHelp: return ReadmeMenu::Toggle();
    case kActBigMap:
      if (BigMapMenu* map = BigMapMenu::Instance()) map->Toggle();
      return;
    case kActRelations:
      SoundManager::GetInstance()->PlaySound(kPageSound, 255, 0, 0, 0);
      return MainMenu::ShowRelationPage(-1);
    case kActQuests: return NewQuestListMenu::Toggle();
    case kActSkills: return SkillsMenu::Toggle();
    case kActPets: return SlaveTabs::ShowPage(-1);
    case kActAutoPlaySettings:
      if (ActionMode* a = ActionMode::Instance()) a->TogglePage();
      return;
    case kActGameMenu: return GameMenu::Toggle();
    case kActSafeLock: return SafeLockMenu::Toggle();
    case kActTreasure: return FabaoMenu::Toggle();
    case kActPetMode0: return TeamMenu::SetPetMode(0);
    case kActPetMode1: return TeamMenu::SetPetMode(1);
    case kActPetMode2: return TeamMenu::SetPetMode(2);
    case kActPetAttack: return TeamMenu::PetAttackTarget();
    case kActNextPet: return TeamMenu::NextPet();
    case kActChatPrevious: return ui::ChatHistoryStep(-1);
    case kActChatNext: return ui::ChatHistoryStep(1);
    case kActScreenshot: {
      const char* name = SaveScreenshot();
      // A failed save returns an empty text, never null, and shows no message.
      if (*name) ui::SystemMessage(4, true, "截图成功,保存于%s", name);
      return;
    }
    case kActHideFriendly:
      if (g_character) g_character->ToggleHideFriendly();
      return;
    case kActQuickPet: return QuickPet();
    case kActBossKey: return BossKey();
    case kActQuestTrackPage: {
      int page = QuestTrackPanel::page + 1;
      // Steps between pages 0 and 1: from 1 the sum is 2, which goes back to 0.
      return QuestTrackPanel::SetPage(page >= 2 ? 0 : page);
    }
  }
}

// Returns true for any non-null event, including keys with no action bound.
bool HotKeyManager::OnKey(const InputEvent* event) {
  if (!event) return false;
  int key = event->key;
  bool released = ui::IsRelease(event);
  // Listeners hear of every press and release, before any of the filtering below.
  if (g_character) g_character->eventBus()->Fire(0, key);
  // The modifiers come from the keyboard's present state, not from the event.
  int shift = Held(kKeyShift), ctrl = Held(kKeyCtrl), alt = Held(kKeyAlt);
  if (key == kKeyEsc) {
    // Esc acts on release; its press is only swallowed.
    if (!released) return true;
    if (ui::EditBoxFocused()) {
      // Asked before the focus is cleared, while the box in question still has it.
      const bool onlyTheBox = ui::EscOnlyLeavesTheEditBox();
      ui::ClearFocusAndHideChat();
      if (onlyTheBox) return true;
    }
    // The first step that applies ends the chain, so one Esc closes a popup menu, or else the
    // front form, or else drops the target. Only when none of these applies and the UI is unlocked
    // does the action bound to Esc run.
    if (ui::ClosePopupMenu()) {
    } else if (ui::CloseFrontForm()) {
    } else if (ObjInfoMenu::IsOpen()) {
      ObjInfoMenu::Select(nullptr);
      ui::ClearMoveAndAttackTargets();
    } else if (!ui::IsLocked()) {
      Dispatch(kKeyEsc, 1, shift, ctrl, alt);
    }
    return true;
  }
  if (key == kKeyEnter) {
    if (!released) {
      ui::NoteEnterPress();
      return true;
    }
    // The Enter that sent a chat line closed the input; its release leaves
    // the keyboard to the hot keys.
    const bool endedInput = ui::TakeEnterThatEndedInput();
    // Alt+Enter is fixed to the window mode and never reaches the table, which is why the Dispatch
    // below passes 0 for alt.
    if (alt) {
      SystemConfig::Instance()->ToggleWindowMode();
    } else if (endedInput) {
    } else if (!ui::EditBoxFocused()) {
      if (PrivateChatWindow::IsOpen())
        PrivateChatWindow::FocusEdit();
      else
        ui::FocusChatInput(true);
    } else if (!ui::IsLocked()) {
      Dispatch(kKeyEnter, 1, shift, ctrl, 0);
    }
    return true;
  }
  // Reserved keys stop here, so a binding whose main key is one of them would not fire from the
  // keyboard.
  if (key == kKeyF11 || key == kKeyCtrl || key == kKeyShift || key == kKeyAlt || key == kKeyLeft ||
      key == kKeyRight)
    return true;
  // Other keys act on press, with release 0 to match what KeyCombo::Make stored.
  if (!released) Dispatch(key, 0, shift, ctrl, alt);
  return true;
}

// ---- screenshots

void ResetScreenshotCounter() { g_screenshotCounter = 0; }
bool BossKeyHidden() { return g_bossHidden; }

const char* SaveScreenshot() {
  // Emptied first, so running out of tries below also returns an empty name.
  g_lastScreenshot.clear();
  plat::fs::MakeDirectory(".\\Screen");
  const Bitmap16* picture = g_defaultBackBuffer ? g_defaultBackBuffer : g_backBuffer;
  if (!picture) return "";
  // The next number whose name is free; the file is claimed exclusively
  // before it is written, so an existing picture is never replaced.
  for (int tries = 0; tries < 10000; ++tries) {
    char name[64];
    std::snprintf(name, sizeof name, ".\\Screen\\SCREEN_%04d.jpg", ++g_screenshotCounter);
    if (FileExists(name)) continue;
    FILE* claim = plat::fs::OpenFile(name, "wbx");
    if (!claim) {
      // Another program may have made the file since the check above; that name is skipped, while
      // any other error, such as a folder that cannot be written, gives up.
      if (errno == EEXIST) continue;
      return "";
    }
    std::fclose(claim);
    if (!SaveJpegPicture(picture, name, 90)) {
      // Removes the claimed file so a failed save leaves no empty or partial picture. The path is
      // resolved by hand because std::remove does not go through the resolver.
      std::remove(plat::fs::ResolvePath(name).c_str());
      return "";
    }
    g_lastScreenshot = name;
    break;
  }
  return g_lastScreenshot.c_str();
}
