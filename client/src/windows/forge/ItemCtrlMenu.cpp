/*
 * Runs a form with three item slots filled from an embedded bag panel. The bag leaves the serial
 * of a picked item in pendingSerial; Update looks it up in the active list, asks the derived
 * window's ClassifyItem for the slot and moves the item there through SetSlot. A start click goes
 * through CheckStart to a confirm box, OK on that box starts the bar, and the full bar calls
 * Execute. The static callbacks get the window back through their user pointer, so the hooks must
 * come off the form before the window goes away.
 */
#include "client/src/windows/forge/ItemCtrlMenu.h"

#include <cstdio>
#include <cstring>

#include "client/src/player/ClientItemBase.h"
#include "client/src/player/ItemList.h"
#include "client/src/player/bagMenu.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/hud/MsgBox.h"

namespace {
const char* const kPutHint = "请放入需要的宝石或装备";
forge::DoubleClick g_ctrlDoubleClick;  // all windows of this file

}  // namespace

ItemCtrlMenu::ItemCtrlMenu(const char* formName, uint32_t durationMs) {
  bag = BagMenu::Create(formName, OnBagClose);
  if (bag) {
    bag->owner = reinterpret_cast<uintptr_t>(this);
    bag->picksForOwner = true;
    form = bag->form;
  }
  // Without a bag the form is looked up by name. It may still be null after that, which is why
  // Open, Close and the destructor test it.
  if (!form)
    if (InterfaceManager* ui = InterfaceManager::Instance()) form = ui->GetForm(formName);
  progress.Build(form, durationMs, false);
  if (form) {
    for (const char* n : {"quxiao", "start"})
      if (Component* c = form->GetComponent(n)) c->SetEventCallback(OnButton, this);
    if (Component* c = form->GetComponent("smg")) c->SetDrawCallback(DrawHint, this);
    for (int i = 1; i <= 3; ++i) {
      char n[8];
      std::snprintf(n, sizeof n, "item%d", i);
      if (Component* c = form->GetComponent(n)) {
        c->SetEventCallback(OnSlot, this);
        c->SetDrawCallback(DrawSlot, this);
        c->SetTipCallback(SlotTip, this);
      }
    }
  }
  hint.Set(kPutHint);
}

// The hooks come off before the bag is destroyed, because form may be the bag's own form.
ItemCtrlMenu::~ItemCtrlMenu() {
  // Close is virtual: a derived window is gone by now, so the base's own runs.
  ItemCtrlMenu::Close();
  progress.Free();
  if (form) ReleaseFormHooks(form, this);
  BagMenu::Destroy(bag);
  forge::DropBox(confirm);
}

void ItemCtrlMenu::Open() {
  if (!form || form->open) return;
  form->Open(false);
  forge::LockOn(form);
}

// The early return makes a second Close harmless: items are given back and the interface unlocked
// once per opening.
void ItemCtrlMenu::Close() {
  if (!form || !form->open) return;
  ClearSlots(true);
  if (slot1Fixed) slots[0] = nullptr;  // the caller's item stays where it is
  progress.Stop();
  confirmPending = false;
  // Cleared only now, because ClearSlots and the line that drops slot 1 both depend on it.
  slot1Fixed = false;
  forge::Unlock();
  form->Close(true);
}

// Slots count from 0 here, while the form names them "item1" to "item3". The old item goes back to
// the list before the new one is taken out, and a null item just empties the slot.
void ItemCtrlMenu::SetSlot(int slot, Item* item) {
  if (slot < 0 || slot > 2) return;
  ItemList* list = forge::ActiveList();
  if (slots[slot]) forge::GiveBack(list, slots[slot], true);
  slots[slot] = nullptr;
  if (item) {
    forge::TakeOut(list, item, true);
    slots[slot] = item;
  }
}

void ItemCtrlMenu::ClearSlots(bool withSlot1) {
  if (withSlot1 && !slot1Fixed) SetSlot(0, nullptr);
  SetSlot(1, nullptr);
  SetSlot(2, nullptr);
}

// Writes the pointer without TakeOut and without giving back what the slot held, so call it while
// slot 1 is empty.
void ItemCtrlMenu::PresetItem(Item* item) {
  slots[0] = item;
  slot1Fixed = true;
}

void ItemCtrlMenu::Update() {
  if (bag) bag->lockIcon.Refresh();
  if (progress.running) {
    // Tick returns true when the bar has filled, and that is the one place where Execute is
    // called.
    if (progress.Tick()) {
      Execute();
      hint.Set(kPutHint);
    }
  } else {
    progress.Tick();
  }
  if (confirm && confirm->GetResult() != -1) {
    const int result = forge::PollBox(confirm);
    if (result == 0) {
      if (form) form->Open(false);
      // OK starts the bar only if the question is still pending.
      if (confirmPending) {
        progress.Start();
        hint.Set("操作执行中,请等待......");
        confirmPending = false;
      }
    } else {
      confirmPending = false;
    }
  }
  if (bag && bag->pendingSerial != BagMenu::kNone) {
    // A pick made during the question or while the bar runs is dropped, since pendingSerial is
    // reset below either way. This keeps the slots as CheckStart saw them.
    if (!confirmPending && !progress.running) {
      ItemList* list = forge::ActiveList();
      if (Item* item = list ? list->FindBySerial(bag->pendingSerial) : nullptr) {
        const uint8_t kind = ClassifyItem(item);
        if (kind == 0 && !slot1Fixed) SetSlot(0, item);
        else if (kind == 1 || kind == 2) SetSlot(kind, item);
        else if (kind == 3) hint.Set("该物品不可用");
      }
    }
    bag->pendingSerial = BagMenu::kNone;
  }
}

void ItemCtrlMenu::StartClick() {
  if (progress.running || confirmPending) return;
  // CheckStart expects a zeroed buffer of this size and fills it with the question or the refusal.
  char text[512] = {};
  if (CheckStart(text)) {
    confirmPending = true;
    forge::DropBox(confirm);
    confirm = MsgBox::Create("操作提示", text, 2, 0);
  } else {
    hint.Set(text);
  }
}

void ItemCtrlMenu::CancelClick() {
  ClearSlots(true);
  hint.Set(kPutHint);
  progress.Stop();
}

void ItemCtrlMenu::SlotClick(int slot) {
  if (progress.running || slot < 0 || slot > 2) return;
  // Click runs first in the condition, so a click on a fixed slot 1 still counts for the double
  // click, although it never empties that slot.
  if (g_ctrlDoubleClick.Click(forge::Now()) && !(slot == 0 && slot1Fixed)) SetSlot(slot, nullptr);
}

// Takes the fifth character as the slot number: "item2" gives '2' - '1' = 1. Shorter names and
// other characters give -1, which the callers treat as no slot.
int ItemCtrlMenu::SlotOf(const Component* c) const {
  if (!c || !c->name || std::strlen(c->name) < 5) return -1;
  const int n = c->name[4] - '1';
  return n >= 0 && n <= 2 ? n : -1;
}

void ItemCtrlMenu::OnBagClose(uintptr_t owner) {
  if (owner) reinterpret_cast<ItemCtrlMenu*>(owner)->Close();
}

void ItemCtrlMenu::OnButton(ComponentEvent* e, void* user) {
  if (!e || e->type != COMPONENT_EVENT_TYPE_CLICK || !e->component || !e->component->name) return;
  auto* w = static_cast<ItemCtrlMenu*>(user);
  if (!std::strcmp(e->component->name, "start")) w->StartClick();
  else w->CancelClick();
}

void ItemCtrlMenu::OnSlot(ComponentEvent* e, void* user) {
  if (!e || e->type != COMPONENT_EVENT_TYPE_CLICK) return;
  auto* w = static_cast<ItemCtrlMenu*>(user);
  w->SlotClick(w->SlotOf(e->component));
}

void ItemCtrlMenu::DrawSlot(Component* c, int formX, int formY, int, void* user) {
  auto* w = static_cast<ItemCtrlMenu*>(user);
  const int slot = w->SlotOf(c);
  if (slot >= 0 && w->slots[slot]) w->slots[slot]->DrawIcon(formX + c->x, formY + c->y, 256, c->width, c->height, false);
}

bool ItemCtrlMenu::SlotTip(Component* c, int rightX, int topY, int, void* user) {
  auto* w = static_cast<ItemCtrlMenu*>(user);
  const int slot = w->SlotOf(c);
  if (slot < 0 || !w->slots[slot]) return false;
  w->slots[slot]->DrawTip(rightX, topY, 0);
  return true;
}

void ItemCtrlMenu::DrawHint(Component* c, int formX, int formY, int, void* user) {
  static_cast<ItemCtrlMenu*>(user)->hint.Draw(c, formX, formY);
}
