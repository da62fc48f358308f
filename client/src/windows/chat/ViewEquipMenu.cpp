#include "client/src/windows/chat/ViewEquipMenu.h"

#include "client/src/core/ServiceCalls.h"

uint32_t ViewEquipMenu::shownId = 0;
MapObj* ViewEquipMenu::object = nullptr;
int TitleListSelection::selected = -1;
DailyLog* g_privateMessageLog = nullptr;
bool g_privateMessageLogOn = false;

void TitleListSelection::Select(int titleId) {
  selected = titleId;
  RecordServiceCall("TitleListMenu::Select %d", titleId);
}
