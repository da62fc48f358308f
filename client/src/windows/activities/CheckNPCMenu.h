// The NPC locator window and the war list as the big map reaches them. Kept
// minimal until the world activities are built: the locator keeps the map
// the big map chose; the war list is never active and names no comrade.
#pragma once
#include <cstdint>

class CheckNPCMenu {
 public:
  // The index of a map's entry in the guide map's list; -1 none.
  static void SetSelectedMap(int index) { selectedMap = index; }
  static int selectedMap;
};

#include "client/src/windows/activities/WarListMenu.h"
