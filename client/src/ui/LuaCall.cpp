#include "client/src/ui/LuaCall.h"

LuaCallResult CallGlobalLuaFunction(const char*, int) { return LuaCallResult::kNotFunction; }
LuaCallResult RaiseScriptEvent(CScript*, int, const LuaArg*, int) { return LuaCallResult::kNotFunction; }
bool ScriptEventHasHandler(CScript*, int) { return false; }
