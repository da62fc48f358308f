// The NPC-service windows the holder keeps in its slots whose own work is
// still to come: the shop, trade, repair, the second
// storage, another player's stall, the lucky wheel and dice, and the
// forging windows of slots 22 and 28 to 31. Least forms (HolderWindow).
#pragma once
#include "client/src/windows/npc/HolderWindow.h"

HOLDER_WINDOW(SellBuyMenu)
HOLDER_WINDOW(TradeMenu)
HOLDER_WINDOW(RepairMenu)
HOLDER_WINDOW(ConfStorageMenu)
HOLDER_WINDOW(StallageSellBuyMenu)
HOLDER_WINDOW(JiangliMenu)
HOLDER_WINDOW(XingyunMenu)
HOLDER_WINDOW(RemakeMenu)
HOLDER_WINDOW(MingkeMenu)
HOLDER_WINDOW(PanduolaMenu)
HOLDER_WINDOW(PageTransform)
HOLDER_WINDOW(StoneMenu)
