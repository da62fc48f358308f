#include "client/src/net/GameMenu.h"

#include "client/src/core/ServiceCalls.h"

void GameMenu::Toggle() { RecordServiceCall("GameMenu::Toggle"); }
void SafeLockMenu::Toggle() { RecordServiceCall("SafeLockMenu::Toggle"); }
