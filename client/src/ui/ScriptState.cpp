#include "client/src/ui/ScriptState.h"

ScriptStateManager* g_scriptStateManager = nullptr;

ScriptStateManager::ScriptStateManager() { g_scriptStateManager = this; }
ScriptStateManager::~ScriptStateManager() {
  if (g_scriptStateManager == this) g_scriptStateManager = nullptr;
}
