// Full-screen pictures that blink over the map by key. Kept to what it is
// asked until the HUD's overlays are built.
#pragma once

class BlinkOverlayList {
 public:
  // Replaces the picture of a key; period 0 does not blink.
  static void Add(int key, const char* sprite, int periodMs);
  static void Remove(int key);
};
