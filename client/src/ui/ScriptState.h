// Per-thread Lua states, the class bindings inside them and the header that
// ties a record to its class binding. A small object layer of our own over
// the Lua C API (the Lua 5.1 language through LuaJIT).
//
// Each bound class has two global tables in every state: "MetaClass_<type>"
// (its methods; "__index" is the table itself, so it serves as the metatable
// of the class's objects) and "FuncClass_<type>" (one sub-table per script
// key, holding event functions by small integer index). Every call into Lua
// is a protected call that reports success as a boolean.
#pragma once
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

struct lua_State;
class ScriptState;

uint32_t CurrentScriptThreadId();

class LuaClassBinding {
 public:
  LuaClassBinding(lua_State* L, const char* typeName);
  ~LuaClassBinding();
  lua_State* state() const { return L_; }
  const std::string& typeName() const { return typeName_; }
  // Pushes the method table / the event table.
  void PushMethods() const;
  void PushEvents() const;
  // Adds a C function to the method table.
  void AddMethod(const char* name, int (*fn)(lua_State*));
  // Stores the global function `functionName` at `index` of the entry `key`;
  // nothing when that global is not a function.
  void StoreEvent(const char* key, int index, const char* functionName);

 private:
  lua_State* L_;
  std::string typeName_;
  int methodsRef_;
  int eventsRef_;
};

// The header of every record that scripts can address.
struct ScriptBinding {
  LuaClassBinding* classBinding = nullptr;
  void* owner = nullptr;
  uint32_t threadId = 0;
  ScriptState* state = nullptr;
  int numericKey = 0;
  char* textKey = nullptr;  // owned
  const char* typeName = nullptr;

  // Sets the header for this thread's state.
  void Bind(void* record, const char* type, const char* key);
  void Unbind();
  // Looks the state and class binding up again when called from another thread.
  void Refresh();
  // Pushes the record as a userdata with the class's method table (nil without binding).
  void Push();
  bool HasEvent(int index);
  // Protected calls of the event function at `index`: with the record, with
  // the record twice (clicks), with the record twice and two numbers (draws).
  bool CallEvent(int index);
  bool CallEvent2(int index);
  bool CallEvent2Numbers(int index, int a, int b);
  // Pushes the event function; false (nothing pushed) when there is none.
  bool PushEvent(int index);
};

class ScriptState {
 public:
  ScriptState();
  virtual ~ScriptState();
  virtual void Register();
  virtual void Unregister();

  lua_State* lua() const { return L_; }
  // A new table stored in the global table under `name` (left on no stack).
  void GetModule(const char* name);
  LuaClassBinding* GetBinding(const char* typeName) const;
  LuaClassBinding* GetFormBinding() const { return GetBinding("Form"); }
  LuaClassBinding* GetComponentBinding() const { return GetBinding("Component"); }
  LuaClassBinding* AddBinding(const char* typeName);
  void RemoveBinding(const char* typeName);
  // Runs a chunk; false (and the error text in *error) when it does not load or run.
  bool RunChunk(const char* bytes, size_t length, const char* name, std::string* error = nullptr);
  // Reads a file through the search paths and the packs and runs it.
  bool RunFile(const char* fileName);
  // A protected call of the function under the stack's top arguments: the
  // function and `args` values are popped; false on a Lua error.
  bool ProtectedCall(int args);

 private:
  lua_State* L_;
  std::map<std::string, LuaClassBinding*> bindings_;
};

class ScriptStateManager {
 public:
  ScriptStateManager();  // publishes itself in g_scriptStateManager
  virtual ~ScriptStateManager();
  virtual ScriptState* CreateState();
  ScriptState* GetState(uint32_t threadId);
  ScriptState* CurrentState() { return GetState(CurrentScriptThreadId()); }

 private:
  std::mutex lock_;
  std::map<uint32_t, ScriptState*> states_;
};
extern ScriptStateManager* g_scriptStateManager;

// Finds the record of a method call from argument 1: a userdata, or a table
// whose "__object" field is one. Raises the Lua error otherwise.
void* CheckScriptObject(lua_State* L);
