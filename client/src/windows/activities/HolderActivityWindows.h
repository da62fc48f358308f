// The world-activity windows the NPC-service holder keeps in its slots:
// crafting (80), dice gambling (81), the arena (86), the country decree
// (125/23) and the farm plot (147). Least forms until the world activities
// are built: they take no message and report themselves closed.
#pragma once
#include "client/src/windows/npc/HolderWindow.h"

HOLDER_WINDOW(MakeMenu)
HOLDER_WINDOW(Gamblememu)
HOLDER_WINDOW(ArenaMenu)
HOLDER_WINDOW(CountryDecreeMenu)
HOLDER_WINDOW(CropMenu)
