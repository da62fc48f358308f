// The NPC-service windows of the holder's slots gathered in one place. The
// second storage window (slot 18) is a plain holder window: the holder polls
// and frees it, and nothing in the game opens one.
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
