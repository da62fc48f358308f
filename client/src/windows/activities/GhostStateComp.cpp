#include "client/src/windows/activities/GhostStateComp.h"

#include "client/src/core/ServiceCalls.h"

namespace {
uint16_t g_shown = 0;
}

void GhostStateComp::Create(uint16_t stateId) {
  g_shown = stateId;
  RecordServiceCall("GhostStateComp::Create %u", stateId);
}

void GhostStateComp::Destroy(uint16_t stateId) {
  if (g_shown == stateId) g_shown = 0;
  RecordServiceCall("GhostStateComp::Destroy %u", stateId);
}

uint16_t GhostStateComp::Shown() { return g_shown; }
