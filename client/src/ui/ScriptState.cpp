/*
 * Runs the scripts, with one Lua state for each thread that asks. The manager makes a state on a
 * thread's first request and registers the script classes in it; each class keeps a method table
 * and an event table there. A ScriptBinding ties a C++ object to its class: it finds the calling
 * thread's state, pushes the object with the class's methods and calls the event function stored
 * under the object's key. The stack must end at its old height after each call, and much of the
 * code here sees to that.
 */
#include "client/src/ui/ScriptState.h"

#include <lua.hpp>

#include <atomic>
#include <cstring>

#include "client/src/core/FileSystem.h"
#include "client/src/core/PtrArray.h"
#include "client/src/map/mapNpc.h"
#include "client/src/ui/ScriptBindings.h"

ScriptStateManager* g_scriptStateManager = nullptr;

uint32_t CurrentScriptThreadId() {
  static std::atomic<uint32_t> next{1};
  // The first thread to ask gets 1, the next 2. The counter is atomic because several threads may
  // ask at the same moment.
  thread_local uint32_t id = next++;
  return id;
}

// ---- class bindings

LuaClassBinding::LuaClassBinding(lua_State* L, const char* typeName) : L_(L), typeName_(typeName) {
  std::string meta = "MetaClass_" + typeName_, funcs = "FuncClass_" + typeName_;
  // The method table is its own __index, so it can serve as metatable and as the place where
  // methods are found. The registry reference keeps it alive even if a script overwrites the
  // global of the same content.
  lua_newtable(L);
  lua_pushvalue(L, -1);
  lua_setfield(L, -2, "__index");
  lua_pushvalue(L, -1);
  lua_setglobal(L, meta.c_str());
  methodsRef_ = luaL_ref(L, LUA_REGISTRYINDEX);
  // Filled by StoreEvent as events[key][index] = function.
  lua_newtable(L);
  lua_pushvalue(L, -1);
  lua_setglobal(L, funcs.c_str());
  eventsRef_ = luaL_ref(L, LUA_REGISTRYINDEX);
}

LuaClassBinding::~LuaClassBinding() {
  luaL_unref(L_, LUA_REGISTRYINDEX, methodsRef_);
  luaL_unref(L_, LUA_REGISTRYINDEX, eventsRef_);
}

void LuaClassBinding::PushMethods() const { lua_rawgeti(L_, LUA_REGISTRYINDEX, methodsRef_); }
void LuaClassBinding::PushEvents() const { lua_rawgeti(L_, LUA_REGISTRYINDEX, eventsRef_); }

void LuaClassBinding::AddMethod(const char* name, int (*fn)(lua_State*)) {
  PushMethods();
  lua_pushcfunction(L_, fn);
  lua_setfield(L_, -2, name);
  lua_pop(L_, 1);
}

void LuaClassBinding::StoreEvent(const char* key, int index, const char* functionName) {
  lua_getglobal(L_, functionName);
  // A name that is no function in this state is skipped without a message, and the event then
  // counts as not set.
  if (!lua_isfunction(L_, -1)) {
    lua_pop(L_, 1);
    return;
  }
  PushEvents();                // fn, events
  lua_getfield(L_, -1, key);   // fn, events, entry
  // The entry is made once for each key; a second event for the same key goes into the same table
  // under its own index.
  if (!lua_istable(L_, -1)) {
    lua_pop(L_, 1);
    lua_newtable(L_);
    lua_pushvalue(L_, -1);
    lua_setfield(L_, -3, key);
  }
  lua_pushvalue(L_, -3);
  lua_rawseti(L_, -2, index);
  lua_pop(L_, 3);
}

// ---- the header

void ScriptBinding::Bind(void* record, const char* type, const char* key) {
  // Releases the key of an earlier Bind, so binding the same header again and again does not pile
  // up copies.
  Unbind();
  owner = record;
  typeName = type;
  textKey = key ? MemStrDup(key) : nullptr;
  threadId = CurrentScriptThreadId();
  state = g_scriptStateManager ? g_scriptStateManager->GetState(threadId) : nullptr;
  classBinding = state ? state->GetBinding(type) : nullptr;
}

// The owner and typeName stay set, so a later Refresh can find the state and class again. Only the
// text key is lost until the next Bind.
void ScriptBinding::Unbind() {
  MemFree(textKey);
  textKey = nullptr;
  classBinding = nullptr;
  state = nullptr;
}

void ScriptBinding::Refresh() {
  uint32_t now = CurrentScriptThreadId();
  // A state belongs to one thread, so the cached one serves only while the same thread calls. The
  // class is looked up again if it was missing, as it may have been registered since.
  if (now == threadId && state) {
    if (!classBinding) classBinding = state->GetBinding(typeName);
    return;
  }
  threadId = now;
  state = g_scriptStateManager ? g_scriptStateManager->GetState(now) : nullptr;
  classBinding = state && typeName ? state->GetBinding(typeName) : nullptr;
}

void ScriptBinding::Push() {
  Refresh();
  // Without a state nothing is pushed at all; in the other cases exactly one value is, either nil
  // or the object.
  if (!state) return;
  lua_State* L = state->lua();
  if (!classBinding || !owner) {
    lua_pushnil(L);
    return;
  }
  // The userdata holds only the address, so when Lua collects it the C++ object is untouched.
  void** box = static_cast<void**>(lua_newuserdata(L, sizeof(void*)));
  *box = owner;
  classBinding->PushMethods();
  lua_setmetatable(L, -2);
}

bool ScriptBinding::PushEvent(int index) {
  Refresh();
  if (!classBinding) return false;
  lua_State* L = state->lua();
  classBinding->PushEvents();
  // An empty or missing text key falls back to numericKey, so objects without a name can still
  // have events.
  if (textKey && *textKey)
    lua_getfield(L, -1, textKey);
  else
    lua_rawgeti(L, -1, numericKey);
  if (!lua_istable(L, -1)) {
    lua_pop(L, 2);
    return false;
  }
  lua_rawgeti(L, -1, index);
  if (!lua_isfunction(L, -1)) {
    lua_pop(L, 3);
    return false;
  }
  // The stack holds events, entry, function. The function replaces events and the pop removes the
  // entry, so just the function is left for the caller.
  lua_replace(L, -3);
  lua_pop(L, 1);
  return true;
}

bool ScriptBinding::HasEvent(int index) {
  if (!PushEvent(index)) return false;
  lua_pop(state->lua(), 1);
  return true;
}

bool ScriptBinding::CallEvent(int index) {
  // No handler counts as success; false means that the script itself failed. Once PushEvent
  // succeeds there is a state, so Push adds exactly the one argument announced below.
  if (!PushEvent(index)) return true;
  Push();
  return state->ProtectedCall(1);
}

bool ScriptBinding::CallEvent2(int index) {
  if (!PushEvent(index)) return true;
  Push();
  Push();
  return state->ProtectedCall(2);
}

bool ScriptBinding::CallEvent2Numbers(int index, int a, int b) {
  if (!PushEvent(index)) return true;
  Push();
  Push();
  lua_pushnumber(state->lua(), a);
  lua_pushnumber(state->lua(), b);
  // The four arguments are the object twice, then a and b.
  return state->ProtectedCall(4);
}

void* CheckScriptObject(lua_State* L) {
  if (lua_isuserdata(L, 1)) return *static_cast<void**>(lua_touserdata(L, 1));
  if (!lua_istable(L, 1)) {
    luaL_error(L, "must be userdata or a table with a userdata member called __object");
    return nullptr;
  }
  lua_getfield(L, 1, "__object");
  if (!lua_isuserdata(L, -1)) {
    luaL_error(L, "The table does not have a userdata member called __object.");
    return nullptr;
  }
  void* p = *static_cast<void**>(lua_touserdata(L, -1));
  // The fetched value must go: with only one argument passed it would lie at index 2, and the
  // caller would take it for the script's second argument.
  lua_pop(L, 1);
  return p;
}

// ---- states

namespace {
// Scripts come from downloaded packs: no file access, no process control, no
// loading of native code. Base without its file loaders, string, table, math.
void OpenSafeLibraries(lua_State* L) {
  static const luaL_Reg libs[] = {
      {"", luaopen_base}, {LUA_TABLIBNAME, luaopen_table}, {LUA_STRLIBNAME, luaopen_string}, {LUA_MATHLIBNAME, luaopen_math}};
  for (const luaL_Reg& lib : libs) {
    lua_pushcfunction(L, lib.func);
    lua_pushstring(L, lib.name);
    lua_call(L, 1, 0);
  }
  // Setting nil also works for names that are not there, such as require, whose library is not
  // opened.
  for (const char* name : {"dofile", "loadfile", "require", "module", "newproxy", "gcinfo"}) {
    lua_pushnil(L);
    lua_setglobal(L, name);
  }
  // string.dump hands out byte code, which load() would then run unchecked.
  lua_getglobal(L, "string");
  lua_pushnil(L);
  lua_setfield(L, -2, "dump");
  lua_pop(L, 1);
}

// Byte code can break the interpreter's safety; only source text is run.
bool IsSourceText(const char* bytes, size_t length) { return !(length > 0 && bytes[0] == 0x1B); }

// Stands in for loadstring and answers like it: the compiled function, or nil and a message.
// Without a second argument the text itself is the chunk name.
int SafeLoadString(lua_State* L) {
  size_t n = 0;
  const char* s = luaL_checklstring(L, 1, &n);
  const char* name = luaL_optstring(L, 2, s);
  if (!IsSourceText(s, n)) {
    lua_pushnil(L);
    lua_pushstring(L, "binary chunks are not accepted");
    return 2;
  }
  if (luaL_loadbuffer(L, s, n, name) != 0) {
    lua_pushnil(L);
    // The error message is already on the stack, so nil is moved below it to give the order nil,
    // message.
    lua_insert(L, -2);
    return 2;
  }
  return 1;
}
}  // namespace

ScriptState::ScriptState() : L_(luaL_newstate()) {
  OpenSafeLibraries(L_);
  // Must follow OpenSafeLibraries, since opening the base library would put the stock loadstring
  // back.
  lua_pushcfunction(L_, SafeLoadString);
  lua_setglobal(L_, "loadstring");
  lua_pushnil(L_);
  lua_setglobal(L_, "load");
}

ScriptState::~ScriptState() {
  // The bindings go before lua_close, because their destructors still release references in this
  // state.
  for (auto& [name, b] : bindings_) delete b;
  bindings_.clear();
  lua_close(L_);
}

void ScriptState::Register() {
  RegisterScriptModules(this);
  RegisterFormClass(this);
  RegisterComponentClass(this);
  MapObj_NPC::RegisterScripts(this);
  RegisterMapLuaClass(this);
}

void ScriptState::Unregister() {
  // RemoveBinding skips names that are not registered, so the two calls after the loop, which name
  // classes already removed, do no harm.
  for (const char* name : {"Form", "Component", "CScript", "MapObj_NPC", "Map", "CSprCartoonActor", "CSprCartoonStage"})
    RemoveBinding(name);
  MapObj_NPC::UnregisterScripts(this);
  UnregisterMapLuaClass(this);
}

void ScriptState::GetModule(const char* name) {
  // Each call puts a new empty table under the name, so what was stored there before is lost.
  lua_newtable(L_);
  lua_setglobal(L_, name);
}

LuaClassBinding* ScriptState::GetBinding(const char* typeName) const {
  if (!typeName) return nullptr;
  auto it = bindings_.find(typeName);
  return it == bindings_.end() ? nullptr : it->second;
}

LuaClassBinding* ScriptState::AddBinding(const char* typeName) {
  // Registering a name again deletes its old binding, and pointers to that binding are invalid
  // from then on.
  RemoveBinding(typeName);
  auto* b = new LuaClassBinding(L_, typeName);
  bindings_[typeName] = b;
  return b;
}

void ScriptState::RemoveBinding(const char* typeName) {
  auto it = bindings_.find(typeName);
  if (it == bindings_.end()) return;
  delete it->second;
  bindings_.erase(it);
}

bool ScriptState::ProtectedCall(int args) {
  // The height below the function: with 2 arguments and a top of 10, the function is at 8 and base
  // is 7. Going back to it removes the result or the error message alike.
  int base = lua_gettop(L_) - args - 1;
  if (lua_pcall(L_, args, 1, 0) != 0) {
    lua_settop(L_, base);
    return false;
  }
  lua_settop(L_, base);
  return true;
}

bool ScriptState::RunChunk(const char* bytes, size_t length, const char* name, std::string* error) {
  if (!IsSourceText(bytes, length)) {
    if (error) *error = "binary chunks are not accepted";
    return false;
  }
  int base = lua_gettop(L_);
  // Either failure leaves its error value on top, so one branch handles both. An error value that
  // is neither string nor number, such as a table, gives an empty text.
  if (luaL_loadbuffer(L_, bytes, length, name) != 0 || lua_pcall(L_, 0, 0, 0) != 0) {
    if (error) {
      const char* e = lua_tostring(L_, -1);
      *error = e ? e : "";
    }
    lua_settop(L_, base);
    return false;
  }
  lua_settop(L_, base);
  return true;
}

bool ScriptState::RunFile(const char* fileName) {
  size_t length = 0;
  uint8_t* data = ReadWholeFile(fileName, &length, false);
  if (!data) return false;
  bool ok = RunChunk(reinterpret_cast<const char*>(data), length, fileName);
  FreeFileData(data);
  return ok;
}

// ---- the manager

ScriptStateManager::ScriptStateManager() { g_scriptStateManager = this; }

ScriptStateManager::~ScriptStateManager() {
  for (auto& [id, s] : states_) {
    s->Unregister();
    delete s;
  }
  states_.clear();
  if (g_scriptStateManager == this) g_scriptStateManager = nullptr;
}

ScriptState* ScriptStateManager::CreateState() { return new ScriptState(); }

ScriptState* ScriptStateManager::GetState(uint32_t threadId) {
  {
    // Held for the lookup only. The mutex is not recursive, and the scripts run by Register below
    // can come back into this function on the same thread.
    std::lock_guard<std::mutex> guard(lock_);
    auto it = states_.find(threadId);
    if (it != states_.end()) return it->second;
  }
  ScriptState* s = CreateState();
  {
    std::lock_guard<std::mutex> guard(lock_);
    states_[threadId] = s;
  }
  // Runs after the state is in the map, so a script that needs this thread's state while loading
  // finds this one instead of making a second.
  s->Register();
  return s;
}
