/*
 * Records the call by name; no window is opened here.
 */
#include "client/src/windows/activities/ZhaohuiOpen.h"

#include "client/src/core/ServiceCalls.h"

void ZhaohuiMenu::Open() { RecordServiceCall("ZhaohuiMenu::Open"); }
