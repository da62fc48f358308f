/*
 * Delivers numbered events to listeners, some of which call a global Lua function by name. A Lua
 * listener sits in two lists under its event: lua_ for ownership and lookup by name, and fire_ for
 * the calls. Fire reads fire_ alone, so adding and removing must change both. A list is made by
 * the first add and freed with the last removal, so an event without listeners has no map entry.
 */
#include "client/src/ui/GameEventBus.h"

#include "client/src/core/PtrArray.h"
#include "client/src/core/debug_def.h"
#include "client/src/ui/LuaCall.h"

void LuaEventListener::DoLuaFunction(int argument) {
  if (name_.empty()) return;
  if (CallGlobalLuaFunction(name_.c_str(), argument) == LuaCallResult::kFailed)
    ErrorLogPrintf("DoLuaFunction Exception! Function Name: %s\n", name_.c_str());
}

GameEventBus::~GameEventBus() {
  // lua_ owns its listeners, so they are deleted here. fire_ holds the same pointers beside plain
  // listeners the bus does not own, so just its arrays are freed.
  for (auto& [event, list] : lua_) {
    for (int i = 0; i < list->count; ++i) delete static_cast<LuaEventListener*>(list->items[i]);
    PtrArray::Free(list);
  }
  for (auto& [event, list] : fire_) PtrArray::Free(list);
  if (retired_)
    for (int i = 0; i < retired_->count; ++i) delete static_cast<LuaEventListener*>(retired_->items[i]);
  PtrArray::Free(retired_);
}

void GameEventBus::Fire(uint16_t event, int argument) {
  auto it = fire_.find(event);
  if (it == fire_.end()) return;
  // A listener may add or remove listeners while it runs: call a copy of the
  // list, skipping entries that have left the live list meanwhile, and keep
  // removed Lua listeners alive until the outermost call ends.
  PtrArray* snapshot = PtrArray::Create();
  for (int i = 0; i < it->second->count; ++i) PtrArray::Add(snapshot, it->second->items[i]);
  ++firing_;
  for (int i = snapshot->count - 1; i >= 0; --i) {
    auto live = fire_.find(event);
    if (live == fire_.end()) break;
    if (PtrArray::IndexOf(live->second, snapshot->items[i]) < 0) continue;
    static_cast<GameEventListener*>(snapshot->items[i])->OnEvent(argument);
  }
  PtrArray::Free(snapshot);
  // When a handler fires another event, firing_ goes 1, 2, 1, 0. Deleting at 1 could free a
  // listener whose OnEvent is still running further up the stack.
  if (--firing_ == 0 && retired_) {
    for (int i = 0; i < retired_->count; ++i) delete static_cast<LuaEventListener*>(retired_->items[i]);
    PtrArray::Clear(retired_);
  }
}

bool GameEventBus::AddListener(uint16_t event, GameEventListener* listener) {
  PtrArray*& list = fire_[event];
  if (!list) list = PtrArray::Create();
  PtrArray::Add(list, listener);
  return true;
}

bool GameEventBus::RemoveListener(uint16_t event, GameEventListener* listener) {
  auto it = fire_.find(event);
  if (it == fire_.end()) return false;
  PtrArray* list = it->second;
  // Searches from the end, so a listener added twice loses its latest entry and keeps the earlier
  // one.
  for (int i = list->count - 1; i >= 0; --i) {
    if (list->items[i] != listener) continue;
    PtrArray::RemoveAt(list, i);
    if (list->count == 0) {
      PtrArray::Free(list);
      fire_.erase(it);
    }
    return true;
  }
  return false;
}

bool GameEventBus::AddLuaListener(uint16_t event, const char* name) {
  if (!name) return false;
  PtrArray*& list = lua_[event];
  if (!list) list = PtrArray::Create();
  for (int i = 0; i < list->count; ++i)
    if (static_cast<LuaEventListener*>(list->items[i])->name() == name) return false;
  auto* listener = new LuaEventListener(name);
  PtrArray::Add(list, listener);
  AddListener(event, listener);
  return true;
}

bool GameEventBus::RemoveLuaListener(uint16_t event, const char* name) {
  if (!name) return false;
  auto it = lua_.find(event);
  if (it == lua_.end()) return false;
  PtrArray* list = it->second;
  for (int i = 0; i < list->count; ++i) {
    auto* listener = static_cast<LuaEventListener*>(list->items[i]);
    if (listener->name() != name) continue;
    PtrArray::RemoveAt(list, i);
    RemoveListener(event, listener);
    // While a Fire runs, its snapshot may still hold this pointer, so the listener is parked in
    // retired_ instead of being deleted.
    if (firing_) {
      if (!retired_) retired_ = PtrArray::Create();
      PtrArray::Add(retired_, listener);
    } else {
      delete listener;
    }
    if (list->count == 0) {
      PtrArray::Free(list);
      lua_.erase(it);
    }
    return true;
  }
  return false;
}
