// The login and in-game stages, and the table that gives the three stage
// records their operations.
#include "client/src/core/Stage.h"
#include "client/src/core/app/FrameScheduler.h"
#include "client/src/core/app/GameApp.h"
#include "client/src/core/app/logo.h"
#include "client/src/render/Bitmap16.h"
#include "client/src/windows/hud/SystemConfig.h"

namespace LoginStage {
bool Init(int) {
  SetFrameRate(50, 1000);
  SystemConfig::Instance()->Apply(2);
  return true;
}
void Exit() {}
void Update() {}
void Draw() { ClearScreen(0, 0, 0); }
}  // namespace LoginStage

namespace GameStage {
bool Init(int) {
  g_inGame = true;
  SetFrameRate(SystemConfig::Instance()->frameRate, 1000);
  SystemConfig::Instance()->Apply(3);
  return true;
}
void Exit() { g_inGame = false; }
void Update() {}
void Draw() { ClearScreen(0, 0, 0); }
}  // namespace GameStage

void RegisterStages() {
  g_logoStage = {LogoStage::Init, LogoStage::Exit, LogoStage::Update, LogoStage::Draw};
  g_loginStage = {LoginStage::Init, LoginStage::Exit, LoginStage::Update, LoginStage::Draw};
  g_gameStage = {GameStage::Init, GameStage::Exit, GameStage::Update, GameStage::Draw};
}
