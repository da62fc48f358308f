#include "client/src/windows/activities/WarMenu.h"

#include "client/src/core/ServiceCalls.h"

int WarMenu::pendingBanner = -1;
