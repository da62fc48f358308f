#include "client/src/windows/autoplay/AutoFight.h"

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
