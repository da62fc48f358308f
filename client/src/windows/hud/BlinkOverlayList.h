// Full-screen pictures that fade in and out over the game view, each under
// a key: one period from opaque to clear, the next back, and so on. The map
// adds and removes them; the game stage draws them after the map every frame
// and clears them when it ends, on a reconnection and on a line change.
#pragma once
#include <cstdint>

#include "client/src/data/Singleton.h"
#include "client/src/render/sprCache.h"

struct PtrArray;

class BlinkOverlayList : public Singleton<BlinkOverlayList> {
 public:
  struct Entry {
    SpriteHandle sprite;  // one frame per display-mode row
    int32_t key = 0;
    int32_t step = 0;        // alpha change per millisecond, in thousandths
    int32_t alpha = 255000;  // in thousandths, 0..255000
  };

  BlinkOverlayList();
  ~BlinkOverlayList() override;

  // Replaces the picture of a key, starting opaque; period 0 does not blink.
  static void Add(int key, const char* sprite, int periodMs);
  static void Remove(int key);
  static void Clear();
  // Draws every picture at (0, 0) with its alpha, then moves the alphas on
  // by the time since the previous draw.
  static void Draw();
  static void Destroy();

  static int Count();
  static const Entry* Find(int key);

 private:
  PtrArray* entries_ = nullptr;
  uint32_t lastDraw_ = 0;
  bool drawn_ = false;
};
