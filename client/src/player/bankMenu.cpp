/*
 * Runs the warehouse window: callbacks on the form note what the player wants, and Update acts on
 * it once a frame. A double click leaves an item serial behind and a money button leaves a dialog,
 * which Update then turns into requests under main 76. Slot moves are the exception, as the cell
 * callback passes them straight to the character. Closing only raises a flag, so the holder keeps
 * calling Update until it returns false and then calls Destroy.
 */
#include "client/src/player/bankMenu.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "client/src/map/DragItem.h"
#include "client/src/net/login/AccountWindows.h"
#include "client/src/net/protocol.h"
#include "client/src/player/Character.h"
#include "client/src/player/CharacterPayload.h"
#include "client/src/player/ClientItemBase.h"
#include "client/src/player/ItemList.h"
#include "client/src/player/ItemTemplate.h"
#include "client/src/player/bagMenu.h"
#include "client/src/ui/Widgets.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/chat/ChatSystem.h"
#include "client/src/windows/hud/MsgBox.h"
#include "platform/sys/clock.h"

namespace {
constexpr int kBankTidySound = 5;
constexpr uint8_t kBankBagPlace = 245, kBankPlace = 255;
const char kNotForWarehouse[] = "该物品不可存仓库!";

// Update uses sub 1 to fetch an item and 2 to store one, with the item's serial as the value, and
// sub 3 to fetch money and 4 to deposit it, with the amount.
void SendU32(uint8_t sub, uint32_t value) {
  uint8_t p[4];
  PutU32(p, value);
  SendCharacterRequest(76, sub, p, sizeof p);
}
void LockBankInterface(bool on) {
  if (InterfaceManager* ui = InterfaceManager::Instance()) on ? ui->Lock() : ui->Unlock();
}
}  // namespace

ItemList* BankMenu::Warehouse() { return g_character ? g_character->warehouse : nullptr; }

// Cells count from 1, which leaves 0 for a component that is no warehouse cell; the cell callbacks
// do nothing more for it.
int BankMenu::CellOf(const Component* c) const {
  for (int i = 0; i < kCells; ++i)
    if (cells[i] == c) return i + 1;
  return 0;
}

BankMenu* BankMenu::Create() {
  auto* bank = new BankMenu();
  bank->bag = BagMenu::Create("bagbank", OnClose);
  // The close hook gets this value, and OnClose casts it back to the BankMenu.
  bank->bag->owner = reinterpret_cast<uintptr_t>(bank);
  Form* f = bank->bag->form;
  if (f) {
    char name[32];
    for (int n = 1; n <= kCells; ++n) {
      std::snprintf(name, sizeof name, "b%d", n);
      Component* c = f->GetComponent(name);
      bank->cells[n - 1] = c;
      if (!c) continue;
      c->SetEventCallback(OnCellEvent, bank);
      c->SetDrawCallback(DrawCell, bank);
      c->SetTipCallback(CellTip, bank);
    }
    Component* selected[6] = {};
    Component* normal[6] = {};
    for (int p = 0; p < 6; ++p) {
      std::snprintf(name, sizeof name, "page%da", p + 1);
      selected[p] = f->GetComponent(name);
      std::snprintf(name, sizeof name, "page%db", p + 1);
      normal[p] = f->GetComponent(name);
    }
    bank->pages = new PageGroup(6, normal, selected);
    bank->pages->SetCallback(PageChanged, bank);
    if (Component* c = f->GetComponent("balance")) c->SetDrawCallback(DrawBalance, bank);
    for (const char* button : {"deposit", "fetch", "zhenglib"})
      if (Component* c = f->GetComponent(button)) c->SetEventCallback(OnButton, bank);
    if (Component* c = f->GetComponent("zhenglib")) c->SetVisible(true);
    f->Open(false);
    if (InterfaceManager* ui = InterfaceManager::Instance()) ui->SetActiveForm(f);
  }
  bank->selectedCell = -1;
  LockBankInterface(true);
  return bank;
}

void BankMenu::Destroy(BankMenu* bank) {
  if (!bank) return;
  bank->selectedCell = -1;
  InputDialog::Destroy(bank->moneyDialog);
  LockBankInterface(false);
  Form* f = bank->bag ? bank->bag->form : nullptr;
  // Hooks are taken off for both user values, the window and its page group, before either object
  // is deleted below; a hook left behind would hold a dangling pointer.
  ReleaseFormHooks(f, bank);
  ReleaseFormHooks(f, bank->pages);
  BagMenu::Destroy(bank->bag);
  delete bank->pages;
  delete bank;
}

// Only sets the flag, because the call comes from the bag panel that Destroy would free. Update
// reports it to the holder, though not while a money dialog is open.
void BankMenu::OnClose(uintptr_t owner) {
  if (auto* bank = reinterpret_cast<BankMenu*>(owner)) bank->closed = 1;
}

// The range check keeps SlotOfCell within 0 to 251, six pages of 42 cells.
void BankMenu::PageChanged(int page, void* user) {
  if (page >= 0 && page < 6) static_cast<BankMenu*>(user)->page = page;
}

void BankMenu::OnCellEvent(ComponentEvent* e, void* user) {
  auto* bank = static_cast<BankMenu*>(user);
  int cell = bank->CellOf(e->component);
  ItemList* list = Warehouse();
  if (!cell || !list) return;
  bank->selectedCell = cell;
  // Slots count from 0 through all pages: cell 5 with page at 2 is 2 * 42 + 5 - 1 = slot 88. The
  // list maps that slot to an index, and a null item is treated as an empty cell.
  int slot = bank->SlotOfCell(cell);
  int index = list->m_slots->IndexOfSlot(slot);
  Item* item = list->m_slots->GetAt(index);
  DragItem& d = g_dragItem;
  switch (e->type) {
    case COMPONENT_EVENT_TYPE_CLICK: {
      if (!item) return;
      uint32_t now = plat::TimeGetTime();
      // The first click opens a 500 ms window and a second one inside it asks for the item. A
      // click at 1000 sets the deadline to 1500; one at 1300 has 200 left and fetches, one at 1500
      // has 0 left and starts over. The signed difference keeps this right when the 32-bit clock
      // wraps between the clicks.
      if (static_cast<int32_t>(bank->deadline - now) <= 0)
        bank->deadline = now + BagMenu::kDoubleClickMs;
      else
        bank->pendingFetch = item->m_serial;
      break;
    }
    case COMPONENT_EVENT_TYPE_LEFT_DOWN: {
      if (!item) return;
      Item::PlaySound(item->m_template ? item->m_template->Type : 0, true);
      DragItemStart s;
      s.sourceId = static_cast<int32_t>(item->m_serial);
      s.slot = slot;
      s.kind = 1;
      s.icon = item->m_template ? static_cast<uint32_t>(item->m_template->ItemIcon) : 0;
      // Source 7 marks a drag that began in the warehouse; the release branch tells it from source
      // 1, a drag out of the bag.
      s.source = 7;
      s.extra = index;
      DragItem::Begin(s);
      break;
    }
    // A release needs no item under it, as an empty cell is a valid target. Slots from m_usable
    // upwards are locked and refuse the drop. The drag is cleared whichever branch ran.
    case COMPONENT_EVENT_TYPE_LEFT_UP:
      if (slot >= list->m_usable) {
        ChatSystem::ShowSystemMessage("仓库未解锁不可操作，请到商城购买解锁道具“仓库解锁”。", 5, 0);
      } else if (d.dragging && g_character) {
        if (d.source == 7) {
          // An item let go over its own cell has not moved, so no request is made for it.
          if (!item || static_cast<int32_t>(item->m_serial) != d.sourceId)
            g_character->MoveItem(kBankPlace, d.slot, kBankPlace, slot);
        } else if (d.source == 1) {
          ItemList* bagList = BagMenu::List();
          Item* dragged = bagList ? bagList->FindBySerial(static_cast<uint32_t>(d.sourceId)) : nullptr;
          if (dragged && dragged->GetFlag(6))
            ChatSystem::ShowSystemMessage("%s", 5, 0, kNotForWarehouse);
          else
            g_character->MoveItem(kBankBagPlace, d.slot, kBankPlace, slot);
        }
      }
      DragItem::Clear();
      DragItem::ClearTarget();
      break;
    default:
      break;
  }
}

void BankMenu::DrawCell(Component* c, int formX, int formY, int, void* user) {
  auto* bank = static_cast<BankMenu*>(user);
  int x = formX + c->x, y = formY + c->y;
  // Comes before the checks, so a cell has this frame even when there is no warehouse list.
  DrawSelectFrame(x, y, 6, 255);
  int cell = bank->CellOf(c);
  ItemList* list = Warehouse();
  if (!cell || !list) return;
  int slot = bank->SlotOfCell(cell);
  int index = list->m_slots->IndexOfSlot(slot);
  Item* item = list->m_slots->GetAt(index);
  if (!item) {
    if (slot >= list->m_usable) DrawBagLock(x, y);
    return;
  }
  item->DrawIcon(x, y, 256, 32, 32, false);
  char text[32];
  int count = list->m_slots->GetCountAt(index);
  if (count > 1) {
    std::snprintf(text, sizeof text, "%d", count);
    DrawCellText(x + 2, y + 2, text);
  }
  int type = item->m_template ? item->m_template->Type : 0;
  if (type == 37 || type == 35 || (item->m_template && item->m_template->Flag[15])) {
    std::snprintf(text, sizeof text, "%d次", item->m_dura);
    DrawCellText(x + 2, y + 20, text);
  }
  if (item->m_expired) DrawSelectFrame(x, y, 1, 255);
  // A selected cell that is empty gets no highlight, because the function has already returned
  // above.
  if (cell == bank->selectedCell) DrawSelectFrame(x, y, 3, 255);
}

bool BankMenu::CellTip(Component* c, int rightX, int topY, int, void* user) {
  auto* bank = static_cast<BankMenu*>(user);
  int cell = bank->CellOf(c);
  ItemList* list = Warehouse();
  if (!cell || !list) return false;
  Item* item = list->m_slots->GetAt(list->m_slots->IndexOfSlot(bank->SlotOfCell(cell)));
  if (!item) return false;
  item->DrawTip(rightX, topY, 0);
  return true;
}

// Runs on each draw but sets the caption only when the amount changed. The cache starts at -1,
// which the value can never be, so the first draw fills the label even for 0.
void BankMenu::DrawBalance(Component* c, int, int, int, void* user) {
  auto* bank = static_cast<BankMenu*>(user);
  ItemList* list = Warehouse();
  int32_t value = list && list->m_money > 0 ? list->m_money : 0;
  if (value == bank->balanceCache) return;
  bank->balanceCache = value;
  c->SetCaptionF(c->alignment, "%d", value);
}

void BankMenu::OnButton(ComponentEvent* e, void* user) {
  auto* bank = static_cast<BankMenu*>(user);
  if (e->type != COMPONENT_EVENT_TYPE_CLICK || !e->component) return;
  const char* n = e->component->name;
  if (!std::strcmp(n, "deposit")) {
    bank->OpenMoneyDialog("你要存多少？", 0);
  } else if (!std::strcmp(n, "fetch")) {
    bank->OpenMoneyDialog("你要提多少？", 1);
  } else if (!std::strcmp(n, "zhenglib")) {
    PlayUiSound(kBankTidySound);
    if (ItemList* list = Warehouse()) list->SortSlots();
  }
}

void BankMenu::OpenMoneyDialog(const char* title, uint8_t direction) {
  InputDialog::Destroy(moneyDialog);
  moneyDialog = InputDialog::Create(title, "0", 2);
  moneyDirection = direction;
}

// Rewrites the typed amount when it exceeds what the source holds or what the target has room for
// under kMoneyLimit. With 5000 in the bag and 999999000 stored, a deposit can be 999 at most, so
// typing 5000 turns into "999". Needs an open moneyDialog.
void BankMenu::ClampMoney() {
  ItemList* bagList = g_character ? g_character->bag : nullptr;
  ItemList* store = Warehouse();
  int64_t inBag = bagList && bagList->m_money > 0 ? bagList->m_money : 0;
  int64_t stored = store && store->m_money > 0 ? store->m_money : 0;
  int64_t limit = moneyDirection == 0 ? std::min<int64_t>(inBag, kMoneyLimit - stored)
                                      : std::min<int64_t>(stored, kMoneyLimit - inBag);
  if (limit < 0) limit = 0;
  const char* typed = InputDialog::GetText(moneyDialog);
  long long amount = typed ? std::strtoll(typed, nullptr, 10) : 0;
  if (amount > limit) {
    char text[16];
    std::snprintf(text, sizeof text, "%lld", static_cast<long long>(limit));
    moneyDialog->SetText(text);
  }
}

// Each call serves either the waiting items or the money dialog. While a dialog is up, waiting
// serials stay where they are.
bool BankMenu::Update(BankMenu* bank) {
  if (!bank) return false;
  bank->bag->lockIcon.Refresh();
  if (!bank->moneyDialog) {
    if (bank->pendingFetch != 0xFFFFFFFFu) {
      SendU32(1, bank->pendingFetch);
      bank->pendingFetch = 0xFFFFFFFFu;
    }
    BagMenu* bag = bank->bag;
    // A double click in the embedded bag panel leaves its serial here. The item is looked up
    // afresh, since it may have left the bag in the meantime; then the wish is dropped and nothing
    // is sent.
    if (bag->pendingSerial != BagMenu::kNone) {
      ItemList* bagList = BagMenu::List();
      Item* item = bagList ? bagList->FindBySerial(bag->pendingSerial) : nullptr;
      if (!item) {
        bag->ClearPending();
        return true;
      }
      if (item->GetFlag(6))
        ChatSystem::ShowSystemMessage("%s", 5, 0, kNotForWarehouse);
      else
        SendU32(2, bag->pendingSerial);
      bag->ClearPending();
    }
    return !bank->closed;
  }
  bank->ClampMoney();
  int result = bank->moneyDialog->GetResult();
  // -1 means no answer yet. 1 sends the amount, and any other result just ends the dialog.
  if (result == -1) return true;
  if (result == 1) {
    const char* typed = InputDialog::GetText(bank->moneyDialog);
    uint32_t amount = typed ? static_cast<uint32_t>(std::strtoul(typed, nullptr, 10)) : 0;
    SendU32(bank->moneyDirection == 1 ? 3 : 4, amount);
  }
  InputDialog::Destroy(bank->moneyDialog);
  // The branch at the top of Update goes by this pointer, so it must be null before the next
  // frame.
  bank->moneyDialog = nullptr;
  if (bank->bag->form) bank->bag->form->Open(false);
  LockBankInterface(true);
  return true;
}
