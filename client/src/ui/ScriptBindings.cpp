/*
 * Gives scripts methods on forms and components and loads the lists that tie event functions to
 * them. The methods share one shape: take the object from argument 1, check the other arguments,
 * then act only if the object is not null. The register functions first create the class binding,
 * then add its methods, and last read the list file, whose functions go into that same binding.
 */
#include "client/src/ui/ScriptBindings.h"

#include <lua.hpp>

#include <cstdio>

#include "client/src/core/IniFile.h"
#include "client/src/ui/ScriptState.h"
#include "client/src/ui/interface.h"

namespace {
Component* SelfComponent(lua_State* L) { return static_cast<Component*>(CheckScriptObject(L)); }
Form* SelfForm(lua_State* L) { return static_cast<Form*>(CheckScriptObject(L)); }
// A fraction is cut off, so 2.9 becomes 2. A numeric string such as "12" passes as well.
int IntArg(lua_State* L, int i) { return static_cast<int>(luaL_checknumber(L, i)); }

// Strings only: Lua would otherwise take a number for a string.
const char* StrArg(lua_State* L, int i) {
  // The returned pointer belongs to Lua and holds while the argument is on the stack, which covers
  // the method's own call.
  luaL_checktype(L, i, LUA_TSTRING);
  return lua_tostring(L, i);
}

bool Bool(lua_State* L, int i) {
  // Nothing is converted: nil, 0 or a missing argument raises a Lua error.
  luaL_checktype(L, i, LUA_TBOOLEAN);
  return lua_toboolean(L, i) != 0;
}

int ComponentSetCaption(lua_State* L) {
  Component* c = SelfComponent(L);
  const char* text = StrArg(L, 2);
  int align = IntArg(L, 3);
  if (c) c->SetCaption(text, align);
  return 0;
}

int ComponentSetVisible(lua_State* L) {
  Component* c = SelfComponent(L);
  bool flag = Bool(L, 2);
  if (c) c->SetVisible(flag);
  return 0;
}

int ComponentSetCaptionColor(lua_State* L) {
  Component* c = SelfComponent(L);
  int r = IntArg(L, 2), g = IntArg(L, 3), b = IntArg(L, 4);
  if (c) c->SetCaptionColor(r, g, b);
  return 0;
}

int ComponentSetEnable(lua_State* L) {
  Component* c = SelfComponent(L);
  bool flag = Bool(L, 2);
  if (c) c->SetEnable(flag);
  return 0;
}

int FormGetComponent(lua_State* L) {
  Form* f = SelfForm(L);
  const char* name = StrArg(L, 2);
  Component* c = f ? f->GetComponent(name) : nullptr;
  // Each push makes a new userdata, so two lookups of one component give two separate Lua objects
  // for the same address.
  if (c)
    c->binding.Push();
  else
    lua_pushnil(L);
  return 1;
}

int FormOpen(lua_State* L) {
  Form* f = SelfForm(L);
  bool now = Bool(L, 2);
  if (f) f->Open(now);
  return 0;
}

int FormClose(lua_State* L) {
  Form* f = SelfForm(L);
  bool now = Bool(L, 2);
  if (f) f->Close(now);
  return 0;
}

int FormSetPosition(lua_State* L) {
  Form* f = SelfForm(L);
  int x = IntArg(L, 2), y = IntArg(L, 3);
  if (f) f->SetPosition(x, y);
  return 0;
}

// Runs each section's files and stores its event functions.
}  // namespace

void ReadScriptList(ScriptState* state, LuaClassBinding* binding, const char* listFile, const char* event0,
                    const char* event1) {
  IniFile* ini = IniFile::Open(listFile);
  // A missing list is no error; the class then has its methods but no events.
  if (!ini) return;
  for (int i = 0; IniFile::SelectSection(ini, i); ++i) {
    const char* key = ini->sectionName ? ini->sectionName : "";
    // The numbering has to be without gaps: with file0, file1 and file3, reading stops after
    // file1.
    for (int n = 0;; ++n) {
      char fileKey[32];
      snprintf(fileKey, sizeof fileKey, "file%d", n);
      const char* file = IniFile::GetValue(ini, fileKey, nullptr);
      if (!file) break;
      // The result is ignored, so a file that fails does not hold up the rest of the list.
      state->RunFile(file);
    }
    // Comes after the files have run, because StoreEvent looks the name up among the globals they
    // define. It keeps the function itself, so a later section may reuse the name without changing
    // this entry.
    if (const char* fn = IniFile::GetValue(ini, event0, nullptr)) binding->StoreEvent(key, 0, fn);
    if (const char* fn = IniFile::GetValue(ini, event1, nullptr)) binding->StoreEvent(key, 1, fn);
  }
  IniFile::Close(ini);
}

void RegisterScriptModules(ScriptState*) {}

void RegisterFormClass(ScriptState* state) {
  LuaClassBinding* b = state->AddBinding("Form");
  b->AddMethod("GetComponent", FormGetComponent);
  b->AddMethod("Open", FormOpen);
  b->AddMethod("Close", FormClose);
  b->AddMethod("SetPosition", FormSetPosition);
  // open_event is stored as index 0 and close_event as index 1; code that calls form events has to
  // use the same numbers.
  ReadScriptList(state, b, "data\\lua_script\\formscript.ini", "open_event", "close_event");
}

void RegisterComponentClass(ScriptState* state) {
  LuaClassBinding* b = state->AddBinding("Component");
  b->AddMethod("SetCaption", ComponentSetCaption);
  b->AddMethod("SetVisible", ComponentSetVisible);
  b->AddMethod("SetCaptionColor", ComponentSetCaptionColor);
  b->AddMethod("SetEnable", ComponentSetEnable);
  ReadScriptList(state, b, "data\\lua_script\\componentscript.ini", "click_event", "draw_event");
}
