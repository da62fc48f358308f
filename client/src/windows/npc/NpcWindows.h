// The NPC-service and commerce windows the main HUD owns: the stall, the
// consignment market, the auction house and the top-up window.
#pragma once
#include "client/src/windows/npc/PaimaihangMenu.h"
#include "client/src/windows/npc/PlayerSellBuyMenu.h"
#include "client/src/windows/npc/StallageMenu.h"
#include "client/src/windows/npc/TopUpMenu.h"

