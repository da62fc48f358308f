// The battle windows the scripts and the hot keys reach: the battle's
// player table and the battle bag.
#pragma once
#include "client/src/windows/activities/WarbagMenu.h"
#include "client/src/windows/activities/WarphMenu.h"
