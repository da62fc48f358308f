/*
 * Works the identify and engrave windows through one shared CharmWork, whose `engrave` flag
 * selects the form parts, item checks, charm and request. UpdateCharmWindows steps both; a step
 * polls the confirm box, looks for a charm at intervals, advances the bar, sends the request and
 * takes picks from the bag. Engraving lets go of the item right after sending, while identifying
 * keeps it until OnIdentifyResult, which may start another round. A held item is out of the bag
 * list, and ReturnItem will not give it back while the bar runs, so teardown has to stop the bar
 * first.
 */
#include "client/src/windows/forge/CharmWindows.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "client/src/core/PtrArray.h"
#include "client/src/map/DragItem.h"
#include "client/src/net/protocol.h"
#include "client/src/player/Character.h"
#include "client/src/player/ClientItemBase.h"
#include "client/src/player/ItemList.h"
#include "client/src/player/ItemTemplate.h"
#include "client/src/player/bagMenu.h"
#include "client/src/render/Font.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/hud/HudCommon.h"
#include "client/src/windows/hud/MsgBox.h"

namespace charm {

bool IsIdentifyType(int type) {
  return (type >= 1 && type <= 9) || type == 20 || type == 22 || type == 24 || type == 39 || type == 42 || type == 45;
}

// Gives the index into a charm template's Flag array that marks it as fit for this equipment type.
// On -1 FindCharm ends without a charm.
int CharmFlagFor(int type) {
  switch (type) {
    case 1: case 2: case 22: case 23: case 42: return 19;
    case 3: case 4: case 5: case 6: case 8: case 39: return 20;
    case 7: case 9: case 24: return 21;
    default: return -1;
  }
}

}  // namespace charm

namespace {

constexpr uint32_t kNone = 0xFFFFFFFFu;
constexpr uint8_t kBagPlace = 245;
forge::DoubleClick g_judgeClick, g_mingkeClick;  // one per window kind

const ItemTemplate* CharmTemplateOf(const Item* item) {
  return !item ? nullptr : item->m_template ? item->m_template : FindItemTemplate(static_cast<uint16_t>(item->m_templateId));
}

// Compares pointers, so it tells whether this very object sits in a cell and not merely an item of
// the same template.
bool CharmInCells(ItemList* list, const Item* item) {
  if (!list || !list->m_slots || !item) return false;
  for (int i = 0; i < list->m_slots->GetCount(); ++i)
    if (list->m_slots->GetAt(i) == item) return true;
  return false;
}

// The first bag item (place 245) of a template in the list.
Item* FirstOf(ItemList* list, uint32_t templateId) {
  for (Item* it = list ? list->First() : nullptr; it; it = list->Next())
    if (it->m_templateId == templateId && it->m_place == kBagPlace) return it;
  return nullptr;
}

// Engrave: bound with bind type 3 and template Slot 1-10, 13 or 14.
bool CanEngrave(const Item* item) {
  const ItemTemplate* t = CharmTemplateOf(item);
  if (!t || item->GetBindType() != 3) return false;
  return (t->Slot >= 1 && t->Slot <= 10) || t->Slot == 13 || t->Slot == 14;
}

// Reads a little-endian 16-bit value and keeps its sign: the bytes FE FF give -2.
int16_t U16At(const uint8_t* p, int index) { return static_cast<int16_t>(p[2 * index] | (p[2 * index + 1] << 8)); }

}  // namespace

void CharmWork::SetText(const char* text) {
  if (messageLabel) messageLabel->SetCaption(text, 0);
}

const char* CharmWork::Text() const { return messageLabel && messageLabel->caption ? messageLabel->caption : ""; }

// `engrave` must be set before this call, since it decides which component names are hooked and
// which charm the strip offers.
void CharmWork::Build(Form* window, BagMenu* panel) {
  form = window;
  bag = panel;
  if (form) {
    messageLabel = form->GetComponent("upmsg");
    if (Component* c = form->GetComponent(engrave ? "mingke" : "mainbit")) {
      c->SetEventCallback(OnSlot, this);
      c->SetDrawCallback(DrawSlot, this);
      c->SetTipCallback(SlotTip, this);
    }
    for (const char* n : {"start", engrave ? "quxiaomingke" : "esc"})
      if (Component* c = form->GetComponent(n)) c->SetEventCallback(OnButton, this);
  }
  progress.Build(form, 3000, true);
  strip.Bind(form, {engrave ? charm::kReengraveCharm : charm::kReidentifyCharm, 0, 0, 0});
  if (!engrave) SetText("\n使用鉴定神符可以重塑装备上膂力，\n根骨，灵性，悟性，身法，五行六个属性。\n");
  charmSerial = kNone;
  frameCounter = 0;
}

void CharmWork::Free() {
  // This does nothing while the bar runs, which is why both destructors clear progress.running
  // before calling Free.
  ReturnItem();
  forge::DropBox(confirmBox);
  strip.Free();
  progress.Free();
  if (form) ReleaseFormHooks(form, this);
}

bool CharmWork::ReturnItem() {
  if (progress.running || !equipment) return false;
  forge::GiveBack(forge::PrimaryList(), equipment, false);
  equipment = nullptr;
  return true;
}

// Returns true only when the item has left the bag and is held here. A refusal leaves the item
// where it was and puts the reason in the label.
bool CharmWork::AddItem(Item* item) {
  if (!item) return false;
  ItemList* list = forge::PrimaryList();
  const ItemTemplate* t = CharmTemplateOf(item);
  if (engrave) {
    if (equipment) {
      SetText("已经存在装备。");
      return false;
    }
    if (!CanEngrave(item)) {
      SetText("该物品不能刻铭。");
      return false;
    }
  } else {
    // Identifying swaps items: the held one goes back first, so a refused new item leaves the slot
    // empty. Engraving refuses while the slot is taken.
    ReturnItem();
    if (!t || !charm::IsIdentifyType(t->Type)) {
      SetText("该物品不是装备。");
      return false;
    }
    if (t->Flag[18] != 1) {
      SetText("该物品不能鉴定。");
      return false;
    }
  }
  forge::TakeOut(list, item, false);
  equipment = item;
  SetText(engrave ? "请点击开始刻铭。" : "请点击开始鉴定。");
  return true;
}

// Sets the charm to show as needed (charmTemplate) and the one to use (charmSerial). Both are
// reset first, so an early return means that none is known.
void CharmWork::FindCharm() {
  charmSerial = kNone;
  charmTemplate = nullptr;
  if (!equipment) return;
  ItemList* list = forge::ActiveList();
  if (engrave) {
    // An item that already has an engraving needs the other charm.
    const uint32_t id = equipment->m_engraving ? charm::kReengraveCharm : charm::kEngraveCharm;
    charmTemplate = FindItemTemplate(static_cast<uint16_t>(id));
    if (Item* it = FirstOf(list, id)) charmSerial = it->m_serial;
    return;
  }
  const ItemTemplate* et = CharmTemplateOf(equipment);
  const int flag = et ? charm::CharmFlagFor(et->Type) : -1;
  if (flag < 0 || !g_itemTemplates || !g_itemTemplates->templates) return;
  std::vector<const ItemTemplate*> fit;
  PtrArray* all = g_itemTemplates->templates;
  for (int i = 0; i < all->count; ++i) {
    auto* t = static_cast<const ItemTemplate*>(all->items[i]);
    // A charm fits if its level is not below the equipment's and its flag for the type is set. For
    // equipment already identified, the next line leaves only the re-identify charm.
    if (!t || t->Type != 30 || t->NeedLvl < et->NeedLvl || t->Flag[flag] != 1) continue;
    if (equipment->m_identified && t->ID != charm::kReidentifyCharm) continue;
    fit.push_back(t);
  }
  std::stable_sort(fit.begin(), fit.end(), [](const ItemTemplate* a, const ItemTemplate* b) { return a->NeedLvl < b->NeedLvl; });
  if (fit.empty()) return;
  // The lowest fitting level is shown as needed, but the loop takes the first one actually in the
  // bag. For level 40 equipment and charms of 30, 50 and 70, the 50 is named; with only a 70 in
  // the bag, that one is used.
  charmTemplate = fit.front();
  for (const ItemTemplate* t : fit)
    if (Item* it = FirstOf(list, t->ID)) {
      charmSerial = it->m_serial;
      return;
    }
}

void CharmWork::Start() {
  if (progress.running || !equipment) return;
  // charmSerial comes from the last FindCharm, which Step runs on every 25th call, so a charm just
  // put in the bag may be noticed slightly late.
  if (charmSerial == kNone) {
    SetText(engrave ? "沒有所需刻铭符。" : "沒有所需鉴定符。");
    return;
  }
  const ItemTemplate* t = CharmTemplateOf(equipment);
  char text[256];
  std::snprintf(text, sizeof text, engrave ? "确定刻铭 %s？" : "确定鉴定 %s？", t && t->Name ? t->Name : "");
  forge::Unlock();
  // Once the player has confirmed a round, later ones start the bar without asking again.
  if (!engrave && autoRepeat) {
    progress.Start();
    return;
  }
  forge::DropBox(confirmBox);
  confirmBox = MsgBox::Create(engrave ? "物品刻铭" : "物品鉴定", text, 2, 0);
}

void CharmWork::Stop() {
  if (!progress.running) return;
  progress.Stop();
  SetText(engrave ? "请点击开始刻铭。" : "请点击开始鉴定。");
}

// The payload is the equipment's serial followed by the charm's, sent as 73/99 for engraving and
// 73/72 for identifying.
void CharmWork::SendRequest() {
  if (!equipment) return;
  uint8_t payload[8];
  PutU32(payload, equipment->m_serial);
  PutU32(payload + 4, charmSerial);
  hud::Send(73, engrave ? 99 : 72, payload, sizeof payload);
}

void CharmWork::Step() {
  if (bag) bag->lockIcon.Refresh();
  strip.Update();
  if (confirmBox && confirmBox->GetResult() != -1) {
    const int answer = forge::PollBox(confirmBox);
    if (answer == 0) {
      SetText(engrave ? "装备刻铭中，请稍侯。" : "装备鉴定中，请稍侯。");
      progress.Start();
      if (form) form->Open(false);
      // Agreeing once turns repetition on, and OnIdentifyResult relies on this to start the next
      // round. Any other answer turns it off.
      if (!engrave) autoRepeat = true;
    } else {
      if (form) form->Open(false);
      if (!engrave) autoRepeat = false;
    }
  }
  if (++frameCounter % 25 == 0) FindCharm();
  ShowCharmNames();
  if (progress.running && progress.Tick()) {
    SendRequest();
    // Engraving does not wait for a verdict here: the text changes and the item is released as
    // soon as the request is out.
    if (engrave) {
      SetText("装备刻铭成功。\n请放入需要刻铭的装备。");
      ReturnItem();
      charmSerial = kNone;
    }
  }
  if (bag && bag->pendingSerial != BagMenu::kNone) {
    if (!progress.running) {
      ItemList* list = forge::PrimaryList();
      Item* item = list ? list->FindBySerial(bag->pendingSerial) : nullptr;
      // Only an item that sits in a cell is taken. The pick is cleared below in any case, so it is
      // not tried again on the next step.
      if (item && CharmInCells(list, item)) AddItem(item);
    }
    bag->pendingSerial = BagMenu::kNone;
  }
}

void CharmWork::OnIdentifyResult() {
  // Targets of 身法, 膂力, 根骨, 悟性, 灵性; the record holds 膂力, 根骨, 悟性,
  // 身法, 灵性 and the template 膂力, 根骨, 悟性, 灵性, 身法, 福缘.
  static const int kRecord[5] = {3, 0, 1, 2, 4};
  static const int kTemplate[5] = {4, 0, 1, 2, 3};
  const ItemTemplate* t = CharmTemplateOf(equipment);
  // Repeats while an attribute is below the target typed in "sx1" to "sx5". It needs the identify
  // record, since the totals are built from it.
  if (autoRepeat && equipment && equipment->m_identified && t) {
    for (int i = 0; i < 5; ++i) {
      char name[8];
      std::snprintf(name, sizeof name, "sx%d", i + 1);
      Component* c = form ? form->GetComponent(name) : nullptr;
      // An empty target counts as 0.
      const int wanted = c && c->caption ? std::atoi(c->caption) : 0;
      // The total is the template's base plus the rolled value. For "sx1" these are
      // AddBaseAttrib[4] and record word 3; with 10 and 15 the total is 25, so a target of 30
      // starts another round.
      const int total = t->AddBaseAttrib[kTemplate[i]] + U16At(equipment->m_identified.get(), kRecord[i]);
      if (wanted > total) {
        // autoRepeat is still set, so this goes straight to the bar. Without a charm Start only
        // shows its message, and the equipment stays in the slot.
        Start();
        return;
      }
    }
  }
  if (!equipment) return;
  autoRepeat = false;
  SetText("装备鉴定成功。\n请放入需要鉴定的装备。");
  ReturnItem();
  charmSerial = kNone;
}

void CharmWork::OnSlot(ComponentEvent* e, void* user) {
  auto* w = static_cast<CharmWork*>(user);
  if (!e) return;
  if (e->type == COMPONENT_EVENT_TYPE_LEFT_UP) {
    if (g_dragItem.dragging && g_dragItem.kind == 1 && !w->progress.running && !w->equipment) {
      ItemList* list = forge::PrimaryList();
      Item* item = list ? list->FindBySerial(static_cast<uint32_t>(g_dragItem.sourceId)) : nullptr;
      if (item && CharmInCells(list, item)) w->AddItem(item);
    }
    DragItem::Clear();
    DragItem::ClearTarget();
    return;
  }
  if (e->type == COMPONENT_EVENT_TYPE_LEFT_DOWN && w->equipment) {
    forge::StartSlotDrag(w->equipment, w->engrave ? 22 : 20, 0);
    return;
  }
  if (e->type != COMPONENT_EVENT_TYPE_CLICK) return;
  // Each window kind has its own detector, so a click in one and a click in the other do not add
  // up to a double click.
  forge::DoubleClick& d = w->engrave ? g_mingkeClick : g_judgeClick;
  if (d.Click(forge::Now())) {
    w->ReturnItem();
    d.deadline = 0;
  }
}

void CharmWork::OnButton(ComponentEvent* e, void* user) {
  if (!e || e->type != COMPONENT_EVENT_TYPE_CLICK || !e->component || !e->component->name) return;
  auto* w = static_cast<CharmWork*>(user);
  if (!std::strcmp(e->component->name, "start")) {
    w->Start();
  } else {
    w->Stop();
    // Stop does nothing when the bar is idle, for instance between request and result, so the
    // repetition has to be ended separately.
    if (!w->engrave) w->autoRepeat = false;
  }
}

void CharmWork::DrawSlot(Component* c, int formX, int formY, int, void* user) {
  auto* w = static_cast<CharmWork*>(user);
  if (w->equipment) w->equipment->DrawIcon(formX + c->x, formY + c->y, 256, c->width, c->height, false);
}

bool CharmWork::SlotTip(Component* c, int rightX, int topY, int, void* user) {
  auto* w = static_cast<CharmWork*>(user);
  if (!w->equipment) return false;
  w->equipment->DrawTip(rightX, topY, 0);
  return true;
}

// The needed name can appear while the held one is "---", because charmTemplate is set even if the
// bag has no such charm.
void CharmWork::ShowCharmNames() {
  const char* needed = charmTemplate ? charmTemplate->Name : nullptr;
  const char* held = nullptr;
  if (charmSerial != kNone) {
    ItemList* list = forge::ActiveList();
    const ItemTemplate* t = CharmTemplateOf(list ? list->FindBySerial(charmSerial) : nullptr);
    held = t ? t->Name : nullptr;
  }
  if (Component* c = form ? form->GetComponent("item1") : nullptr) c->SetCaption(needed ? needed : "---", -1);
  if (Component* c = form ? form->GetComponent("item2") : nullptr) c->SetCaption(held ? held : "---", -1);
}

// ---- the identify window

void JudgeMenu::Build() {
  work.Build(form, bag);
  forge::LockOn(form);
}

JudgeMenu::~JudgeMenu() {
  // With the bar marked as stopped, Free can return the equipment even in mid-run.
  work.progress.running = false;
  work.Free();
  if (freeingAll) hud::Send(138, 1, nullptr, 0);
  forge::Unlock();
}

// Nothing happens here because UpdateCharmWindows steps the work object.
bool JudgeMenu::Update() { return true; }

void JudgeMenu::Close() {
  if (form) form->Close(true);
  forge::Unlock();
  hud::Send(138, 1, nullptr, 0);
}

// The cast yields null when the place is empty or holds another kind of window, so callers only
// test the pointer.
JudgeMenu* JudgeMenu::Current() { return dynamic_cast<JudgeMenu*>(ForgeWindowAt(6)); }

void JudgeMenu::OnIdentifyResult(const Item* item) {
  JudgeMenu* w = Current();
  // The pointer comparison ignores results for any item other than the one in the slot.
  if (w && item && w->work.equipment == item) w->work.OnIdentifyResult();
}

// ---- the engrave window

namespace {
void CloseMingke(uintptr_t owner) {
  // Create sets the owner only after the panel exists, so a 0 owner is skipped.
  if (owner) reinterpret_cast<MingkeMenu*>(owner)->Close(true);
}
}  // namespace

MingkeMenu* MingkeMenu::Create() {
  auto* w = new MingkeMenu();
  InterfaceManager* ui = InterfaceManager::Instance();
  Form* form = ui ? ui->GetForm("mingke") : nullptr;
  // The panel is created before work.Build, which stores the pointer for the lock icon and the bag
  // picks.
  w->bag = BagMenu::Create("mingke", CloseMingke);
  if (w->bag) w->bag->owner = reinterpret_cast<uintptr_t>(w), w->bag->picksForOwner = true;
  w->work.Build(form, w->bag);
  if (form) form->Open(true);
  forge::LockOn(form);
  return w;
}

MingkeMenu::~MingkeMenu() {
  // A form still open means Close has not run yet, so the server is told here with 152/1; a window
  // closed earlier does not send it twice.
  if (work.form && work.form->open) Close(true);
  work.progress.running = false;
  // The work object still points to the panel, so it is freed before the panel is destroyed.
  work.Free();
  BagMenu::Destroy(bag);
}

void MingkeMenu::Close(bool notify) {
  if (work.form) work.form->Close(true);
  forge::Unlock();
  if (notify) hud::Send(152, 1, nullptr, 0);
}

MingkeMenu* MingkeMenu::Current() {
  if (!g_character) return nullptr;
  // Place 28 of the character's NPC windows may be empty or hold another type; the cast turns both
  // into null.
  return dynamic_cast<MingkeMenu*>(static_cast<HolderWindow*>(g_character->npcMenus[28]));
}

// Both windows are looked up anew on each call, so no pointer outlives a window that has been
// freed in between.
void UpdateCharmWindows() {
  if (JudgeMenu* j = JudgeMenu::Current()) j->work.Step();
  if (MingkeMenu* m = MingkeMenu::Current()) m->Step();
}
