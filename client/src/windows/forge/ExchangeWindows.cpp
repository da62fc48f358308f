/*
 * Lets the player trade bag items for new ones in two windows that share one base class. An item
 * comes in through a bag pick, polled in Update, or a drop, handled in OnSlot; both ways end in
 * the subclass, which checks the item before it leaves the list for a slot. Start runs a timed
 * bar, its end sends the slot serials, and the server's answer reaches OnResult through Take.
 * While the bar runs, picks, drops and returns are ignored. The subclass destructors give back
 * what is still in the slots.
 */
#include "client/src/windows/forge/ExchangeWindows.h"

#include <cstdio>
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

namespace exchange {

bool IsSecretBook(uint32_t id) {
  // The offset starts at 1, so 50222 passes in the second range while 50200 and 50223 pass in
  // none.
  for (uint32_t base : {50000u, 50200u, 50400u, 50600u})
    if (id >= base + 1 && id <= base + 22) return true;
  return false;
}

bool IsExchangeable(int type) {
  return (type >= 1 && type <= 9) || type == 20 || type == 22 || type == 24 || type == 39 || type == 42 || type == 45;
}

}  // namespace exchange

namespace {

// Compares pointers with the list's cells, so an item that FindBySerial returns but that lies
// outside those cells is refused by the callers.
bool ExchangeInCells(ItemList* list, const Item* item) {
  if (!list || !list->m_slots || !item) return false;
  for (int i = 0; i < list->m_slots->GetCount(); ++i)
    if (list->m_slots->GetAt(i) == item) return true;
  return false;
}

void CloseHook(uintptr_t owner) {
  if (owner) reinterpret_cast<ExchangeWindow*>(owner)->Close();
}

}  // namespace

// ---- shared

ExchangeWindow::ExchangeWindow(const char* name, uint8_t main, const char* formName)
    : HolderWindow(name), main_(main) {
  InterfaceManager* ui = InterfaceManager::Instance();
  form = ui ? ui->GetForm(formName) : nullptr;
  bag = BagMenu::Create(formName, CloseHook);
  // The owner is stored as an ExchangeWindow pointer because CloseHook casts the number back to
  // that same type.
  if (bag) bag->owner = reinterpret_cast<uintptr_t>(this), bag->picksForOwner = true;
}

// Called from each Create once the subclass object is complete, because the callbacks set here end
// in the pure virtual SlotFor, Start and Stop.
void ExchangeWindow::Build(const char* const* slotNames, int slotCount, const char* firstText) {
  if (form) {
    messageLabel = form->GetComponent("upmsg");
    for (int i = 0; i < slotCount; ++i)
      if (Component* c = form->GetComponent(slotNames[i])) {
        c->SetEventCallback(OnSlot, this);
        c->SetDrawCallback(DrawSlot, this);
        c->SetTipCallback(SlotTip, this);
      }
    for (const char* n : {"start", "esc"})
      if (Component* c = form->GetComponent(n)) c->SetEventCallback(OnButton, this);
  }
  progress.Build(form, 3000, true);
  SetText(firstText);
  if (form) form->Open(false);
  forge::LockOn(form);
}

// The slots live in the subclasses and are gone by now, so returning items is the subclass
// destructor's job. The form hooks hold this pointer and must be released before the object goes.
ExchangeWindow::~ExchangeWindow() {
  progress.Free();
  if (form) ReleaseFormHooks(form, this);
  BagMenu::Destroy(bag);
}

void ExchangeWindow::SetText(const char* text) {
  if (messageLabel) messageLabel->SetCaption(text, 0);
}

const char* ExchangeWindow::Text() const { return messageLabel && messageLabel->caption ? messageLabel->caption : ""; }

// Takes the slot by reference so that the subclass's own field is emptied along with the return.
// It refuses during a run, which keeps the items in place until the server has answered.
bool ExchangeWindow::ReturnSlot(Item*& slot) {
  if (progress.running || !slot) return false;
  forge::GiveBack(forge::PrimaryList(), slot, false);
  slot = nullptr;
  return true;
}

// Leaves the slot items where they are; it closes the form, lifts the lock and sends sub 4 under
// the window's own main number.
void ExchangeWindow::Close() {
  if (form) form->Close(true);
  forge::Unlock();
  hud::Send(main_, 4, nullptr, 0);
}

bool ExchangeWindow::Update() {
  if (bag) bag->lockIcon.Refresh();
  if (progress.running && progress.Tick()) SendRequest();
  // The pick is cleared even when it is refused, so one made while the bar runs is not carried out
  // later.
  if (bag && bag->pendingSerial != BagMenu::kNone) {
    if (!progress.running) {
      ItemList* list = forge::PrimaryList();
      Item* item = list ? list->FindBySerial(bag->pendingSerial) : nullptr;
      if (ExchangeInCells(list, item)) Pick(item);
    }
    bag->pendingSerial = BagMenu::kNone;
  }
  return true;
}

bool ExchangeWindow::Take(const uint8_t* frame, size_t size) {
  if (size < kFrameHeaderSize || FrameMain(frame) != main_) return false;
  // Sub 3 is the result. Of the other subs, main 122 claims the frame as handled, while main 121
  // reports it as not taken.
  if (FrameSub(frame) != 3) return main_ == 122;
  // A frame without a payload byte gives -1. The random exchange rejects that below; the page
  // transform stops its bar, and OnResult then matches no branch.
  const int code = size > kFrameHeaderSize ? frame[kFrameHeaderSize] : -1;
  if (main_ == 121 && code != 0 && code != 1 && code != 3) return false;
  progress.Stop();
  // Start sets the duration to 3000 again before the next run.
  progress.duration = 0;
  OnResult(code);
  return true;
}

void ExchangeWindow::OnSlot(ComponentEvent* e, void* user) {
  auto* w = static_cast<ExchangeWindow*>(user);
  if (!e || !e->component) return;
  if (e->type == COMPONENT_EVENT_TYPE_LEFT_UP) {
    // A drop needs an empty slot and an item from the bag cells. The drag state is cleared below
    // whether or not the drop was accepted.
    if (g_dragItem.dragging && g_dragItem.kind == 1 && !w->progress.running) {
      ItemList* list = forge::PrimaryList();
      Item* item = list ? list->FindBySerial(static_cast<uint32_t>(g_dragItem.sourceId)) : nullptr;
      Item** slot = w->SlotFor(e->component);
      if (ExchangeInCells(list, item) && slot && !*slot) w->DropOn(e->component, item);
    }
    DragItem::Clear();
    DragItem::ClearTarget();
    return;
  }
  if (e->type == COMPONENT_EVENT_TYPE_LEFT_DOWN) {
    Item** slot = w->SlotFor(e->component);
    if (slot && *slot) forge::StartSlotDrag(*slot, w->main_ == 122 ? 15 : 14, 0);
    return;
  }
  if (e->type != COMPONENT_EVENT_TYPE_CLICK || !w->click_.Click(forge::Now())) return;
  // No check for a run or an empty slot is needed here, since ReturnSlot makes both.
  if (Item** slot = w->SlotFor(e->component)) w->ReturnSlot(*slot);
}

void ExchangeWindow::OnButton(ComponentEvent* e, void* user) {
  if (!e || e->type != COMPONENT_EVENT_TYPE_CLICK || !e->component || !e->component->name) return;
  auto* w = static_cast<ExchangeWindow*>(user);
  if (!std::strcmp(e->component->name, "start")) w->Start();
  else w->Stop();
}

void ExchangeWindow::DrawSlot(Component* c, int formX, int formY, int, void* user) {
  Item** slot = static_cast<ExchangeWindow*>(user)->SlotFor(c);
  if (slot && *slot) (*slot)->DrawIcon(formX + c->x, formY + c->y, 256, c->width, c->height, false);
}

bool ExchangeWindow::SlotTip(Component* c, int rightX, int topY, int, void* user) {
  Item** slot = static_cast<ExchangeWindow*>(user)->SlotFor(c);
  if (!slot || !*slot) return false;
  (*slot)->DrawTip(rightX, topY, 0);
  return true;
}

// ---- secret books

PageTransform* PageTransform::Create() {
  auto* w = new PageTransform();
  static const char* const kSlots[4] = {"up", "up1", "up2", "up3"};
  w->Build(kSlots, 4, "点击开始进行秘笈转换。");
  return w;
}

PageTransform::~PageTransform() {
  // ReturnSlot refuses while running is set, so it must be cleared first or a window destroyed in
  // mid-run would keep its items.
  progress.running = false;
  ReturnSlot(moonBox);
  for (Item*& p : pages) ReturnSlot(p);
  if (form) form->Close(true);
  forge::Unlock();
}

Item** PageTransform::SlotFor(const Component* c) {
  if (!c || !c->name) return nullptr;
  if (!std::strcmp(c->name, "up")) return &moonBox;
  for (int i = 0; i < 3; ++i) {
    char n[8];
    // The names count from 1 and the array from 0: "up2" is pages[1].
    std::snprintf(n, sizeof n, "up%d", i + 1);
    if (!std::strcmp(c->name, n)) return &pages[i];
  }
  return nullptr;
}

bool PageTransform::AddBox(Item* item) {
  if (!item) return false;
  if (moonBox) {
    SetText("已经存在月光宝盒。");
    return false;
  }
  if (item->m_templateId != exchange::kMoonBox) {
    SetText("该物品不是月光宝盒。");
    return false;
  }
  forge::TakeOut(forge::PrimaryList(), item, false);
  moonBox = item;
  return true;
}

bool PageTransform::AddPage(Item* item, int index) {
  if (!item) return false;
  if (index < 0) {
    // With all three pages filled the search leaves index at 0, so the occupied check below gives
    // the message.
    index = 0;
    for (int i = 0; i < 3; ++i)
      if (!pages[i]) {
        index = i;
        break;
      }
  }
  if (index > 2) return false;
  if (pages[index]) {
    SetText("已经存在秘笈。");
    return false;
  }
  if (!exchange::IsSecretBook(item->m_templateId)) {
    SetText("该物品不是秘笈。");
    return false;
  }
  // The item leaves the list after the last check, so a refused item stays in the bag.
  forge::TakeOut(forge::PrimaryList(), item, false);
  pages[index] = item;
  return true;
}

void PageTransform::Pick(Item* item) {
  if (item->m_templateId == exchange::kMoonBox) AddBox(item);
  else AddPage(item, -1);
}

void PageTransform::DropOn(Component* c, Item* item) {
  // OnSlot has already matched the component through SlotFor, so the name is "up" or "up1" to
  // "up3"; for "up3", '3' - '1' gives index 2.
  if (!std::strcmp(c->name, "up")) AddBox(item);
  else AddPage(item, c->name[2] - '1');
}

void PageTransform::Start() {
  if (progress.running) return;
  if (!moonBox) {
    SetText("请放入月光宝盒。");
    return;
  }
  for (Item* p : pages)
    if (!p) {
      SetText("请放入3页秘笈。");
      return;
    }
  SetText("秘笈变换中，请稍候。");
  progress.duration = 3000;
  progress.Start();
}

// Tells the server with sub 5 and leaves the box and pages in their slots.
void PageTransform::Stop() {
  if (!progress.running) return;
  hud::Send(122, 5, nullptr, 0);
  progress.Stop();
  SetText("点击开始变换。");
}

void PageTransform::SendRequest() {
  uint8_t payload[12] = {};
  // The three page serials lie at offsets 0, 4 and 8, with 0 for an empty page. The box is not
  // part of the request.
  for (int i = 0; i < 3; ++i) PutU32(payload + 4 * i, pages[i] ? pages[i]->m_serial : 0);
  hud::Send(122, 1, payload, sizeof payload);
}

// After codes 1 and 3 the items stay in their slots, ready for another try or a return.
void PageTransform::OnResult(int code) {
  if (code == 0) {
    SetText("秘笈变换成功。\n请放入需要变换的秘笈。");
    // The used items' new state comes with the item messages.
    moonBox = nullptr;
    for (Item*& p : pages) p = nullptr;
  } else if (code == 1) {
    SetText("秘笈变换失败。\n请放入需要变换的秘笈。");
  } else if (code == 3) {
    SetText("无法进行秘笈变换。");
  }
}

// ---- random exchange

PanduolaMenu* PanduolaMenu::Create() {
  auto* w = new PanduolaMenu();
  static const char* const kSlots[1] = {"mainbit"};
  w->Build(kSlots, 1, "将不要的装备放入空格，\n点击确定后可随机得到\n一件新装备。");
  return w;
}

PanduolaMenu::~PanduolaMenu() {
  // Cleared first, because ReturnSlot would refuse during a run and the equipment would not go
  // back.
  progress.running = false;
  ReturnSlot(equipment);
  // The close-all tells the server of the window's end whether it was still
  // open or closed before (by the player or a finished exchange).
  Close();
}

Item** PanduolaMenu::SlotFor(const Component* c) {
  return c && c->name && !std::strcmp(c->name, "mainbit") ? &equipment : nullptr;
}

bool PanduolaMenu::AddItem(Item* item) {
  if (!item) return false;
  if (equipment) {
    SetText("已经存在装备。");
    return false;
  }
  const ItemTemplate* t = item->m_template;
  // An item without a loaded template is refused too, since its type can't be checked.
  if (!t || !exchange::IsExchangeable(t->Type)) {
    SetText("该物品不是装备。");
    return false;
  }
  forge::TakeOut(forge::PrimaryList(), item, false);
  equipment = item;
  return true;
}

void PanduolaMenu::Start() {
  if (!equipment) return;
  SetText("正在处理中，请稍候。");
  progress.duration = 3000;
  progress.Start();
}

void PanduolaMenu::Stop() {
  if (!progress.running) return;
  progress.Stop();
  SetText("正在处理中...");
}

void PanduolaMenu::SendRequest() {
  if (!equipment) return;
  uint8_t payload[4];
  PutU32(payload, equipment->m_serial);
  hud::Send(121, 1, payload, sizeof payload);
}

void PanduolaMenu::OnResult(int code) {
  if (code == 0) {
    SetText("装备变换成功。");
    // Emptied without a return, as the item was used up, and before Close. The else branch below
    // means code 3, because Take lets through 0, 1 and 3 for this window.
    equipment = nullptr;
    Close();
  } else if (code == 1) {
    SetText("装备变换失败。");
  } else {
    SetText("无法变换该装备。");
  }
}
