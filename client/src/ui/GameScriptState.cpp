/*
 * Wraps the base class's registration with this client's own modules and classes; unregistering is
 * left to the base.
 */
#include "client/src/ui/GameScriptState.h"

#include "client/src/ui/CScript.h"
#include "client/src/ui/SprCartoon.h"

void GameScriptState::Register() {
  RegisterLuaModules(this);
  ScriptState::Register();
  RegisterCScript(this);
  RegisterCartoonClasses(this);
}

void GameScriptState::Unregister() { ScriptState::Unregister(); }
