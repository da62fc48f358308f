// The per-thread Lua states and their manager.
#pragma once

class ScriptStateManager {
 public:
  ScriptStateManager();  // publishes itself in g_scriptStateManager
  ~ScriptStateManager();
};
extern ScriptStateManager* g_scriptStateManager;
