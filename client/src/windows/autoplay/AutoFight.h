// Auto-play as the hot keys and the scripts reach it.
#pragma once

class AutoFight {
 public:
  static bool IsRunning() { return running; }
  static void Start(int flag);
  static void Stop();
  // The first sit skill the skill window holds, 0 when none.
  static int FindSkillTab() { return 0; }
  static bool running;
};

class ActionMode {
 public:
  static void TogglePage();
  static void ShowPage(int page);
};
