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

HOLDER_WINDOW(ConfStorageMenu)
HOLDER_WINDOW(RemakeMenu)
HOLDER_WINDOW(MingkeMenu)
HOLDER_WINDOW(PanduolaMenu)
HOLDER_WINDOW(PageTransform)
HOLDER_WINDOW(StoneMenu)
