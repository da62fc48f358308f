/*
 * Drives three windows that hold one piece of equipment, run a timed bar and ask the server to
 * bind, unbind or cancel an unbinding. An item arrives through a bag pick or a drop on the slot,
 * and both ways end in the window's own PutEquipment checks. A start click leads to StartNow, for
 * binding only after a confirm box; Update sends the request when the bar ends, and OnPacket
 * passes the verdict to OnResult. The held item is out of the bag list all that time, so it must
 * be given back before `equipment` is cleared.
 */
#include "client/src/windows/forge/BindWindows.h"

#include <cstdio>
#include <cstring>

#include "client/src/map/DragItem.h"
#include "client/src/net/protocol.h"
#include "client/src/player/Character.h"
#include "client/src/player/CharacterPayload.h"
#include "client/src/player/ClientItemBase.h"
#include "client/src/player/ItemList.h"
#include "client/src/player/ItemTemplate.h"
#include "client/src/player/bagMenu.h"
#include "client/src/ui/ListBox.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/hud/HudCommon.h"
#include "client/src/windows/hud/MsgBox.h"

namespace {

forge::DoubleClick g_doubleClick;  // the three windows' equipment slot

// Both ids of a pair count towards `owned`; the mall strip is bound to just one of them.
constexpr uint32_t kRopes[] = {35048, 35245};
constexpr uint32_t kScissors[] = {35049, 35299};

struct TimeRow {
  const char* text;
  int value;
};
// The value is the time byte sent to the server and also sets the price in ropes, 1 << value:
// seven days cost 8, six hours 1.
constexpr TimeRow kTimeRows[4] = {{"解绑时间七天", 3}, {"解绑时间三天", 2}, {"解绑时间一天", 1}, {"解绑时间6小时", 0}};


// Uses the template cached on the item, else looks it up by id. The result can be null, also for a
// null item, so callers test it.
const ItemTemplate* TemplateOf(const Item* item) {
  return !item ? nullptr : item->m_template ? item->m_template : FindItemTemplate(static_cast<uint16_t>(item->m_templateId));
}

bool IsEquipment(const Item* item) {
  const ItemTemplate* t = TemplateOf(item);
  return t && forge::IsBindableType(t->Type);
}

// The unbinding period runs while the item's second timer exists.
bool Unbinding(const Item* item) { return item && item->m_limit2 != nullptr; }

// `user` is the address of the window's `needed` or `owned` field, so each draw shows the current
// count.
void DrawCount(Component* c, int, int, int, void* user) {
  if (c) c->SetCaptionF(1, "%d", *static_cast<const int*>(user));
}

void DrawEquipment(Component* c, int formX, int formY, int, void* user) {
  auto* w = static_cast<BindWindowBase*>(user);
  if (w->equipment) w->equipment->DrawIcon(formX + c->x, formY + c->y, 256, c->width, c->height, false);
}

bool EquipmentTip(Component*, int rightX, int topY, int, void* user) {
  auto* w = static_cast<BindWindowBase*>(user);
  if (!w->equipment) return false;
  w->equipment->DrawTip(rightX, topY, 0);
  return true;
}

}  // namespace

// ---- shared

void BindWindowBase::BuildCommon(const char* label1, const char* label2, const char* firstHint) {
  hint.caption = form ? form->GetComponent("upmsg") : nullptr;
  progress.Build(form, 3000, true);
  if (form) {
    if (Component* c = form->GetComponent("mainbit")) {
      c->SetDrawCallback(DrawEquipment, this);
      c->SetTipCallback(EquipmentTip, this);
      c->SetEventCallback(OnSlot, this);
    }
    // The cancel window passes null labels because it uses up no item, and then the count fields
    // get no callbacks either.
    if (label1) {
      if (Component* c = form->GetComponent("item1")) c->SetCaption(label1, 1);
      if (Component* c = form->GetComponent("item2")) c->SetCaption(label2, 1);
      if (Component* c = form->GetComponent("num1")) c->SetDrawCallback(DrawCount, &needed);
      if (Component* c = form->GetComponent("num2")) c->SetDrawCallback(DrawCount, &owned);
    }
    // "close" is the bag panel's "Close" (names match without regard to case):
    // the panel's hook closes the window with its message.
    for (const char* n : {"start", "esc"})
      if (Component* c = form->GetComponent(n)) c->SetEventCallback(OnButton, this);
  }
  hint.Set(firstHint);
  // This runs from the windows' Build and not from a constructor, so the call reaches the derived
  // Recount.
  Recount();
}

BindWindowBase::~BindWindowBase() {
  TakeBackEquipment();
  // TakeBackEquipment refuses while the bar runs. A window destroyed at that moment still has to
  // return its item, so this repeats the return without the check.
  if (equipment) forge::GiveBack(forge::PrimaryList(), equipment, false);
  equipment = nullptr;
  progress.Free();
  if (form) {
    ReleaseFormHooks(form, this);
    // These two callbacks were registered with field addresses instead of `this`, so they are
    // cleared by name; left in place they would read the freed window.
    for (const char* n : {"num1", "num2"})
      if (Component* c = form->GetComponent(n)) c->SetDrawCallback(nullptr, nullptr);
  }
}

// Returns false with an empty slot or a running bar, so the item stays put while a request is
// being prepared.
bool BindWindowBase::TakeBackEquipment() {
  if (!equipment || progress.running) return false;
  forge::GiveBack(forge::PrimaryList(), equipment, false);
  equipment = nullptr;
  return true;
}

void BindWindowBase::ReleaseAfterSuccess() {
  // The item messages of the outcome only move an item that sits in a cell:
  // the equipment goes back to one, or the bag would no longer show it.
  forge::GiveBack(forge::PrimaryList(), equipment, false);
  equipment = nullptr;
}

// Closes only the form and the lock. The object and any held equipment remain until the destructor
// runs.
void BindWindowBase::CloseWindow(bool notify) {
  if (form) form->Close(true);
  forge::Unlock();
  if (notify) hud::Send(main_, 4, nullptr, 0);
}

void BindWindowBase::PickFromBag() {
  if (!bag || bag->pendingSerial == BagMenu::kNone) return;
  if (!progress.running) {
    ItemList* list = forge::PrimaryList();
    if (Item* item = list ? list->FindBySerial(bag->pendingSerial) : nullptr) PutEquipment(item);
  }
  // The pick is consumed even when the bar runs or the item is refused, so an old click cannot
  // take effect later.
  bag->pendingSerial = BagMenu::kNone;
}

// The payload is the 4-byte serial, followed by the time byte only for binding, which makes 5
// bytes instead of 4.
void BindWindowBase::SendRequest(bool withTime, uint8_t time) {
  if (!equipment) return;
  uint8_t payload[5] = {};
  PutU32(payload, equipment->m_serial);
  payload[4] = time;
  hud::Send(main_, 1, payload, withTime ? 5 : 4);
}

void BindWindowBase::StartNow(const char* text) {
  hint.Set(text);
  progress.Start();
}

bool BindWindowBase::OnPacket(const uint8_t* frame, size_t size) {
  if (size < kFrameHeaderSize || frame[6] != main_) return false;
  // Other subs of this main are claimed as handled but change nothing; only sub 3 carries a
  // verdict.
  if (frame[7] != 3) return true;
  progress.Stop();
  counter = 0;
  Recount();
  // A frame without a result byte gives -1, which matches none of the codes in OnResult, so the
  // hint stays as it was.
  OnResult(size > kFrameHeaderSize ? frame[kFrameHeaderSize] : -1);
  return true;
}

void BindWindowBase::OnSlot(ComponentEvent* e, void* user) {
  auto* w = static_cast<BindWindowBase*>(user);
  if (!e) return;
  if (e->type == COMPONENT_EVENT_TYPE_CLICK) {
    if (g_doubleClick.Click(forge::Now())) {
      w->TakeBackEquipment();
      g_doubleClick.deadline = 0;
    }
  } else if (e->type == COMPONENT_EVENT_TYPE_LEFT_DOWN && w->equipment) {
    const ItemTemplate* t = TemplateOf(w->equipment);
    Item::PlaySound(t ? t->Type : 0, true);
    DragItemStart s;
    s.sourceId = static_cast<int32_t>(w->equipment->m_serial);
    s.slot = w->equipment->m_templateId;
    s.kind = 1;
    s.icon = t ? t->ItemIcon : 0;
    s.source = w->main_ == 117 ? 12 : w->main_ == 116 ? 11 : 13;
    DragItem::Begin(s);
  } else if (e->type == COMPONENT_EVENT_TYPE_LEFT_UP) {
    // A drop counts only for a drag of source 1, with the bar idle and the slot empty. The drag is
    // cleared below whether or not the item was accepted.
    if (g_dragItem.dragging && g_dragItem.source == 1 && !w->progress.running && !w->equipment) {
      ItemList* list = forge::PrimaryList();
      if (Item* item = list ? list->FindBySerial(static_cast<uint32_t>(g_dragItem.sourceId)) : nullptr)
        w->PutEquipment(item);
    }
    DragItem::Clear();
    DragItem::ClearTarget();
  }
}

void BindWindowBase::OnButton(ComponentEvent* e, void* user) {
  if (!e || e->type != COMPONENT_EVENT_TYPE_CLICK || !e->component || !e->component->name) return;
  auto* w = static_cast<BindWindowBase*>(user);
  const char* n = e->component->name;
  if (!std::strcmp(n, "start")) w->StartClick();
  else w->CancelClick();
}

// ---- soul bind

void BindMenu::Build() {
  BuildCommon("绑定需要的\n缚龙索", "您包裹中的\n缚龙索", "请放入需要绑定的装备。");
  if (form) {
    Component* rows[4];
    for (int i = 0; i < 4; ++i) rows[i] = hud::FindComponentF(form, "time%d", i + 1);
    timeChoice = new ComboBox(form->GetComponent("time"), form->GetComponent("timechoose"), nullptr, 4, rows,
                              form->GetComponent("timelist"));
    timeChoice->list->selectionSprite.Load("BT3_CHOOSE1.spr", false);
    for (const TimeRow& r : kTimeRows) timeChoice->AddItem(r.text, r.value, "");
    // Seven days is preselected, so the first price shown after an Update is 8 ropes.
    timeChoice->Select(0);
  }
  strip.Bind(form, {kRopes[0], 0, 0, 0});
  forge::LockOn(form);
}

BindMenu::~BindMenu() {
  forge::DropBox(confirm);
  strip.Free();
  delete timeChoice;
}

// Without a list or a selection this falls back to the first row, so the time byte and the price
// shift always get a value from kTimeRows or the list.
int BindMenu::ChosenTime() const {
  if (!timeChoice || timeChoice->selected < 0) return kTimeRows[0].value;
  return timeChoice->GetItemValue(timeChoice->selected);
}

void BindMenu::Recount() { owned = forge::CountTemplates(forge::PrimaryList(), {kRopes[0], kRopes[1]}); }

// The order of the tests matters: IsEquipment also proves that the template exists, so `t` may be
// read after it. An item already bound with another type than 3 can still be soul bound.
bool BindMenu::PutEquipment(Item* item) {
  const ItemTemplate* t = TemplateOf(item);
  if (equipment) hint.Set("已经存在装备。");
  else if (!IsEquipment(item)) hint.Set("该物品不是装备。");
  else if (t->BindType != 2 && t->BindType != 3) hint.Set("该物品不能进行灵魂绑定。");
  else if (item->IsBound() && item->GetBindType() == 3) hint.Set("该物品已绑定。");
  else {
    forge::TakeOut(forge::PrimaryList(), item, false);
    equipment = item;
    hint.Set("请点击开始绑定。");
    return true;
  }
  return false;
}

void BindMenu::StartClick() {
  // An open confirm box blocks a second one. The bar itself starts in Update once the box answers
  // 0.
  if (progress.running || !equipment || confirm) return;
  if (owned < needed) {
    hint.Set("您的缚龙索不足，缚龙索可在商城购买。");
    return;
  }
  forge::Unlock();
  const ItemTemplate* t = TemplateOf(equipment);
  char text[512];
  std::snprintf(text, sizeof text,
                " %s将灵魂绑定，绑定后物品不可丢弃，不可卖店，不可交易，不可拍卖，不可贡献，不可掉落，不可摆摊，不可转移属性，"
                "确认要灵魂绑定吗？",
                t && t->Name ? t->Name : "");
  confirm = MsgBox::Create("灵魂绑定", text, 2, 0);
}

void BindMenu::CancelClick() {
  if (!progress.running) return;
  progress.Stop();
  hint.Set("请点击开始绑定。");
}

bool BindMenu::Update() {
  if (bag) bag->lockIcon.Refresh();
  if (!strip.Update()) return false;
  const int answer = forge::PollBox(confirm);
  if (answer == 0) StartNow("装备灵魂绑定中，请稍侯。");
  if (answer != -1 && form) form->Open(false);
  // The bag is recounted on every 25th call, so `owned` can lag behind it a little.
  if (++counter >= 25) {
    Recount();
    counter = 0;
  }
  // The time is read when the bar ends, so the request carries the choice made by then.
  if (progress.running && progress.Tick()) SendRequest(true, static_cast<uint8_t>(ChosenTime()));
  PickFromBag();
  // Recomputed on each call, which also replaces the 0 that OnResult leaves: value 2 gives 4
  // ropes.
  needed = 1 << ChosenTime();
  return true;
}

void BindMenu::OnResult(int code) {
  needed = 0;
  // Only code 0 gives the equipment back; after 1 or 3 it stays in the slot. Other codes leave the
  // hint unchanged.
  if (code == 0) {
    hint.Set("灵魂绑定成功。\n请放入需要绑定的装备。");
    ReleaseAfterSuccess();
  } else if (code == 1) {
    hint.Set("灵魂绑定失败。\n请放入需要绑定的装备。");
  } else if (code == 3) {
    hint.Set("装备无法进行灵魂绑定。");
  }
}

// ---- unbind

void FreeBindMenu::Build() {
  BuildCommon("解绑需要的\n天工剪", "您包裹中的\n天工剪", "请放入需要解绑的装备。");
  strip.Bind(form, {kScissors[1], 0, 0, 0});
  forge::LockOn(form);
}

void FreeBindMenu::Recount() { owned = forge::CountTemplates(forge::PrimaryList(), {kScissors[0], kScissors[1]}); }

// Accepts bound items of bind type 2 or 3, but not a type 3 item whose unbinding period already
// runs; that one belongs in the cancel window.
bool FreeBindMenu::PutEquipment(Item* item) {
  if (equipment) hint.Set("已经存在装备。");
  else if (!IsEquipment(item)) hint.Set("该物品不是装备。");
  else if (!item->IsBound() || (item->GetBindType() != 2 && item->GetBindType() != 3))
    hint.Set("该物品未绑定或绑定类型错误。");
  else if (item->GetBindType() == 3 && Unbinding(item)) hint.Set("该物品正处于取消灵魂解绑期");
  else {
    forge::TakeOut(forge::PrimaryList(), item, false);
    equipment = item;
    // Set at once so that a start click before the next Update already checks for one pair of
    // scissors.
    needed = 1;
    hint.Set("请点击开始解绑。");
    return true;
  }
  return false;
}

void FreeBindMenu::StartClick() {
  if (owned < needed) {
    hint.Set("您的天工剪不足，天工剪可在商城购买。");
    return;
  }
  if (equipment) StartNow("装备解绑中，请稍侯。");
}

void FreeBindMenu::CancelClick() {
  if (!progress.running) return;
  progress.Stop();
  hint.Set("请点击开始解绑。");
}

bool FreeBindMenu::Update() {
  if (bag) bag->lockIcon.Refresh();
  if (!strip.Update()) return false;
  if (++counter >= 25) {
    Recount();
    counter = 0;
  }
  if (progress.running && progress.Tick() && equipment) {
    // The count is checked again because the scissors may have left the bag while the bar ran.
    if (owned < needed) hint.Set("您的天工剪不足，天工剪可在商城购买。");
    else SendRequest(false, 0);
  }
  PickFromBag();
  needed = equipment ? 1 : 0;
  return true;
}

void FreeBindMenu::OnResult(int code) {
  if (code == 0) {
    hint.Set("解绑成功。\n请放入需要解绑的装备。");
    ReleaseAfterSuccess();
  } else if (code == 1) {
    hint.Set("解绑失败。\n请放入需要解绑的装备。");
  } else if (code == 3) {
    hint.Set("无法解绑装备。");
  }
}

// ---- cancel unbinding

void CancelFBMenu::Build() {
  BuildCommon(nullptr, nullptr, "请放入需要取消解绑的装备\n此操作可将正在解除绑定期\n间的装备,取消解除绑定的状态");
  forge::LockOn(form);
}

// Takes exactly the case the unbind window turns away: bind type 3 with a running unbinding
// period.
bool CancelFBMenu::PutEquipment(Item* item) {
  if (equipment) hint.Set("已经存在装备。");
  else if (!IsEquipment(item)) hint.Set("该物品不是装备。");
  else if (!item->IsBound()) hint.Set("该物品未绑定。");
  else if (!(item->GetBindType() == 3 && Unbinding(item))) hint.Set("该物品未处于取消灵魂解绑期。");
  else {
    forge::TakeOut(forge::PrimaryList(), item, false);
    equipment = item;
    hint.Set("请点击开始绑定。");
    return true;
  }
  return false;
}

void CancelFBMenu::StartClick() {
  if (equipment) StartNow("取消解绑中，请稍侯。");
}

void CancelFBMenu::CancelClick() {
  if (!progress.running) return;
  progress.Stop();
  hint.Set("请点击开始取消解绑。");
}

bool CancelFBMenu::Update() {
  if (bag) bag->lockIcon.Refresh();
  // This window has no material to count, so the request depends only on the bar and a held item.
  if (progress.running && progress.Tick() && equipment) SendRequest(false, 0);
  PickFromBag();
  return true;
}

void CancelFBMenu::OnResult(int code) {
  if (code == 0) {
    hint.Set("取消解绑成功。");
    ReleaseAfterSuccess();
  } else if (code == 1) {
    hint.Set("取消灵魂解绑失败。\n请放入需要取消灵魂解绑的装备。");
  } else if (code == 3) {
    hint.Set("无法取消解绑。");
  }
}
