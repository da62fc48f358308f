#include "client/src/ui/interface.h"

InterfaceManager* g_interfaceManager = nullptr;

InterfaceManager* InterfaceManager::Instance() { return g_interfaceManager; }

void InterfaceManager::Destroy() {
  delete g_interfaceManager;
  g_interfaceManager = nullptr;
}
