// The script classes of the map: MapObj_NPC (its events from
// "data\lua_script\npcscript.ini" and the methods that attach effects) and
// Map ("GetNpcByName", "SetBlock").
#include <cstring>
#include <map>

#include <lua.hpp>

#include "client/src/core/PtrArray.h"
#include "client/src/map/map.h"
#include "client/src/map/mapNpc.h"
#include "client/src/player/Character.h"
#include "client/src/ui/ScriptBindings.h"
#include "client/src/ui/ScriptState.h"

namespace {

constexpr const char* kNpcType = "MapObj_NPC";
constexpr const char* kMapType = "Map";

Map* ScriptMap() { return g_character ? g_character->map : nullptr; }

// The NPC a method was called on, when it still stands on the current map.
MapObj_NPC* CheckNpc(lua_State* L) {
  // The script's address is only compared with the objects on the map, not followed. A script that
  // kept an NPC which has since left therefore gets null here, and the kind test comes before the
  // cast.
  void* p = CheckScriptObject(L);
  Map* map = ScriptMap();
  if (!map || !map->m_objects) return nullptr;
  for (int i = 0; i < map->m_objects->count; ++i) {
    MapObj* o = static_cast<MapObj*>(map->m_objects->items[i]);
    if (o == p && o->m_kind == 16) return static_cast<MapObj_NPC*>(o);
  }
  return nullptr;
}

// Scripts hold effects by handle, never by address.
std::map<int, MapObj*> g_miscHandles;
int g_nextMiscHandle = 0;

int NpcCreateMiscInList(lua_State* L) {
  MapObj_NPC* npc = CheckNpc(L);
  if (lua_type(L, 2) != LUA_TSTRING) return luaL_argerror(L, 2, "string expected");
  MapObj* effect = npc ? npc->CreateMisc(lua_tostring(L, 2)) : nullptr;
  int handle = 0;
  if (effect) {
    // The first effect gets handle 1, the next 2. Handle 0 stays free to tell the script that the
    // NPC is gone or that no effect was made.
    if (++g_nextMiscHandle <= 0) g_nextMiscHandle = 1;
    handle = g_nextMiscHandle;
    g_miscHandles[handle] = effect;
  }
  lua_pushnumber(L, handle);
  return 1;
}

int NpcDeleteMiscInList(lua_State* L) {
  MapObj_NPC* npc = CheckNpc(L);
  if (lua_type(L, 2) != LUA_TNUMBER) return luaL_argerror(L, 2, "number expected");
  auto it = g_miscHandles.find(static_cast<int>(lua_tonumber(L, 2)));
  // An unknown handle is ignored, so deleting the same effect twice does nothing the second time.
  if (it == g_miscHandles.end()) return 0;
  if (npc) npc->StopMisc(it->second);  // only an effect the NPC itself carries
  // The handle is forgotten even when the NPC is no longer on the map.
  g_miscHandles.erase(it);
  return 0;
}

void BindNpc(MapObj_NPC* npc) { npc->m_script.Bind(npc, kNpcType, npc->m_name ? npc->m_name : ""); }
void UnbindNpc(MapObj_NPC* npc) { npc->m_script.Unbind(); }
// States come and go with their threads: the NPC's header is made anew
// for the calling thread's state before every call.
bool CallNpcEvent(MapObj_NPC* npc, int index) {
  // An NPC whose header never got a type, or a program without a state manager, has no event to
  // run, and that counts as success. Unbind leaves typeName set, so an NPC bound once still passes
  // this test.
  if (!npc->m_script.typeName || !g_scriptStateManager) return true;
  BindNpc(npc);
  return npc->m_script.CallEvent(index);
}

ScriptBinding g_mapBinding;

Map* CheckMap(lua_State* L) {
  void* p = CheckScriptObject(L);
  Map* map = ScriptMap();
  // Only the current map is accepted; a map object kept from an earlier map gives null.
  return p == map ? map : nullptr;
}

int MapGetNpcByName(lua_State* L) {
  Map* map = CheckMap(L);
  if (lua_type(L, 2) != LUA_TSTRING) return luaL_argerror(L, 2, "string expected");
  MapObj_NPC* npc = map ? map->GetNpcByName(lua_tostring(L, 2)) : nullptr;
  if (!npc) {
    lua_pushnil(L);
    return 1;
  }
  // Push writes to the stack of the state in the header, so the header is first tied to the
  // calling thread's state. That stack has to be L for the return count of 1 to fit.
  BindNpc(npc);
  npc->m_script.Push();
  return 1;
}

int MapSetBlock(lua_State* L) {
  Map* map = CheckMap(L);
  // Both type tests come before the map test, so a wrong call raises the same error with or
  // without a map.
  if (lua_type(L, 2) != LUA_TBOOLEAN) return luaL_argerror(L, 2, "boolean expected");
  if (lua_type(L, 3) != LUA_TSTRING) return luaL_argerror(L, 3, "string expected");
  if (map) map->SetBlock(lua_toboolean(L, 2) != 0, lua_tostring(L, 3));
  return 0;
}

}  // namespace

void MapObj_NPC::RegisterScripts(ScriptState* state) {
  ScriptHooks& hooks = Hooks();
  hooks.bind = BindNpc;
  hooks.unbind = UnbindNpc;
  hooks.callEvent = CallNpcEvent;
  // The binding has to exist before the list is read, because ReadScriptList stores the event
  // functions in it. Here init_event becomes index 0 and invalidate_event index 1.
  LuaClassBinding* b = state->AddBinding(kNpcType);
  b->AddMethod("CreateMiscInList", NpcCreateMiscInList);
  b->AddMethod("DeleteMiscInList", NpcDeleteMiscInList);
  ReadScriptList(state, b, "data\\lua_script\\npcscript.ini", "init_event", "invalidate_event");
}

void MapObj_NPC::UnregisterScripts(ScriptState* state) { state->RemoveBinding(kNpcType); }

void RegisterMapLuaClass(ScriptState* state) {
  LuaClassBinding* b = state->AddBinding(kMapType);
  b->AddMethod("GetNpcByName", MapGetNpcByName);
  b->AddMethod("SetBlock", MapSetBlock);
}

void UnregisterMapLuaClass(ScriptState* state) { state->RemoveBinding(kMapType); }

void PushCurrentMap(lua_State* L) {
  Map* map = ScriptMap();
  if (!map) {
    lua_pushnil(L);
    return;
  }
  // One header serves whichever map is current, so it is bound again on each push; the map or the
  // calling thread may have changed since the last one.
  g_mapBinding.Bind(map, kMapType, nullptr);
  g_mapBinding.Push();
}
