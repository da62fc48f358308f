// The frame scheduler: each idle pass of the message pump runs a logic step
// (the stage's update), a render step (its draw and the present) or waits
// until the next step is due or a message arrives, adapting its intervals to
// the machine's speed.
#pragma once
#include <cstdint>

struct RateMeter {
  uint32_t lastTime = 0;
  int count = 0;
  uint32_t period = 1000;
  int rate = 0;
  void Tick(uint32_t now);
};

struct FrameScheduler {
  uint32_t renderAccumulator = 0;
  uint32_t renderInterval = 20;
  uint32_t logicAccumulator = 0;
  uint32_t logicInterval = 20;
  RateMeter logicMeter;
  RateMeter renderMeter;
  uint32_t lastTime = 0;
  char status[1024] = {};
  uint32_t logicTarget = 40;
  uint32_t renderTarget = 40;
  uint32_t windowTime = 0;
  int windowUpdates = 0;

  bool RunMode3();
  bool RunMode2();
  void Advance(uint32_t now);
  void AdaptMode3();
  void AdaptMode2();
  void Reset();
};
extern FrameScheduler g_frameScheduler;

// One pass of the pump; false ends the program.
bool RunFrame();
bool LogicTick();
void RenderTick();
// The close confirmation's answer: leave through the stages.
void RequestQuit();
// The session ends (SIGTERM, or Ctrl+C with no one to ask): the data is
// freed and the program leaves at once, as after the exit countdown.
void RequestTerminate();
// True while the in-game stage runs (the game's own exit window takes over).
extern bool g_inGame;
