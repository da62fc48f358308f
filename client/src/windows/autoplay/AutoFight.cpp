#include "client/src/windows/autoplay/AutoFight.h"

#include "client/src/core/ServiceCalls.h"

namespace {
AutoFight* g_autoFight = nullptr;
}

AutoFight* AutoFight::Instance() {
  if (!g_autoFight) g_autoFight = new AutoFight();
  return g_autoFight;
}

void AutoFight::Free() {
  delete g_autoFight;
  g_autoFight = nullptr;
}

void AutoFight::Start(int flag) { RecordServiceCall("AutoFight::Start %d", flag); }
void AutoFight::Stop() {
  RecordServiceCall("AutoFight::Stop");
  Instance()->running = false;
}
void ActionMode::TogglePage() { RecordServiceCall("ActionMode::TogglePage"); }
void ActionMode::ShowPage(int page) { RecordServiceCall("ActionMode::ShowPage %d", page); }
void AutoFight::SetServerLevel(int32_t value) { RecordServiceCall("AutoFight::SetServerLevel %d", value); }
void AutoFight::SetServerAllowed(int32_t value) { RecordServiceCall("AutoFight::SetServerAllowed %d", value); }
void AutoFight::SetServerFlag(int32_t value) { RecordServiceCall("AutoFight::SetServerFlag %d", value); }
void ActionMode::SetRemainingTime(int32_t a, int32_t b) { RecordServiceCall("ActionMode::SetRemainingTime %d,%d", a, b); }
