// The world-activity windows the NPC-service holder keeps in its slots:
// crafting (80), dice gambling (81), the arena (86), the country decree
// (125/23) and the farm plot (147).
#pragma once
#include "client/src/windows/npc/HolderWindow.h"
#include "client/src/windows/activities/ArenaMenu.h"
#include "client/src/windows/activities/Gamblememu.h"
#include "client/src/windows/activities/CropMenu.h"
#include "client/src/windows/activities/CountryDecreeMenu.h"
#include "client/src/windows/activities/makeMenu.h"
