/*
 * Both script hooks have empty bodies, so calling them changes nothing.
 */
#include "client/src/map/MapObj.h"

void MapObj_NPC::RegisterScripts(ScriptState*) {}
void MapObj_NPC::UnregisterScripts(ScriptState*) {}
