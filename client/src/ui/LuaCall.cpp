/*
 * Calls script functions from C++ by pushing the function, then its arguments, and running them
 * through the state's ProtectedCall. A missing state, script or function yields kNotFunction,
 * which callers can tell apart from a handler that ran and failed.
 */
#include "client/src/ui/LuaCall.h"

#include <lua.hpp>

#include "client/src/ui/CScript.h"
#include "client/src/ui/ScriptState.h"

namespace {
void PushArgs(lua_State* L, const LuaArg* args, int count) {
  for (int i = 0; i < count; ++i) {
    if (args[i].isText)
      lua_pushstring(L, args[i].text);
    else
      lua_pushnumber(L, args[i].number);
  }
}

}  // namespace

LuaCallResult CallGlobalLuaFunction(const char* name, int argument) {
  if (!g_scriptStateManager || !name) return LuaCallResult::kNotFunction;
  ScriptState* state = g_scriptStateManager->CurrentState();
  if (!state) return LuaCallResult::kNotFunction;
  lua_State* L = state->lua();
  lua_getglobal(L, name);
  if (!lua_isfunction(L, -1)) {
    lua_pop(L, 1);
    return LuaCallResult::kNotFunction;
  }
  lua_pushnumber(L, argument);
  return state->ProtectedCall(1) ? LuaCallResult::kDone : LuaCallResult::kFailed;
}

LuaCallResult RaiseScriptEvent(CScript* script, int event, const LuaArg* args, int count) {
  if (!script || !script->binding.PushEvent(event)) return LuaCallResult::kNotFunction;
  lua_State* L = script->binding.state->lua();
  // The script object goes in first as the handler's leading argument, hence count + 1 in the
  // call.
  script->binding.Push();
  PushArgs(L, args, count);
  return script->binding.state->ProtectedCall(count + 1) ? LuaCallResult::kDone : LuaCallResult::kFailed;
}

bool ScriptEventHasHandler(CScript* script, int event) {
  if (!script || !script->binding.PushEvent(event)) return false;
  // PushEvent left the handler on the stack; a mere query has to remove it.
  lua_pop(script->binding.state->lua(), 1);
  return true;
}
