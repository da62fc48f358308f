// The classes Form and Component as scripts see them, their script lists
// ("data\lua_script\formscript.ini", "data\lua_script\componentscript.ini")
// and the script modules of a new state.
#pragma once

class ScriptState;
struct lua_State;
class LuaClassBinding;

void RegisterScriptModules(ScriptState* state);
void RegisterFormClass(ScriptState* state);
void RegisterComponentClass(ScriptState* state);
// Runs the files "file0", "file1", ... of every section of a script list
// and keeps the functions its two event keys name, under the section's name.
void ReadScriptList(ScriptState* state, LuaClassBinding* binding, const char* listFile, const char* event0,
                    const char* event1);
// The classes MapObj_NPC and Map.
void RegisterMapLuaClass(ScriptState* state);
void UnregisterMapLuaClass(ScriptState* state);
// The current map as the Lua object of class Map (nil without one).
void PushCurrentMap(lua_State* L);

// CommonModule.EnterGame: the character selection enters the game (set by
// the login screen, which the scripts cannot reach directly).
extern void (*g_scriptEnterGame)();
