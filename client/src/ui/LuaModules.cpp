// The six script modules: thin bridges from Lua to the subsystem that owns
// each feature. Arguments: numbers are truncated to integers, strings must
// be strings (a wrong type raises the argument error).
#include <lua.hpp>

#include <cstdint>
#include <string>

#include "client/src/map/GuideMapWindow.h"
#include "client/src/map/MiscRegistry.h"
#include "client/src/ui/ScriptBindings.h"
#include "client/src/media/SoundManager.h"
#include "client/src/player/Character.h"
#include "client/src/player/bagMenu.h"
#include "client/src/render/SpriteResource.h"
#include "client/src/render/sprCache.h"
#include "client/src/ui/GameScriptState.h"
#include "client/src/ui/HourMeter.h"
#include "client/src/ui/SprCartoon.h"
#include "client/src/ui/UiAdapter.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/activities/BattleList.h"
#include "client/src/windows/autoplay/AutoFight.h"
#include "client/src/windows/hud/MainMenu.h"
#include "client/src/windows/hud/TipPopupList.h"
#include "client/src/windows/hud/SystemConfig.h"
#include "client/src/windows/npc/QuestMenu.h"
#include "client/src/windows/npc/ShangchengMenu.h"
#include "client/src/windows/pets/SlaveMenu.h"
#include "platform/text/codepage.h"

// Each sheet holds 500 icons, and the first has no number in its name. Icon 499 is frame 499 of
// itemlist.spr, 500 is frame 0 of itemlist2.spr, and 1234 is frame 234 of itemlist3.spr (1234 /
// 500 + 1 = 3).
void ItemIconSheet(int icon, std::string* sheet, int* frame) {
  if (icon <= 499) {
    *sheet = "itemlist.spr";
    *frame = icon;
    return;
  }
  *sheet = "itemlist" + std::to_string(icon / 500 + 1) + ".spr";
  *frame = icon % 500;
}

// Finds the first c that stands as a character of its own and returns its zero-based byte offset,
// or -1. For "ab|c" and '|' the result is 2, which in Lua's 1-based strings is also the length of
// the part before the separator.
int SplitWString(const char* text, char c) {
  if (!text) return -1;
  for (const char* p = text; *p;) {
    // The second byte of a double-byte character can have the value of an ASCII separator, so both
    // bytes are skipped together. The p[1] test keeps a lone lead byte at the end from carrying
    // the pointer past the terminator.
    if (plat::text::IsLeadByte(static_cast<uint8_t>(*p)) && p[1]) {
      p += 2;
      continue;
    }
    if (*p == c) return static_cast<int>(p - text);
    ++p;
  }
  return -1;
}

// Hook behind the script function EnterGame, which does nothing while this is null.
void (*g_scriptEnterGame)() = nullptr;

namespace {

// Lua's number check also accepts strings that convert to numbers. The cast drops the fraction
// toward zero: 3.9 gives 3 and -3.9 gives -3.
int Int(lua_State* L, int i) { return static_cast<int>(luaL_checknumber(L, i)); }
// The type is checked strictly because lua_tostring alone would accept a number and convert it in
// place. The returned pointer belongs to Lua and is good while the argument stays on the stack, so
// it must not be kept beyond the call without copying.
const char* Str(lua_State* L, int i) {
  luaL_checktype(L, i, LUA_TSTRING);
  return lua_tostring(L, i);
}
// Returns 1, the number of Lua results, so that a bridge function can end with it directly.
// PushBool works the same way.
int PushInt(lua_State* L, int n) {
  lua_pushnumber(L, n);
  return 1;
}
int PushBool(lua_State* L, bool b) {
  lua_pushboolean(L, b);
  return 1;
}

// ---- EventFlagModule

int GetEventFlag(lua_State* L) { return PushInt(L, SystemConfig::Instance()->GetFlag(Int(L, 1))); }
int AddEventFlag(lua_State* L) { return PushBool(L, SystemConfig::Instance()->CountFlag(Int(L, 1))); }
int SetEventFlag(lua_State* L) {
  // Arguments are read into locals before the subsystem is called, so a bad second argument raises
  // its error before anything has changed. The bridges below follow the same order.
  int flag = Int(L, 1), value = Int(L, 2);
  SystemConfig::Instance()->SetFlag(flag, value);
  return 0;
}

// ---- CommonModule

int Play3DSound(lua_State* L) {
  const char* file = Str(L, 1);
  int x = Int(L, 2), y = Int(L, 3);
  return PushBool(L, SoundManager::GetInstance()->PlaySound(file, 255, x, y, 0));
}
int AddSystemMessage(lua_State* L) {
  const char* text = Str(L, 1);
  int kind = Int(L, 2);
  ui::ScriptSystemMessage(text, kind);
  return 0;
}
int EnterGame(lua_State*) {
  if (g_scriptEnterGame) g_scriptEnterGame();
  return 0;
}
int DrawItemIcon(lua_State* L) {
  // These checks must stay ahead of the std::string and the sprite handle: a Lua error may leave
  // by longjmp, which would skip their destructors.
  int id = Int(L, 1), x = Int(L, 2), y = Int(L, 3);
  int icon = 0;
  // An id without an icon draws nothing and raises no error.
  if (!ItemIconOf(id, &icon)) return 0;
  std::string sheet;
  int frame = 0;
  ItemIconSheet(icon, &sheet, &frame);
  SpriteHandle handle(sheet.c_str(), false);
  if (SpriteResource* r = handle.Get()) r->DrawFrame(frame, x, y, 256, 0);
  handle.Release();
  return 0;
}
// Only the first byte of the second string is used as the separator. An empty string supplies the
// terminator, which the search never matches, so the result is -1.
int SplitWStringFn(lua_State* L) {
  const char* text = Str(L, 1);
  const char* c = Str(L, 2);
  return PushInt(L, SplitWString(text, c[0]));
}
int AddHourMeter(lua_State* L) {
  const char* name = Str(L, 1);
  int seconds = Int(L, 2), step = Int(L, 3);
  if (HourMeterList* list = HourMeterList::Instance()) list->Add(name, seconds, step);
  return 0;
}
// The text is checked and then dropped, so a wrong argument type still raises an error in the
// script.
int Trace(lua_State* L) {
  Str(L, 1);
  return 0;
}

// ---- InterfaceModule

int OpenBagMenu(lua_State*) {
  BagMenu::OpenMain();
  return 0;
}
int OpenQuestMenu(lua_State*) {
  QuestMenu::Open();
  return 0;
}
int OpenStatusMenu(lua_State*) {
  InformationMenu::Show(1);
  return 0;
}
int OpenSlaveMenu(lua_State* L) {
  SlaveTabs::ShowPage(Int(L, 1));
  return 0;
}
int ShowTipMenu(lua_State* L) {
  const char* a = Str(L, 1);
  int b = Int(L, 2), c = Int(L, 3);
  const char* d = Str(L, 4);
  int e = Int(L, 5);
  // lua_toboolean gives false for an absent argument, so scripts may leave out the sixth one.
  bool clickable = lua_toboolean(L, 6) != 0;
  return PushInt(L, TipPopupList::ShowTip(a, b, c, d, e, clickable));
}
int ShowAnimeMenu(lua_State* L) {
  const char* a = Str(L, 1);
  int b = Int(L, 2), c = Int(L, 3);
  const char* d = Str(L, 4);
  const char* e = Str(L, 5);
  int f = Int(L, 6);
  return PushInt(L, TipPopupList::ShowAnime(a, b, c, d, e, f));
}
int CloseTipMenu(lua_State* L) {
  TipPopupList::CloseTip(Int(L, 1));
  return 0;
}
int ShowNpcFigure(lua_State* L) {
  const char* form = Str(L, 1);
  int x = Int(L, 2), y = Int(L, 3);
  const char* sprite = Str(L, 4);
  NpcFigure::Show(form, x, y, sprite);
  return 0;
}
int CloseNpcFigure(lua_State*) {
  NpcFigure::Hide();
  return 0;
}
// Gives null when there is no interface manager, so its callers need to handle only the one case
// of no form.
Form* FindForm(const char* name) {
  InterfaceManager* ui = InterfaceManager::Instance();
  return ui ? ui->GetForm(name) : nullptr;
}
int OpenForm(lua_State* L) {
  if (Form* f = FindForm(Str(L, 1))) f->Open(false);
  return 0;
}
int CloseForm(lua_State* L) {
  if (Form* f = FindForm(Str(L, 1))) f->Close(true);
  return 0;
}
// Exactly one value is pushed on either path: the form's script object, or nil, which a script can
// test for.
int GetForm(lua_State* L) {
  if (Form* f = FindForm(Str(L, 1)))
    f->binding.Push();
  else
    lua_pushnil(L);
  return 1;
}
int Lock(lua_State*) {
  if (InterfaceManager* ui = InterfaceManager::Instance()) ui->Lock();
  return 0;
}
int Unlock(lua_State*) {
  if (InterfaceManager* ui = InterfaceManager::Instance()) ui->Unlock();
  return 0;
}
int DeleteBattlePlayer(lua_State* L) {
  int id = Int(L, 1);
  WarphMenu* list = WarphMenu::Instance();
  // Without the window this gives 0, while the insert below gives -1.
  return PushInt(L, list ? list->DeletePlayer(id) : 0);
}
int InsertBattlePlayer(lua_State* L) {
  int id = Int(L, 1);
  const char* text = Str(L, 2);
  int a = Int(L, 3), b = Int(L, 4), c = Int(L, 5);
  WarphMenu* list = WarphMenu::Instance();
  return PushInt(L, list ? list->InsertPlayer(id, text, a, b, c) : -1);
}
int InsertGuideMapTempElm(lua_State* L) {
  const char* name = Str(L, 1);
  int x = Int(L, 2), y = Int(L, 3), kind = Int(L, 4);
  if (BigMapMenu* map = BigMapMenu::Instance()) map->InsertTempMark(name, x, y, kind);
  return 0;
}
int RemoveGuideMapTempElm(lua_State* L) {
  const char* name = Str(L, 1);
  if (BigMapMenu* map = BigMapMenu::Instance()) map->RemoveTempMark(name);
  return 0;
}
int ShowSkillTab(lua_State* L) {
  int page = Int(L, 1), flag = Int(L, 2);
  SkillsMenu::ShowPage(page, flag);
  return 0;
}
int OpenAutoMenu(lua_State* L) {
  if (ActionMode* a = ActionMode::Instance()) {
    // The page number is read only when the window object exists, so without it a missing argument
    // goes unnoticed. The page is chosen before it is opened.
    a->ShowPage(Int(L, 1));
    a->OpenPage();
  }
  return 0;
}
int OpenMallMenu(lua_State* L) {
  // Both numbers are read before the toggle, so an argument error cannot leave the window switched
  // without its selections.
  int a = Int(L, 1), b = Int(L, 2);
  ShangchengMenu::Toggle();
  ShangchengMenu::selection1 = a;
  ShangchengMenu::selection2 = b;
  return 0;
}

// ---- CharacterModule

int GetCharacterLevel(lua_State* L) { return PushInt(L, g_character ? g_character->level : 0); }
int GetCharacterJob(lua_State* L) { return PushInt(L, g_character ? g_character->job : 0); }
int GetCharacterMap(lua_State* L) {
  PushCurrentMap(L);  // the player's map is the scene's
  return 1;
}
int GetCharMapIndex(lua_State* L) { return PushInt(L, g_character ? g_character->mapIndex : -1); }
int GetPlayerID(lua_State* L) { return PushInt(L, g_character ? g_character->id : 0); }
int GetZoneIndex(lua_State* L) { return PushInt(L, g_character ? g_character->zoneIndex : 0); }
int SetTraceTager(lua_State* L) {
  int id = Int(L, 1);
  if (g_character) g_character->SetTraceTarget(id);
  return 0;
}
int UseItem(lua_State* L) {
  // Read ahead of the character test so that a wrong argument is reported even when no character
  // exists. The short-circuit then gives false without making the call.
  int id = Int(L, 1);
  return PushBool(L, g_character && g_character->UseItemByTemplate(id));
}
int HaveItem(lua_State* L) {
  int id = Int(L, 1);
  return PushBool(L, g_character && g_character->HaveItem(id));
}
int GetItemCountByItemID(lua_State* L) {
  int id = Int(L, 1);
  return PushInt(L, g_character ? g_character->CountByTemplate(id) : 0);
}
int GetItemPositionInBagByItemID(lua_State* L) {
  int id = Int(L, 1);
  return PushInt(L, g_character ? g_character->BagSlotOfTemplate(id) : -1);
}
// Slots 11 and 12 are the two automatic skills, and note the crossing: 12 sets autoSkill1 and 11
// sets autoSkill2. Neither of them looks at notify or touches the shortcut bar.
int SetShortCur(lua_State* L) {
  int id = Int(L, 1), slot = Int(L, 2), notify = Int(L, 3);
  if (!g_character) return 0;
  if (slot == 12) {
    MainMenu::autoSkill1 = id;
  } else if (slot == 11) {
    MainMenu::autoSkill2 = id;
  } else {
    // Only the low byte of notify counts, so 1 sends the id and 256 does not.
    if (notify & 0xFF) g_character->SendShortcutId(id);
    // Script slots count from 1 and the shortcut bar from 0: slot 3 goes to shortcut 2, while
    // PutShortcutSkill below receives 3 unchanged.
    ShortCutMenu::UseShortcut(slot - 1, id, 2);
    // The advanced auto-play window takes the skill into its slot of that number.
    if (ActionMode* a = ActionMode::Instance()) a->PutShortcutSkill(slot, id);
  }
  return 0;
}
int SwitchRide(lua_State* L) { return PushBool(L, g_character && g_character->ToggleRide(0, 1)); }
// Listeners are registered by name rather than as a function value, and UnRegLuaEvent takes the
// same pair of event and name to remove one.
int RegLuaEvent(lua_State* L) {
  int event = Int(L, 1);
  const char* name = Str(L, 2);
  if (g_character) g_character->AddScriptListener(event, name);
  return 0;
}
int UnRegLuaEvent(lua_State* L) {
  int event = Int(L, 1);
  const char* name = Str(L, 2);
  if (g_character) g_character->RemoveScriptListener(event, name);
  return 0;
}
int SetQuestVal(lua_State* L) {
  int value = Int(L, 1);
  const char* text = Str(L, 2);
  if (g_character) g_character->SendQuestValue(value, text);
  return 0;
}
int RequestOpenMake(lua_State* L) {
  int category = Int(L, 1);
  // The character serves only as a gate here; the request itself goes through a static call.
  if (g_character) MainMenu::RequestMakeWindow(category);
  return 0;
}

// ---- GameModule

int GetCurrentMap(lua_State* L) {
  PushCurrentMap(L);
  return 1;
}
int SendToServer(lua_State* L) {
  const char* name = Str(L, 1);
  const char* text = Str(L, 2);
  if (g_character) g_character->SendScriptRequest(name, text);
  return 0;
}
// Monster entries are keyed by a type number and NPC entries by name; each register function has
// an unregister function taking the same pair.
int RegisterMonMisc(lua_State* L) {
  int type = Int(L, 1), effect = Int(L, 2);
  MiscRegistry::Instance().RegisterMonMisc(type, effect);
  return 0;
}
int UnregisterMonMisc(lua_State* L) {
  int type = Int(L, 1), effect = Int(L, 2);
  MiscRegistry::Instance().UnregisterMonMisc(type, effect);
  return 0;
}
int RegisterNpcMisc(lua_State* L) {
  const char* name = Str(L, 1);
  int effect = Int(L, 2);
  MiscRegistry::Instance().RegisterNpcMisc(name, effect);
  return 0;
}
int UnregisterNpcMisc(lua_State* L) {
  const char* name = Str(L, 1);
  int effect = Int(L, 2);
  MiscRegistry::Instance().UnregisterNpcMisc(name, effect);
  return 0;
}

// ---- SprCartoonStageModule

int CreateStage(lua_State*) {
  auto* stage = new CSprCartoonStage();
  stage->binding.Push();
  return 1;
}
int ReleaseStage(lua_State* L) {
  void* p = CheckScriptObject(L);
  // The check comes before the cast and the delete, so an address it rejects is not freed.
  if (IsLiveCartoonObject(p)) delete static_cast<CSprCartoonStage*>(p);
  return 0;
}

// Pairs the name scripts use with the C function behind it.
struct Function {
  const char* name;
  lua_CFunction fn;
};

void AddModule(ScriptState* state, const char* name, std::initializer_list<Function> functions) {
  // Called for its effect on the state: the lua_getglobal below must find a table under this name,
  // because the functions are stored as its fields.
  state->GetModule(name);
  lua_State* L = state->lua();
  lua_getglobal(L, name);
  for (const Function& f : functions) {
    lua_pushcfunction(L, f.fn);
    // The function just pushed is on top and the table below it, hence index -2. lua_setfield pops
    // the function, so the table is on top again for the next round and for the final pop.
    lua_setfield(L, -2, f.name);
  }
  lua_pop(L, 1);
}

}  // namespace

// Fills one script state, so each state that runs these scripts needs its own call. A bridge
// function is reachable only if it is listed here, and the quoted names are what scripts call:
// changing one, even its odd spelling, breaks the scripts using it.
void RegisterLuaModules(ScriptState* state) {
  AddModule(state, "EventFlagModule",
            {{"GetEventFlag", GetEventFlag}, {"AddEventFlag", AddEventFlag}, {"SetEventFlag", SetEventFlag}});
  AddModule(state, "CommonModule",
            {{"Play3DSound", Play3DSound},
             {"AddSystemMessage", AddSystemMessage},
             {"EnterGame", EnterGame},
             {"DrawItemIcon", DrawItemIcon},
             {"SplitWString", SplitWStringFn},
             {"AddHourMeter", AddHourMeter},
             {"Trace", Trace}});
  AddModule(state, "InterfaceModule",
            {{"OpenBagMenu", OpenBagMenu},
             {"OpenQuestMenu", OpenQuestMenu},
             {"OpenStatusMenu", OpenStatusMenu},
             {"OpenSlaveMenu", OpenSlaveMenu},
             {"ShowTipMenu", ShowTipMenu},
             {"ShowAnimeMenu", ShowAnimeMenu},
             {"CloseTipMenu", CloseTipMenu},
             {"ShowNpcFigure", ShowNpcFigure},
             {"CloseNpcFigure", CloseNpcFigure},
             {"OpenForm", OpenForm},
             {"CloseForm", CloseForm},
             {"GetForm", GetForm},
             {"Lock", Lock},
             {"Unlock", Unlock},
             {"DeleteBattlePlayer", DeleteBattlePlayer},
             {"InsertBattlePlayer", InsertBattlePlayer},
             {"InsertGuideMapTempElm", InsertGuideMapTempElm},
             {"RemoveGuideMapTempElm", RemoveGuideMapTempElm},
             {"ShowSkillTab", ShowSkillTab},
             {"OpenAutoMenu", OpenAutoMenu},
             {"OpenMallMenu", OpenMallMenu}});
  AddModule(state, "CharacterModule",
            {{"GetCharacterLevel", GetCharacterLevel},
             {"GetCharacterJob", GetCharacterJob},
             {"GetCharacterMap", GetCharacterMap},
             {"GetCharMapIndex", GetCharMapIndex},
             {"GetPlayerID", GetPlayerID},
             {"GetZoneIndex", GetZoneIndex},
             {"SetTraceTager", SetTraceTager},
             {"UseItem", UseItem},
             {"HaveItem", HaveItem},
             {"GetItemCountByItemID", GetItemCountByItemID},
             {"GetItemPositionInBagByItemID", GetItemPositionInBagByItemID},
             {"SetShortCur", SetShortCur},
             {"SwitchRide", SwitchRide},
             {"RegLuaEvent", RegLuaEvent},
             {"UnRegLuaEvent", UnRegLuaEvent},
             {"SetQuestVal", SetQuestVal},
             {"RequestOpenMake", RequestOpenMake}});
  AddModule(state, "GameModule",
            {{"GetCurrentMap", GetCurrentMap},
             {"SendToServer", SendToServer},
             {"RegisterMonMisc", RegisterMonMisc},
             {"UnregisterMonMisc", UnregisterMonMisc},
             {"RegisterNpcMisc", RegisterNpcMisc},
             {"UnregisterNpcMisc", UnregisterNpcMisc}});
  // These two names begin with a lower-case letter, unlike those of the other modules, and Lua
  // names are case-sensitive.
  AddModule(state, "SprCartoonStageModule", {{"createStage", CreateStage}, {"releaseStage", ReleaseStage}});
}
