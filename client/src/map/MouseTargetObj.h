// The mouse over the map: the highlighted object, the cursor frame that
// tells what a click would do, the gathering hint, and the markers that
// show where the hero was sent to walk.
#pragma once
#include <cstdint>

class Map;

// Small animated markers at map points; each plays its action once.
class MoveMarkerList {
 public:
  static void Add(int x, int y);
  static void Update();  // drops the markers whose action has finished
  static void Draw(int cameraX, int cameraY);
  static int Count();
  static void Clear();
};

namespace MouseTargetObj {
// The gathering hint of this frame (colour code first), or none.
const char* GatherHint(const Map* map);
void DrawGatherHint(const Map* map);
void DrawMoveMarkers(const Map* map);
// The cursor frame chosen by the last Map::OnMouse.
int CursorFrame();
// How many frames a highlight outlives the mouse.
constexpr uint32_t kHighlightHold = 3;
// Whether an open quest needs what a monster template yields (the quest
// list's answer; set by the HUD's owner, none: no).
extern bool (*questNeedsItem)(uint32_t templateId);
}  // namespace MouseTargetObj
