#include "client/src/windows/activities/CheckNPCMenu.h"

int CheckNPCMenu::selectedMap = -1;
