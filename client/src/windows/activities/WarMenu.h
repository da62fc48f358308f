// The battlefield window's pending banner and the recall window, as the
// map's player messages use them. Kept to what they are asked until the
// activity windows are built.
#pragma once
#include "client/src/windows/activities/ZhaohuiMenu.h"

class WarMenu {
 public:
  // 0 start, 1 over, -1 none: read and reset by the next player the map creates.
  static int pendingBanner;
};
