// Game stages and the switch between them. A stage is four operations; any
// code may request a switch, which the frame scheduler carries out at the
// start of the next logic step.
#pragma once
#include <cstdint>

struct Stage {
  bool (*Init)(int parameter) = nullptr;  // false ends the program
  void (*Exit)() = nullptr;
  void (*Update)() = nullptr;
  void (*Draw)() = nullptr;
};

// The three stages; the application fills their operations at start-up.
extern Stage g_logoStage;
extern Stage g_loginStage;
extern Stage g_gameStage;

struct StageSwitch {
  Stage* current = nullptr;
  Stage* next = nullptr;
  int nextParameter = 0;
  bool pending = false;
  bool quit = false;  // set by the logo stage when the run is over
};
extern StageSwitch g_stageSwitch;

// A later request before the next logic step replaces an earlier one.
void RequestStage(Stage* stage, int parameter);
void RequestMainLoopQuit();

// Frame pacing chosen by the stages and the settings.
extern uint32_t g_frameTime;  // ms, 40 at start
extern uint8_t g_updateMode;  // 3 at start; 2 on slow machines
extern int g_logicRate;       // logic steps a second, for the debug overlay
extern int g_renderRate;
// frame time = 1000 / frames per second.
void SetFrameRate(int framesPerSecond, int thousand = 1000);
