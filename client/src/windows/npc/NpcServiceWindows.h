// The NPC-service windows the holder keeps in its slots whose own work is
// still to come: trade, the second storage, another player's stall, and the
// forging windows of slots 22 and 28 to 31. Least forms (HolderWindow).
#pragma once
#include "client/src/windows/npc/HolderWindow.h"
#include "client/src/windows/npc/LotteryMenus.h"
#include "client/src/windows/npc/repairMenu.h"
#include "client/src/windows/npc/sellbuyMenu.h"
#include "client/src/windows/forge/CharmWindows.h"
#include "client/src/windows/forge/ExchangeWindows.h"
#include "client/src/windows/forge/RecastWindows.h"
#include "client/src/windows/forge/StoneMenu.h"

HOLDER_WINDOW(TradeMenu)
HOLDER_WINDOW(ConfStorageMenu)
HOLDER_WINDOW(StallageSellBuyMenu)
