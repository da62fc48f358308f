#include "client/src/windows/autoplay/AutoFight.h"

#include "client/src/core/ServiceCalls.h"

bool AutoFight::running = false;

void AutoFight::Start(int flag) { RecordServiceCall("AutoFight::Start %d", flag); }
void AutoFight::Stop() {
  RecordServiceCall("AutoFight::Stop");
  running = false;
}
void ActionMode::TogglePage() { RecordServiceCall("ActionMode::TogglePage"); }
void ActionMode::ShowPage(int page) { RecordServiceCall("ActionMode::ShowPage %d", page); }
