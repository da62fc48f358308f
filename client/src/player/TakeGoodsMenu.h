// The goods pick-up window (73/59, 73/61). A record until the items issue
// builds it.
#pragma once
#include "client/src/ui/InertWindow.h"

class TakeGoodsMenu {
  INERT_WINDOW(TakeGoodsMenu)
  INERT_TOGGLE(TakeGoodsMenu, "takegoods")
};
