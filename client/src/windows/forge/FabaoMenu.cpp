#include "client/src/windows/forge/FabaoMenu.h"

#include "client/src/core/ServiceCalls.h"

void FabaoMenu::Toggle() { RecordServiceCall("FabaoMenu::Toggle"); }
