// The script object that raises the 27 game events to Lua. Which global
// function handles which event is read from "data\lua_script\script.ini"
// when a thread's Lua state registers its classes. Every operation returns
// 0 when its event has no handler, otherwise non-zero (also after a script
// error, which only writes the event's line to the error log).
#pragma once
#include <cstdint>

#include "client/src/ui/ScriptState.h"

class Item;

enum ScriptEvent : int {
  kEvInitGame = 0,
  kEvJoinMap,
  kEvAddItem,
  kEvDelItem,
  kEvAddSkill,
  kEvAcceptQuest,
  kEvCompleteQuest,
  kEvLevelUp,
  kEvItemUpSuc,
  kEvItemUpFail,
  kEvMohuaSuc,
  kEvMohuaFail,
  kEvSlaveExtendSuc,
  kEvSlaveExtendFail,
  kEvSlaveLvlUpSuc,
  kEvSlaveLvlUpFail,
  kEvRevMapValue,
  kEvShowNpcFigure,
  kEvCloseNpcFigure,
  kEvFirstEnterGame,
  kEvCloseTipMenu,
  kEvHourMeterTimeup,
  kEvHourMeterStep,
  kEvClickQuestLinkText,
  kEvMapZoneChanged,
  kEvDbClickItem,
  kEvClickButton,
  kScriptEventCount,
};
// The "script.ini" key of each event.
extern const char* const kScriptEventKeys[kScriptEventCount];

class CScript {
 public:
  // The one object, made on first use (login and game stage starts).
  static CScript* Instance();
  // The object when it exists; callers skip their event otherwise.
  static CScript* Current();
  static void Destroy();

  // Nothing to reset: the handlers are fixed when a state registers.
  void Reset() {}
  bool HasEvent(int event);

  int OnJoinGame();
  int OnJoinMap();
  int OnAddItem(int itemId);
  int OnDelItem(int itemId);
  int OnAddSkill(int skillId);
  int OnAcceptQuest(int questId, uint8_t value);
  int OnCompleteQuest(int questId);
  int OnLevelUp(int level);
  int OnItemUpSuc();
  int OnItemUpFail();
  int OnMohuaSuc();
  int OnMohuaFail();
  int OnSlaveExtendSuc();
  int OnSlaveExtendFail();
  int OnSlaveLvlUpSuc();
  int OnSlaveLvlUpFail();
  int OnRevMapValue(const char* key, const char* value);
  int OnShowNpcFigure(int npcType, uint8_t dialogType);
  int OnCloseDialog();
  // False without a handler, true otherwise (also after a script error).
  bool OnFirstEnterGame();
  int OnCloseTipMenu(int tip);
  int OnHourMeterTimeup(const char* name);
  int OnHourMeterStep(const char* name, int remainingSeconds);
  int OnClickQuestLinkText(const char* text);
  int OnMapZoneChanged(int mapId, int zone);
  int OnDBCLICK_ITEM(int itemId);
  int OnClick_Button(int button);

  // What a used bag item becomes before the ordinary use request: the
  // engraving mode, a forging window, the mail window, the shout window.
  // True when it took the item (the use request is then not sent).
  bool HandleItemDoubleClick(Item* item);

  // The script-binding header: class "CScript", numeric key 0.
  ScriptBinding binding;

 private:
  CScript();
  ~CScript();
};

// The class "CScript" in a new state, with the handlers "script.ini" names.
void RegisterCScript(ScriptState* state);
void UnregisterCScript(ScriptState* state);
