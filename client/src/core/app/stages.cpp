// The login and in-game stages, and the table that gives the three stage
// records their operations.
#include <cstdlib>

#include "client/src/core/AppState.h"
#include "client/src/core/InputDevice.h"
#include "client/src/core/Stage.h"
#include "client/src/core/TextInput.h"
#include "client/src/core/app/FrameScheduler.h"
#include "client/src/core/app/GameApp.h"
#include "client/src/core/app/GameNet.h"
#include "client/src/core/app/logo.h"
#include "client/src/net/INetClientMgr.h"
#include "client/src/net/HeartBeat.h"
#include "client/src/net/LatencyMeters.h"
#include "client/src/net/login/loginMenu.h"
#include "client/src/windows/hud/MsgBox.h"
#include "client/src/render/Bitmap16.h"
#include "client/src/ui/CScript.h"
#include "client/src/ui/HourMeter.h"
#include "client/src/ui/SpriteTip.h"
#include "client/src/ui/ToolkitSample.h"
#include "client/src/ui/hotkey.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/hud/SystemConfig.h"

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
  if (g_freshLogin && g_tcpClient) {
    LogNetStatus("shutdown reason: 初始化登入环节\n");
    g_tcpClient->shutdown();
  }
  SetFrameRate(50, 1000);
  SystemConfig::Instance()->Apply(2);
  if (InterfaceManager::Instance()) new LoginMenu();
  if (InterfaceManager* ui = InterfaceManager::Instance()) {
    ui->SetAlpha(255);
  }
  // The toolkit's sample window, when the data has its form.
  ToolkitSample::Open();
  CScript::Instance()->Reset();
  SpriteTipManager::Instance()->Show("login_welcome", g_screenWidth / 2, g_screenHeight / 2, true);
  return true;
}
void Exit() {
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
  // The toolkit's sample window belongs to the first screen only.
  if (g_loginMenu && g_loginMenu->loginState != 0) ToolkitSample::Close();
  ToolkitSample::Update();
  KeyboardDispatch();
  if (g_tcpClient) g_tcpClient->flush();
  SpriteTipManager::Instance()->Update();
}
void Draw() {
  ClearScreen(0, 0, 0);
  if (g_loginMenu) g_loginMenu->Draw();
  if (g_interfaceManager) g_interfaceManager->Draw();
  SpriteTipManager::Instance()->Draw();
}
}  // namespace LoginStage

namespace GameStage {
bool Init(int) {
  g_inGame = true;
  SetFrameRate(SystemConfig::Instance()->frameRate, 1000);
  SystemConfig::Instance()->Apply(3);
  g_freshLogin = 1;
  CScript::Instance()->Reset();
  CScript::Instance()->OnJoinGame();
  HeartBeat::Instance();
  InstallReconnectorHooks();
  if (g_reconnector) g_reconnector->Reset();
  LatencyMeters::Instance().Reset();
  DebugPrintf("game stage entered\n");
  return true;
}
void Exit() {
  HeartBeat::Free();
  if (g_freshLogin) {
    LogNetStatus("shutdown reason: 退出游戏环节\n");
    if (g_tcpClient) g_tcpClient->shutdown();
    std::free(g_charList);
    g_charList = nullptr;
    g_charCount = 0;
  }
  MsgBox::Destroy(g_lostConnectionBox);
  g_lostConnectionBox = nullptr;
  g_inGame = false;
  if (g_reconnector) {
    g_reconnector->Reset();
    g_reconnector->ForgetPassword();
  }
  SpriteTipManager::Instance()->Clear(true);
}
void Update() {
  LoginStage::KeyboardDispatch();
  if (!GameNetUpdate()) {
    SpriteTipManager::Instance()->Update();
    return;
  }
  if (g_tcpClient) g_tcpClient->flush();
  if (HourMeterList* meters = HourMeterList::Instance()) meters->Update();
  SpriteTipManager::Instance()->Update();
}
void Draw() {
  ClearScreen(0, 0, 0);
  if (g_interfaceManager) g_interfaceManager->Draw();
  SpriteTipManager::Instance()->Draw();
}
}  // namespace GameStage

void RegisterStages() {
  g_countRunningClients = CountRunningClients;
  g_logoStage = {LogoStage::Init, LogoStage::Exit, LogoStage::Update, LogoStage::Draw};
  g_loginStage = {LoginStage::Init, LoginStage::Exit, LoginStage::Update, LoginStage::Draw};
  g_gameStage = {GameStage::Init, GameStage::Exit, GameStage::Update, GameStage::Draw};
}
