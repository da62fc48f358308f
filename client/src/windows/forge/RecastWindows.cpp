/*
 * Lets the player put equipment into a window slot, runs a three-second bar and then asks the
 * server to work on it, naming items by serial. An item comes in by a drop on a slot or as a
 * serial left in the bag window's pendingSerial, which Update reads; both paths end in AddItem,
 * which takes the item out of the primary list. The window then holds it until a return gives it
 * back or a server answer settles the pass. The recast helpers work out kinds and costs, and the
 * click timers at file level are shared by the windows rather than kept per object.
 */
#include "client/src/windows/forge/RecastWindows.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "client/src/map/DragItem.h"
#include "client/src/net/protocol.h"
#include "client/src/player/Character.h"
#include "client/src/player/ClientItemBase.h"
#include "client/src/player/ItemList.h"
#include "client/src/player/ItemTemplate.h"
#include "client/src/player/bagMenu.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/hud/HudCommon.h"

namespace recast {

// The division is whole-numbered. A count of 5 makes t = 6 and costs 36 / 9 + 6 = 10; a count of
// 34 makes t = 35 and costs 136 + 35 = 171. From t = 36 on the cost stays at 175, below the 180
// the formula would give there.
int CrystalsFor(int count) {
  const int t = count + 1;
  return t < 36 ? t * t / 9 + t : 175;
}

// The level gap counts in whole steps of 5, in either direction. NeedLvl 100 against 80 gives gap
// 4: an output of level 7 costs 5 stones, level 8 costs 2 * 7 = 14 and level 9 costs 3 * 7 = 21.
int StonesFor(int level, int a, int b) {
  const int gap = std::abs(a - b) / 5;
  return level <= 7 ? gap + 1 : (level - 6) * (gap + 3);
}

// The difference of the squared levels, whichever is higher: 100 and 80 give 10000 - 6400 = 3600,
// and equal levels cost nothing.
int MoneyFor(int a, int b) { return std::abs(a * a - b * b); }

// Kinds are compared with each other, so types that may exchange attributes share a number: 1 and
// 2 are both kind 1, 20 and 45 both kind 11. A kind is not a type: kind 2 comes from type 22, not
// from type 2. The types with a kind other than 0 are the same ones IsEquipmentType accepts, so a
// new type has to go into both.
int KindOf(int type) {
  if (type == 1 || type == 2) return 1;
  if (type >= 3 && type <= 9) return type;
  switch (type) {
    case 22: return 2;
    case 24: return 10;
    case 20: case 45: return 11;
    case 39: return 12;
    case 42: return 13;
    default: return 0;
  }
}

}  // namespace recast

namespace {

forge::DoubleClick g_remakeClick;
forge::DoubleClick g_moveClick;
// The slot of the last click, so that one click on each of the two slots does not count as a
// double click.
int g_moveClickSlot = -1;

// Prefers the template already attached to the item and otherwise looks it up by id, cut to 16
// bits. The result may be null, which callers have to check.
const ItemTemplate* RecastTemplateOf(const Item* item) {
  return !item ? nullptr : item->m_template ? item->m_template : FindItemTemplate(static_cast<uint16_t>(item->m_templateId));
}

// Looks for the very same object in the cells, by pointer. A serial can be out of date by the time
// it is used, so both windows run this check on what FindBySerial returns before they take the
// item.
bool RecastInCells(ItemList* list, const Item* item) {
  if (!list || !list->m_slots || !item) return false;
  for (int i = 0; i < list->m_slots->GetCount(); ++i)
    if (list->m_slots->GetAt(i) == item) return true;
  return false;
}

// The attribute bytes are read as an upgrade record only when m_attrKind is 2; UpgradeByte gives 0
// for every other item, so an item without a record counts as level 0.
bool HasUpgrade(const Item* item) { return item && item->m_attributes && item->m_attrKind == 2; }
int UpgradeByte(const Item* item, int at) { return HasUpgrade(item) ? item->m_attributes[at] : 0; }
int NeedLvl(const Item* item) {
  const ItemTemplate* t = RecastTemplateOf(item);
  return t ? t->NeedLvl : 0;
}

bool IsEquipmentType(int type) {
  return (type >= 1 && type <= 9) || type == 20 || type == 22 || type == 24 || type == 39 || type == 42 || type == 45;
}

void SetLabel(Component* label, const char* text) {
  if (label) label->SetCaption(text, 0);
}

void ShowNumber(Form* form, const char* name, int value) {
  if (Component* c = form ? form->GetComponent(name) : nullptr) c->SetCaptionF(-1, "%d", value);
}

// Create stores the window itself in bag->owner as an integer, so this cast holds only for a bag
// window whose owner is a RemakeMenu. Closing from here tells the server.
void CloseRemake(uintptr_t owner) {
  if (owner) reinterpret_cast<RemakeMenu*>(owner)->Close(true);
}

}  // namespace

// ---- recast

RemakeMenu* RemakeMenu::Create() {
  auto* w = new RemakeMenu();
  InterfaceManager* ui = InterfaceManager::Instance();
  w->form = ui ? ui->GetForm("remake") : nullptr;
  w->bag = BagMenu::Create("remake", CloseRemake);
  if (w->bag) w->bag->owner = reinterpret_cast<uintptr_t>(w), w->bag->picksForOwner = true;
  w->progress.Build(w->form, 3000, true);
  if (Form* f = w->form) {
    w->messageLabel = f->GetComponent("upmsg");
    if (Component* c = f->GetComponent("mainbit")) {
      c->SetEventCallback(OnSlot, w);
      c->SetDrawCallback(DrawSlot, w);
      c->SetTipCallback(SlotTip, w);
    }
    if (Component* c = f->GetComponent("item1")) c->SetCaption("重铸需要的\n熔晶石", -1);
    if (Component* c = f->GetComponent("item2")) c->SetCaption("您包裹中的\n熔晶石", -1);
    for (const char* n : {"start", "esc"})
      if (Component* c = f->GetComponent(n)) c->SetEventCallback(OnButton, w);
  }
  w->SetText("请放入需要重铸的装备。");
  w->Recount();
  if (w->form) w->form->Open(false);
  forge::LockOn(w->form);
  return w;
}

// The bar has to be marked as stopped first, because ReturnItem refuses while it runs and the
// equipment would stay out of the bag. ReturnItem also writes to the message label, so it comes
// before the form's hooks are released.
RemakeMenu::~RemakeMenu() {
  progress.running = false;
  ReturnItem();
  progress.Free();
  if (form) ReleaseFormHooks(form, this);
  // Ended by the holder's close-all: an open form closes and lets the
  // interface go; the server is not told (114/4 belongs to the player's close).
  if (form && form->open) Close(false);
  BagMenu::Destroy(bag);
}

void RemakeMenu::SetText(const char* text) { SetLabel(messageLabel, text); }
const char* RemakeMenu::Text() const { return messageLabel && messageLabel->caption ? messageLabel->caption : ""; }

// Forgets the equipment without giving it back, so a caller that still owes the player the item
// must call GiveBack first. Restarting frameCounter puts the next periodic count 25 frames away.
void RemakeMenu::Recount() {
  equipment = nullptr;
  stonesNeeded = 0;
  frameCounter = 0;
  ItemList* list = forge::PrimaryList();
  stonesOwned = list ? list->CountByTemplate(recast::kCrystal, true) : 0;
}

// Takes one equipment whose upgrade level, byte 0 of the record, is at least 9. The checks all
// come before TakeOut, so a refused item never leaves the bag. On success the window holds the
// item and must give it back or hand it over to the server's answer.
bool RemakeMenu::AddItem(Item* item) {
  if (!item) return false;
  if (equipment) {
    SetText("已经存在装备。");
    return false;
  }
  const ItemTemplate* t = RecastTemplateOf(item);
  if (!t || !IsEquipmentType(t->Type)) {
    SetText("该物品不是装备。");
    return false;
  }
  if (!HasUpgrade(item) || UpgradeByte(item, 0) < 9) {
    SetText("该装备还未升到9级。");
    return false;
  }
  forge::TakeOut(forge::PrimaryList(), item, false);
  equipment = item;
  // Byte 43 holds how often the item was recast, so the price rises with each recast: 0 gives t =
  // 1 and 1 crystal, 5 gives 10.
  stonesNeeded = recast::CrystalsFor(UpgradeByte(item, 43));
  SetText("请点击开始重铸。");
  return true;
}

// Refuses during the bar, since the request sent at its end names this equipment. GiveBack needs
// the pointer that Recount clears, so the order matters.
bool RemakeMenu::ReturnItem() {
  if (progress.running || !equipment) return false;
  forge::GiveBack(forge::PrimaryList(), equipment, false);
  SetText("请放入需要重铸的装备");
  Recount();
  return true;
}

// Checks neither the slot nor the crystals: the bar also runs with an empty slot, and SendRequest
// decides at its end whether anything is sent.
void RemakeMenu::Start() {
  if (progress.running) return;
  SetText("装备重铸中，请稍侯。");
  progress.Start();
}

// Does nothing without a running bar, so that a stray cancel does not overwrite the present
// message.
void RemakeMenu::Stop() {
  if (!progress.running) return;
  progress.Stop();
  SetText("请点击开始重铸。");
}

// Leaves the equipment in the slot; the destructor gives it back. Pass notify only for a close by
// the player, since it sends 114/4.
void RemakeMenu::Close(bool notify) {
  if (form) form->Close(true);
  forge::Unlock();
  if (notify) hud::Send(114, 4, nullptr, 0);
}

// Called when the bar is full. The payload is the equipment's serial alone, and the slot keeps the
// item until the answer 114/3 arrives.
void RemakeMenu::SendRequest() {
  if (!equipment) return;
  if (stonesOwned < stonesNeeded) {
    SetText("您的熔晶石不足，熔晶石可在商城购买。");
    return;
  }
  uint8_t payload[4];
  PutU32(payload, equipment->m_serial);
  hud::Send(114, 1, payload, sizeof payload);
}

bool RemakeMenu::Update() {
  if (bag) bag->lockIcon.Refresh();
  // The crystals are counted again every 25th frame rather than each time, so the number shown and
  // the one SendRequest compares can lag the bag by up to 24 frames.
  if (++frameCounter % 25 == 0) {
    ItemList* list = forge::PrimaryList();
    stonesOwned = list ? list->CountByTemplate(recast::kCrystal, true) : 0;
  }
  ShowNumber(form, "num1", stonesNeeded);
  ShowNumber(form, "num2", stonesOwned);
  if (progress.running && progress.Tick()) SendRequest();
  if (bag && bag->pendingSerial != BagMenu::kNone) {
    if (!progress.running) {
      ItemList* list = forge::PrimaryList();
      Item* item = list ? list->FindBySerial(bag->pendingSerial) : nullptr;
      if (RecastInCells(list, item)) AddItem(item);
    }
    // Cleared even while the bar runs, so a pick made during a pass is dropped and does not come
    // up after it.
    bag->pendingSerial = BagMenu::kNone;
  }
  return true;
}

// Returns false only for frames that are too short or of another main number; other 114 frames are
// consumed even when nothing is done with them. Any result byte in 114/3 stops the bar, but only 0
// and 1 empty the slot: after 3 the equipment stays in for another try.
bool RemakeMenu::Take(const uint8_t* frame, size_t size) {
  if (size < kFrameHeaderSize || FrameMain(frame) != 114) return false;
  if (FrameSub(frame) != 3 || size <= kFrameHeaderSize) return true;
  progress.Stop();
  switch (frame[kFrameHeaderSize]) {
    case 0:
      // The recast item's new state comes with the item messages.
      SetText("重铸成功。\n请放入需要重铸的装备。");
      Recount();
      break;
    case 1:
      // Nothing follows a failure: the equipment goes back to its cell.
      if (equipment) forge::GiveBack(forge::PrimaryList(), equipment, false);
      SetText("重铸失败。\n请放入需要重铸的装备。");
      Recount();
      break;
    case 3: SetText("无法重铸装备。"); break;
    default: break;
  }
  return true;
}

void RemakeMenu::OnSlot(ComponentEvent* e, void* user) {
  auto* w = static_cast<RemakeMenu*>(user);
  if (!e) return;
  if (e->type == COMPONENT_EVENT_TYPE_LEFT_UP) {
    // Only a drag of kind 1 into an empty slot counts, and its sourceId is used as the item's
    // serial. The drag is cleared below in any case, so a refused item does not stay on the
    // cursor.
    if (g_dragItem.dragging && g_dragItem.kind == 1 && !w->progress.running && !w->equipment) {
      ItemList* list = forge::PrimaryList();
      Item* item = list ? list->FindBySerial(static_cast<uint32_t>(g_dragItem.sourceId)) : nullptr;
      if (RecastInCells(list, item)) w->AddItem(item);
    }
    DragItem::Clear();
    DragItem::ClearTarget();
    return;
  }
  if (e->type == COMPONENT_EVENT_TYPE_LEFT_DOWN && w->equipment) forge::StartSlotDrag(w->equipment, 9, 0);
  if (e->type == COMPONENT_EVENT_TYPE_CLICK && g_remakeClick.Click(forge::Now())) w->ReturnItem();
}

void RemakeMenu::OnButton(ComponentEvent* e, void* user) {
  if (!e || e->type != COMPONENT_EVENT_TYPE_CLICK || !e->component || !e->component->name) return;
  auto* w = static_cast<RemakeMenu*>(user);
  // Every button other than "start" cancels the bar; Build and Create hook up only "esc" besides
  // it.
  if (!std::strcmp(e->component->name, "start")) w->Start();
  else w->Stop();
}

void RemakeMenu::DrawSlot(Component* c, int formX, int formY, int, void* user) {
  auto* w = static_cast<RemakeMenu*>(user);
  if (w->equipment) w->equipment->DrawIcon(formX + c->x, formY + c->y, 256, c->width, c->height, false);
}

bool RemakeMenu::SlotTip(Component* c, int rightX, int topY, int, void* user) {
  auto* w = static_cast<RemakeMenu*>(user);
  if (!w->equipment) return false;
  w->equipment->DrawTip(rightX, topY, 0);
  return true;
}

// ---- attribute transfer

namespace {
const char* const kTransferIntro = "请放入需要进行属性转移的装备。\n左侧框为属性输出物品，\n右侧框为属性接收物品。";
}

void MoveAttributeMenu::Build() {
  progress.Build(form, 3000, true);
  if (form) {
    messageLabel = form->GetComponent("upmsg");
    for (const char* n : {"mainbit", "target"})
      if (Component* c = form->GetComponent(n)) {
        c->SetEventCallback(OnSlot, this);
        c->SetDrawCallback(DrawSlot, this);
        c->SetTipCallback(SlotTip, this);
      }
    if (Component* c = form->GetComponent("item1")) c->SetCaption("属性转移需要的\n乾坤石", -1);
    if (Component* c = form->GetComponent("item2")) c->SetCaption("您包裹中的\n乾坤石", -1);
    for (const char* n : {"start", "esc"})
      if (Component* c = form->GetComponent(n)) c->SetEventCallback(OnButton, this);
  }
  strip.Bind(form, {recast::kQiankun, 0, 0, 0});
  SetText(kTransferIntro);
  Recount();
  forge::LockOn(form);
}

// Unlike the recast window's, this ReturnItem does not look at the bar, but the bar is stopped
// first all the same so nothing is left running. The items go back before the form's hooks and the
// message label are given up. The server gets 115/4 from here only when freeingAll is set; Close
// sends its own.
MoveAttributeMenu::~MoveAttributeMenu() {
  progress.running = false;
  ReturnItem();
  strip.Free();
  progress.Free();
  if (form) ReleaseFormHooks(form, this);
  if (freeingAll) hud::Send(115, 4, nullptr, 0);
  forge::Unlock();
}

void MoveAttributeMenu::SetText(const char* text) { SetLabel(messageLabel, text); }
const char* MoveAttributeMenu::Text() const { return messageLabel && messageLabel->caption ? messageLabel->caption : ""; }

// Gives -1 for an empty slot and 0 for an item that is no equipment or has no template, so
// Validate can tell the two apart.
int MoveAttributeMenu::Kind(int slot) const {
  const ItemTemplate* t = RecastTemplateOf(items[slot]);
  return !items[slot] ? -1 : t ? recast::KindOf(t->Type) : 0;
}

// A price needs both items, so it is 0 until both slots are filled. Output level 9 with NeedLvl
// 100 and 80 gives 21 stones. The items themselves stay untouched here.
void MoveAttributeMenu::Recount() {
  stonesNeeded = items[0] && items[1]
                     ? recast::StonesFor(UpgradeByte(items[0], 0), NeedLvl(items[0]), NeedLvl(items[1]))
                     : 0;
  frameCounter = 0;
  ItemList* list = forge::PrimaryList();
  stonesOwned = list ? list->CountByTemplate(recast::kQiankun, true) : 0;
}

bool MoveAttributeMenu::AddItem(Item* item, int slot) {
  if (!item) return false;
  // A slot of -1, used for picks from the bag window, means the first free one, left before right.
  // A drop names its slot and may replace what lies there.
  if (slot == -1) slot = !items[0] ? 0 : !items[1] ? 1 : -1;
  if (slot == -1) {
    SetText("物品栏已满，可以进行属性转移。");
    return false;
  }
  const ItemTemplate* t = RecastTemplateOf(item);
  const int kind = t ? recast::KindOf(t->Type) : 0;
  if (kind == 0) {
    SetText("该物品不是装备。");
    return false;
  }
  ItemList* list = forge::PrimaryList();
  if (slot == 0) {
    hud::SetVisible(form, "shizhuang", kind == 12);
    if (!HasUpgrade(item)) {
      SetText("该装备还未升级。");
      return false;
    }
  } else if (!items[0]) {
    // Only a hint: the receiving item is still accepted while the left slot is empty, so the slots
    // can be filled in either order.
    SetText("请放入属性输入物品");
  }
  // The old item goes back before the new one is taken, since the slot holds the only pointer this
  // window has to it.
  if (items[slot]) forge::GiveBack(list, items[slot], false);
  forge::TakeOut(list, item, false);
  items[slot] = item;
  if (items[0] && items[1]) {
    Recount();
    char text[256];
    const int money = recast::MoneyFor(NeedLvl(items[0]), NeedLvl(items[1]));
    std::snprintf(text, sizeof text,
                  items[0]->IsBound() ? "需要金钱%d。\n成功率: 80%%。 \n绑定装备转移给非绑定装备时，非绑定装备将被绑定"
                                      : "需要金钱%d。\n请点击开始转移。\n成功率: 80%%",
                  money);
    SetText(text);
  }
  return true;
}

// Clears the slot before Recount, which then sets the needed stones to 0 because the pair is
// broken.
bool MoveAttributeMenu::ReturnSlot(int slot) {
  if (progress.running || slot < 0 || slot > 1 || !items[slot]) return false;
  forge::GiveBack(forge::PrimaryList(), items[slot], false);
  items[slot] = nullptr;
  SetText(slot == 0 ? "请放入属性输出物品" : "请放入属性输入物品");
  Recount();
  return true;
}

// Empties both slots whether or not the bar runs, which the closing paths rely on; ReturnSlot is
// the one that refuses during a pass.
bool MoveAttributeMenu::ReturnItem() {
  for (Item*& it : items) {
    if (it) forge::GiveBack(forge::PrimaryList(), it, false);
    it = nullptr;
  }
  return true;
}

// The order of the checks matters: once no kind is 0 or negative, both items are known to exist
// and the lines below may use them. Kinds must match, so types 1 and 2 can be paired, but 2 and 22
// cannot. Each refusal leaves its reason in the message label.
bool MoveAttributeMenu::Validate() {
  const int a = Kind(0), b = Kind(1);
  if (a == 0 || b == 0) {
    SetText("该物品不是装备");
    return false;
  }
  if (a < 0 || b < 0) {
    SetText(kTransferIntro);
    return false;
  }
  if (a != b) {
    SetText("物品种类不一致，无法进行属性转移。");
    return false;
  }
  const uint32_t id = items[0]->m_templateId;
  if ((id >= 31783 && id <= 31786) || id == 31833) {
    SetText("该物品不可进行属性转移。\n");
    return false;
  }
  if (items[0]->GetFlag(14)) {
    SetText("该物品不可进行属性转移。");
    return false;
  }
  // Flag 23 on the receiving item is overlooked for fashion, kind 12; flags 14 and 11 block every
  // kind.
  if (items[1]->GetFlag(14) || items[1]->GetFlag(11) || (a != 12 && items[1]->GetFlag(23))) {
    SetText("目标装备不能附加转移属性。");
    return false;
  }
  if (!HasUpgrade(items[0])) {
    SetText("必须是升级过的物品。");
    return false;
  }
  if (a != 12 && UpgradeByte(items[0], 44) != 1) {
    SetText("错误的升级属性。");
    return false;
  }
  ItemList* list = forge::PrimaryList();
  // Fashion pays with one kFashionCharm, counted on the spot. Other kinds pay in stones, compared
  // with the last periodic count.
  if (a == 12) {
    if (!list || list->CountByTemplate(recast::kFashionCharm, true) < 1) {
      SetText("需要 强化转移符（时装）,商城有售。");
      return false;
    }
  } else if (stonesOwned < stonesNeeded) {
    SetText("没有足够的乾坤石不可进行转移。");
    return false;
  }
  ItemList* active = forge::ActiveList();
  // Money is read from the active list, while the items and stones come from the primary one.
  // NeedLvl 100 and 80 need 3600.
  if (!active || active->m_money < recast::MoneyFor(NeedLvl(items[0]), NeedLvl(items[1]))) {
    SetText("没有足够的金钱不可进行转移。");
    return false;
  }
  // This text goes to SetText as it is, so it has a single percent sign; AddItem's passes through
  // snprintf and needs two for the same result.
  SetText(items[0]->IsBound() ? "可以进行属性转移。\n成功率: 80% \n绑定物品转移后目标装备也将绑定"
                              : "可以进行属性转移。\n成功率: 80%");
  return true;
}

// Everything is checked before the bar starts. At its end Update only makes sure that both slots
// are still filled.
void MoveAttributeMenu::Start() {
  if (progress.running || !Validate()) return;
  SetText("装备属性转移中，请稍侯。");
  progress.Start();
}

void MoveAttributeMenu::Stop() {
  if (!progress.running) return;
  progress.Stop();
  SetText("请点击开始属性转移。");
}

void MoveAttributeMenu::Close() {
  if (form) form->Close(true);
  progress.running = false;
  ReturnItem();
  forge::Unlock();
  hud::Send(115, 4, nullptr, 0);
}

bool MoveAttributeMenu::Update() {
  if (bag) bag->lockIcon.Refresh();
  strip.Update();
  if (++frameCounter % 25 == 0) {
    ItemList* list = forge::PrimaryList();
    stonesOwned = list ? list->CountByTemplate(recast::kQiankun, true) : 0;
  }
  ShowNumber(form, "num1", stonesNeeded);
  ShowNumber(form, "num2", stonesOwned);
  // Tick is asked only while the bar runs. The serials go out as output first, receiving second;
  // swapping them would turn the transfer around.
  if (progress.running && progress.Tick() && items[0] && items[1]) {
    uint8_t payload[8];
    PutU32(payload, items[0]->m_serial);
    PutU32(payload + 4, items[1]->m_serial);
    hud::Send(115, 1, payload, sizeof payload);
  }
  if (bag && bag->pendingSerial != BagMenu::kNone) {
    if (!progress.running) {
      ItemList* list = forge::PrimaryList();
      Item* item = list ? list->FindBySerial(bag->pendingSerial) : nullptr;
      if (RecastInCells(list, item)) AddItem(item, -1);
    }
    bag->pendingSerial = BagMenu::kNone;
  }
  return true;
}

// After a failure both items stay in their slots and Recount refreshes the stones, so the player
// can start again; the recast window gives its equipment back instead. Success must clear the
// pointers before Recount, which would otherwise still work out a price for the pair.
bool MoveAttributeMenu::OnPacket(const uint8_t* frame, size_t size) {
  if (size < kFrameHeaderSize || FrameMain(frame) != 115) return false;
  if (FrameSub(frame) != 3 || size <= kFrameHeaderSize) return true;
  progress.Stop();
  switch (frame[kFrameHeaderSize]) {
    case 0:
      SetText("恭喜你成功转移了装备属性。");
      items[0] = items[1] = nullptr;  // the new state comes with the item messages
      Recount();
      break;
    case 1:
      SetText("装备属性转移失败。");
      Recount();
      break;
    case 3: SetText("无法对装备进行属性转移。"); break;
    default: break;
  }
  return true;
}

void MoveAttributeMenu::OnSlot(ComponentEvent* e, void* user) {
  auto* w = static_cast<MoveAttributeMenu*>(user);
  if (!e || !e->component || !e->component->name) return;
  // The right slot is "target"; any other component name counts as the left one, here and in
  // DrawSlot and SlotTip.
  const int slot = !std::strcmp(e->component->name, "target") ? 1 : 0;
  if (e->type == COMPONENT_EVENT_TYPE_LEFT_UP) {
    if (g_dragItem.dragging && g_dragItem.kind == 1 && !w->progress.running) {
      ItemList* list = forge::PrimaryList();
      Item* item = list ? list->FindBySerial(static_cast<uint32_t>(g_dragItem.sourceId)) : nullptr;
      if (RecastInCells(list, item)) w->AddItem(item, slot);
    }
    DragItem::Clear();
    DragItem::ClearTarget();
    return;
  }
  if (e->type == COMPONENT_EVENT_TYPE_LEFT_DOWN && w->items[slot]) {
    forge::StartSlotDrag(w->items[slot], 10, slot);
    return;
  }
  if (e->type != COMPONENT_EVENT_TYPE_CLICK) return;
  // Click runs first so that it sees every click, even one on the other slot; the slot comparison
  // then decides whether the pair counts.
  const bool twice = g_moveClick.Click(forge::Now()) && g_moveClickSlot == slot;
  g_moveClickSlot = slot;
  if (twice) w->ReturnSlot(slot);
}

void MoveAttributeMenu::OnButton(ComponentEvent* e, void* user) {
  if (!e || e->type != COMPONENT_EVENT_TYPE_CLICK || !e->component || !e->component->name) return;
  auto* w = static_cast<MoveAttributeMenu*>(user);
  if (!std::strcmp(e->component->name, "start")) w->Start();
  else w->Stop();
}

void MoveAttributeMenu::DrawSlot(Component* c, int formX, int formY, int, void* user) {
  auto* w = static_cast<MoveAttributeMenu*>(user);
  Item* item = w->items[!std::strcmp(c->name, "target") ? 1 : 0];
  if (item) item->DrawIcon(formX + c->x, formY + c->y, 256, c->width, c->height, false);
}

bool MoveAttributeMenu::SlotTip(Component* c, int rightX, int topY, int, void* user) {
  auto* w = static_cast<MoveAttributeMenu*>(user);
  Item* item = w->items[!std::strcmp(c->name, "target") ? 1 : 0];
  if (!item) return false;
  item->DrawTip(rightX, topY, 0);
  return true;
}
