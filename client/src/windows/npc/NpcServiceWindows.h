// The NPC-service windows the holder keeps in its slots whose own work is
// still to come: the second storage and the forging windows of slots 22
// and 28 to 31. Least forms (HolderWindow).
#pragma once
#include "client/src/windows/npc/HolderWindow.h"
#include "client/src/windows/npc/LotteryMenus.h"
#include "client/src/windows/npc/repairMenu.h"
#include "client/src/windows/npc/StallageSellBuyMenu.h"
#include "client/src/windows/npc/sellbuyMenu.h"
#include "client/src/windows/npc/tradeMenu.h"
#include "client/src/windows/forge/CharmWindows.h"
#include "client/src/windows/forge/ExchangeWindows.h"
#include "client/src/windows/forge/RecastWindows.h"
#include "client/src/windows/forge/StoneMenu.h"

HOLDER_WINDOW(ConfStorageMenu)
