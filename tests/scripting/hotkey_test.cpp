#include <gtest/gtest.h>

#include <string>

#include "client/src/core/InputDevice.h"
#include "client/src/player/Character.h"
#include "client/src/render/Bitmap16.h"
#include "client/src/render/JpegPicture.h"
#include "client/src/ui/GameEventBus.h"
#include "client/src/ui/hotkey.h"
#include "client/src/ui/PopupMenu.h"
#include "client/src/ui/interface.h"
#include "client/src/net/GameMenu.h"
#include "client/src/windows/chat/ChatSystem.h"
#include "client/src/windows/chat/TeamMenu.h"
#include "client/src/windows/hud/MainMenu.h"
#include "client/src/windows/hud/ShortCutMenu.h"
#include "client/src/windows/hud/SystemConfig.h"
#include "client/src/core/AppState.h"
#include "platform/window/window.h"
#include "tests/support/TempDir.h"
#include "tests/scripting/KeyEvents.h"

namespace {

int g_gameMenuToggles = 0;
void CountGameMenuToggle() { ++g_gameMenuToggles; }

// How many system lines of this kind, force and text reached the chat.
int SystemLinesOf(int kind, bool force, const std::string& text) {
  int n = 0;
  for (const SystemLine& l : ChatSystem::SystemLines()) n += l.kind == kind && l.force == force && l.text == text;
  return n;
}

using testsupport::Press;
using testsupport::Release;
using testsupport::Tap;

class HotKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    HotKeyManager::Create()->ResetDefaults();
    Character::Create();
    InitInputDevices();
    g_keyboardDevice = CreateInputDevice(61, kKeyboardCodes, 0);
    ChatSystem::ClearSystemLines();
    g_gameMenuToggles = 0;
    GameMenu::toggleHook = &CountGameMenuToggle;
  }
  void TearDown() override {
    GameMenu::toggleHook = nullptr;
    FreeInputDevice(g_keyboardDevice);
    g_keyboardDevice = nullptr;
    Character::Destroy();
    HotKeyManager::Destroy();
  }
  static void Hold(int key, bool down) { g_keyboardDevice->current[key] = down; }
  static std::string Binding(int action) {
    int key, shift, ctrl, alt;
    if (!g_hotKeyManager->GetKey(action, &key, &shift, &ctrl, &alt)) return "unbound";
    std::string s = alt ? "Alt+" : "";
    if (ctrl) s += "Ctrl+";
    if (shift) s += "Shift+";
    return s + KeyIndexName(key);
  }
  testsupport::TempDir dir_;
};

TEST_F(HotKeys, FreshInstallationDefaults) {
  EXPECT_FALSE(g_hotKeyManager->Load("config\\hotkey.ini"));
  struct {
    int action;
    const char* binding;
  } cases[] = {{0, "1"},       {8, "9"},       {9, "0"},       {10, "F1"},      {19, "F10"},
               {20, "SPACE"},  {24, "Alt+S"},  {26, "TAB"},    {29, "F"},       {34, "S"},
               {37, "ESC"},    {40, "Alt+1"},  {43, "Alt+A"},  {44, "Alt+`"},   {45, "UP"},
               {47, "PRINT SCREEN"}, {48, "Z"}, {50, "Alt+Z"}, {51, "Alt+Q"}};
  for (const auto& c : cases) EXPECT_EQ(Binding(c.action), c.binding) << "action " << c.action;
  KeyCombo esc, enterLike;
  ASSERT_TRUE(g_hotKeyManager->table().GetByAction(37, &esc));
  EXPECT_EQ(esc.release, 1);
  ASSERT_TRUE(g_hotKeyManager->table().GetByAction(20, &enterLike));
  EXPECT_EQ(enterLike.release, 0);
  for (int i = 0; i < kHotKeyActionCount; ++i) EXPECT_NE(Binding(i), "unbound") << i;
}

TEST_F(HotKeys, EditorRebindsSavesAndReloads) {
  EXPECT_EQ(g_hotKeyManager->SetKey(34, kKeyA + 5, 0, 0, 0), 29);  // F, the friends key
  EXPECT_EQ(Binding(29), "unbound");
  EXPECT_EQ(Binding(34), "F");
  // Giving an action the combination it holds returns its own id.
  EXPECT_EQ(g_hotKeyManager->SetKey(34, kKeyA + 5, 0, 0, 0), 34);
  dir_.Write("config/CFG.ini", "");
  g_hotKeyManager->Save("config\\hotkey.ini");
  std::string file = dir_.Read("config/hotkey.ini");
  EXPECT_NE(file.find("[好友界面]\r\n[帮助界面]\r\nkeyindex=28\r\nshift=0\r\nctrl=0\r\nalt=0\r\n"), std::string::npos);
  EXPECT_NE(file.find("[技能界面]\r\nkeyindex=26\r\n"), std::string::npos);

  g_hotKeyManager->ResetDefaults();
  EXPECT_EQ(Binding(29), "F");
  EXPECT_TRUE(g_hotKeyManager->Load("CONFIG\\HOTKEY.INI"));
  EXPECT_EQ(Binding(29), "unbound");
  EXPECT_EQ(Binding(34), "F");
  EXPECT_EQ(Binding(27), "A");
}

TEST_F(HotKeys, FileRulesAndDamagedFiles) {
  // One combination for actions 3 and 40 ends on the later action; flags are
  // 1 when non-zero; a section without "keyindex" keeps its action's default.
  std::string junk(100000, 'x');
  junk[5000] = '\0';
  dir_.Write("config/hotkey.ini",
             "[快捷键4]\nkeyindex=48\nalt=7\n"
             "[切换宠物攻击模式]\nkeyindex=48\nalt=1\n"
             "[骑术]\nshift=1\n" + junk + "\n\x81\n[坐下]\nkeyindex=abc\n"
             "[包裹界面]\nkeyindex=317\n");
  EXPECT_TRUE(g_hotKeyManager->Load("config\\hotkey.ini"));
  EXPECT_EQ(Binding(3), "unbound");
  EXPECT_EQ(Binding(40), "Alt+1");
  EXPECT_EQ(Binding(25), "T");
  // A non-numeric index reads as 0 (ESC); the game menu's default ESC,
  // loaded later, then takes it from the sit action.
  EXPECT_EQ(Binding(21), "unbound");
  EXPECT_EQ(Binding(37), "ESC");
  int key = 0;
  ASSERT_TRUE(g_hotKeyManager->GetKey(28, &key, nullptr, nullptr, nullptr));
  EXPECT_EQ(key, 317 & 0xFF);
}

// The HUD's shortcut bar and skills window, bare (no forms): the keys reach them.
struct BareHud {
  BareHud() {
    g_mainMenu = &menu;
    menu.shortCutMenu = &bar;
    for (ShortcutEntry& e : bar.entries) e = {1, kShortcutTemplate};
  }
  ~BareHud() { g_mainMenu = nullptr; }
  MainMenu menu;
  ShortCutMenu bar;
};

TEST_F(HotKeys, PressAndReleaseRules) {
  BareHud hud;
  // ESC fires on release only: the game menu toggles once per press-and-release.
  Press(kKeyEsc);
  EXPECT_EQ(g_gameMenuToggles, 0);
  Release(kKeyEsc);
  EXPECT_EQ(g_gameMenuToggles, 1);
  // Number keys fire on press; their release does nothing.
  Press(kKey1 + 2);
  EXPECT_EQ(hud.bar.lastUsed, 2);
  hud.bar.lastUsed = -1;
  Release(kKey1 + 2);
  EXPECT_EQ(hud.bar.lastUsed, -1);
  Tap(kKeyF1 + 4);
  EXPECT_EQ(hud.bar.lastUsed, 14);
  // Modifiers count: Alt+2 is the pet mode, not the shortcut.
  TeamPanel::PetRows().assign(1, PetRow{});
  PetModeMenu::selectedRow = 0;
  PetModeMenu::mode[0] = 0;
  hud.bar.lastUsed = -1;
  Hold(kKeyAlt, true);
  Tap(kKey1 + 1);
  EXPECT_EQ(PetModeMenu::mode[0], 1);
  EXPECT_EQ(hud.bar.lastUsed, -1);
  TeamPanel::PetRows().clear();
  PetModeMenu::mode[0] = 0;
  // Alt+ENTER toggles the window mode instead of opening the chat's input.
  InterfaceManager* ui = InterfaceManager::CreateEmpty();
  Form* chat = Form::Create("Chat1", nullptr);
  ui->AddForm(chat);
  chat->Close(true);
  const int windowMode = SystemConfig::Instance()->windowModeIndex;
  Tap(kKeyEnter);
  EXPECT_NE(SystemConfig::Instance()->windowModeIndex, windowMode);
  EXPECT_FALSE(chat->open);
  Hold(kKeyAlt, false);
  Tap(kKeyEnter);
  EXPECT_TRUE(chat->open);
  InterfaceManager::Destroy();
  SystemConfig::Instance()->windowModeIndex = windowMode;
  // The modifiers, F11 and the side arrows are never dispatched, even when bound.
  g_hotKeyManager->SetKey(0, kKeyLeft, 0, 0, 0);
  Tap(kKeyLeft);
  EXPECT_EQ(hud.bar.lastUsed, -1);
}

// Esc closes what is in front: an open popup menu first, then the front
// window with a close component, even when its field has the focus; a field
// in a window without one (the chat input) only loses the focus.
TEST_F(HotKeys, EscClosesThePopupMenuAndAFocusedWindowAtOnce) {
  BareHud hud;
  InterfaceManager* ui = InterfaceManager::CreateEmpty();
  int closeClicks = 0;
  auto makeForm = [&](const char* name, bool closable) {
    Form* f = Form::Create(name, nullptr);
    ui->AddForm(f);
    Component* field = Component::Create("field", 0, nullptr);
    field->Attach(f);
    f->AddComponent(field);
    field->EditType = 1, field->CaptionMaxLength = 20;
    if (closable) {
      Component* close = Component::Create("Close", 1, nullptr);
      close->Attach(f);
      f->AddComponent(close);
      f->closeComponent = close;
      close->SetEventCallback([](ComponentEvent* e, void* user) {
        if (e->type != COMPONENT_EVENT_TYPE_CLICK) return;
        ++*static_cast<int*>(user);
        e->component->form->Close(true);
      }, &closeClicks);
    }
    f->Open(true);
    return f;
  };
  Form* chat = makeForm("chatline", false);
  Form* box = makeForm("box", true);
  Form* pop = Form::Create("pop", nullptr);
  ui->AddForm(pop);
  PopupMenu menu(pop, nullptr, 0);

  // The popup menu goes first; the box and the game menu stay.
  menu.Open();
  Tap(kKeyEsc);
  EXPECT_FALSE(pop->open);
  EXPECT_EQ(g_openPopupMenu, nullptr);
  EXPECT_TRUE(box->open);
  EXPECT_EQ(g_gameMenuToggles, 0);
  // The box's field focused: one Esc takes the focus and closes the box.
  ui->SetFocus(box->GetComponent("field"));
  Tap(kKeyEsc);
  EXPECT_EQ(ui->focusedEdit, nullptr);
  EXPECT_EQ(closeClicks, 1);
  EXPECT_FALSE(box->open);
  // The chat line's field: the focus goes, nothing closes, no game menu.
  ui->SetFocus(chat->GetComponent("field"));
  Tap(kKeyEsc);
  EXPECT_EQ(ui->focusedEdit, nullptr);
  EXPECT_TRUE(chat->open);
  EXPECT_EQ(g_gameMenuToggles, 0);
  // Nothing focused and nothing to close: the game menu.
  Tap(kKeyEsc);
  EXPECT_EQ(g_gameMenuToggles, 1);
  InterfaceManager::Destroy();
}

class Recorder : public GameEventListener {
 public:
  void OnEvent(int argument) override { keys.push_back(argument); }
  std::vector<int> keys;
};

TEST_F(HotKeys, EveryKeyEventFiresEventZero) {
  Recorder recorder;
  g_character->eventBus()->AddListener(0, &recorder);
  Tap(kKeyEsc);
  Tap(kKeyShift);
  EXPECT_EQ(recorder.keys, (std::vector<int>{kKeyEsc, kKeyEsc, kKeyShift, kKeyShift}));
  g_character->eventBus()->RemoveListener(0, &recorder);
}

TEST_F(HotKeys, LockedInterfaceLetsOnlyTheExemptKeysThrough) {
  g_backBuffer = CreateBitmap16(32, 32, 0);
  ResetScreenshotCounter();
  BareHud hud;
  InterfaceManager::CreateEmpty()->Lock();
  Tap(kKey1);
  EXPECT_EQ(hud.bar.lastUsed, -1);
  Tap(kKeyEsc);
  EXPECT_EQ(g_gameMenuToggles, 0);
  Tap(kKeyPrintScreen);
  EXPECT_TRUE(dir_.Exists("Screen/SCREEN_0001.jpg"));
  InterfaceManager::Instance()->Unlock();
  Tap(kKey1);
  EXPECT_EQ(hud.bar.lastUsed, 0);
  InterfaceManager::Destroy();
  FreeBitmap16(g_backBuffer);
  g_backBuffer = nullptr;
}

TEST_F(HotKeys, BossKeyIconifiesAndRestores) {
  plat::WindowParams params;
  params.width = 64;
  params.height = 48;
  g_window.window = plat::Window::Create(params, plat::DefaultWindowProc);
  ASSERT_NE(g_window.window, nullptr);
  InterfaceManager::CreateEmpty()->Lock();  // the boss key works on a locked interface too
  Hold(kKeyAlt, true);
  Tap(kKeyZ);
  EXPECT_TRUE(BossKeyHidden());
  Tap(kKeyZ);
  EXPECT_FALSE(BossKeyHidden());
  Hold(kKeyAlt, false);
  InterfaceManager::Destroy();
  plat::Window::Destroy(g_window.window);
  g_window.window = nullptr;
}

TEST_F(HotKeys, ScreenshotsNeverReplaceAFile) {
  g_backBuffer = CreateBitmap16(64, 48, 0);
  ResetScreenshotCounter();
  dir_.Write("Screen/SCREEN_0002.jpg", "keep me");
  Tap(kKeyPrintScreen);
  Tap(kKeyPrintScreen);
  EXPECT_TRUE(dir_.Exists("Screen/SCREEN_0001.jpg"));
  EXPECT_EQ(dir_.Read("Screen/SCREEN_0002.jpg"), "keep me");
  EXPECT_TRUE(dir_.Exists("Screen/SCREEN_0003.jpg"));
  EXPECT_EQ(SystemLinesOf(4, true, "截图成功,保存于.\\Screen\\SCREEN_0003.jpg"), 1);
  Bitmap16* shot = LoadJpegPicture("Screen\\SCREEN_0003.jpg");
  ASSERT_NE(shot, nullptr);
  EXPECT_EQ(shot->width, 64);
  EXPECT_EQ(shot->height, 48);
  FreeBitmap16(shot);
  // A new run counts from 1 again and continues after the files there.
  ResetScreenshotCounter();
  Tap(kKeyPrintScreen);
  EXPECT_TRUE(dir_.Exists("Screen/SCREEN_0004.jpg"));
  FreeBitmap16(g_backBuffer);
  g_backBuffer = nullptr;
}

}  // namespace
