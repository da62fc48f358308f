// Map objects as the start-up, the script states and the line change see
// them. Only what those callers need exists so far.
#pragma once

class ScriptState;

struct MapObj_NPC {
  // Registers the NPC class and runs "data\lua_script\npcscript.ini"'s
  // scripts in a new script state. Nothing is registered yet.
  static void RegisterScripts(ScriptState* state);
  static void UnregisterScripts(ScriptState* state);
};
