/*
 * Keeps one item in a slot and takes its renewal through a chain of steps spread over frames. A
 * dropped item leaves the bag's grid and is remembered by serial; the start button checks it and
 * opens a question box; Update polls the box, runs the timer and at its end sends the request. The
 * two pages share the held serial, the page index and the busy flag, and busy blocks page changes,
 * returns and new confirmations. Without regular Update calls nothing moves after the question,
 * and the owned and needed counts go stale.
 */
#include "client/src/windows/activities/ZuoqiyanshiMenu.h"

#include <cstdio>

#include "client/src/map/DragItem.h"
#include "client/src/net/INetClientMgr.h"
#include "client/src/net/ITCPClient.h"
#include "client/src/net/protocol.h"
#include "client/src/player/Character.h"
#include "client/src/player/ClientItemBase.h"
#include "client/src/player/ItemList.h"
#include "client/src/player/ItemTemplate.h"
#include "client/src/render/PixelOps.h"
#include "client/src/ui/ListBox.h"
#include "client/src/ui/ScrollBar.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/chat/ChatSystem.h"
#include "client/src/windows/hud/MsgBox.h"
#include "client/src/windows/hud/HudCommon.h"
#include "platform/sys/clock.h"

namespace {

constexpr uint8_t kZuoqiyanshiMain = 146;
// This and the other two-element arrays below are indexed by page, 0 for mounts and 1 for fashion,
// so their order must match the forms array.
constexpr const char* kFormNames[2] = {"zuoqiyanshi", "shizhuangyanshi"};
constexpr const char* kSlotNames[2] = {"zuoqi", "shizhuang"};
constexpr const char* kOptionTexts[3] = {"延时七天", "延时十五天", "延时三十天"};
// Compared with the template's Slot field when an item is dropped: page 0 accepts 11, page 1
// accepts 12.
constexpr uint8_t kSlotTypes[2] = {11, 12};
constexpr const char* kWrongItem[2] = {"该物品不是坐骑。", "该物品不是时装。"};

using hud::FindForm;

void ZuoqiyanshiSetVisible(Form* f, const char* name, bool visible) {
  if (Component* c = f ? f->GetComponent(name) : nullptr) c->SetVisible(visible);
}

void SendBare(uint8_t sub) {
  if (g_tcpClient) g_tcpClient->sendCommand(kZuoqiyanshiMain, sub, true, true);
}

ItemList* Bag() { return g_character ? g_character->bag : nullptr; }

int StonesInBag() {
  ItemList* bag = Bag();
  return bag ? bag->CountByTemplate(ZuoqiyanshiMenu::kTimeStone, true) : 0;
}

// An item without its own template pointer is looked up in the table by id, so the result can
// still be null.
const ItemTemplate* TemplateOf(const Item* item) {
  if (!item) return nullptr;
  if (item->m_template) return item->m_template;
  return FindItemTemplate(static_cast<uint16_t>(item->m_templateId));
}

}  // namespace

// Before C++17 a static constexpr array indexed at run time needs this definition outside the
// class, or linking fails.
constexpr int ZuoqiyanshiMenu::kOptionDays[3];
constexpr int ZuoqiyanshiMenu::kOptionStones[3];

// A page whose form is not found stays unbound, and the other page still works.
ZuoqiyanshiMenu* ZuoqiyanshiMenu::Create() {
  auto* w = new ZuoqiyanshiMenu();
  for (int p = 0; p < 2; ++p) {
    w->forms[p] = FindForm(kFormNames[p]);
    w->Bind(p);
  }
  // Counted here because the first recount in Update comes only after 25 frames.
  w->owned[0] = w->owned[1] = StonesInBag();
  return w;
}

// Connects one page's form to this window. The components keep raw pointers to the window or to
// its hooks, so Destroy has to clear them before the window is freed.
void ZuoqiyanshiMenu::Bind(int p) {
  Form* f = forms[p];
  if (!f) return;
  // Each form shows its own tab as current and the other page's as a button.
  SetTabs(p);
  if (Component* c = f->GetComponent(p == 0 ? "szyanshi2" : "zqyanshi2")) c->SetEventCallback(OnTab, this);
  for (const char* name : {"close", "esc"})
    if (Component* c = f->GetComponent(name)) c->SetEventCallback(OnCloseButton, this);
  if (Component* c = f->GetComponent(kSlotNames[p])) {
    c->SetDrawCallback(DrawSlot, this);
    c->SetTipCallback(TipSlot, this);
    c->SetEventCallback(OnSlot, this);
  }
  // Two hooks per page: page 0 uses entries 0 and 1, page 1 uses 2 and 3. They live inside the
  // window, and Destroy recognises the count captions by this address range.
  CountHook* hooks = &countHooks[p * 2];
  hooks[0] = {this, p, true};
  hooks[1] = {this, p, false};
  needText[p] = f->GetComponent("xuyao");
  ownText[p] = f->GetComponent("yongyou");
  if (needText[p]) needText[p]->SetDrawCallback(DrawCount, &hooks[0]);
  if (ownText[p]) ownText[p]->SetDrawCallback(DrawCount, &hooks[1]);
  Component* rows[3];
  for (int i = 0; i < 3; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "time%d", i + 1);
    rows[i] = f->GetComponent(name);
  }
  lists[p] = new ComboBox(f->GetComponent("time"), f->GetComponent("choose"), nullptr, 3, rows,
                          f->GetComponent("timelist"));
  lists[p]->list->selectionSprite.Load("BT3_CHOOSE1.spr", false);
  // The stone count is stored as the entry's value, so needed and the request both read it back
  // from the list: the second option gives 4.
  for (int i = 0; i < 3; ++i) lists[p]->AddItem(kOptionTexts[i], kOptionStones[i], "");
  lists[p]->Select(0);
  // The fallback is yellow in 16-bit 5-6-5 format, with red and green full and blue zero.
  uint16_t yellow = g_pixelOps ? g_pixelOps->MakeColor(255, 255, 0) : 0xFFE0;
  bars[p] = CreateProgressBar(f, "bar", yellow, false);
  if (bars[p]) {
    bars[p]->text = 0;
    // The bar gets the addresses of the timer fields, so StartTimer and Update move it just by
    // writing them. The bar must be freed before the window.
    bars[p]->Bind(&timers[p].duration, &timers[p].elapsed);
    bars[p]->SetVisible(false);
  }
  timebars[p] = f->GetComponent("timebar");
  if (timebars[p]) timebars[p]->SetVisible(false);
  if (Component* c = f->GetComponent("start")) c->SetEventCallback(OnStart, this);
}

void ZuoqiyanshiMenu::SetTabs(int p) {
  Form* f = forms[p];
  ZuoqiyanshiSetVisible(f, "zqyanshi1", p == 0);
  ZuoqiyanshiSetVisible(f, "zqyanshi2", p != 0);
  ZuoqiyanshiSetVisible(f, "szyanshi1", p == 1);
  ZuoqiyanshiSetVisible(f, "szyanshi2", p != 1);
}

// Takes the window apart while its forms live on. The held item is put back directly and not
// through ReturnItem, which would refuse during a running timer.
void ZuoqiyanshiMenu::Destroy(ZuoqiyanshiMenu* w) {
  if (!w) return;
  w->Close();
  MsgBox::Destroy(w->confirmBox);
  for (int p = 0; p < 2; ++p) {
    delete w->lists[p];
    if (w->bars[p]) w->bars[p]->Free();
    if (Form* f = w->forms[p]) {
      for (int i = 0; i < f->ComponentCount(); ++i) {
        Component* c = f->ComponentAt(i);
        // A component is ours if its event or draw user is the window, or if its draw user points
        // into countHooks. Left in place, these callbacks would use freed memory.
        if (c->eventUser == w || (c->drawUser >= &w->countHooks[0] && c->drawUser < &w->countHooks[4]) ||
            c->drawUser == w) {
          c->SetEventCallback(nullptr, nullptr);
          c->SetDrawCallback(nullptr, nullptr);
          c->SetTipCallback(nullptr, nullptr);
        }
      }
    }
  }
  // An item still held goes back to the bag's grid, which owns nothing but
  // shows it; the bag list keeps the item itself.
  if (Item* item = w->Held())
    if (ItemList* bag = Bag()) bag->m_slots->Add(item);
  w->heldSerial = -1;
  delete w;
}

// Only 146/0 creates the window. With an empty slot, other messages of this main return false and
// create nothing.
bool ZuoqiyanshiMenu::OnHudPacket(ZuoqiyanshiMenu** slot, const uint8_t* frame) {
  if (!frame || FrameMain(frame) != kZuoqiyanshiMain) return false;
  uint8_t sub = FrameSub(frame);
  if (sub == 0 && !*slot) *slot = Create();
  return *slot && (*slot)->OnPacket(frame);
}

bool ZuoqiyanshiMenu::OnPacket(const uint8_t* frame) {
  if (!frame || FrameMain(frame) != kZuoqiyanshiMain) return false;
  switch (FrameSub(frame)) {
    case 0:
      Open();
      return true;
    case 1:
      ReturnItem();
      Close();
      return true;
    default:
      return false;
  }
}

void ZuoqiyanshiMenu::Open() {
  ShowPage(0);
  openFlag = 1;
}

// Closes the form that is open, testing fashion first. It leaves the held serial alone, so a
// caller that wants the item back calls ReturnItem before it.
void ZuoqiyanshiMenu::Close() {
  openFlag = 0;
  if (forms[1] && forms[1]->open)
    forms[1]->Close(true);
  else if (forms[0] && forms[0]->open)
    forms[0]->Close(true);
}

// Page starts at 255 and gets a valid index here, which is why other methods test for page > 1.
// The item goes back first because it fits only the page it was placed on.
void ZuoqiyanshiMenu::ShowPage(int p) {
  if (busy || p < 0 || p > 1) return;
  ReturnItem();
  Form* shown = forms[p];
  Form* other = forms[1 - p];
  if (shown) {
    // The new form takes over the other's position, so the window seems to stay in place when the
    // tab changes.
    if (other) shown->SetPosition(other->x, other->y);
    shown->Open(true);
  }
  SetTabs(p);
  if (other) other->Close(true);
  page = static_cast<uint8_t>(p);
}

Item* ZuoqiyanshiMenu::Held() const {
  ItemList* bag = heldSerial != -1 ? Bag() : nullptr;
  return bag ? bag->FindBySerial(static_cast<uint32_t>(heldSerial)) : nullptr;
}

// A serial whose item has left the bag is cleared even while busy; an item still there is kept
// until the timer ends.
bool ZuoqiyanshiMenu::ReturnItem() {
  Item* held = Held();
  if (!held) heldSerial = -1;
  if (!held || busy) return false;
  if (ItemList* bag = Bag()) bag->m_slots->Add(held);
  heldSerial = -1;
  return true;
}

// Takes the item when the slot is empty and its type fits the page. It leaves only the grid and
// stays in the bag's list, which is how Held can find it again by serial.
void ZuoqiyanshiMenu::PlaceItem(Item* item) {
  if (!item || Held() || page > 1) return;
  const ItemTemplate* t = TemplateOf(item);
  if (!t || t->Slot != kSlotTypes[page]) {
    ChatSystem::ShowSystemMessage("%s", 5, 0, kWrongItem[page]);
    return;
  }
  if (ItemList* bag = Bag()) bag->m_slots->Remove(item);
  heldSerial = static_cast<int32_t>(item->m_serial);
}

// Checks the held item and asks the player. The answer is not awaited here: Update picks it up
// from confirmBox in a later frame.
void ZuoqiyanshiMenu::Confirm() {
  Item* held = Held();
  if (busy || !held || page > 1) return;
  const ItemTemplate* t = TemplateOf(held);
  if (!t) return;
  // Zero hold days means the item is permanent, so there is nothing to extend.
  if (t->HoldDays == 0) {
    ChatSystem::ShowSystemMessage("该物品为永久物品", 5, 0);
    return;
  }
  // Both numbers come from Update, and owned can be up to 25 frames old.
  if (owned[page] < needed[page]) {
    ChatSystem::ShowSystemMessage("您的光阴石不足", 5, 0);
    return;
  }
  if (InterfaceManager* ui = InterfaceManager::Instance()) ui->Unlock();
  char text[128];
  std::snprintf(text, sizeof text, " %s将延长期限时间，确定延时吗？", t->Name ? t->Name : "");
  MsgBox::Destroy(confirmBox);
  confirmBox = MsgBox::Create("延长期限", text, 2, 0);
}

void ZuoqiyanshiMenu::SelectOption(int p, int option) {
  if (p >= 0 && p < 2 && lists[p]) lists[p]->Select(option);
}

// From here until Update sees the time run out, busy keeps the item, the page and the confirmation
// as they are.
void ZuoqiyanshiMenu::StartTimer(int p) {
  timers[p].elapsed = 0;
  timers[p].duration = kTimerMs;
  timers[p].start = plat::TimeGetTime();
  busy = 1;
  if (bars[p]) bars[p]->SetVisible(true);
  if (timebars[p]) timebars[p]->SetVisible(true);
}

void ZuoqiyanshiMenu::Recount() { owned[0] = owned[1] = StonesInBag(); }

// Drives everything that takes time, in this order: drop a vanished item, read the answer, recount
// stones, run the timer, refresh the needed counts.
void ZuoqiyanshiMenu::Update() {
  // An item the server took away meanwhile is no longer held.
  if (heldSerial != -1 && !Held()) heldSerial = -1;
  // The result is -1 while the question is open. Result 0 starts the timer; another answer just
  // removes the box.
  if (confirmBox && confirmBox->GetResult() != -1) {
    int result = confirmBox->GetResult();
    MsgBox::Destroy(confirmBox);
    confirmBox = nullptr;
    if (result == 0 && page <= 1) StartTimer(page);
  }
  if (++frameCounter >= kRecountFrames) {
    Recount();
    frameCounter = 0;
  }
  if (busy && page <= 1) {
    Timer& t = timers[page];
    // Unsigned subtraction stays right when the millisecond clock wraps: start 0xFFFFFF00 and now
    // 0x100 give 512.
    t.elapsed = plat::TimeGetTime() - t.start;
    if (t.elapsed > t.duration) {
      // Cleared even if the item is gone by now, in which case no request is sent and the slot can
      // be used again.
      busy = 0;
      if (bars[page]) bars[page]->SetVisible(false);
      if (timebars[page]) timebars[page]->SetVisible(false);
      int option = lists[page] ? lists[page]->selected : 0;
      if (option < 0 || option > 2) option = 0;
      Item* held = Held();
      if (held && g_tcpClient) {
        uint8_t frame[kSendBufferSize] = {};
        uint8_t* body = FrameBody(frame);
        // The 12-byte body holds the serial, the days and the stones, four bytes each. The second
        // option sends 15 and 4.
        PutU32(body, held->m_serial);
        PutU32(body + 4, static_cast<uint32_t>(kOptionDays[option]));
        PutU32(body + 8, static_cast<uint32_t>(lists[page]->GetItemValue(option)));
        WriteFrameHeader(frame, 12, kZuoqiyanshiMain, 2);
        g_tcpClient->sendPacket(frame, true, true);
      }
    }
  }
  // Done for both pages, so a newly chosen duration reaches the caption and Confirm's check after
  // the next Update. No selection needs 0.
  for (int p = 0; p < 2; ++p) {
    int option = lists[p] ? lists[p]->selected : -1;
    needed[p] = option >= 0 ? lists[p]->GetItemValue(option) : 0;
  }
}

void ZuoqiyanshiMenu::OnTab(ComponentEvent* e, void* user) {
  if (e->type != COMPONENT_EVENT_TYPE_CLICK) return;
  auto* w = static_cast<ZuoqiyanshiMenu*>(user);
  // The button's form tells which page is showing, and the click leads to the other one.
  w->ShowPage(e->form == w->forms[0] ? 1 : 0);
}

// Only tells the server. The item is returned and the form closed when its 146/1 arrives in
// OnPacket.
void ZuoqiyanshiMenu::OnCloseButton(ComponentEvent* e, void*) {
  if (e->type == COMPONENT_EVENT_TYPE_CLICK) SendBare(1);
}

void ZuoqiyanshiMenu::OnStart(ComponentEvent* e, void* user) {
  if (e->type == COMPONENT_EVENT_TYPE_CLICK) static_cast<ZuoqiyanshiMenu*>(user)->Confirm();
}

// Handles three gestures on the slot: a double click returns the item, pressing starts a drag out
// of it, and releasing a dragged bag item places it.
void ZuoqiyanshiMenu::OnSlot(ComponentEvent* e, void* user) {
  auto* w = static_cast<ZuoqiyanshiMenu*>(user);
  switch (e->type) {
    case COMPONENT_EVENT_TYPE_CLICK: {
      uint32_t now = plat::TimeGetTime();
      // Clicks at 1000 and 1400 are 400 ms apart and return the item. The flag is then reset, so a
      // third click starts a new pair.
      if (w->slotClicked && now - w->lastSlotClick < kDoubleClickMs) {
        w->slotClicked = false;
        w->ReturnItem();
      } else {
        w->slotClicked = true;
        w->lastSlotClick = now;
      }
      break;
    }
    case COMPONENT_EVENT_TYPE_LEFT_DOWN: {
      Item* item = w->Held();
      if (!item) return;
      Item::PlaySound(item->Type(), true);
      DragItemStart s;
      s.sourceId = static_cast<int32_t>(item->m_serial);
      s.slot = item->m_slot;
      s.kind = 1;
      const ItemTemplate* t = TemplateOf(item);
      s.icon = t ? static_cast<uint32_t>(t->ItemIcon) : 0;
      // Marks the drag as coming from this slot. The release case below accepts source 1 only, so
      // dropping the item back on the slot does not place it twice.
      s.source = 21;
      DragItem::Begin(s);
      break;
    }
    case COMPONENT_EVENT_TYPE_LEFT_UP: {
      DragItem& d = g_dragItem;
      if (d.dragging && d.source == 1 && !w->busy && !w->Held())
        if (ItemList* bag = Bag()) w->PlaceItem(bag->FindBySerial(static_cast<uint32_t>(d.sourceId)));
      // The drag ends here even if the item was refused.
      DragItem::Clear();
      DragItem::ClearTarget();
      break;
    }
    default:
      break;
  }
}

void ZuoqiyanshiMenu::DrawSlot(Component* c, int formX, int formY, int, void* user) {
  auto* w = static_cast<ZuoqiyanshiMenu*>(user);
  if (Item* held = w->Held()) held->DrawIcon(formX + c->x, formY + c->y, 256, c->width, c->height, held->m_expired != 0);
}

bool ZuoqiyanshiMenu::TipSlot(Component*, int rightX, int topY, int, void* user) {
  auto* w = static_cast<ZuoqiyanshiMenu*>(user);
  Item* held = w->Held();
  if (!held) return false;
  held->DrawTip(rightX, topY, 0);
  return true;
}

// The user pointer is a CountHook, not the window. Setting the caption at drawing time keeps it in
// step with the counts without a separate refresh.
void ZuoqiyanshiMenu::DrawCount(Component* c, int, int, int, void* user) {
  auto* h = static_cast<CountHook*>(user);
  c->SetCaptionF(c->alignment, "%d", h->needed ? h->w->needed[h->page] : h->w->owned[h->page]);
}
