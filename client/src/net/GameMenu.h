// The in-game menu and the safe-lock window as the hot keys reach them.
#pragma once

class GameMenu {
 public:
  static void Toggle();
};

class SafeLockMenu {
 public:
  static void Toggle();
};
