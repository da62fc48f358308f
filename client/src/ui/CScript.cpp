/*
 * Connects game events to Lua handlers and decides what a double-clicked bag item turns into.
 * RegisterCScript runs the script files named in the ini file and stores the handler functions in
 * the class's events table, under key 0 and then the event number. The On methods pass their
 * arguments through Raise to RaiseScriptEvent and reduce the outcome to zero or one.
 * HandleItemDoubleClick calls no script: it works from the item, the use mode kept between clicks,
 * and the configuration tables.
 */
#include "client/src/ui/CScript.h"

#include <lua.hpp>

#include <cstdio>
#include <cstring>

#include "client/src/core/IniFile.h"
#include "client/src/core/debug_def.h"
#include "client/src/data/ItemConfig.h"
#include "client/src/player/Character.h"
#include "client/src/player/CharacterPayload.h"
#include "client/src/player/ClientItemBase.h"
#include "client/src/player/ForgeTabs.h"
#include "client/src/player/ItemList.h"
#include "client/src/player/ItemTemplate.h"
#include "client/src/player/ItemUseMode.h"
#include "client/src/ui/LuaCall.h"
#include "client/src/windows/activities/ActivityMenus.h"
#include "client/src/windows/chat/ChatWindows.h"
#include "client/src/windows/pets/SlaveMenu.h"
#include "client/src/windows/social/SocialWindows.h"

// The order must match ScriptEvent, because RegisterCScript uses one number both as the index here
// and as the handler's slot. For example, kEvCloseTipMenu is 20, and element 20 is
// "close_tip_menu". Inserting an event in only one of the two lists would shift the later handlers
// to the wrong events.
const char* const kScriptEventKeys[kScriptEventCount] = {
    "init_game_event",       "join_map_event",        "add_item_event",         "del_item_event",
    "add_skill_event",       "accept_quest_event",    "complete_quest_event",   "level_up_event",
    "itemup_suc_event",      "itemup_fail_event",     "mohua_suc_event",        "mohua_fail_event",
    "slaveextend_suc_event", "slaveextend_fail_event", "slavelvlup_suc_event",  "slavelvlup_fail_event",
    "receive_mapvalue_event", "show_npcfigure_event", "close_npcfigure_event",  "first_enter_game_event",
    "close_tip_menu",        "hourmetertimesup_event", "hourmeterstep_event",   "clickquestlinktext_event",
    "mapzonechanged_event",  "dbclickitem_event",     "clickbutton_event",
};

namespace {
// Null until the first Instance and again after Destroy, which is why callers of Current have to
// check.
CScript* g_script = nullptr;

// Raises an event; 0 without a handler, 1 when it ran, -1 when it failed.
int Raise(CScript* script, int event, std::initializer_list<LuaArg> args) {
  // The argument array outlives this call, so its pointer and length can be handed on without a
  // copy.
  switch (RaiseScriptEvent(script, event, args.begin(), static_cast<int>(args.size()))) {
    case LuaCallResult::kNotFunction: return 0;
    case LuaCallResult::kDone: return 1;
    case LuaCallResult::kFailed: return -1;
  }
  // Reached only by a value outside the three cases, which then counts as no handler.
  return 0;
}

// The usual shape: 0 without a handler, non-zero otherwise, the log line on failure.
#define SCRIPT_EVENT(event, args, ...)        \
  int r = Raise(this, event, args);            \
  if (r < 0) ErrorLogPrintf(__VA_ARGS__);      \
  return r != 0;
}  // namespace

// The binding is tied to this object's address, so it is undone in the destructor before the
// memory goes.
CScript::CScript() { binding.Bind(this, "CScript", nullptr); }
CScript::~CScript() { binding.Unbind(); }

CScript* CScript::Instance() {
  if (!g_script) g_script = new CScript();
  return g_script;
}
CScript* CScript::Current() { return g_script; }
// Does nothing when no object exists. A later Instance makes a new object with a new binding.
void CScript::Destroy() {
  delete g_script;
  g_script = nullptr;
}

bool CScript::HasEvent(int event) { return ScriptEventHasHandler(this, event); }

// The macro supplies the whole body, return included. Raise's 1 and -1 both come out as 1, so a
// caller cannot tell a failed handler from one that ran; only the log shows it.
int CScript::OnJoinGame() { SCRIPT_EVENT(kEvInitGame, {}, "CScript OnJoinGame Exception!\n") }
int CScript::OnJoinMap() { SCRIPT_EVENT(kEvJoinMap, {}, "CScript OnJoinGame Exception!\n") }
int CScript::OnAddItem(int id) {
  SCRIPT_EVENT(kEvAddItem, {LuaArg(id)}, "CScript OnAddItem Exception! ItemID: %d\n", id)
}
int CScript::OnDelItem(int id) {
  SCRIPT_EVENT(kEvDelItem, {LuaArg(id)}, "CScript OnAddItem Exception! ItemID: %d\n", id)
}
int CScript::OnAddSkill(int id) {
  SCRIPT_EVENT(kEvAddSkill, {LuaArg(id)}, "CScript OnAddSkill Exception! SkillID: %d\n", id)
}
int CScript::OnAcceptQuest(int id, uint8_t value) {
  // The parentheses around a two-value list are needed: the preprocessor splits macro arguments at
  // commas inside braces, but not inside parentheses.
  SCRIPT_EVENT(kEvAcceptQuest, (LuaArgs{LuaArg(id), LuaArg(value)}), "CScript OnAcceptQuest Exception! QuestID: %d\n", id)
}
int CScript::OnCompleteQuest(int id) {
  SCRIPT_EVENT(kEvCompleteQuest, {LuaArg(id)}, "CScript OnCompleteQuest Exception! QuestID: %d\n", id)
}
int CScript::OnLevelUp(int level) {
  SCRIPT_EVENT(kEvLevelUp, {LuaArg(level)}, "CScript OnLevelUp Exception! Level: %d\n", level)
}
int CScript::OnItemUpSuc() { SCRIPT_EVENT(kEvItemUpSuc, {}, "CScript OnItemUpSuc Exception!\n") }
int CScript::OnItemUpFail() { SCRIPT_EVENT(kEvItemUpFail, {}, "CScript OnItemUpFail Exception!\n") }
int CScript::OnMohuaSuc() { SCRIPT_EVENT(kEvMohuaSuc, {}, "CScript OnMohuaSuc Exception!\n") }
int CScript::OnMohuaFail() { SCRIPT_EVENT(kEvMohuaFail, {}, "CScript OnMohuaFail Exception!\n") }
int CScript::OnSlaveExtendSuc() { SCRIPT_EVENT(kEvSlaveExtendSuc, {}, "CScript OnSlaveExtendSuc Exception!\n") }
int CScript::OnSlaveExtendFail() { SCRIPT_EVENT(kEvSlaveExtendFail, {}, "CScript OnSlaveExtendFail Exception!\n") }
int CScript::OnSlaveLvlUpSuc() { SCRIPT_EVENT(kEvSlaveLvlUpSuc, {}, "CScript OnSlaveLvlUpSuc Exception!\n") }
int CScript::OnSlaveLvlUpFail() { SCRIPT_EVENT(kEvSlaveLvlUpFail, {}, "CScript OnSlaveLvlUpFail Exception!\n") }
int CScript::OnRevMapValue(const char* key, const char* value) {
  SCRIPT_EVENT(kEvRevMapValue, (LuaArgs{LuaArg(key), LuaArg(value)}), "CScript OnRevMapValue Exception!\n")
}
int CScript::OnShowNpcFigure(int npcType, uint8_t dialogType) {
  SCRIPT_EVENT(kEvShowNpcFigure, (LuaArgs{LuaArg(npcType), LuaArg(dialogType)}),
               "CScript OnShowNpcFigure Exception! NpcType: %d, DialogType: %d\n", npcType, dialogType)
}
int CScript::OnCloseDialog() { SCRIPT_EVENT(kEvCloseNpcFigure, {}, "CScript OnCloseDialog Exception!\n") }
bool CScript::OnFirstEnterGame() {
  SCRIPT_EVENT(kEvFirstEnterGame, {}, "CScript OnFirstEnterGame Exception!\n")
}
int CScript::OnCloseTipMenu(int tip) {
  SCRIPT_EVENT(kEvCloseTipMenu, {LuaArg(tip)}, "CScript OnCloseTipMenu:%d Exception!\n", tip)
}
int CScript::OnHourMeterTimeup(const char* name) {
  SCRIPT_EVENT(kEvHourMeterTimeup, {LuaArg(name)}, "CScript OnHourMeterTimeup:%s Exception!\n", name)
}
int CScript::OnHourMeterStep(const char* name, int remaining) {
  SCRIPT_EVENT(kEvHourMeterStep, (LuaArgs{LuaArg(name), LuaArg(remaining)}), "CScript OnHourMeterStep:%s Exception!\n",
               name)
}
int CScript::OnClickQuestLinkText(const char* text) {
  SCRIPT_EVENT(kEvClickQuestLinkText, {LuaArg(text)}, "CScript OnClickQuestLinkText:%s Exception!\n", text)
}
int CScript::OnMapZoneChanged(int mapId, int zone) {
  SCRIPT_EVENT(kEvMapZoneChanged, (LuaArgs{LuaArg(mapId), LuaArg(zone)}), "CScript OnMapZoneChanged:%d,%d Exception!\n",
               mapId, zone)
}
int CScript::OnDBCLICK_ITEM(int id) {
  SCRIPT_EVENT(kEvDbClickItem, {LuaArg(id)}, "CScript OnDBCLICK_ITEM:%d Exception!\n", id)
}
int CScript::OnClick_Button(int button) {
  SCRIPT_EVENT(kEvClickButton, {LuaArg(button)}, "CScript OnClick_Button:%d Exception!\n", button)
}

namespace {
// Item templates the dispatch knows by number.
constexpr uint32_t kEngravingTool = 1;
constexpr uint32_t kSupportToken = 35415;
}  // namespace

// The order of the tests matters. Engraving mode claims the click whatever the item is, another
// special mode leaves it to the caller, and only normal mode looks at the item's id and type.
// False lets the ordinary use request go ahead.
bool CScript::HandleItemDoubleClick(Item* item) {
  if (!item) return false;
  ItemUseMode* mode = ItemUseMode::GetInstance();
  if (mode->GetMode() == ItemUseMode::kEngrave) {
    // The tool engraves the item; a tool no longer in the bag leaves the
    // mode on until the player clicks the map.
    ItemList* bag = g_character ? g_character->bag : nullptr;
    // The mode keeps the tool's serial, not a pointer, so the tool is looked up again at each
    // click and may be gone by now.
    Item* tool = bag ? bag->FindBySerial(mode->GetChosenItem()) : nullptr;
    if (tool) {
      // The engraved item's serial fills bytes 0 to 3 and the tool's serial bytes 4 to 7.
      uint8_t payload[8];
      PutU32(payload, item->m_serial);
      PutU32(payload + 4, tool->m_serial);
      SendCharacterRequest(73, 99, payload, sizeof payload);
      // Back to normal after one engraving, so the next one needs another double click on a tool.
      mode->Reset();
    }
    return true;
  }
  if (mode->GetMode() != ItemUseMode::kNormal) return false;

  uint32_t id = item->m_templateId;
  // This step does not settle the result: after the item is given to the pet page, the tests below
  // still decide what is returned.
  if (SlaveEquipConfig* pets = SlaveEquipConfig::Instance()) {
    const SlaveEquipConfig::Entry* entry = pets->Find(static_cast<int>(id), 0);
    if (entry && SlaveMenu::HasEquipPage()) SlaveMenu::GiveEquipItem(item->m_serial, entry->addType);
  }
  if (id == kEngravingTool) {
    // Stores the tool's serial, which the engraving branch above reads on the next double click.
    mode->SetMode(ItemUseMode::kEngrave, item->m_serial);
    return true;
  }
  // An item without a template counts as type 0, which matches no case, and goes on to the id
  // tests.
  switch (item->m_template ? item->m_template->Type : 0) {
    case 30: OpenJudgeMenu(); return true;
    case 31: OpenEnchaseMenu(); return true;
    case 32: OpenBurrowMenu(); return true;
    case 40: OpenExtirpateMenu(); return true;
    case 38: MailMenu::TakeItem(item->m_serial); return true;
    default: break;
  }
  // Tested before the chat effect lookup, so these two ids go to the ordinary use request even if
  // the table has a row for them.
  if (id == 35048 || id == 35049) return false;
  if (id == kSupportToken) {
    SupportRequest::SendRequest();
    // False although a request was sent, so the ordinary use request follows as well.
    return false;
  }
  if (const ChatEffect* row = ChatEffectTable::Find(static_cast<int>(id))) {
    BLChatInput::Open(row, item->m_serial);
    return true;
  }
  return false;
}

// The class binding is added before the ini file is opened, so without the file the class still
// exists in the state, only with no handlers. The Lua stack is left as it was found.
void RegisterCScript(ScriptState* state) {
  LuaClassBinding* binding = state->AddBinding("CScript");
  IniFile* ini = IniFile::Open("data\\lua_script\\script.ini");
  if (!ini) return;
  lua_State* L = state->lua();
  for (int i = 0; IniFile::SelectSection(ini, i); ++i) {
    // Only the first six characters count, so a section named "common2" is read too. If two
    // sections name a handler for the same event, the later one replaces the earlier.
    if (!ini->sectionName || std::strncmp(ini->sectionName, "common", 6) != 0) continue;
    // The files run before the handlers are looked up, because they define the global functions.
    // Numbering starts at 0 and stops at the first gap: with file0, file1 and file3, the last is
    // not run.
    for (int n = 0;; ++n) {
      char key[32];
      std::snprintf(key, sizeof key, "file%d", n);
      const char* file = IniFile::GetValue(ini, key, nullptr);
      if (!file) break;
      state->RunFile(file);
    }
    for (int event = 0; event < kScriptEventCount; ++event) {
      const char* function = IniFile::GetValue(ini, kScriptEventKeys[event], nullptr);
      if (!function) continue;
      // The function as it is now; a later change of the global changes nothing.
      lua_getglobal(L, function);
      // A name that is not a function at this point is skipped, and any handler stored by an
      // earlier section stays.
      if (!lua_isfunction(L, -1)) {
        lua_pop(L, 1);
        continue;
      }
      binding->PushEvents();     // fn, events
      lua_rawgeti(L, -1, 0);     // fn, events, entry
      // The first handler creates the table for key 0. The extra copy is used up by the store into
      // events, which leaves the table on top just as if it had been found.
      if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushvalue(L, -1);
        lua_rawseti(L, -3, 0);
      }
      // Index -3 is the function, and the store makes it events[0][event]; join_map_event, number
      // 1, lands in events[0][1]. The final pop removes the function, the events table and the
      // entry.
      lua_pushvalue(L, -3);
      lua_rawseti(L, -2, event);
      lua_pop(L, 3);
    }
  }
  IniFile::Close(ini);
}

void UnregisterCScript(ScriptState* state) { state->RemoveBinding("CScript"); }
