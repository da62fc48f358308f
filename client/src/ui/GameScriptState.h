// The client's script states: besides the toolkit's classes, every state
// gets the six script modules (first) and the classes of the script object
// and the cut-scenes.
#pragma once
#include <string>

#include "client/src/ui/ScriptState.h"

class GameScriptState : public ScriptState {
 public:
  void Register() override;
  void Unregister() override;
};

class GameScriptStateManager : public ScriptStateManager {
 public:
  ScriptState* CreateState() override { return new GameScriptState(); }
};

// The modules EventFlagModule, CommonModule, InterfaceModule,
// CharacterModule, GameModule and SprCartoonStageModule.
void RegisterLuaModules(ScriptState* state);

// The sheet and frame of an item icon number: "itemlist.spr" up to 499,
// then "itemlist<n / 500 + 1>.spr" with frame n mod 500.
void ItemIconSheet(int icon, std::string* sheet, int* frame);
// The byte offset of the first single-byte character equal to c, stepping
// over double-byte characters whole; -1 when absent.
int SplitWString(const char* text, char c);
