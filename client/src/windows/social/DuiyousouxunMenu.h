// The nearby-players window as the map sees it. Kept minimal until the
// friends issue: the list of player objects it was handed.
#pragma once
#include "client/src/ui/InertWindow.h"
#include <vector>

class MapObj;

class DuiyousouxunMenu {
  INERT_WINDOW(DuiyousouxunMenu)

 public:
  // Adds a player other than the hero (the map hands over only those).
  static void AddPlayer(MapObj* player);
  static void RemovePlayer(MapObj* player);
  static void Clear();
  static const std::vector<MapObj*>& Players();
};
