// Auto-play as the hot keys, the scripts and the map reach it. Kept minimal
// until the auto-play issue: its switch, its roaming range and centre.
#pragma once
#include "client/src/ui/InertWindow.h"
#include <cstdint>

class AutoFight {
 public:
  static AutoFight* Instance();  // the one controller, made on first use
  static void Free();
  static bool IsRunning() { return Instance()->running; }
  static void Start(int flag);
  static void Stop();
  // The first sit skill the skill window holds, 0 when none.
  static int FindSkillTab() { return 0; }
  // What the server allows (64/59..61).
  static void SetServerLevel(int32_t value);
  static void SetServerAllowed(int32_t value);
  static void SetServerFlag(int32_t value);

  uint8_t roamRange = 0;  // 0: no limit; else range x 500 px around the centre
  int32_t roamX = 0, roamY = 0;
  bool running = false;
};

class ActionMode {
  INERT_WINDOW(ActionMode)

 public:
  static void TogglePage();
  static void ShowPage(int page);
  static void SetRemainingTime(int32_t a, int32_t b);  // 64/118
};
