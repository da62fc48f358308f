// The hero's walk order on the current map (MoveTarget), what the player
// aimed at (MouseTarget), and the cross-map routes and their worker.
#pragma once
#include <cstdint>

#include "client/src/map/AutoRouteWorker.h"
#include "client/src/map/PathWorldRead.h"

class Map;
class MapObj;
class MapObj_Player;
struct GridPath;

// An aimed-at map object (kind, id) or a fixed map point (kind and id -1).
struct MouseTarget {
  Map* map = nullptr;
  int32_t id = -1;
  int32_t kind = -1;
  int32_t x = 0, y = 0;  // the point, or the object's place when it was set
  uint8_t relation = 0;

  // None when the map holds no such object.
  static MouseTarget* Create(Map* map, int kind, uint32_t id);
  static MouseTarget* CreatePoint(Map* map, int x, int y);
  static void Free(MouseTarget* target);  // null is ignored
  MapObj* GetObject() const;  // looked up at every call
  bool SetObject(int kind, int32_t id);
  void SetPoint(int x, int y);  // only a point target moves
};

// The hero's current walk: the path over the map's walk grid (its first two
// points the leg being walked) and a path search waiting at the map's worker.
struct MoveTarget {
  Map* map = nullptr;
  MapObj_Player* walker = nullptr;
  uint32_t created = 0;
  uint8_t running = 0;  // the first byte of 65/4
  GridPath* path = nullptr;
  void* order = nullptr;  // the character's order record
  int32_t pending = 0;    // the map worker's request id, 0 none

  // None when the order is refused (a forced move).
  static MoveTarget* Create(Map* map, MapObj_Player* walker, int running, int x, int y, int near, void* order);
  static void Free(MoveTarget* target);  // null is ignored
  ~MoveTarget();
  // False during a forced move (the old path stays).
  bool SetDestination(int x, int y, int near, bool direct);
  // Reports the current leg (65/4) and starts the walker on it.
  void SendWalk();
  // Once per frame: takes the map worker's answer.
  void PollPath();
  void ClearPath();
  int32_t PathLength() const;
  bool IsActive() const { return path != nullptr || pending != 0; }
  int PointCount() const;
  // After the walker reached the end of its leg: the next leg starts and is
  // reported; false when the path has no further leg.
  bool NextLeg();
};
