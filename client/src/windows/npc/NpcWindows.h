// The NPC-service and commerce windows the main HUD owns: the top-up
// window, the stall, the player shop, the auction house. Records until the
// NPC-service issue builds them (they take no message yet).
#pragma once
#include "client/src/ui/InertWindow.h"

class TopUpMenu {
  INERT_WINDOW(TopUpMenu)
  INERT_TOGGLE(TopUpMenu, "chongzhi")
};
class StallageMenu {
  INERT_WINDOW(StallageMenu)
  INERT_TOGGLE(StallageMenu, "baitan")
};
class PlayerSellBuyMenu {
  INERT_WINDOW(PlayerSellBuyMenu)
  INERT_TOGGLE(PlayerSellBuyMenu, "playersellbuy")
};
class PaimaihangMenu {
  INERT_WINDOW(PaimaihangMenu)
  INERT_TOGGLE(PaimaihangMenu, "paimaihang")
};
