// The target frame: the object the player aims at and the ring under it.
// Kept minimal until the HUD is built: it records its target, the ring's
// colour and place.
#pragma once

class MapObj;

class ObjInfoMenu {
 public:
  static ObjInfoMenu* Instance();  // the one frame, made on first use
  static void Free();
  void SetTarget(MapObj* object) { target = object; }
  void MoveRing(int x, int y) {
    ringX = x;
    ringY = y;
  }
  void DrawRing(int, int) {}
  void SetRingColour(int index) { ringColour = index; }
  // The target's states changed: the frame shows them again.
  void RefreshStates() { ++stateRefreshes; }

  MapObj* target = nullptr;
  int ringColour = 2;  // 0 hostile, 1 friendly, 2 other
  int ringX = 0, ringY = 0;
  int stateRefreshes = 0;
};
