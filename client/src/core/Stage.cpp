#include "client/src/core/Stage.h"

#include <algorithm>

Stage g_logoStage;
Stage g_loginStage;
Stage g_gameStage;
StageSwitch g_stageSwitch;

uint32_t g_frameTime = 40;
uint8_t g_updateMode = 3;
int g_logicRate = 0;
int g_renderRate = 0;

void RequestStage(Stage* stage, int parameter) {
  g_stageSwitch.next = stage;
  g_stageSwitch.nextParameter = parameter;
  g_stageSwitch.pending = true;
}

void RequestMainLoopQuit() { g_stageSwitch.quit = true; }

void SetFrameRate(int framesPerSecond, int thousand) {
  // A rate above one frame a millisecond ("FPS" over 1000) keeps 1 ms: the
  // scheduler divides by the frame time.
  if (framesPerSecond > 0) g_frameTime = std::max<uint32_t>(1, static_cast<uint32_t>(thousand / framesPerSecond));
}
