/*
 * Holds one equipment from the bag and takes it through a question, a three-second bar, a request
 * to the server and the reply. Both a bag pick and a drop on the form end up in
 * bag->pendingSerial, from which Update calls Place. StartRelease validates again and opens the
 * box, Update starts the bar on OK and sends the serial when it is full, and OnPacket settles the
 * outcome. The equipment record can vanish under the window, so CheckHeld has to run before the
 * pointer is used after a server reply or a new frame.
 */
#include "client/src/windows/forge/ItemSmeltMenu.h"

#include <cstring>

#include "client/src/map/DragItem.h"
#include "client/src/net/protocol.h"
#include "client/src/player/ClientItemBase.h"
#include "client/src/player/ItemList.h"
#include "client/src/player/ItemTemplate.h"
#include "client/src/player/bagMenu.h"
#include "client/src/render/Font.h"
#include "client/src/render/PixelOps.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/chat/ChatSystem.h"
#include "client/src/windows/forge/SmeltConfig.h"
#include "client/src/windows/hud/HudCommon.h"
#include "client/src/windows/hud/MsgBox.h"

namespace {

forge::DoubleClick g_smeltDoubleClick;
const char* const kNote = "成功率10% \n目前提升失败后原物品不消失！";

// The text goes through "%s", so a percent sign in it is not read as a format.
void Say(const char* text) { ChatSystem::ShowSystemMessage("%s", 5, 0, text); }


// Uses the template attached to the item if there is one, else looks it up by id. Null for a null
// item.
const ItemTemplate* SmeltTemplateOf(const Item* item) {
  return !item ? nullptr : item->m_template ? item->m_template : FindItemTemplate(static_cast<uint16_t>(item->m_templateId));
}

void ItemSmeltDrawEquipment(Component* c, int formX, int formY, int, void* user) {
  auto* w = static_cast<ItemSmeltMenu*>(user);
  DrawSelectFrame(formX + c->x, formY + c->y, 6, 255);
  if (w->equipment) w->equipment->DrawIcon(formX + c->x, formY + c->y, 256, c->width, c->height, true);
}
bool ItemSmeltEquipmentTip(Component*, int rightX, int topY, int, void* user) {
  auto* w = static_cast<ItemSmeltMenu*>(user);
  if (!w->equipment) return false;
  w->equipment->DrawTip(rightX, topY, 0);
  return true;
}
void DrawTarget(Component* c, int formX, int formY, int, void* user) {
  auto* w = static_cast<ItemSmeltMenu*>(user);
  if (w->rule && w->target && g_itemTemplates)
    g_itemTemplates->DrawIcon(static_cast<uint16_t>(w->rule->itemOut), formX + c->x, formY + c->y, 256, c->width,
                              c->height, false, false, false);
}
bool TargetTip(Component*, int rightX, int topY, int, void* user) {
  auto* w = static_cast<ItemSmeltMenu*>(user);
  if (!w->rule || !w->target || !g_itemTemplates) return false;
  g_itemTemplates->DrawTip(static_cast<uint16_t>(w->rule->itemOut), rightX, topY, w->target->MaxDura,
                           w->target->MaxDura, 0, nullptr);
  return true;
}
// The small font is shared, so its colour is put back after drawing; otherwise later text in that
// font would come out in this grey.
void DrawNote(Component* c, int formX, int formY, int, void*) {
  Font* font = g_smallFont;
  if (!font || !c) return;
  const uint16_t colour = font->color;
  font->color = g_pixelOps ? g_pixelOps->MakeColor(51, 51, 51) : colour;
  DrawText(font, formX + c->x, formY + c->y, 0, "%s", kNote);
  font->color = colour;
}

}  // namespace

void ItemSmeltMenu::Build() {
  if (form) {
    if (Component* c = form->GetComponent("up1")) {
      c->SetEventCallback(OnSlot, this);
      c->SetDrawCallback(ItemSmeltDrawEquipment, this);
      c->SetTipCallback(ItemSmeltEquipmentTip, this);
    }
    if (Component* c = form->GetComponent("up2")) {
      c->SetDrawCallback(DrawTarget, this);
      c->SetTipCallback(TargetTip, this);
    }
    for (const char* n : {"start", "esc"})
      if (Component* c = form->GetComponent(n)) c->SetEventCallback(OnButton, this);
    if (Component* c = form->GetComponent("upmsg")) c->SetDrawCallback(DrawNote, this);
    // The area around the slot shares the slot's handler, so an item may be dropped there as well
    // as on "up1".
    if (Component* c = form->GetComponent("UpWnd")) c->SetEventCallback(OnSlot, this);
  }
  strip.Bind(form, {43171, 43172, 43173, 0});
  progress.Build(form, 3000, false);
  Say("");
  forge::LockOn(form);
}

ItemSmeltMenu::~ItemSmeltMenu() {
  // Virtual, but in a destructor this class's own version runs. It comes first so that the item is
  // back in the list before the window is taken apart.
  ReturnItem();
  forge::DropBox(box);
  strip.Free();
  progress.Free();
  if (form) ReleaseFormHooks(form, this);
  // Ended by the holder (after its own close, or with all its windows): the
  // server hears of it, a second time after a close. Not when another
  // forging window takes its place.
  if (closed || freeingAll) hud::Send(128, 4, nullptr, 0);
  forge::Unlock();
}

void ItemSmeltMenu::Forget() {
  rule = nullptr;
  target = nullptr;
}

bool ItemSmeltMenu::ReturnItem() {
  // Drops a record the list no longer has, so that GiveBack below never gets a stale pointer.
  CheckHeld();
  if (equipment) forge::GiveBack(forge::ActiveList(), equipment, false);
  equipment = nullptr;
  Forget();
  return true;
}

void ItemSmeltMenu::Close() {
  // Makes the next Update return false, and makes the destructor send its message too.
  closed = true;
  ReturnItem();
  if (form) form->Close(true);
  hud::Send(128, 4, nullptr, 0);
  forge::Unlock();
}

// Leaves the item, the closed flag and the server alone; an item still in the slot is given back
// by the destructor.
void ItemSmeltMenu::Dismiss() {
  if (form) form->Close(true);
  forge::Unlock();
}

// The item must not be null and should come from the active list, as Update ensures. The previous
// item goes back first, which also clears the old rule and target.
void ItemSmeltMenu::Place(Item* item) {
  ReturnItem();
  forge::TakeOut(forge::ActiveList(), item, false);
  equipment = item;
  // Kept apart from the item so that CheckHeld can look the record up without reading through a
  // pointer that may be stale.
  equipmentSerial = item->m_serial;
  // Called for its effects: it fills rule and target for the "up2" preview and shows any refusal.
  // The result is ignored, so a refused item stays in the slot.
  Validate();
  const ItemTemplate* t = SmeltTemplateOf(item);
  // Copied, because Finish shows the name after the record itself may be gone.
  name = t && t->Name ? t->Name : "";
}

int ItemSmeltMenu::GetCost() const { return CostOf(SmeltTemplateOf(equipment)); }

// With AddAttrib[8] = 10 and ItemColor 2 the cost is 10 * 50 * 4 = 2000; with ItemColor 3 the
// factor is 6 and the cost 3000. No template costs 0.
int ItemSmeltMenu::CostOf(const ItemTemplate* t) {
  if (!t) return 0;
  const int factor = t->ItemColor == 0 ? 1 : t->ItemColor == 1 ? 2 : t->ItemColor == 2 ? 4 : 6;
  return t->AddAttrib[8] * 50 * factor;
}

// Checks in order the item, its rule, the money and the stone, and stops at the first refusal.
// Rule and target are set before the money check, so the preview stays visible when only money or
// stones are lacking.
bool ItemSmeltMenu::Validate() {
  if (!equipment) {
    Say("请放入物品");
    return false;
  }
  SmeltConfig* table = SmeltConfig::Instance();
  if (!table) return false;
  const ItemTemplate* t = SmeltTemplateOf(equipment);
  rule = t ? table->Find(static_cast<uint32_t>(t->ID)) : nullptr;
  target = rule ? FindItemTemplate(static_cast<uint16_t>(rule->itemOut)) : nullptr;
  if (!rule || !target) {
    Say("该物品不能进行提升");
    return false;
  }
  // Money and stones are looked for in the primary list, whereas the equipment itself moves in and
  // out of the active list.
  ItemList* bagList = forge::PrimaryList();
  const int cost = GetCost();
  // Having exactly the cost is enough. A missing list is reported as too little money.
  if (!bagList || cost > bagList->m_money) {
    ChatSystem::ShowSystemMessage("金钱不足,需要金钱%d", 5, 0, cost);
    return false;
  }
  if (!bagList->m_slots || bagList->m_slots->CountByTemplate(kQualityStone) < 1) {
    ChatSystem::ShowSystemMessage("材料不足,需要品质石%d个", 5, 0, 1);
    return false;
  }
  return true;
}

void ItemSmeltMenu::StartRelease() {
  // Validate stands last, so its messages do not appear while a question or the bar is active.
  if (progress.running || confirmPending || !Validate()) return;
  confirmPending = true;
  // The lock is released for the confirm box; Update locks the interface to the form again on OK.
  forge::Unlock();
  char text[512];
  std::snprintf(text, sizeof text,
                "品质提升%s到%s,需要%d金钱,%d个材料,预计成功率:%d%%,升级成功后物品的额外属性全部消失!!!确认升级?",
                name.c_str(), target && target->Name ? target->Name : "", GetCost(), 1, 10);
  forge::DropBox(box);
  box = MsgBox::Create("确定升级", text, 2, 0);
}

void ItemSmeltMenu::CancelClick() {
  ReturnItem();
  Say("升级已经取消");
  // A question box still on screen can no longer start the bar after this, since Update asks for
  // confirmPending.
  confirmPending = false;
  if (progress.running) {
    progress.Stop();
    Say("升级已经取消");
  }
}

void ItemSmeltMenu::SlotClick() {
  // The item must stay in the slot while the bar runs, because its serial is sent at the end.
  if (progress.running) return;
  if (g_smeltDoubleClick.Click(forge::Now())) ReturnItem();
}

// Compares the pointer with what the list finds under the saved serial and never reads through it.
// This relies on the list still finding an item that TakeOut has moved into the slot.
void ItemSmeltMenu::CheckHeld() {
  // The server replaces the item on success: the old record is gone.
  ItemList* list = forge::ActiveList();
  if (equipment && (!list || list->FindBySerial(equipmentSerial) != equipment)) {
    equipment = nullptr;
    rule = nullptr;
    target = nullptr;
  }
}

bool ItemSmeltMenu::Update() {
  if (closed) return false;
  CheckHeld();
  if (bag && bag->pendingSerial != BagMenu::kNone) {
    // A pick made while the bar runs is thrown away, not kept for later: pendingSerial is reset in
    // both cases.
    if (!progress.running) {
      ItemList* list = forge::ActiveList();
      if (Item* item = list ? list->FindBySerial(bag->pendingSerial) : nullptr) Place(item);
    }
    bag->pendingSerial = BagMenu::kNone;
  }
  // The confirm box, or the box of a result: OK brings the window back to
  // the front and locks the interface to it again.
  if (box) {
    const int answer = forge::PollBox(box);
    if (answer == 0) {
      if (form) form->Open(false);
      forge::LockOn(form);
      // Tells the question from a result box opened by Finish. OK on a result box brings back the
      // window and the lock but starts nothing.
      if (confirmPending) {
        Say("正在升级,请等待...");
        progress.Start();
        confirmPending = false;
      }
    } else if (answer == 1) {
      confirmPending = false;
      if (form) form->Open(false);
    }
  }
  if (progress.running) {
    // CheckHeld above may have cleared the equipment while the bar ran; then nothing is sent.
    if (progress.Tick() && equipment) {
      uint8_t payload[4];
      PutU32(payload, equipment->m_serial);
      hud::Send(128, 1, payload, 4);
    }
  } else {
    progress.Tick();
  }
  if (bag) bag->lockIcon.Refresh();
  strip.Update();
  return true;
}

// Gives the item back, stops the bar and replaces any open box with a result box. That box is
// polled by Update like the question.
void ItemSmeltMenu::Finish(bool success) {
  const std::string shown = name;
  ReturnItem();
  forge::DropBox(box);
  progress.Stop();
  forge::Unlock();
  char text[256];
  // Both formats take exactly one string, the saved name; a changed text must keep that.
  std::snprintf(text, sizeof text, success ? "物品: %s 升级成功" : "物品: %s 升级失败", shown.c_str());
  box = MsgBox::Create(success ? "升级成功" : "升级失败", text, 1, 0);
}

// Returns false for a frame that is not the reply this window waits for. A reply without a body
// gets code -1 and is handled like an unknown code.
bool ItemSmeltMenu::OnPacket(const uint8_t* frame, size_t size) {
  if (size < kFrameHeaderSize || FrameMain(frame) != 128 || FrameSub(frame) != 3) return false;
  const int code = size > kFrameHeaderSize ? frame[kFrameHeaderSize] : -1;
  // After a success the old record is gone, so it has to be dropped before Finish tries to give it
  // back.
  CheckHeld();
  progress.Stop();
  confirmPending = false;
  if (code == 0) {
    Finish(true);
    Say("升级成功");
  } else if (code == 1) {
    Say("升级失败");
    Finish(false);
  } else {
    Say(code == 3 ? "失败" : "升级失败");
    ReturnItem();
  }
  return true;
}

void ItemSmeltMenu::OnSlot(ComponentEvent* e, void* user) {
  auto* w = static_cast<ItemSmeltMenu*>(user);
  if (!e) return;
  if (e->type == COMPONENT_EVENT_TYPE_LEFT_UP) {
    // A drop is only noted here; Update places it, on the same path as a pick in the bag panel.
    if (g_dragItem.dragging && g_dragItem.source == 1 && !w->progress.running && w->bag)
      w->bag->pendingSerial = static_cast<uint32_t>(g_dragItem.sourceId);
    // The drag ends even if the drop was refused, so nothing is left hanging on the cursor.
    DragItem::Clear();
    DragItem::ClearTarget();
  } else if (e->type == COMPONENT_EVENT_TYPE_CLICK) {
    w->SlotClick();
  }
}

void ItemSmeltMenu::OnButton(ComponentEvent* e, void* user) {
  if (!e || !e->component || !e->component->name) return;
  auto* w = static_cast<ItemSmeltMenu*>(user);
  if (!std::strcmp(e->component->name, "start")) {
    // "start" acts when the button is released and ignores the click event, while the other button
    // acts on the click.
    if (e->type == COMPONENT_EVENT_TYPE_LEFT_UP) w->StartRelease();
  } else if (e->type == COMPONENT_EVENT_TYPE_CLICK) {
    w->CancelClick();
  }
}
