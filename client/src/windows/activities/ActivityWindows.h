// The world-activity windows the main HUD owns. Records until the
// activities issue builds them (they take no message yet).
#pragma once
#include "client/src/net/protocol.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/activities/ContestMenus.h"
#include "client/src/windows/activities/RenqibangMenu.h"
#include "client/src/windows/activities/ZhuangbeipaihangMenu.h"
#include "client/src/windows/activities/LixianjingyanMenu.h"
#include "client/src/windows/activities/ZhaohuiMenu.h"
#include "client/src/windows/activities/ZuoqiyanshiMenu.h"
#include "client/src/windows/activities/CountryDecreeMenu.h"
#include "client/src/windows/activities/PaimaiMenu.h"

#include "client/src/windows/activities/ActivityMenu.h"
#include "client/src/windows/activities/CheckNPCMenu.h"
#include "client/src/windows/activities/WarMenu.h"
#include "client/src/windows/activities/WarphMenu.h"
