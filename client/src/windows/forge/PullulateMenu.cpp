/*
 * Drives two windows that talk to the server under the same main code. PullulateMenu takes an
 * equipment and a tool, asks once, and then runs round after round: the bar fills, SendRequest
 * goes out, and OnPacket refills the tool and lets Continue start the next round until targetLevel
 * is reached. ZbtilianMenu has neither question nor bar: its button sends the equipment's serial
 * at once. In both, picks and drops go through bag->pendingSerial and are handled in Update, and
 * items move by TakeOut and GiveBack on the active list.
 */
#include "client/src/windows/forge/PullulateMenu.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "client/src/data/ItemConfig.h"
#include "client/src/map/DragItem.h"
#include "client/src/net/protocol.h"
#include "client/src/player/Character.h"
#include "client/src/player/ClientItemBase.h"
#include "client/src/player/ItemList.h"
#include "client/src/player/ItemTemplate.h"
#include "client/src/player/bagMenu.h"
#include "client/src/render/PixelOps.h"
#include "client/src/ui/ScrollBar.h"
#include "client/src/ui/Widgets.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/hud/HudCommon.h"
#include "client/src/windows/hud/MsgBox.h"

namespace growth {

// Level 1 gives 3, level 5 gives 13 and level 15 gives 160. Anything outside 1 to 15 gives 0,
// including the -1 that LevelOf returns.
int Bonus(int level) {
  static const int kBonus[15] = {3, 4, 6, 9, 13, 17, 21, 25, 30, 40, 50, 65, 90, 120, 160};
  return level >= 1 && level <= 15 ? kBonus[level - 1] : 0;
}

// Returns -1 when there is no item or the item has no growth record, which keeps that case apart
// from a record at level 0.
int LevelOf(const Item* item) { return item && item->m_pullulate ? item->m_pullulate->level : -1; }

}  // namespace growth

namespace {

constexpr uint8_t kPullulateMain = 155;
uint32_t g_refineDeadline = 0;  // the refine slot's double click, one for the program

// Looks through the cells themselves. Both windows use it to turn away an item that is found by
// serial but does not lie in a cell.
bool PullulateInCells(ItemList* list, const Item* item) {
  if (!list || !list->m_slots || !item) return false;
  for (int i = 0; i < list->m_slots->GetCount(); ++i)
    if (list->m_slots->GetAt(i) == item) return true;
  return false;
}

// The first item of a template still in the cells.
Item* FirstInCells(ItemList* list, uint32_t templateId) {
  // A template id of 0 means that no tool is remembered and finds nothing.
  if (!list || !list->m_slots || !templateId) return nullptr;
  for (int i = 0; i < list->m_slots->GetCount(); ++i) {
    Item* it = list->m_slots->GetAt(i);
    if (it && it->m_templateId == templateId) return it;
  }
  return nullptr;
}


// The score listed for the next level: an item at level 4 asks for level 5. Without an item or
// record the level is -1 and the score of level 0 is asked for.
int LevelScore(const Item* item) {
  const int level = growth::LevelOf(item);
  return PullulateConfig::Instance()->GetLevelScore(level + 1);
}

void DrawOutlined(const forge::Hint& h, Component* c, int formX, int formY) { h.Draw(c, formX, formY); }

}  // namespace

// ---- the hammering window

void PullulateMenu::Build() {
  status.Set("");
  if (form) {
    for (const char* n : {"item1", "item2"})
      if (Component* c = form->GetComponent(n)) {
        c->SetEventCallback(OnSlot, this);
        c->SetDrawCallback(DrawSlot, this);
        c->SetTipCallback(SlotTip, this);
      }
    if (Component* c = form->GetComponent("start")) c->SetEventCallback(OnButton, this);
    if (Component* c = form->GetComponent("end")) c->SetEventCallback(OnButton, this);
    // Owned by the window and deleted in the destructor. Stays as it was if the form has no such
    // component, so users test it first.
    if (Component* c = form->GetComponent("choose")) autoRefill = new CheckButton(c);
    if (Component* c = form->GetComponent("show")) c->SetDrawCallback(DrawStatus, this);
    // Hidden at first; Update shows it while the bar runs.
    if ((defineComponent = form->GetComponent("define"))) defineComponent->SetVisible(false);
  }
  progress.Build(form, 3000, false);
  if (progress.bar) {
    // The bar lies over "qctiao" here.
    progress.bar->Free();
    progress.bar = nullptr;
  }
  if (form) {
    const uint16_t yellow = g_pixelOps ? g_pixelOps->MakeColor(255, 255, 0) : 0xFFE0;
    if ((progress.bar = CreateProgressBar(form, "qctiao", yellow, false))) {
      progress.bar->text = 0;
      // The bar gets the addresses of the timer's fields, so it must not outlive progress.
      progress.bar->Bind(&progress.duration, &progress.elapsed);
    }
  }
  forge::LockOn(form);
}

PullulateMenu::~PullulateMenu() {
  ReturnItem();
  forge::DropBox(confirmBox);
  // The bar and the hooks point into this window, so both go before its members do.
  progress.Free();
  if (form) ReleaseFormHooks(form, this);
  delete autoRefill;
  if (closed || freeingAll) hud::Send(kPullulateMain, 3, nullptr, 0);
  forge::Unlock();
}

void PullulateMenu::ReturnEquipment() {
  if (equipment) forge::GiveBack(forge::ActiveList(), equipment, false);
  equipment = nullptr;
}

// Leaves toolTemplateId alone on purpose of the refill: SendRequest gives the tool back through
// here, and OnPacket still needs the id to find the next one. Callers that end the work clear the
// id themselves.
void PullulateMenu::ReturnTool() {
  if (tool) forge::GiveBack(forge::ActiveList(), tool, false);
  tool = nullptr;
}

bool PullulateMenu::ReturnItem() {
  ReturnEquipment();
  ReturnTool();
  return true;
}

void PullulateMenu::Close() {
  closed = true;
  ReturnItem();
  // Forgets the tool kind, so a late reply finds nothing to refill with.
  toolTemplateId = 0;
  if (form) form->Close(true);
  hud::Send(kPullulateMain, 3, nullptr, 0);
  forge::Unlock();
}

// The format receives two ints in this order: the item's remainder, then the score of the next
// level. It must not ask for anything else.
void PullulateMenu::SetStatus(const char* format) {
  char text[256];
  std::snprintf(text, sizeof text, format, equipment && equipment->m_pullulate ? equipment->m_pullulate->remainder : 0,
                LevelScore(equipment));
  status.Set(text);
}

// Refuses with a status text for the equipment, but a missing or unsuitable tool fails silently
// and also clears toolTemplateId. An item without a growth record has level -1 and so passes the
// level check.
bool PullulateMenu::Validate() {
  if (!equipment) {
    status.Set("请放入要千锤百炼的物品");
    return false;
  }
  if (equipment->GetFlag(26) != 1) {
    status.Set("该物品不能进行千锤百炼");
    return false;
  }
  if (growth::LevelOf(equipment) >= growth::kMaxLevel) {
    status.Set("物品已经升满15级,\n无法再进行千锤百炼");
    return false;
  }
  if (!tool || !PullulateConfig::Instance()->IsTool(static_cast<int>(tool->m_templateId))) {
    toolTemplateId = 0;
    return false;
  }
  return true;
}

void PullulateMenu::OnStart() {
  // Validate comes last, so a click during the question or the bar does not change the status
  // text.
  if (progress.running || confirmPending || !Validate()) return;
  confirmPending = true;
  // The interface is unlocked while the question is open; Update locks it again on OK.
  forge::Unlock();
  forge::DropBox(confirmBox);
  confirmBox = MsgBox::Create("确定开始千锤百炼",
                              "只有在“千锤”之后，“百炼”装备才能焕发传说中的光芒，达到史无前例的最高级别的新高度！", 2, 0);
}

void PullulateMenu::OnEnd() {
  ReturnItem();
  toolTemplateId = 0;
  status.Set("千锤百炼已经取消");
  // An open question box can no longer start a round, since Update starts one only while this flag
  // is set.
  confirmPending = false;
  progress.Stop();
  if (defineComponent) defineComponent->SetVisible(false);
}

// Sends the equipment's serial in the first four bytes and the tool's in the next four. The tool
// then goes back to the list, while the equipment stays in its slot for the reply and further
// rounds.
void PullulateMenu::SendRequest() {
  if (!equipment || !tool) return;
  uint8_t payload[8];
  PutU32(payload, equipment->m_serial);
  PutU32(payload + 4, tool->m_serial);
  hud::Send(kPullulateMain, 0, payload, sizeof payload);
  ReturnTool();
}

void PullulateMenu::Pick(Item* item) {
  ItemList* list = forge::ActiveList();
  // An item already held in a slot is not in the cells, so picking it again does nothing.
  if (!item || !PullulateInCells(list, item)) return;
  // Tools are sorted out first, so the equipment checks below never see one.
  if (PullulateConfig::Instance()->IsTool(static_cast<int>(item->m_templateId))) {
    ReturnTool();
    toolTemplateId = 0;
    forge::TakeOut(list, item, false);
    tool = item;
    // Remembered beyond the life of this one item, for the automatic refill in OnPacket.
    toolTemplateId = item->m_templateId;
    return;
  }
  // Other items are ignored without a message; only a fully grown one gets a status text.
  if (item->GetFlag(26) != 1) return;
  if (growth::LevelOf(item) >= growth::kMaxLevel) {
    status.Set("物品已经升满15级,\n无法再进行千锤百炼");
    return;
  }
  ReturnEquipment();
  forge::TakeOut(list, item, false);
  equipment = item;
}

bool PullulateMenu::Update() {
  // Without an equipment the level is -1, and both captions below are left blank. At level 5 they
  // read "5" and "13%".
  const int level = growth::LevelOf(equipment);
  char text[16];
  if (Component* c = form ? form->GetComponent("lvl") : nullptr) {
    std::snprintf(text, sizeof text, "%d", level);
    c->SetCaption(level > 0 ? text : "", -1);
  }
  if (Component* c = form ? form->GetComponent("tisheng") : nullptr) {
    std::snprintf(text, sizeof text, "%d%%", growth::Bonus(level));
    c->SetCaption(level > 0 ? text : "", -1);
  }
  if (bag) bag->lockIcon.Refresh();
  if (progress.running) {
    if (defineComponent && !defineComponent->visible) defineComponent->SetVisible(true);
    if (progress.Tick()) SendRequest();
  } else {
    // Resets the bar to empty when no round is running.
    progress.elapsed = 0;
    if (defineComponent) defineComponent->SetVisible(false);
  }
  if (confirmBox && confirmBox->GetResult() != -1) {
    const int answer = forge::PollBox(confirmBox);
    // The form is opened again whatever the answer was; the lock returns only with OK.
    if (form) form->Open(false);
    if (answer == 0) {
      forge::LockOn(form);
      if (confirmPending) {
        progress.Start();
        confirmPending = false;
        if (growth::LevelOf(equipment) > 0) SetStatus("正在千锤百炼,请等待...\n当前千锤数为%d,升级需要%d");
        Component* num = form ? form->GetComponent("num") : nullptr;
        // The level at which the series ends, read from the "num" caption once, when the question
        // is confirmed. An empty or missing caption gives -1, which means a single round; "20" is
        // cut to the maximum level.
        targetLevel = num && num->caption && *num->caption ? std::atoi(num->caption) : -1;
        if (targetLevel > growth::kMaxLevel) targetLevel = growth::kMaxLevel;
      }
    } else if (answer == 1) {
      confirmPending = false;
      if (growth::LevelOf(equipment) > 0) SetStatus("千锤百炼\n当前千锤数为%d,升级需要%d");
    }
  }
  if (bag && bag->pendingSerial != BagMenu::kNone) {
    // Picks are dropped while the bar runs, so the items sent are those that were validated.
    if (!progress.running) {
      ItemList* list = forge::ActiveList();
      Pick(list ? list->FindBySerial(bag->pendingSerial) : nullptr);
    }
    bag->pendingSerial = BagMenu::kNone;
  }
  return !closed;
}

// Starts the next round without asking again. With target 5, a reply at level 3 starts another
// round and one at level 5 does not. With target -1 it returns at once.
void PullulateMenu::Continue(int level) {
  if (level >= targetLevel) return;
  if (!Validate()) {
    // Ends the series. This also happens when no tool is in the slot: SendRequest gave the last
    // one back, so a series normally needs the automatic refill.
    targetLevel = -1;
    return;
  }
  forge::LockOn(form);
  progress.Start();
  confirmPending = false;
  if (level != 0) SetStatus("正在千锤百炼,请等待...\n当前千锤数为%d,升级需要%d");
}

// Accepts the round's reply by its codes alone and reads nothing from the body. The refill has to
// come before Continue, whose Validate needs a tool in the slot.
bool PullulateMenu::OnPacket(const uint8_t* frame, size_t size) {
  if (size < kFrameHeaderSize || FrameMain(frame) != kPullulateMain || FrameSub(frame) != 1) return false;
  progress.running = false;
  confirmPending = false;
  if (autoRefill && autoRefill->checked) {
    ItemList* list = forge::ActiveList();
    // Takes the next tool of the same template as the last one. If none is left, the series and
    // the remembered template are cleared.
    if (Item* next = FirstInCells(list, toolTemplateId)) {
      ReturnTool();
      forge::TakeOut(list, next, false);
      tool = next;
    } else {
      targetLevel = -1;
      toolTemplateId = 0;
    }
  }
  forge::DropBox(confirmBox);
  progress.Stop();
  if (defineComponent) defineComponent->SetVisible(false);
  // Must stay before Continue, which locks the interface again if it starts another round.
  forge::Unlock();
  if (equipment && equipment->m_pullulate) {
    const int level = growth::LevelOf(equipment);
    Continue(level);
    // A fully grown item goes back to the bag. The slot is then empty, LevelOf gives -1 and the
    // status below is not rewritten.
    if (!progress.running && level >= growth::kMaxLevel) ReturnEquipment();
  }
  if (growth::LevelOf(equipment) > 0) SetStatus("千锤百炼成功\n当前千锤数为%d,升级需要%d");
  return true;
}

void PullulateMenu::OnSlot(ComponentEvent* e, void* user) {
  auto* w = static_cast<PullulateMenu*>(user);
  if (!e || !e->component || !e->component->name) return;
  if (e->type == COMPONENT_EVENT_TYPE_LEFT_UP) {
    // The drop is only noted; Update passes it to Pick, which decides between tool and equipment.
    // It therefore does not matter which of the two slots it lands on.
    if (g_dragItem.dragging && g_dragItem.kind == 1 && !w->progress.running && w->bag)
      w->bag->pendingSerial = static_cast<uint32_t>(g_dragItem.sourceId);
    DragItem::Clear();
    DragItem::ClearTarget();
    return;
  }
  if (e->type != COMPONENT_EVENT_TYPE_CLICK || w->progress.running) return;
  const uint32_t now = forge::Now();
  // Double click by deadline: a click at 1000 ms sets it to 1500, and a second click at 1300
  // empties the clicked slot. "item2" is the equipment, the other slot the tool.
  if (hud::Before(w->deadline, now)) {
    if (!std::strcmp(e->component->name, "item2")) {
      w->ReturnEquipment();
    } else {
      w->ReturnTool();
      // Taking the tool out by hand also ends the refill with that kind of tool.
      w->toolTemplateId = 0;
    }
    // Cleared so that a third quick click starts a new pair.
    w->deadline = 0;
  } else {
    w->deadline = now + 500;
  }
}

void PullulateMenu::OnButton(ComponentEvent* e, void* user) {
  auto* w = static_cast<PullulateMenu*>(user);
  if (!e || !e->component || !e->component->name) return;
  if (!std::strcmp(e->component->name, "start")) {
    if (e->type == COMPONENT_EVENT_TYPE_LEFT_UP) w->OnStart();
  } else if (e->type == COMPONENT_EVENT_TYPE_CLICK) {
    w->OnEnd();
  }
}

void PullulateMenu::DrawSlot(Component* c, int formX, int formY, int, void* user) {
  auto* w = static_cast<PullulateMenu*>(user);
  const int x = formX + c->x, y = formY + c->y;
  const bool equipmentSlot = !std::strcmp(c->name, "item2");
  if (equipmentSlot) DrawSelectFrame(x, y, 6, 255);
  Item* item = equipmentSlot ? w->equipment : w->tool;
  if (!item) return;
  item->DrawIcon(x, y, 256, c->width, c->height, false);
  // The count is drawn for tools only, and only from two upwards.
  if (!equipmentSlot && item->m_count >= 2) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", item->m_count);
    hud::DrawSlotNumber(x, y - 18, text);
  }
}

bool PullulateMenu::SlotTip(Component* c, int rightX, int topY, int, void* user) {
  auto* w = static_cast<PullulateMenu*>(user);
  Item* item = !std::strcmp(c->name, "item2") ? w->equipment : w->tool;
  if (!item) return false;
  item->DrawTip(rightX, topY, 0);
  return true;
}

void PullulateMenu::DrawStatus(Component* c, int formX, int formY, int, void* user) {
  DrawOutlined(static_cast<PullulateMenu*>(user)->status, c, formX, formY);
}

// ---- the refine window

void ZbtilianMenu::Build() {
  status.Set("");
  if (form) {
    if (Component* c = form->GetComponent("stat")) c->SetEventCallback(OnStat, this);
    for (const char* n : {"item1", "item2"})
      if (Component* c = form->GetComponent(n)) {
        c->SetDrawCallback(DrawSlot, this);
        c->SetTipCallback(SlotTip, this);
      }
    // Only "item1" takes drops and clicks. "item2" just shows the tool that belongs to the
    // equipment's level, so it gets no event callback.
    if (Component* c = form->GetComponent("item1")) c->SetEventCallback(OnSlot, this);
    if (Component* c = form->GetComponent("show")) c->SetDrawCallback(DrawStatus, this);
  }
  forge::LockOn(form);
}

ZbtilianMenu::~ZbtilianMenu() {
  ReturnItem();
  if (form) ReleaseFormHooks(form, this);
  if (closed || freeingAll) hud::Send(kPullulateMain, 3, nullptr, 0);
  forge::Unlock();
}

bool ZbtilianMenu::ReturnItem() {
  if (equipment) forge::GiveBack(forge::ActiveList(), equipment, false);
  equipment = nullptr;
  return true;
}

void ZbtilianMenu::Close() {
  ReturnItem();
  if (form) form->Close(true);
  hud::Send(kPullulateMain, 3, nullptr, 0);
  forge::Unlock();
}

// Gives 0 when there is no tool to show: no equipment, no growth record, or level 0. The drawing
// and tip callbacks test for that.
int ZbtilianMenu::ToolTemplate() const {
  const int level = growth::LevelOf(equipment);
  return level >= 1 ? PullulateConfig::Instance()->GetTool(level) : 0;
}

bool ZbtilianMenu::Update() {
  if (bag && bag->pendingSerial != BagMenu::kNone) {
    ItemList* list = forge::ActiveList();
    Item* item = list ? list->FindBySerial(bag->pendingSerial) : nullptr;
    // Stricter than the other window's Pick: the item must already have a growth record. Anything
    // else is ignored, and the current equipment stays in its slot.
    if (item && PullulateInCells(list, item) && item->GetFlag(26) == 1 && item->m_pullulate) {
      ReturnItem();
      forge::TakeOut(list, item, false);
      equipment = item;
    }
    bag->pendingSerial = BagMenu::kNone;
  }
  return true;
}

void ZbtilianMenu::SendRequest() {
  // Done before the test, so the button releases the interface even with an empty slot.
  forge::Unlock();
  if (!equipment) return;
  uint8_t payload[4];
  PutU32(payload, equipment->m_serial);
  hud::Send(kPullulateMain, 4, payload, sizeof payload);
  // The serial is already in the payload, so the item can go back without waiting for an answer.
  ReturnItem();
}

void ZbtilianMenu::OnStat(ComponentEvent* e, void* user) {
  if (e && e->type == COMPONENT_EVENT_TYPE_LEFT_UP) static_cast<ZbtilianMenu*>(user)->SendRequest();
}

void ZbtilianMenu::OnSlot(ComponentEvent* e, void* user) {
  auto* w = static_cast<ZbtilianMenu*>(user);
  if (!e) return;
  if (e->type == COMPONENT_EVENT_TYPE_LEFT_UP) {
    if (g_dragItem.dragging && g_dragItem.kind == 1 && w->bag) w->bag->pendingSerial = static_cast<uint32_t>(g_dragItem.sourceId);
    DragItem::Clear();
    DragItem::ClearTarget();
    return;
  }
  if (e->type != COMPONENT_EVENT_TYPE_CLICK) return;
  const uint32_t now = forge::Now();
  // With an empty slot there is nothing to return, so a click then just sets a new deadline.
  if (hud::Before(g_refineDeadline, now) && w->equipment) {
    w->ReturnItem();
    g_refineDeadline = 0;
  } else {
    g_refineDeadline = now + 500;
  }
}

void ZbtilianMenu::DrawSlot(Component* c, int formX, int formY, int, void* user) {
  auto* w = static_cast<ZbtilianMenu*>(user);
  const int x = formX + c->x, y = formY + c->y;
  DrawSelectFrame(x, y, 6, 255);
  if (!std::strcmp(c->name, "item1")) {
    if (w->equipment) w->equipment->DrawIcon(x, y, 256, c->width, c->height, false);
  } else if (const int id = w->ToolTemplate()) {
    if (g_itemTemplates) g_itemTemplates->DrawIcon(static_cast<uint16_t>(id), x, y, 256, c->width, c->height, false, false, false);
  }
}

bool ZbtilianMenu::SlotTip(Component* c, int rightX, int topY, int, void* user) {
  auto* w = static_cast<ZbtilianMenu*>(user);
  if (!std::strcmp(c->name, "item1")) {
    if (!w->equipment) return false;
    w->equipment->DrawTip(rightX, topY, 0);
    return true;
  }
  const int id = w->ToolTemplate();
  if (!id || !g_itemTemplates) return false;
  g_itemTemplates->DrawTip(static_cast<uint16_t>(id), rightX, topY, 0, 0, 0, nullptr);
  return true;
}

void ZbtilianMenu::DrawStatus(Component* c, int formX, int formY, int, void* user) {
  DrawOutlined(static_cast<ZbtilianMenu*>(user)->status, c, formX, formY);
}
