/*
 * Runs a bag window: a grid of cells shows one page of the character's active item list, and
 * clicks, drags and buttons become requests to the server. Several handlers only mark an item by
 * serial as pending or picked; Update then acts on the pending one, asking through a message box
 * where needed, and UpdateSplit on the picked one. The boxes' answers are therefore read only as
 * long as Update keeps being called. The page is shared by all bags, while selection, marks and
 * boxes belong to each bag.
 */
#include "client/src/player/bagMenu.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "client/src/core/InputDevice.h"
#include "client/src/core/helpers.h"
#include "client/src/map/DragItem.h"
#include "client/src/net/GameMenu.h"
#include "client/src/net/login/AccountWindows.h"
#include "client/src/net/protocol.h"
#include "client/src/player/Character.h"
#include "client/src/player/CharacterPayload.h"
#include "client/src/player/ClientItemBase.h"
#include "client/src/player/ForgeTabs.h"
#include "client/src/player/ItemList.h"
#include "client/src/player/ItemTemplate.h"
#include "client/src/player/ItemTip.h"
#include "client/src/player/ItemUseMode.h"
#include "client/src/core/TextInput.h"
#include "client/src/windows/npc/QuestMenu.h"
#include "client/src/windows/npc/ShangchengMenu.h"
#include "client/src/render/PixelOps.h"
#include "client/src/render/sprCache.h"
#include "client/src/render/SpriteResource.h"
#include "client/src/ui/UiText.h"
#include "client/src/ui/Widgets.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/chat/ChatSystem.h"
#include "client/src/windows/activities/PaimaiMenu.h"
#include "client/src/windows/activities/ZuoqiyanshiMenu.h"
#include "client/src/windows/forge/ForgeWindows.h"
#include "client/src/windows/hud/MainMenu.h"
#include "client/src/windows/hud/MsgBox.h"
#include "client/src/windows/social/MailBox.h"
#include "platform/sys/clock.h"

namespace {
// Counts from 0 and is shared by all bags, so a page chosen in one is the page the others show
// when opened.
int g_bagPage = 0;
BagMenu* g_mainBag = nullptr;

constexpr int kKeyCtrl = 13, kKeyShift = 14, kKeyAlt = 15;
constexpr int kUiDropSound = 1, kUiTidySound = 5;
constexpr uint8_t kBagPlace = 245, kWarehousePlace = 255;

bool KeyHeld(int key) { return g_keyboardDevice && g_keyboardDevice->IsDown(key); }

// These helpers accept a null item or one without a template, and then answer false, 0 or an empty
// name, so callers can use them before their own null test.
bool Stackable(const Item* i) { return i && i->m_template && i->m_template->CanDup; }
int DupNum(const Item* i) { return i && i->m_template ? i->m_template->DupNum : 0; }
int TypeOf(const Item* i) { return i && i->m_template ? i->m_template->Type : 0; }
const char* BagNameOf(const Item* i) { return i && i->m_template && i->m_template->Name ? i->m_template->Name : ""; }

// For request 36 the first serial is the stack that is poured out and the second the stack that
// receives.
void SendSerials(uint8_t sub, uint32_t a, uint32_t b) {
  uint8_t p[8];
  PutU32(p, a);
  PutU32(p + 4, b);
  SendCharacterRequest(73, sub, p, sizeof p);
}
void SendSerial(uint8_t main, uint8_t sub, uint32_t serial) {
  uint8_t p[4];
  PutU32(p, serial);
  SendCharacterRequest(main, sub, p, sizeof p);
}

// Button 0 confirms and button 1 cancels, which is how the Poll methods read GetResult. The caller
// owns the box and must allow for null.
MsgBox* TwoButtonBox(const char* title, const char* text) {
  MsgBox* box = MsgBox::Create(title, text, 2, 0);
  if (box) {
    box->SetButtonCaption(0, "确定");
    box->SetButtonCaption(1, "取消");
  }
  return box;
}

void PageChanged(int page, void*) {
  if (page >= 0 && page < BagMenu::kPages) g_bagPage = page;
}

// The largest count a split may take from a stack: what one byte carries,
// and less than the stack itself.
int SplitLimit(const Item* item) {
  // No item gives 0, so UpdateSplit then refuses whatever count is typed; a stack of 300 gives
  // 255.
  int most = item ? item->m_count : 0;
  return most < 255 ? most : 255;
}
}  // namespace

void DrawCellText(int x, int y, const char* text) {
  UiTextStyle style;
  style.colour = MakeColor(255, 255, 255);
  style.outline = true;
  style.outlineColour = MakeColor(51, 51, 51);
  UiDrawText(x, y, 0, text, style, kUiFontDefault);
}

// The item must not be null, because the last test reads it directly. The count is the caller's:
// DrawCell passes what is left after the held part, not the whole stack.
void DrawCellTexts(const Item* item, int x, int y, int count) {
  const int type = TypeOf(item);
  char text[32];
  if (type == 28 || type == 29 || type == 43 || type == 44) {
    // A non-zero maximum is printed with a W and hides the current value; the current value shows
    // only when the maximum is 0.
    if (item->m_maxDura)
      std::snprintf(text, sizeof text, "%dW", item->m_maxDura);
    else
      std::snprintf(text, sizeof text, "%d", item->m_dura);
    DrawCellText(x + 2, y + 20, text);
  }
  if (count > 1 && type != 21 && type != 34) {
    std::snprintf(text, sizeof text, "%d", count);
    DrawCellText(x + 2, y + 2, text);
  }
  if (type == 37 || type == 35 || (item->m_template && item->m_template->Flag[15])) {
    std::snprintf(text, sizeof text, "%d次", item->m_dura);
    DrawCellText(x + 2, y + 20, text);
  }
}

// Removes just the hooks whose user is the given pointer, so hooks another window has put on the
// same form stay. The pointer is compared and not followed. Each of the three hooks is tested by
// itself, as one component may serve several users.
void ReleaseFormHooks(Form* form, const void* user) {
  if (!form || !user) return;
  for (int i = 0; i < form->ComponentCount(); ++i) {
    Component* c = form->ComponentAt(i);
    if (c->eventUser == user) c->SetEventCallback(nullptr, nullptr);
    if (c->drawUser == user) c->SetDrawCallback(nullptr, nullptr);
    if (c->tipUser == user) c->SetTipCallback(nullptr, nullptr);
  }
}

void DrawBagLock(int x, int y) {
  SpriteHandle lock("BT_BAG_LOCK.spr", false);
  if (SpriteResource* s = lock.Get()) s->DrawFrame(0, x, y, 256, 0);
}

// ---------------------------------------------------------------- the main bag

BagMenu* BagMenu::Main() { return g_mainBag; }
void BagMenu::SetMain(BagMenu* bag) { g_mainBag = bag; }
void BagMenu::ToggleMain() {
  if (g_mainBag) g_mainBag->Toggle();
}
void BagMenu::OpenMain() {
  Open(g_mainBag);
}
int BagMenu::CurrentPage() { return g_bagPage; }

ItemList* BagMenu::List() { return g_character ? g_character->activeList : nullptr; }
// Cells count from 1 and slots from 0: on page 0 cell 1 is slot 0, and on page 1 cell 1 is slot
// kCells.
int BagMenu::SlotOfCell(int cell) { return g_bagPage * kCells + cell - 1; }
// Returns the cell counted from 1, which leaves 0 free to mean that the component is no cell.
int BagMenu::CellOf(const Component* c) const {
  for (int i = 0; i < kCells; ++i)
    if (cells[i] == c) return i + 1;
  return 0;
}

// ---------------------------------------------------------------- life

BagMenu* BagMenu::Create(const char* formName, BagCloseHook closeHook) {
  auto* bag = new BagMenu();
  InterfaceManager* ui = InterfaceManager::Instance();
  bag->form = ui && formName ? ui->GetForm(formName) : nullptr;
  // Only the form named "bag" starts again at the first page; bags made for other forms take over
  // the shared page.
  if (formName && std::strcmp(formName, "bag") == 0) g_bagPage = 0;
  Form* f = bag->form;
  if (f) {
    char name[32];
    for (int n = 1; n <= kCells; ++n) {
      std::snprintf(name, sizeof name, "%d", n);
      Component* c = f->GetComponent(name);
      bag->cells[n - 1] = c;
      // A form may lack some cells; their entry stays null and they get no hooks.
      if (!c) continue;
      c->SetEventCallback(OnCellEvent, bag);
      c->SetDrawCallback(DrawCell, bag);
      c->SetTipCallback(CellTip, bag);
    }
    Component* selected[kPages] = {};
    Component* normal[kPages] = {};
    for (int p = 0; p < kPages; ++p) {
      // The component ending in "a" is a page's selected look and the one ending in "b" its normal
      // look, so page 0 uses bpage1a and bpage1b.
      std::snprintf(name, sizeof name, "bpage%da", p + 1);
      selected[p] = f->GetComponent(name);
      std::snprintf(name, sizeof name, "bpage%db", p + 1);
      normal[p] = f->GetComponent(name);
    }
    bag->pages = new PageGroup(kPages, normal, selected);
    bag->pages->SetCallback(PageChanged, bag);
    bag->pages->Select(g_bagPage, false);
    for (const char* button : {"zhengli", "chaifen", "Close", "shangcheng", "boff", "equipment", "anquansuo",
                               "daojuyanshi", "fengjie"})
      if (Component* c = f->GetComponent(button)) c->SetEventCallback(OnButton, bag);
    for (const char* label : {"gold", "money", "DianQuan", "DianQuan2"})
      if (Component* c = f->GetComponent(label)) c->SetDrawCallback(DrawLabel, bag);
    bag->lockIcon.Init(0, f->GetComponent("dasuo"));
  }
  bag->closeHook = closeHook;
  return bag;
}

void BagMenu::Destroy(BagMenu* bag) {
  if (!bag) return;
  bag->selectedCell = -1;
  MsgBox::Destroy(bag->dropConfirm);
  MsgBox::Destroy(bag->decomposeConfirm);
  MsgBox::Destroy(bag->bindConfirm);
  InputDialog::Destroy(bag->splitDialog);
  if (bag->form) {
    bag->form->Close(true);
    // The form outlives the record: its hooks must not reach it.
    ReleaseFormHooks(bag->form, bag);
    // The page group can be the user of hooks too, so they are released while it still exists,
    // before the delete below.
    ReleaseFormHooks(bag->form, bag->pages);
  }
  delete bag->pages;
  // Keeps Main, ToggleMain and OpenMain from reaching a freed bag.
  if (g_mainBag == bag) g_mainBag = nullptr;
  delete bag;
}

void BagMenu::Toggle() {
  if (!form) return;
  if (form->open) {
    form->Close(true);
  } else {
    form->Open(false);
    // Another bag may have turned the shared page while this form was closed, so the page buttons
    // are brought in line on opening.
    if (pages) pages->Select(g_bagPage, false);
  }
}

void BagMenu::Open(BagMenu* bag) {
  if (!bag || !bag->form) return;
  bag->form->Open(false);
  if (bag->pages) bag->pages->Select(g_bagPage, false);
}

void BagMenu::Close(BagMenu* bag) {
  if (!bag) return;
  // A close hook replaces the closing: the form is not touched here, and the hook gets the owner
  // to do it its own way.
  if (bag->closeHook)
    bag->closeHook(bag->owner);
  else if (bag->form)
    bag->form->Close(true);
}

bool BagMenu::OnPacket(BagMenu* bag, const uint8_t* frame, size_t size) {
  if (!bag || !frame || size < kFrameHeaderSize || FrameMain(frame) != 89) return false;
  if (FrameSub(frame) == 16) MainMenu::ShowSystemTip("该物品不允许分解");
  // Every frame with main code 89 counts as taken, even when its sub code shows nothing.
  return true;
}

// Kind 1 shows the character's merit, any other kind the bag's money. DrawPoint fills in the
// value, so the "0" stands only until the next draw.
void BagMenu::SetPointKind(BagMenu* bag, int kind) {
  if (!bag || !bag->form) return;
  if (Component* c = bag->form->GetComponent("pointname")) c->SetCaption(kind == 1 ? "功勋" : "金钱", c->alignment);
  if (Component* c = bag->form->GetComponent("point")) {
    c->SetDrawCallback(DrawPoint, bag);
    c->SetCaption("0", c->alignment);
  }
  bag->pointKind = static_cast<uint8_t>(kind);
  // Shown money is never negative, so -1 differs from it and makes the next draw write the
  // caption, even for 0.
  bag->pointCache = -1;
}

// ---------------------------------------------------------------- labels

void BagMenu::DrawLabel(Component* c, int, int, int, void* user) {
  auto* bag = static_cast<BagMenu*>(user);
  ItemList* list = List();
  int which = 0, value = 0;
  // Both names show the same money, held at 0 or above, but each has its own cache entry because
  // each component needs its own caption written.
  if (std::strcmp(c->name, "gold") == 0 || std::strcmp(c->name, "money") == 0) {
    which = c->name[0] == 'g' ? 0 : 1;
    value = list && list->m_money > 0 ? list->m_money : 0;
  } else {
    // The two ingot balances: gold, then silver.
    which = std::strcmp(c->name, "DianQuan") == 0 ? 2 : 3;
    value = !g_character ? 0 : which == 2 ? g_character->goldIngots : g_character->silverIngots;
  }
  // The draw hook is used to notice changes: the caption is formatted only when the balance
  // differs from the one written last.
  if (value == bag->labelCache[which]) return;
  bag->labelCache[which] = value;
  c->SetCaptionF(c->alignment, "%d", value);
}

void BagMenu::DrawPoint(Component* c, int, int, int, void* user) {
  auto* bag = static_cast<BagMenu*>(user);
  // Reads the character's bag itself, not the active list that the cells and the other money
  // labels use.
  ItemList* list = g_character ? g_character->bag : nullptr;
  int value = bag->pointKind == 1 ? (g_character ? g_character->merit : 0) : (list && list->m_money > 0 ? list->m_money : 0);
  if (value == bag->pointCache) return;
  bag->pointCache = value;
  c->SetCaptionF(c->alignment, "%d", value);
}

// ---------------------------------------------------------------- cells

void BagMenu::OnCellEvent(ComponentEvent* e, void* user) {
  auto* bag = static_cast<BagMenu*>(user);
  int cell = bag->CellOf(e->component);
  ItemList* list = List();
  if (!cell || !list) return;
  int slot = SlotOfCell(cell);
  // The index is the item's place in the list and the slot its place in the bag; the two differ as
  // soon as there are gaps, so both are passed on.
  int index = list->m_slots->IndexOfSlot(slot);
  Item* item = list->m_slots->GetAt(index);
  // An item attached to a mail is still shown but can be neither dragged, picked nor used from
  // here.
  bool attached = item && MailBox::IsItemAttached(item->m_serial);
  switch (e->type) {
    case COMPONENT_EVENT_TYPE_CLICK:
      bag->OnCellClick(cell, index);
      break;
    case COMPONENT_EVENT_TYPE_LEFT_DOWN: {
      if (!item || attached) return;
      Item::PlaySound(TypeOf(item), true);
      DragItemStart s;
      // The serial and the list index travel together: DropOnCell reads the item at the index and
      // merges only if it still has this serial.
      s.sourceId = static_cast<int32_t>(item->m_serial);
      s.slot = slot;
      s.kind = 1;
      s.icon = item->m_template ? static_cast<uint32_t>(item->m_template->ItemIcon) : 0;
      s.source = 1;
      s.extra = index;
      DragItem::Begin(s);
      g_dragItem.markA = static_cast<uint8_t>(item->m_templateId & 0xFF);
      break;
    }
    case COMPONENT_EVENT_TYPE_LEFT_UP:
      bag->DropOnCell(index, slot);
      break;
    case COMPONENT_EVENT_TYPE_RIGHT_UP: {
      if (!item || attached) return;
      uint32_t now = plat::TimeGetTime();
      // The signed difference stays right when the 32-bit millisecond clock wraps: with now at
      // 0xFFFFFFF0 and a deadline 32 ms later, stored as 0x10, it is still 32.
      if (static_cast<int32_t>(bag->deadline - now) > 0) {
        if (item->m_templateId == 60145 && item->m_attributes) return;
        bag->pendingSerial = item->m_serial;
        bag->pendingIndex = index;
        // Kind 1 makes Update open the drop question. That question finds its item through
        // selectedCell, so the cell has to be selected here as well.
        bag->pendingKind = 1;
        bag->pickSerial = kNone;
        bag->selectedCell = cell;
      } else {
        bag->deadline = now + kDoubleClickMs;
      }
      break;
    }
    default:
      break;
  }
}

void BagMenu::OnCellClick(int cell, int index) {
  ItemList* list = List();
  // An empty cell has no valid index. It is only selected, and the double-click time is left as it
  // was.
  if (index < 0 || index >= list->m_slots->GetCount()) {
    selectedCell = cell;
    return;
  }
  uint32_t now = plat::TimeGetTime();
  Item* item = list->m_slots->GetAt(index);
  if (!item || MailBox::IsItemAttached(item->m_serial)) return;
  // The second click must fall on the same cell before the deadline. The first one prepared this
  // by setting the deadline and, at the end of this method, selectedCell.
  if (static_cast<int32_t>(deadline - now) > 0 && cell == selectedCell) {
    // A forging window's panel hands the double-clicked item to the window's
    // slots (the window takes the pending serial); other bags use it.
    pickSerial = kNone;
    // Kind 0 asks Update to use the item, unless the bag picks for an owner.
    pendingKind = 0;
    pendingSerial = item->m_serial;
    pendingIndex = index;
  } else if (KeyHeld(kKeyShift)) {
    if (item->m_template) {
      ItemTipData data;
      data.dura = item->m_dura, data.maxDura = item->m_maxDura, data.item = item;
      ItemTip* tip = CreateItemTip(item->m_template, data);
      if (tip) {
        char shown[100];
        // The link shows the bracketed name, cut to the buffer if it is too long, and carries the
        // built tooltip text. The tip is created for this alone and deleted right after.
        std::snprintf(shown, sizeof shown, "[%s]", tip->GetName().c_str());
        ChatSystem::FocusInput();
        TextInput_InsertLink(shown, tip->BuildText(false).c_str());
        delete tip;
      }
    }
  } else if (KeyHeld(kKeyCtrl)) {
    // Bound stacks and single items cannot be split. Clearing the pending serial drops an earlier
    // double click, so that Update does not use an item while the split box is up.
    if (!item->IsBound() && Stackable(item) && item->m_count > 1) {
      pickSerial = item->m_serial;
      pendingSerial = kNone;
      OpenSplitDialog();
    }
  } else if (KeyHeld(kKeyAlt)) {
    // Merging takes two clicks: the first picks the source, the second names the receiver. Neither
    // may be full when clicked, and a receiver of another template or binding state is ignored
    // while the pick stays.
    if (Stackable(item) && item->m_count >= 1 && item->m_count < DupNum(item)) {
      if (pickSerial == kNone) {
        pickSerial = item->m_serial;
      } else {
        Item* picked = list->FindBySerial(pickSerial);
        if (picked && picked->m_templateId == item->m_templateId && picked->m_serial != item->m_serial &&
            picked->IsBound() == item->IsBound()) {
          SendSerials(36, picked->m_serial, item->m_serial);
          pickSerial = kNone;
        }
      }
      pendingSerial = kNone;
    }
  } else {
    // Only a plain click starts the double-click time, so a click with a modifier key followed by
    // a plain one does not use the item.
    deadline = now + kDoubleClickMs;
  }
  selectedCell = cell;
}

void BagMenu::DropOnCell(int listIndex, int slot) {
  ItemList* list = List();
  DragItem& d = g_dragItem;
  // Slots from m_usable up are locked. Nothing moves, but the drag is still ended below.
  if (list && slot >= list->m_usable) {
    ChatSystem::ShowSystemMessage("包裹未解锁不可操作，请到商城购买解锁道具“包裹解锁”。", 5, 0);
  } else if (list && d.dragging && g_character) {
    if (d.source == 1) {
      Item* target = list->m_slots->GetAt(listIndex);
      Item* dragged = list->m_slots->GetAt(d.extra);
      // A merge needs two different items of one template and binding state, room in the target,
      // and the dragged item still at its old index. If anything fails, for instance a full
      // target, the drop becomes an ordinary move.
      bool merge = target && dragged && target != dragged && static_cast<int32_t>(dragged->m_serial) == d.sourceId &&
                   target->m_templateId == dragged->m_templateId && Stackable(target) &&
                   target->IsBound() == dragged->IsBound() && target->m_count >= 1 && target->m_count < DupNum(target);
      if (merge) {
        Item::PlaySound(TypeOf(target), false);
        SendSerials(36, dragged->m_serial, target->m_serial);
      } else {
        g_character->MoveItem(kBagPlace, d.slot, kBagPlace, slot);
      }
    } else if (d.source == 7) {
      g_character->MoveItem(kWarehousePlace, d.slot, kBagPlace, slot);
    } else if (d.source >= 11 && d.source <= 13) {
      // The equipment of a binding window (11 unbind, 12 soul bind, 13 cancel
      // unbinding) goes back unless the window runs.
      const int tab = d.source == 11 ? kForgeFreeBind : d.source == 12 ? kForgeBind : kForgeCancelFB;
      if (ForgeWindow* w = ForgeWindowAt(tab)) w->ReturnItem();
    } else if (IsForgeSlotDrag(d.source)) {
      // An item dragged out of a forging window's slot takes the cell it
      // fell on, unless the window keeps it while it runs.
      ReturnDraggedForgeItem(d.source, static_cast<uint32_t>(d.sourceId), d.extra, slot);
    } else if (d.source == 21) {
      // The item held by the renewal window goes back to the cell it fell on.
      ZuoqiyanshiMenu* renewal = g_mainMenu ? g_mainMenu->zuoqiyanshiMenu : nullptr;
      if (Item* held = renewal ? renewal->Held() : nullptr) {
        held->m_slot = static_cast<uint16_t>(slot);
        renewal->ReturnItem();
      }
    } else if (d.source == PaimaiMenu::kDragSource) {
      // The item held for auction goes back to the bag.
      if (PaimaiMenu* auction = g_mainMenu ? g_mainMenu->paimaiMenu : nullptr) auction->ReturnItem();
    }
  }
  // Each drop ends the drag, also a refused one or one from an unknown source.
  DragItem::Clear();
  DragItem::ClearTarget();
}

void BagMenu::DrawCell(Component* c, int formX, int formY, int, void* user) {
  auto* bag = static_cast<BagMenu*>(user);
  int cell = bag->CellOf(c);
  ItemList* list = List();
  int x = formX + c->x, y = formY + c->y;
  DrawSelectFrame(x, y, 6, 255);
  if (!cell || !list) return;
  int slot = SlotOfCell(cell);
  Item* item = list->m_slots->GetAt(list->m_slots->IndexOfSlot(slot));
  if (!item) {
    // The lock is drawn only on empty cells, so an item lying beyond the usable slots stays
    // visible.
    if (slot >= list->m_usable) DrawBagLock(x, y);
    return;
  }
  // With 10 items of which 4 are held, the cell shows 6. A stack that is held entirely looks like
  // an empty cell, while an item that does not stack is drawn in any case.
  int free = item->m_count - item->m_heldCount;
  if (Stackable(item) && free < 1) return;
  item->DrawIcon(x, y, 256, 32, 32, false);
  const int type = TypeOf(item);
  DrawCellTexts(item, x, y, free);
  // The pick mark comes before the selection mark, so a cell that is both shows only the pick.
  if (item->m_serial == bag->pickSerial)
    DrawSelectFrame(x, y, 5, 255);
  else if (cell == bag->selectedCell)
    DrawSelectFrame(x, y, 3, 255);
  if (item->m_expired) DrawSelectFrame(x, y, 1, 255);
  // An item of type 21 with no durability left gets the same frame as an expired or a mailed one.
  if (type == 21 && item->m_dura == 0) DrawSelectFrame(x, y, 1, 255);
  if (MailBox::IsItemAttached(item->m_serial)) DrawSelectFrame(x, y, 1, 255);
}

bool BagMenu::CellTip(Component* c, int rightX, int topY, int, void* user) {
  auto* bag = static_cast<BagMenu*>(user);
  int cell = bag->CellOf(c);
  ItemList* list = List();
  if (!cell || !list) return false;
  Item* item = list->m_slots->GetAt(list->m_slots->IndexOfSlot(SlotOfCell(cell)));
  // False tells the caller that there was nothing to show for this cell.
  if (!item) return false;
  item->DrawTip(rightX, topY, 0);
  return true;
}

// ---------------------------------------------------------------- buttons

void BagMenu::OnButton(ComponentEvent* e, void* user) {
  auto* bag = static_cast<BagMenu*>(user);
  const char* n = e->component ? e->component->name : "";
  bool clears = !std::strcmp(n, "Close") || !std::strcmp(n, "boff") || !std::strcmp(n, "fengjie") ||
                !std::strcmp(n, "shangcheng");
  // Stands before the click test on purpose of order: any event on one of these buttons drops the
  // pick, not just the finished click.
  if (clears) bag->pickSerial = kNone;
  if (e->type != COMPONENT_EVENT_TYPE_CLICK) return;
  if (!std::strcmp(n, "zhengli")) {
    bag->Tidy();
  } else if (!std::strcmp(n, "chaifen")) {
    bag->SplitFromSelected();
  } else if (!std::strcmp(n, "Close")) {
    Close(bag);
  } else if (!std::strcmp(n, "shangcheng")) {
    ShangchengMenu::Toggle();
  } else if (!std::strcmp(n, "boff")) {
    bag->OpenDropConfirm();
  } else if (!std::strcmp(n, "equipment")) {
    OpenUpgradeMenu();
  } else if (!std::strcmp(n, "anquansuo")) {
    SafeLockMenu::Toggle();
  } else if (!std::strcmp(n, "daojuyanshi")) {
    OpenRenewalMenu();
  } else if (!std::strcmp(n, "fengjie")) {
    bag->OpenDecomposeConfirm();
  }
}

void BagMenu::OpenDropConfirm() {
  ItemList* list = List();
  // Both -1 and 0 mean that no cell is selected. The slot is worked out from the page shown now,
  // not from the page the cell was clicked on.
  int slot = selectedCell < 1 ? -1 : SlotOfCell(selectedCell);
  Item* item = list && slot >= 0 ? list->m_slots->GetAtSlot(slot) : nullptr;
  if (!item) return;
  AskDrop(item, list->m_slots->IndexOfSlot(slot));
}

bool BagMenu::DropOnWorld(uint32_t serial, int listIndex) {
  BagMenu* bag = Main();
  ItemList* list = bag ? bag->List() : nullptr;
  Item* item = list ? list->FindBySerial(serial) : nullptr;
  // False means that no question was opened: the item is not in the list, or an earlier drop
  // question still waits for its answer.
  if (!item || bag->dropConfirm) return false;
  bag->AskDrop(item, listIndex, true);
  return true;
}

void BagMenu::AskDrop(Item* item, int listIndex, bool fromWorld) {
  // Update polls the answer only while a pending serial is set, so the item is marked before the
  // box opens.
  pendingSerial = item->m_serial;
  pendingIndex = listIndex;
  pendingKind = 1;
  MsgBox::Destroy(dropConfirm);
  dropConfirm = nullptr;
  const char* name = BagNameOf(item);
  char text[512];
  bool okEnabled = true;
  const char* title = "确认销毁";
  if (item->m_inUse) {
    std::snprintf(text, sizeof text, fromWorld ? "%s物品使用中，不能被丢弃, 不能被摧毁" : "%s正在使用中，不能被丢弃, 不能被摧毁",
                  name);
    okEnabled = false;
  } else if (!item->GetFlag(2)) {
    std::snprintf(text, sizeof text, "真的要丢弃%s吗?", name);
    title = "确认丢弃";
  } else if (item->GetFlag(25)) {
    std::snprintf(text, sizeof text, "%s不能被丢弃, 不能被摧毁", name);
    okEnabled = false;
  } else {
    std::snprintf(text, sizeof text,
                  "%s无法被丢弃,只能被摧毁,您确定要将%s彻底摧毁?(和丢弃不同,摧毁会使物品彻底消失)?", name, name);
  }
  dropConfirm = TwoButtonBox(title, text);
  // A refused item still gets its box, as an explanation: the confirming button is off, and
  // cancelling clears the pending serial.
  if (dropConfirm && !okEnabled) dropConfirm->SetButtonEnabled(0, false);
}

void BagMenu::OpenDecomposeConfirm() {
  ItemList* list = List();
  int slot = selectedCell < 1 ? -1 : SlotOfCell(selectedCell);
  Item* item = list && slot >= 0 ? list->m_slots->GetAtSlot(slot) : nullptr;
  if (!item) return;
  // Soul-bound items are turned away before anything is marked, so no request goes out for them.
  if (item->IsBound() && item->GetBindType() == 3) {
    ChatSystem::ShowSystemMessage("灵魂绑定的物品不允许分解!", 5, 0);
    return;
  }
  // The kind need not be set: Update polls the decompose box before it looks at pendingKind.
  pendingSerial = item->m_serial;
  pendingIndex = list->m_slots->IndexOfSlot(slot);
  MsgBox::Destroy(decomposeConfirm);
  char text[300];
  std::snprintf(text, sizeof text, "真的要分解%s吗?", BagNameOf(item));
  decomposeConfirm = TwoButtonBox("确认分解", text);
}

void BagMenu::SplitFromSelected() {
  ItemList* list = List();
  int slot = selectedCell < 1 ? -1 : SlotOfCell(selectedCell);
  Item* item = list && slot >= 0 ? list->m_slots->GetAtSlot(slot) : nullptr;
  // The same conditions as for a click with Ctrl: unbound, stackable and more than one.
  if (!item || item->IsBound() || !Stackable(item) || item->m_count <= 1) return;
  // UpdateSplit works only while both the pick and the dialog exist, so the two are set together.
  pickSerial = item->m_serial;
  pendingSerial = kNone;
  OpenSplitDialog();
}

void BagMenu::OpenSplitDialog() {
  InputDialog::Destroy(splitDialog);
  splitDialog = InputDialog::Create("请输入要拆分出的物品个数", "1", 2);
}

bool BagMenu::ConfirmBindOnEquip(Item* item) {
  // An engraving double click binds nothing: no question then.
  if (ItemUseMode::GetInstance()->GetMode() != ItemUseMode::kNormal) return false;
  // Asks only for an identified, still unbound item whose template has bind type 2; for others the
  // result is false and Update uses the item at once.
  if (!item || item->IsBound() || !item->m_identified || !item->m_template || item->m_template->BindType != 2)
    return false;
  if (InterfaceManager* ui = InterfaceManager::Instance()) ui->Unlock();
  char text[512];
  std::snprintf(text, sizeof text,
                "%s装备后将绑定，绑定后不可丢弃，不可交易，不可拍卖，不可贡献，不可摆摊，不可转移属性，确认要装备吗？",
                BagNameOf(item));
  MsgBox::Destroy(bindConfirm);
  bindConfirm = MsgBox::Create("装备绑定", text, 2, 0);
  // True tells Update not to use the item itself; the confirmed answer does that.
  return true;
}

// True while the box is open and on the frame it is answered, which makes Update stop there. False
// means there is no such box and the next check may run.
bool BagMenu::PollDecomposeConfirm(uint32_t serial) {
  if (!decomposeConfirm) return false;
  int r = decomposeConfirm->GetResult();
  if (r != 0 && r != 1) return true;
  if (r == 0) SendSerial(73, 39, serial);
  // Cleared on either answer, so the item is not taken for one to use or drop on the next frame.
  pendingSerial = kNone;
  MsgBox::Destroy(decomposeConfirm);
  decomposeConfirm = nullptr;
  return true;
}

bool BagMenu::PollDropConfirm(uint32_t serial) {
  if (!dropConfirm) return false;
  int r = dropConfirm->GetResult();
  // Still waiting for an answer; the pending serial must stay, since without it this method is no
  // longer called.
  if (r != 0 && r != 1) return true;
  if (r == 0) {
    SendSerial(73, 10, serial);
    PlayUiSound(kUiDropSound);
  }
  pendingSerial = kNone;
  MsgBox::Destroy(dropConfirm);
  dropConfirm = nullptr;
  return true;
}

// ---------------------------------------------------------------- tidy

void BagMenu::Tidy() {
  ItemList* list = List();
  if (!list) return;
  PlayUiSound(kUiTidySound);
  list->SortSlots();
  // Merging goes by serial, so it does not depend on where the sorting has put the stacks.
  MergeStacks();
}

// Pours stacks of one kind together in a single pass. With a limit of 10 and stacks of 3, 4 and 6,
// the 4 joins the 3 to make 7; the 6 then fills that stack to 10 and keeps 7 + 6 - 10 = 3, which
// becomes the next target.
void BagMenu::MergeStacks() {
  ItemList* list = List();
  if (!list) return;
  struct Entry {
    uint32_t templateId, serial;
    int count, dup;
    bool bound;
  };
  // The values are copied out first, because the list itself shrinks while stacks are merged.
  std::vector<Entry> entries;
  for (int i = 0; i < list->m_slots->GetCount(); ++i) {
    Item* item = list->m_slots->GetAt(i);
    // Full stacks are left out, as they can neither give nor take anything.
    if (Stackable(item) && item->m_count < DupNum(item))
      entries.push_back({item->m_templateId, item->m_serial, item->m_count, DupNum(item), item->IsBound()});
  }
  // Stacks that may be merged must end up next to each other, since the pass below compares each
  // one only with the current target. Within a template bound ones come first, then smaller
  // counts.
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    if (a.templateId != b.templateId) return a.templateId < b.templateId;
    if (a.bound != b.bound) return a.bound;
    return a.count < b.count;
  });
  if (entries.empty()) return;
  Entry target = entries[0];
  // Carries the target's current count; the count in the copied entry is not updated.
  int running = target.count;
  for (size_t k = 1; k < entries.size(); ++k) {
    const Entry& e = entries[k];
    if (e.templateId != target.templateId || e.bound != target.bound) {
      target = e;
      running = e.count;
      continue;
    }
    if (e.count + running <= e.dup) {
      running += e.count;
      uint8_t p[10];
      PutU32(p, e.serial);
      PutU32(p + 4, target.serial);
      // Request 43 carries the emptied stack, the receiving stack and the new total of the
      // receiver.
      PutU16(p + 8, static_cast<uint16_t>(running));
      SendCharacterRequest(73, 43, p, sizeof p);
      // The local list follows at once, without waiting for the server, so that it shows the
      // merged stacks.
      if (Item* t = list->FindBySerial(target.serial)) t->m_count = running;
      list->RemoveBySerial(e.serial, true);
    } else {
      SendSerials(36, e.serial, target.serial);
      if (Item* t = list->FindBySerial(target.serial)) t->m_count = e.dup;
      // What did not fit stays in the source stack: 7 held plus 6 added with a limit of 10 leaves
      // 3.
      running = running + e.count - e.dup;
      if (Item* s = list->FindBySerial(e.serial)) s->m_count = running;
      // The old target is full now, so the stack with the remainder receives the next ones.
      target = e;
    }
  }
}

// ---------------------------------------------------------------- per frame

// The split box: its count held to what the stack can give; OK splits.
void BagMenu::UpdateSplit(BagMenu* bag) {
  if (!bag) return;
  ItemList* list = List();
  if (bag->splitDialog && bag->pickSerial != kNone) {
    Item* picked = list ? list->FindBySerial(bag->pickSerial) : nullptr;
    int limit = SplitLimit(picked);
    const char* typed = InputDialog::GetText(bag->splitDialog);
    // Text that does not start with a number reads as 0, which is refused when OK is pressed.
    long count = typed ? std::strtol(typed, nullptr, 10) : 0;
    int result = bag->splitDialog->GetResult();
    // -1 means that the dialog is still open, so the text can be corrected while the player types.
    if (result == -1 && count > limit) {
      // Counts the stack cannot give, or one byte cannot carry, are cut down here.
      char text[16];
      std::snprintf(text, sizeof text, "%d", limit);
      bag->splitDialog->SetText(text);
    }
    // Here 1 confirms and 0 cancels, the other way round from the message boxes.
    if (result == 1) {
      // The count is tested again because the cut above does not run on the frame that brings the
      // answer. The limit also makes the count fit the single byte sent.
      if (picked && count >= 1 && count <= limit) {
        uint8_t p[5];
        PutU32(p, bag->pickSerial);
        p[4] = static_cast<uint8_t>(count);
        SendCharacterRequest(73, 35, p, sizeof p);
      } else {
        ChatSystem::ShowSystemMessage("拆分数量不正确", 5, 0);
      }
      bag->pickSerial = kNone;
    }
    if (result == 0 || result == 1) {
      InputDialog::Destroy(bag->splitDialog);
      bag->splitDialog = nullptr;
      if (bag->form) bag->form->Open(false);
    }
  }
}

void BagMenu::Update(BagMenu* bag) {
  if (!bag) return;
  bag->lockIcon.Refresh();
  UpdateSplit(bag);
  ItemList* list = List();
  if (bag->bindConfirm) {
    int r = bag->bindConfirm->GetResult();
    // The item to equip is still the pending one, so it has to be used before the serial is
    // cleared.
    if (r == 0 && g_character) g_character->UseItem(bag->pendingSerial, 0);
    if (r == 0 || r == 1) {
      bag->pendingSerial = kNone;
      MsgBox::Destroy(bag->bindConfirm);
      bag->bindConfirm = nullptr;
      if (bag->form) bag->form->Open(false);
    }
  }
  // The serial is looked up anew each frame, so an item that has left the list is neither used nor
  // dropped.
  Item* pending = bag->pendingSerial != kNone && list ? list->FindBySerial(bag->pendingSerial) : nullptr;
  // A bag that picks for its owner leaves the pending serial alone here, for the owning window to
  // take.
  if (pending && g_character && !bag->picksForOwner) {
    uint32_t serial = bag->pendingSerial;
    // An open question ends the update here, so the drag and the equipment button below wait as
    // well. The decompose box is asked first.
    if (bag->PollDecomposeConfirm(serial) || bag->PollDropConfirm(serial)) return;
    if (bag->pendingKind == 0) {
      // A hero that may not act keeps the item until it may.
      if (!g_character->CanAct()) return;
      int group = pending->m_template ? pending->m_template->DelayType : -1;
      // Without a template the group is -1, and no cooldown is looked up.
      if (group >= 0 && g_character->IsGroupCoolingDown(group)) {
        ChatSystem::ShowSystemMessage("物品还没准备好!", 5, 0);
        return;
      }
      if (bag->ConfirmBindOnEquip(pending)) return;
      g_character->UseItem(serial, 0);
      bag->pendingSerial = kNone;
    } else if (!bag->dropConfirm) {
      // Reached for kind 1 when no drop box is open; it finds the item again through the selected
      // cell.
      bag->OpenDropConfirm();
    }
  }
  DragItem::UpdateMoved();
  // Level 49 hides the button, level 50 shows it, and the value 255 hides it again although it is
  // above 50.
  if (bag->form)
    if (Component* c = bag->form->GetComponent("equipment")) c->SetVisible(g_character && g_character->level >= 50 && g_character->level != 255);
}
