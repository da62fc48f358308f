// Screen effects and the combat numbers floating over objects. Kept minimal
// until the effect tables are built: a screen effect ends at once and draws
// nothing; a floating number ends on its next update.
#pragma once

class ScreenEffect {
 public:
  // false when the effect ended (it then leaves its list and is freed).
  bool Update() { return false; }
  void Draw() {}
};

class FloatingNumber {
 public:
  bool Update() { return false; }  // false: finished
  void Draw(int, int) {}
};
