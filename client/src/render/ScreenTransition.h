// Screen transitions: animated changes from one picture to another, or
// effects laid over the running scene (rain, water), one kind each.
#pragma once
#include <cstdint>

struct Bitmap16;

struct ScreenTransition {
  int duration = 1;                     // ms for kinds 0..3, steps for kinds 6..12
  const Bitmap16* endPicture = nullptr;   // what kinds 0..3 show at the end (not owned)
  const Bitmap16* startPicture = nullptr; // what they show at the start (not owned)
  int running = 1;
  int kind = 0;
  void* data = nullptr;  // the effect's own record (owned)

  // One step; false once the effect has ended.
  bool Update();
  void Draw();
  // Frees the effect's data and the record.
  void Destroy();
};

// Kinds: 0 cross-fade, 1 soft wipe, 2 page curl, 3 fire, 4 water, 5 rain,
// 6 circular iris, 7 circle reveal, 8 star iris, 9 star reveal, 10 clock
// hand, 11 horizontal strips, 12 vertical strips. Null for another kind.
ScreenTransition* CreateScreenTransition(const Bitmap16* endPicture, const Bitmap16* startPicture, int kind,
                                         int duration);
