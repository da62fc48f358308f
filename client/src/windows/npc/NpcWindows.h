// The NPC-service and commerce windows the main HUD owns: the stall, the
// player shop, the auction house. Records until the NPC-service issue
// builds them (they take no message yet). The top-up window is its own.
#pragma once
#include "client/src/ui/InertWindow.h"
#include "client/src/windows/npc/PlayerSellBuyMenu.h"
#include "client/src/windows/npc/StallageMenu.h"
#include "client/src/windows/npc/TopUpMenu.h"

class PaimaihangMenu {
  INERT_WINDOW(PaimaihangMenu)
  INERT_TOGGLE(PaimaihangMenu, "paimaihang")
};
