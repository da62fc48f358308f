// The classes Form and Component as scripts see them, their script lists
// ("data\lua_script\formscript.ini", "data\lua_script\componentscript.ini")
// and the script modules of a new state.
#pragma once

class ScriptState;

void RegisterScriptModules(ScriptState* state);
void RegisterFormClass(ScriptState* state);
void RegisterComponentClass(ScriptState* state);
