// The calls into Lua that the game events make: a global function by name
// (game event bus) and the script object's event handlers (script hooks),
// both through the calling thread's state and a protected call.
#pragma once
#include <initializer_list>

class CScript;

struct LuaArg {
  LuaArg(int n) : number(n) {}
  LuaArg(const char* s) : text(s ? s : ""), isText(true) {}
  int number = 0;
  const char* text = nullptr;
  bool isText = false;
};
using LuaArgs = std::initializer_list<LuaArg>;

enum class LuaCallResult { kNotFunction, kDone, kFailed };

// Calls the global of that name with one number when it is a function.
LuaCallResult CallGlobalLuaFunction(const char* name, int argument);
// Calls the handler of the event with the script object and the arguments.
LuaCallResult RaiseScriptEvent(CScript* script, int event, const LuaArg* args, int count);
bool ScriptEventHasHandler(CScript* script, int event);
