// The mouse over the map: the gather hint and the move markers. Kept minimal
// until the mouse handling is built: no hint and no markers.
#pragma once

class Map;
namespace MouseTargetObj {
inline const char* GatherHint(const Map*) { return nullptr; }
inline void DrawMoveMarkers(const Map*) {}
}  // namespace MouseTargetObj
