// The advanced auto-play window: the five pages "auto1".."auto5" and their
// controls, paging, the hooks of its buttons, boxes and slots, and the
// per-frame upkeep that keeps it in step with the game.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "client/src/core/PtrArray.h"
#include "client/src/data/skillList.h"
#include "client/src/map/DragItem.h"
#include "client/src/net/protocol.h"
#include "client/src/player/Character.h"
#include "client/src/player/ClientItemBase.h"
#include "client/src/player/ItemList.h"
#include "client/src/player/ItemTemplate.h"
#include "client/src/ui/ListBox.h"
#include "client/src/ui/ScrollBar.h"
#include "client/src/ui/Widgets.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/autoplay/AutoFight.h"
#include "client/src/windows/autoplay/AutoplayWindows.h"
#include "client/src/windows/chat/TeamMenu.h"
#include "client/src/windows/hud/HudCommon.h"
#include "client/src/windows/hud/MainMenu.h"
#include "client/src/windows/hud/MsgBox.h"
#include "client/src/windows/pets/SlaveCommon.h"
#include "client/src/windows/pets/SlaveRecord.h"
#include "platform/sys/clock.h"

namespace {
constexpr const char* kSelectionSprite = "BT3_CHOOSE1.spr";

// The pick-up boxes by their bit in the mask.
constexpr ActionMode::Check kPickBits[11] = {
    ActionMode::kAutoPickWhite, ActionMode::kAutoPickYellow, ActionMode::kAutoPickGreen,
    ActionMode::kAutoPickBlue,  ActionMode::kAutoPickPurple, ActionMode::kAutoPickMoney,
    ActionMode::kAutoPickMateria, ActionMode::kAutoPickStuff, ActionMode::kAutoPickStone,
    ActionMode::kAutoPickBook,  ActionMode::kAutoPickOther};

bool IsClick(const ComponentEvent* e) { return e && e->type == COMPONENT_EVENT_TYPE_CLICK; }

Component* Comp(Form* f, const char* name) { return hud::FindComponent(f, name); }
Component* CompF(Form* f, const char* format, int n) { return hud::FindComponentF(f, format, n); }

// n counts from 1, while the pages array counts from 0. Gives null when there is no interface
// manager.
Form* PageForm(int n) {
  InterfaceManager* ui = InterfaceManager::Instance();
  char name[8];
  std::snprintf(name, sizeof name, "auto%d", n);
  return ui ? ui->GetForm(name) : nullptr;
}

// A control missing from the form is passed over, so the page builders can hook by name without
// testing each result.
void SetHook(Component* c, void (*fn)(ComponentEvent*, void*), void* user) {
  if (c) c->SetEventCallback(fn, user);
}

// ---- slots: drops from the bag and the skill window, right click empties

struct SlotRule {
  ActionMode::Slot id;
  const char* name;
  int page;
  int kind;  // 0 anything, 1 items, 2 skills
  // Item types the slot accepts; 0 marks an unused place and is skipped by BuildPage1.
  int types[2];
  // May be null, which leaves the slot with its type list alone.
  bool (*filter)(uint16_t, uint8_t);
};

bool HpFilter(uint16_t id, uint8_t type) { return ActionMode::IsHpItem(id, type); }
bool MpFilter(uint16_t id, uint8_t type) { return ActionMode::IsMpItem(id, type); }

// Declared ahead because the slot hooks below call these two functions before their definitions.
void OnHpItemChanged(uint16_t id, int serial);
void OnMpItemChanged(uint16_t id, int serial);

// After the slot's own handling (drags in and out): a right press empties it.
void SlotRightPress(ComponentEvent* e, void* control) {
  auto* s = static_cast<SlotBox*>(control);
  if (!e || e->type != COMPONENT_EVENT_TYPE_RIGHT_DOWN) return;
  s->Clear();
  // The serial is reset along with the content, so that neither SaveConfig nor the comparison in
  // SyncBasicSettings goes on using the item that was removed.
  s->itemSerial = -1;
}

// A potion the player puts in the first HP or MP slot becomes the main
// bar's quick potion too (not while the saved settings are read back).
void OnHpSlotChanged(uint16_t id, int serial) {
  ActionMode* m = ActionMode::Instance();
  // An id of 0, meaning the slot was emptied, is not passed on. A real change goes to the basic
  // window at once; SyncBasicSettings would otherwise see a difference and put the old potion back
  // in the slot.
  if (id && m && !m->loading) OnHpItemChanged(id, serial);
}
void OnMpSlotChanged(uint16_t id, int serial) {
  ActionMode* m = ActionMode::Instance();
  if (id && m && !m->loading) OnMpItemChanged(id, serial);
}

// The right-press hook is attached here, so a slot made any other way would not empty on a right
// click.
SlotBox* MakeSlot(Form* f, const char* name, int kind) {
  auto* s = new SlotBox(Comp(f, name), kind);
  s->eventHook = SlotRightPress;
  return s;
}

// ---- hooks

void OnHpItemChanged(uint16_t id, int serial) {
  AutoFightMenu* basic = g_mainMenu ? g_mainMenu->autoFightMenu : nullptr;
  if (!basic) return;
  // The basic window marks "no potion" with -1 where a slot uses 0, hence the conversion.
  basic->hpPotionTemplate = id ? id : -1;
  basic->hpPotionSerial = serial;
}

void OnMpItemChanged(uint16_t id, int serial) {
  AutoFightMenu* basic = g_mainMenu ? g_mainMenu->autoFightMenu : nullptr;
  if (!basic) return;
  basic->mpPotionTemplate = id ? id : -1;
  basic->mpPotionSerial = serial;
}

void OnSkillIntervalEntered(const char* text) {
  ActionMode* m = ActionMode::Instance();
  if (m && m->skillIntervals[0]) m->skillIntervals[0]->SetCaption(text ? text : "", 1);
}

// Asks for an interval when the first skill slot goes from empty to filled. The loading test keeps
// the question away while a file is read, and swapping one skill for another does not ask again.
void OnFirstSkillChanged(uint16_t id, int previous) {
  ActionMode* m = ActionMode::Instance();
  if (!m || m->loading || !g_character || previous != 0 || id == 0) return;
  // Levels 20 to 254 go on; 255 is left out as well as the low levels.
  if (g_character->level < 20 || g_character->level == 255) return;
  // An interval the player has already set is not asked for again. "0" is the text BuildPage2
  // starts with.
  if (std::strcmp(m->Caption(m->skillIntervals[0]), "0") != 0) return;
  MainMenu::AskNumber("请设置技能使用间隔时间(秒)", OnSkillIntervalEntered);
}

void OnFollowTeamChanged(CheckButton*) {
  if (ActionMode* m = ActionMode::Instance()) m->SendSettings();
}

void OnAdvancedChanged(CheckButton*) {
  // The box takes effect through the start message, so a change during a running fight sends it
  // again; when stopped, the next start is soon enough.
  if (AutoFight::Instance()->running) AutoFight::SendStart();
}

void OnAdvancedClick(ComponentEvent* e, void*) {
  ActionMode* m = ActionMode::Instance();
  // The tip appears only when both remaining times are 0; either one above 0 keeps it away. The
  // click itself is not blocked here.
  if (IsClick(e) && m && m->remainingTime1 == 0 && m->remainingTime2 == 0)
    MainMenu::ShowSystemTip("高级挂机功能剩余时间为0,请到商城购买挂机丹");
}

void OnPageTab(ComponentEvent* e, void* user) {
  auto* m = static_cast<ActionMode*>(user);
  // The page number comes from the control's own name, so one hook serves all tabs: "page3b" gives
  // n = 3 and ShowPage(2).
  int n = 0;
  if (IsClick(e) && e->component && e->component->name && std::sscanf(e->component->name, "page%db", &n) == 1)
    m->ShowPage(n - 1);
}

void OnClose(ComponentEvent* e, void* user) {
  if (IsClick(e)) static_cast<ActionMode*>(user)->TogglePage();
}

void OnStartClick(ComponentEvent* e, void* user) {
  if (!IsClick(e)) return;
  auto* m = static_cast<ActionMode*>(user);
  // The mask goes out before the start, so the fight begins with the boxes as shown even if they
  // were never applied by hand.
  m->SendPickupMask();
  AutoFight::Start(1);
  m->TogglePage();
}

void OnSetCentreClick(ComponentEvent* e, void* user) {
  if (!IsClick(e)) return;
  auto* m = static_cast<ActionMode*>(user);
  m->SetChecked(ActionMode::kAutoGoStart, true);
  m->SetStartHere();
}

void OnAddTeamPlayerClick(ComponentEvent* e, void* user) {
  auto* m = static_cast<ActionMode*>(user);
  // Empty input is refused here, before the field is cleared below.
  if (!IsClick(e) || !m->teamName || !*m->Caption(m->teamName)) return;
  m->AddTeamPlayer(m->Caption(m->teamName));
  m->teamName->SetCaption("", -1);
}

void OnAddDropItemClick(ComponentEvent* e, void* user) {
  auto* m = static_cast<ActionMode*>(user);
  if (!IsClick(e) || !m->dropName || !*m->Caption(m->dropName)) return;
  m->AddDropItem(m->Caption(m->dropName));
  m->dropName->SetCaption("", -1);
}

void OnRemoveTeamPlayerClick(ComponentEvent* e, void* user) {
  if (IsClick(e)) static_cast<ActionMode*>(user)->RemoveTeamPlayer();
}

void OnRemoveDropItemClick(ComponentEvent* e, void* user) {
  if (IsClick(e)) static_cast<ActionMode*>(user)->RemoveDropItem();
}

void OnApplyPickupClick(ComponentEvent* e, void* user) {
  auto* m = static_cast<ActionMode*>(user);
  // UpdateWindow enables the button while the boxes differ from the mask last sent, so a click on
  // a disabled one sends nothing.
  if (IsClick(e) && (!m->applyButton || m->applyButton->enabled)) m->SendPickupMask();
}

CheckButton* MakeCheck(Form* f, const char* name, void (*hook)(CheckButton*) = nullptr) {
  auto* b = new CheckButton(Comp(f, name));
  b->changeCallback = hook;
  return b;
}

// The maximum is set before the value, so the starting 50 is already measured against 0 to 100.
// The range makes the value a percentage, which SyncBasicSettings relies on.
SliderBar* MakeSlider(Component* track, Component* thumb, Component* minus, Component* plus, Component* label) {
  auto* s = new SliderBar(track, thumb, false);
  s->SetArrowButtons(minus, plus);
  s->label = label;
  s->maximum = 100;
  s->step = 5;
  s->SetValue(50);
  return s;
}

RadioGroup* MakeRadio(Form* f, const char* format, int first, int count, int selected) {
  // Holds at most eight buttons, so count must not exceed that. With "radio1%d", first 1 and count
  // 3 the names are "radio11" to "radio13"; selected counts from 0 within the group.
  Component* c[8] = {};
  for (int i = 0; i < count; ++i) c[i] = CompF(f, format, first + i);
  auto* r = new RadioGroup(count, c);
  r->selected = selected;
  return r;
}

ScrollBar* MakeBar(Form* f, const char* up, const char* down, const char* thumb, const char* track) {
  return f ? CreateScrollBar(f, up, down, thumb, track, true, 0, 255) : nullptr;
}

ListBox* MakeList(Form* f, const char* rowFormat, ScrollBar* bar) {
  Component* rows[5];
  // Rows are named from 1: "name%d" gives "name1" to "name5".
  for (int i = 0; i < 5; ++i) rows[i] = CompF(f, rowFormat, i + 1);
  auto* l = new ListBox(5, rows, nullptr);
  if (bar) l->SetScrollBar(bar);
  l->selectionSprite.Load(kSelectionSprite, false);
  return l;
}

ComboBox* MakeCombo(Form* f, const std::string& caption, const std::string& list, ScrollBar* bar, int rowsN,
                    const std::string& rowPrefix, const std::string& highlight) {
  // At most four rows fit, so rowsN must stay within 4. Row names are the prefix plus a number
  // from 1, as in "cw1" to "cw4".
  Component* rows[4] = {};
  for (int i = 0; i < rowsN; ++i) rows[i] = Comp(f, (rowPrefix + std::to_string(i + 1)).c_str());
  auto* box = new ComboBox(Comp(f, caption.c_str()), Comp(f, caption.c_str()), bar, rowsN, rows, Comp(f, list.c_str()));
  box->list->marker = Comp(f, highlight.c_str());
  box->list->selectionSprite.Load(kSelectionSprite, false);
  return box;
}
}  // namespace

// Text being typed lives in the edit buffer and goes before the plain caption. The result is never
// null, so callers may convert or dereference it at once. It points into the control and does not
// outlast a change of its text.
const char* ActionMode::Caption(const Component* c) const {
  if (!c) return "";
  if (c->editBuffer) return c->editBuffer;
  return c->caption ? c->caption : "";
}

// ---- building

void ActionMode::BuildCommon(int page) {
  // Needs the page's form to be in place already, which its BuildPage method sees to.
  Form* f = pages[page];
  for (int n = 1; n <= kPages; ++n) SetHook(CompF(f, "page%db", n), OnPageTab, this);
  SetHook(Comp(f, "close"), OnClose, this);
}

namespace {
// Each tab has two pictures. The page's own tab shows the "a" picture and hides the "b" one, which
// is the one that reacts to clicks, so the current page cannot be chosen again.
void MarkTabs(Form* f, int n) {
  if (Component* a = CompF(f, "page%da", n)) a->SetVisible(true);
  if (Component* b = CompF(f, "page%db", n)) b->SetVisible(false);
}
}  // namespace

void ActionMode::BuildPage1() {
  Form* f = pages[0] = PageForm(1);
  MarkTabs(f, 1);
  startButtons[0] = Comp(f, "start");
  SetHook(startButtons[0], OnStartClick, this);
  const SlotRule rules[] = {
      {kHp1, "hp11", 1, 1, {28, 14}, HpFilter}, {kHp2, "hp12", 1, 1, {28, 14}, nullptr},
      {kMp1, "mp11", 1, 1, {29, 14}, MpFilter}, {kMp2, "mp12", 1, 1, {29, 14}, nullptr},
      {kPetHp, "hp21", 1, 1, {43, 26}, nullptr}, {kPetMp, "mp21", 1, 1, {44, 41}, nullptr},
      {kEquip, "zhuangbei", 1, 0, {0, 0}, nullptr},
  };
  // Slots, types and filters all come from the table, so a new slot needs one row there.
  for (const SlotRule& r : rules) {
    SlotBox* s = slots[r.id] = MakeSlot(f, r.name, r.kind);
    for (int t : r.types)
      if (t) s->AcceptItemType(t);
    s->acceptFilter = r.filter;
  }
  // The hooks can be set only after the loop has created the slots. The first HP and MP slots
  // alone feed the basic window; the second ones have no hook.
  slots[kHp1]->changeCallback = OnHpSlotChanged;
  slots[kMp1]->changeCallback = OnMpSlotChanged;
  slots[kHp2]->locked = slots[kMp2]->locked = 1;
  for (int n = 0; n < 4; ++n) slots[kBuff1 + n] = MakeSlot(f, ("item" + std::to_string(n + 1)).c_str(), 1);
  // The order pairs each box with "choose1" to "choose4", so moving an entry ties a setting to a
  // different control.
  const Check boxes[] = {kAutoBuyCure, kAutoRestSlave, kAutoAddState, kAutoLimitMap};
  for (int n = 0; n < 4; ++n) checks[boxes[n]] = MakeCheck(f, ("choose" + std::to_string(n + 1)).c_str());
  // Controls 1 to 7 fill sliders 0 to 6, so the page 1 entries of the Slider enum must keep the
  // order of the controls on the form.
  for (int n = 1; n <= 7; ++n)
    sliders[n - 1] = MakeSlider(CompF(f, "area%d", n), CompF(f, "bar%d", n), CompF(f, "zuo%d", n),
                                CompF(f, "you%d", n), CompF(f, "per%d", n));
  // The same 30 that LoadConfig uses when a file lacks the key.
  for (int n = 0; n < 4; ++n)
    if ((buffTimes[n] = CompF(f, "time%d", n + 1))) buffTimes[n]->SetCaption("30", 1), buffTimes[n]->SetEnable(true);
}

void ActionMode::BuildPage2() {
  Form* f = pages[1] = PageForm(2);
  MarkTabs(f, 2);
  startButtons[1] = Comp(f, "start");
  SetHook(startButtons[1], OnStartClick, this);
  place = Comp(f, "place");
  // Starts on the second of three choices, since selected counts from 0; LoadConfig has the same
  // default.
  radios[kAutoRange] = MakeRadio(f, "radio1%d", 1, 3, 1);
  radios[kReliveWay] = MakeRadio(f, "radio2%d", 1, 2, 0);
  radios[kMonSelect] = MakeRadio(f, "choose2%d", 1, 4, 0);
  radios[kAutoBurstLvl] = MakeRadio(f, "radio3%d", 1, 5, 0);
  checks[kAutoGoStart] = MakeCheck(f, "choose11");
  checks[kAutoBurst] = MakeCheck(f, "choose31");
  checks[kAutoReliveSlave] = MakeCheck(f, "choose41");
  checks[kAutoCallSlave] = MakeCheck(f, "choose42");
  checks[kAutoSkill] = MakeCheck(f, "choose51");
  checks[kAutoAOESkill] = MakeCheck(f, "choose61");
  checks[kAutoBurstSkill] = MakeCheck(f, "choose71");
  // The one box of this page with a change callback: following the team is sent on at once through
  // SendSettings.
  checks[kFollowTeam] = MakeCheck(f, "choose13", OnFollowTeamChanged);
  checks[kLineBlock] = MakeCheck(f, "fb");
  for (int n = 0; n < kSkillSlots; ++n) slots[kSkill1 + n] = MakeSlot(f, ("skill" + std::to_string(n + 1)).c_str(), 2);
  // Only the first skill asks for an interval, and the answer goes to the first interval field.
  slots[kSkill1]->changeCallback = OnFirstSkillChanged;
  for (int n = 0; n < kSkillSlots; ++n)
    if ((skillIntervals[n] = CompF(f, "time%d", n + 1))) skillIntervals[n]->SetCaption("0", 1);
  SetHook(Comp(f, "btn1"), OnSetCentreClick, this);
  if ((reviveTime = Comp(f, "fuhuotime"))) reviveTime->SetCaption("60", 1);
  petBar = MakeBar(f, "up", "down", "bar", "area");
  // Created without entries; SyncPetList adds the pets once they are known.
  petChoice = MakeCombo(f, "cw", "cwlist", petBar, 4, "cw", "listeff");
  petMode = MakeCombo(f, "cwms", "cwmslist", nullptr, 3, "cwms", "mslisteff");
  petMode->AddItem("攻击", 0, "");
  petMode->AddItem("防御", 1, "");
  petMode->AddItem("跟随", 2, "");
  petMode->Select(0);
  // The control names are put together from "m" and the list number: list 2 uses "m2", "m2list",
  // "m2up" and so on.
  for (int k = 1; k <= 4; ++k) {
    const std::string m = "m" + std::to_string(k);
    priorityBars[k - 1] = MakeBar(f, (m + "up").c_str(), (m + "down").c_str(), (m + "bar").c_str(), (m + "area").c_str());
    ComboBox* box = priorities[k - 1] = MakeCombo(f, m, m + "list", priorityBars[k - 1], 4, m, m + "listeff");
    const char* names[] = {"不攻击", "第一优先", "第二优先", "第三优先", "第四优先"};
    for (int v = 0; v < 5; ++v) box->AddItem(names[v], v, "");
    box->Select(k - 1);
  }
  // The loop gave the first list entry 0, "no attack". Raising it to 1 makes the starting choices
  // 1, 1, 2 and 3.
  priorities[0]->Select(1);
}

void ActionMode::BuildPage3() {
  Form* f = pages[2] = PageForm(3);
  MarkTabs(f, 3);
  startButtons[2] = Comp(f, "start");
  SetHook(startButtons[2], OnStartClick, this);
  teamAdd = Comp(f, "add");
  teamDel = Comp(f, "del");
  SetHook(teamAdd, OnAddTeamPlayerClick, this);
  SetHook(teamDel, OnRemoveTeamPlayerClick, this);
  // An earlier bar is released before the field is overwritten, as its pointer would be lost
  // otherwise.
  if (teamBar) teamBar->Free();
  teamBar = MakeBar(f, "up1", "down1", "bar1", "area1");
  teamList = MakeList(f, "name%d", teamBar);
  checks[kAutoAcceptTeam] = MakeCheck(f, "choose1");
  checks[kAutoInviteTeam] = MakeCheck(f, "choose2");
  // The box must have been created in the line before. On by default, as in LoadConfig.
  SetChecked(kAutoInviteTeam, true);
  checks[kTeamPlayer] = MakeCheck(f, "choose3");
  checks[kUseTeamItemGetWay] = MakeCheck(f, "choose4");
  checks[kAutoSay] = MakeCheck(f, "choose5");
  checks[kShutTime] = MakeCheck(f, "choose7");
  checks[kShutWord] = MakeCheck(f, "choose6");
  checks[kExitWindow] = MakeCheck(f, "choose8");
  teamName = Comp(f, "name");
  replyText = Comp(f, "shuru");
  exitWord = Comp(f, "shuru2");
  exitMinutes = Comp(f, "shuru3");
  leftMinutes = Comp(f, "shuru4");
  radios[kTeamItemGetWay] = MakeRadio(f, "radio%d", 1, 4, 0);
}

void ActionMode::BuildPage4() {
  Form* f = pages[3] = PageForm(4);
  MarkTabs(f, 4);
  startButtons[3] = Comp(f, "start");
  SetHook(startButtons[3], OnStartClick, this);
  checks[kAutoCharPick] = MakeCheck(f, "renwu");
  // Both covers start visible; RequestPickups hides them once the pick-up is unlocked.
  if ((cover1 = Comp(f, "gai1"))) cover1->SetVisible(true);
  if ((cover2 = Comp(f, "gai2"))) cover2->SetVisible(true);
  dropAdd = Comp(f, "add");
  teamDel = Comp(f, "del");  // page 4's "del" takes the field; page 3's keeps its hook
  dropDel = teamDel;
  SetHook(dropAdd, OnAddDropItemClick, this);
  SetHook(dropDel, OnRemoveDropItemClick, this);
  dropBar = MakeBar(f, "up", "down", "bar", "area");
  dropList = MakeList(f, "item%d", dropBar);
  dropName = Comp(f, "name");
  applyButton = Comp(f, "choose1");
  SetHook(applyButton, OnApplyPickupClick, this);
  // The order of the controls on the form: blue is second and yellow fourth. In the mask it is the
  // reverse, so this table must not be merged with kPickBits.
  const Check picks[] = {kAutoPickWhite, kAutoPickBlue, kAutoPickGreen, kAutoPickYellow, kAutoPickPurple};
  for (int n = 0; n < 5; ++n) checks[picks[n]] = MakeCheck(f, ("choose1" + std::to_string(n + 1)).c_str());
  const Check more[] = {kAutoPickMoney, kAutoPickMateria, kAutoPickStuff, kAutoPickStone, kAutoPickBook, kAutoPickOther};
  for (int n = 0; n < 6; ++n) checks[more[n]] = MakeCheck(f, ("choose2" + std::to_string(n + 1)).c_str());
  checks[kAutoDrop] = MakeCheck(f, "choose2");
}

void ActionMode::BuildPage5() {
  Form* f = pages[4] = PageForm(5);
  MarkTabs(f, 5);
  startButtons[4] = Comp(f, "start");
  SetHook(startButtons[4], OnStartClick, this);
  checks[kAdvance] = MakeCheck(f, "advance", OnAdvancedChanged);
  // Set besides the change callback: one answers to the change of state, the other to the click,
  // where the remaining time is checked.
  checks[kAdvance]->eventHook = OnAdvancedClick;
  slots[kTeamHp] = MakeSlot(f, "hp", 0);
  slots[kTeamDead] = MakeSlot(f, "fuhuo", 0);
  checks[kAtkPlayer] = MakeCheck(f, "choose16");
  // Uses a list that BuildPage2 creates, so page 2 has to be built before page 5.
  priorities[0]->Select(1);
  sliders[kTeamHpPos] = MakeSlider(Comp(f, "area2"), Comp(f, "bar2"), Comp(f, "left"), Comp(f, "right"), Comp(f, "per"));
  checks[kAutoCollect] = MakeCheck(f, "choose12");
  remaining[0] = Comp(f, "time1");
  remaining[1] = Comp(f, "time2");
}

// ---- lists

namespace {
void AddName(ListBox* list, const char* name) {
  // Keeps empty names out, which matters for the drop list, where an empty pattern could match
  // anything.
  if (list && name && *name) list->AddRow(name);
}
void RemoveSelected(ListBox* list) {
  // A negative selection means no row is chosen, and nothing is removed.
  if (list && list->GetSelected() >= 0) list->RemoveRow(list->GetSelected());
}
}  // namespace

void ActionMode::AddTeamPlayer(const char* name) { AddName(teamList, name); }
void ActionMode::AddDropItem(const char* name) { AddName(dropList, name); }
void ActionMode::RemoveTeamPlayer() { RemoveSelected(teamList); }
void ActionMode::RemoveDropItem() { RemoveSelected(dropList); }

void ActionMode::PutShortcutSkill(int slot, int skillId) {
  // slot counts from 1, so 1 fills slots[kSkill1]; a number outside the range is ignored. Kind 2
  // marks the content as a skill, and -1 says that no bag item belongs to it.
  if (slot >= 1 && slot <= kSkillSlots && slots[kSkill1 + slot - 1]) slots[kSkill1 + slot - 1]->SetContent(skillId, 2, -1);
}

// ---- paging

bool ActionMode::IsPageOpen() const {
  const Form* f = pages[currentPage];
  return f && f->open;
}

void ActionMode::OpenPage() {
  if (Form* f = pages[currentPage]; f && !f->open) f->Open(true);
}

void ActionMode::ClosePage() {
  if (Form* f = pages[currentPage]; f && f->open) f->Close(true);
}

void ActionMode::TogglePage() {
  if (IsPageOpen())
    ClosePage();
  else
    OpenPage();
}

void ActionMode::ShowPage(int n) {
  if (n < 0 || n >= kPages) return;
  // The new page takes over the position of the old one before that is closed, so the window seems
  // to stay in place while its content changes.
  if (pages[n] && pages[currentPage]) pages[n]->SetPosition(pages[currentPage]->x, pages[currentPage]->y);
  ClosePage();
  // Has to change between closing and opening, since both methods act on the current page.
  currentPage = n;
  OpenPage();
}

// ---- pick-up mask

uint16_t ActionMode::PickupMask() const {
  // Reads the boxes as they are now, applied or not. White, purple and other give bits 0, 4 and
  // 10: 1 + 16 + 1024 = 1041.
  uint16_t mask = 0;
  for (int bit = 0; bit < 11; ++bit)
    if (Checked(kPickBits[bit])) mask |= static_cast<uint16_t>(1u << bit);
  return mask;
}

void ActionMode::SendPickupMask() {
  const uint16_t mask = PickupMask();
  uint8_t body[2];
  PutU16(body, mask);
  hud::Send(64, 72, body, sizeof body);
  // Remembered so that UpdateWindow can disable the apply button until a box changes again.
  appliedMask = mask;
}

// ---- upkeep

void ActionMode::PollRangeQuestion() {
  // A result of -1 means the question is still open, so this runs each frame without waiting.
  if (!rangeQuestion || rangeQuestion->GetResult() == -1) return;
  // Result 0 switches the return to the start on and takes the present place as its centre. Any
  // other answer just closes the question.
  if (rangeQuestion->GetResult() == 0) {
    SetChecked(kAutoGoStart, true);
    SetStartHere();
  }
  MsgBox::Destroy(rangeQuestion);
  // Cleared together with the box, so the next frame does not ask a destroyed window for its
  // result.
  rangeQuestion = nullptr;
}

void ActionMode::SyncPetList() {
  if (!petChoice) return;
  // Tried each frame while nothing is selected. The saved position is dropped only after Select
  // succeeds, so it waits for as long as the list is too short.
  if (savedPetIndex != -1 && petChoice->selected < 0 && petChoice->Select(savedPetIndex)) savedPetIndex = -1;
  const int s = petChoice->selected;
  // The chosen pet is remembered by id, since its position can change when the list is rebuilt.
  const int v = s >= 0 ? petChoice->GetItemValue(s) : -1;
  const int count = SlaveCount();
  bool stale = static_cast<int>(petChoice->items.size()) != count || s != lastPetSelection;
  // Compares id by id, so one pet replaced by another is noticed even when the count is the same.
  for (int i = 0; !stale && i < count; ++i)
    stale = static_cast<uint32_t>(petChoice->items[i].value) != SlaveAt(i)->Id();
  if (!stale) return;
  petChoice->Clear();
  for (int i = 0; i < count; ++i) {
    const SlaveRecord* pet = SlaveAt(i);
    const int index = petChoice->AddItem(pet->Name().c_str(), static_cast<int>(pet->Id()), "");
    (void)index;
    // Finds the earlier choice again at its new position. If that pet is gone, nothing is selected
    // here.
    if (v != -1 && static_cast<int>(pet->Id()) == v) {
      petChoice->Select(i);
      savedPetIndex = -1;
    }
  }
  // Keeps the selection from before the rebuild. If the chosen pet moved from position 1 to 0, the
  // next frame sees 0 against 1, rebuilds once more and then settles.
  lastPetSelection = s;
}

// Runs each frame and needs the page 1 sliders and slots to be built, since they are used without
// a test.
void ActionMode::SyncBasicSettings() {
  Character* c = g_character;
  ItemList* active = c ? c->activeList : nullptr;
  // The rules want an absolute amount, so the slider's percentage is applied to the character's
  // figure: 1200 at 80 gives 960. Multiplying before dividing keeps the fraction from being lost.
  if (active) {
    if (AutoUseRule* mp = active->m_rules[0])
      mp->SetThreshold(static_cast<uint32_t>(c->vitals[4]) * static_cast<uint32_t>(sliders[kMpPos1]->value) / 100u);
    if (AutoUseRule* hp = active->m_rules[2])
      hp->SetThreshold(static_cast<uint32_t>(c->vitals[2]) * static_cast<uint32_t>(sliders[kHpPos1]->value) / 100u);
  }
  AutoFightMenu* basic = g_mainMenu ? g_mainMenu->autoFightMenu : nullptr;
  if (!basic) return;
  struct Pair {
    SlotBox* slot;
    int* id;
    int* serial;
  };
  // Pointers into the basic window let one loop read and write both potions.
  const Pair pairs[2] = {{slots[kHp1], &basic->hpPotionTemplate, &basic->hpPotionSerial},
                         {slots[kMp1], &basic->mpPotionTemplate, &basic->mpPotionSerial}};
  // On the first pass the slots, which may come from the saved file, decide what the basic window
  // holds. From then on the direction turns round and the slots follow the basic window.
  if (firstSyncPending) {
    firstSyncPending = 0;
    for (const Pair& p : pairs) {
      *p.id = p.slot->contentId ? p.slot->contentId : -1;
      // A saved serial may belong to an item that has since been used up. It is taken over only if
      // the bag still has that serial and it is the same kind of item.
      Item* item = c && c->bag && p.slot->itemSerial != -1 ? c->bag->FindBySerial(static_cast<uint32_t>(p.slot->itemSerial))
                                                          : nullptr;
      if (item && item->m_templateId == static_cast<uint32_t>(p.slot->contentId)) *p.serial = p.slot->itemSerial;
    }
  } else {
    for (const Pair& p : pairs) {
      const int slotId = p.slot->contentId ? p.slot->contentId : -1;
      // A serial of -1 in the basic window means any item of the kind will do, so the slot's own
      // serial is then not counted as a difference.
      const bool differ = slotId != *p.id || (*p.serial != -1 && *p.serial != p.slot->itemSerial);
      if (differ) p.slot->SetContent(*p.id, 1, *p.serial);
    }
  }
  // The pet shown in the team panel, with its maxima from its own record.
  const PetRow* row = TeamPanel::GetSelectedEntry();
  const auto* pet = row && c ? static_cast<const SlaveRecord*>(c->FindPet(static_cast<int32_t>(row->petId))) : nullptr;
  if (!pet || !active) return;
  struct PetPair {
    SlotBox* slot;
    int rule;
    Slider pos;
    int32_t max;
    int* id;
    int* serial;
  };
  const PetPair petPairs[2] = {
      {slots[kPetHp], 4, kPetHpPos, pet->MaxHp(), &basic->petHpTemplate, &basic->petHpSerial},
      {slots[kPetMp], 6, kPetMpPos, pet->MaxMp(), &basic->petMpTemplate, &basic->petMpSerial}};
  // Differs from the character's potions: here the slot is the source throughout and the basic
  // window follows.
  for (const PetPair& p : petPairs) {
    // A slot holding a skill has no potion threshold or stack to keep up.
    if (p.slot->contentKind == 2) continue;
    if (AutoUseRule* r = active->m_rules[p.rule])
      r->SetThreshold(static_cast<uint32_t>(p.max * sliders[p.pos]->value / 100));
    if (!p.slot->contentId) continue;
    Item* named = *p.serial != -1 ? active->FindBySerial(static_cast<uint32_t>(*p.serial)) : nullptr;
    // The stack in use is kept while it is still held and of the right kind, so the serial does
    // not jump between equal stacks.
    if (named && named->m_templateId == static_cast<uint32_t>(p.slot->contentId)) continue;
    // Otherwise another stack of the same kind takes over. If there is none, the basic window
    // keeps its former values.
    if (Item* found = active->FindByTemplate(static_cast<uint32_t>(p.slot->contentId))) {
      *p.id = p.slot->contentId;
      *p.serial = static_cast<int>(found->m_serial);
    }
  }
}

void ActionMode::UpdateWindow() {
  AutoFight* fight = AutoFight::Instance();
  const uint32_t now = plat::TimeGetTime();
  // The character's file once its id is known.
  if (g_character && g_character->id && loadedId != g_character->id) LoadConfig(g_character->id);
  // Both timers start at the first frame, so the first invitation comes after 15 seconds and not
  // at once.
  if (!timersStarted) inviteTimer = secondTimer = now, timersStarted = true;
  // Only the visible page's button is updated; ShowPage changes currentPage, and the next frame
  // then sees to the new one.
  if (Component* start = startButtons[currentPage]) start->SetEnable(!fight->running);
  if (now - inviteTimer > 15000) {
    InviteNearbyPlayers();
    inviteTimer = now;
  }
  ExpireInvites();
  SyncPetList();
  SyncBasicSettings();
  if (exitCountdown && exitCountdown->running) exitCountdown->Tick();
  // A skill slot is locked from the combo limit on: with a limit of 3 the first three are open and
  // the rest locked.
  for (int k = 0; k < kSkillSlots; ++k)
    if (SlotBox* s = slots[kSkill1 + k]) s->locked = k >= fight->comboLimit ? 1 : 0;
  // Following the team needs the return to the start, so that box is switched back on if the
  // player clears it.
  if (Checked(kFollowTeam) && !Checked(kAutoGoStart)) SetChecked(kAutoGoStart, true);
  // With the advanced mode and attacks on players both on, following the team is given up. Coming
  // after the line above, this can leave the return to the start switched on.
  if (Checked(kAdvance) && Checked(kAtkPlayer) && Checked(kFollowTeam)) SetChecked(kFollowTeam, false);
  if (applyButton) applyButton->SetEnable(PickupMask() != appliedMask);
  // Checked each frame, so a typed 200 becomes 180 at once. Smaller numbers are left as typed.
  if (reviveTime && std::atoi(Caption(reviveTime)) > 180) reviveTime->SetCaption("180", 1);
  PollRangeQuestion();
  // These two run about once a second, not each frame; the timer is set to the present time, so a
  // long pause leads to one call and not to several in a row.
  if (now - secondTimer > 1000) {
    RequestPickups();
    CheckExit(nullptr);
    secondTimer = now;
  }
}
