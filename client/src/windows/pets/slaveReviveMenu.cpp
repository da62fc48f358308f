/*
 * Lists the dead followers in the bag page by page, quotes a price and asks the server to revive
 * the chosen one. Create hooks the form and fills the list; a cell click stores a serial in
 * chosen, and the revive button opens a confirm box. Update polls that box, sends the request on a
 * yes, and OnPacket turns the reply into a message and a fresh list. The interface lock is
 * released while a message box is up and taken again when Update sees its answer.
 */
#include "client/src/windows/pets/slaveReviveMenu.h"

#include <cstdio>
#include <cstring>

#include "client/src/core/PtrArray.h"
#include "client/src/net/protocol.h"
#include "client/src/player/Character.h"
#include "client/src/player/ClientItemBase.h"
#include "client/src/player/ItemList.h"
#include "client/src/player/ItemTemplate.h"
#include "client/src/player/bagMenu.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/hud/MsgBox.h"
#include "client/src/windows/pets/SlaveCommon.h"
#include "client/src/windows/pets/SlaveImprove.h"

namespace {
namespace si = slaveimprove;

// Turns a component name into its cell number, or 0 if it is not one. Printing the number back and
// comparing rejects names that sscanf accepts only in part or in another form: "5x" and "05" both
// parse as 5 but do not equal "5".
int CellOf(const Component* c) {
  int n = 0;
  if (!c || !c->name || std::sscanf(c->name, "%d", &n) != 1) return 0;
  char back[8];
  std::snprintf(back, sizeof back, "%d", n);
  return n >= 1 && n <= SlaveReviveMenu::kCells && !std::strcmp(back, c->name) ? n : 0;
}
bool IsDeadFollower(const Item* item) {
  const ItemTemplate* t = si::TemplateOf(item);
  return t && t->Type == SlaveReviveMenu::kFollowerType && item->m_dura == 0;
}
}  // namespace

SlaveReviveMenu* SlaveReviveMenu::Create(int kind) {
  auto* w = new SlaveReviveMenu();
  w->kind = kind;
  w->form = FindSlaveForm("scfuhuo");
  Form* f = w->form;
  // Without the form the window is still returned, and the first Update reports false because form
  // is null.
  if (!f) return w;
  for (int n = 1; n <= kCells; ++n) {
    char name[8];
    std::snprintf(name, sizeof name, "%d", n);
    if (Component* c = f->GetComponent(name)) {
      c->SetEventCallback(OnCell, w);
      c->SetDrawCallback(DrawCell, w);
      c->SetTipCallback(CellTip, w);
    }
  }
  for (const char* n : {"left", "right", "fuhuo", "close"})
    if (Component* c = f->GetComponent(n)) c->SetEventCallback(OnButton, w);
  for (const char* n : {"gold", "DianQuan"})
    if (Component* c = f->GetComponent(n)) c->SetDrawCallback(DrawLabel, w);
  // The list has to be filled first, since SetPage works out the page count from it.
  w->Refill();
  w->SetPage(0);
  SetSlaveCaption(f, "money", "0");
  f->Open(false);
  si::LockInterface(true);
  return w;
}

void SlaveReviveMenu::Destroy(SlaveReviveMenu* w) {
  if (!w) return;
  si::LockInterface(false);
  if (w->form) {
    if (w->form->open) w->form->Close(false);
    // The component callbacks hold w as their user pointer, so they must be released before w is
    // deleted.
    ReleaseFormHooks(w->form, w);
  }
  MsgBox::Destroy(w->info);
  MsgBox::Destroy(w->confirm);
  delete w;
}

// Gives null for an index outside the list and for a listed serial whose item has left the bag, so
// callers need only one test.
Item* SlaveReviveMenu::Entry(int index) const {
  return index >= 0 && index < static_cast<int>(listed.size()) ? si::BagItem(listed[static_cast<size_t>(index)]) : nullptr;
}

void SlaveReviveMenu::Refill() {
  listed.clear();
  ItemList* bag = si::Bag();
  PtrArray* all = bag ? bag->m_all : nullptr;
  for (int i = 0; all && i < all->count; ++i) {
    auto* item = static_cast<Item*>(all->items[i]);
    if (IsDeadFollower(item)) listed.push_back(item->m_serial);
  }
}

// Takes out followers whose durability has risen above 0. A serial whose item is missing stays
// listed and shows as an empty cell until the next Refill, so the cells after it do not shift.
void SlaveReviveMenu::DropRevived() {
  std::vector<uint32_t> kept;
  for (uint32_t serial : listed) {
    Item* item = si::BagItem(serial);
    if (!item || item->m_dura <= 0) kept.push_back(serial);
  }
  listed.swap(kept);
}

// Rounds up: 43 followers give (43 + 41) / 42 = 2 pages, 42 give 1, and an empty list gives 0.
int SlaveReviveMenu::Pages() const { return (static_cast<int>(listed.size()) + kCells - 1) / kCells; }

// Pages count from 0 inside and from 1 in the caption. With 43 followers, p = 1 shows "2/2" and
// hides "right". An empty list passes through both branches: p ends at -1, the caption reads
// "0/0", and cell indexes run from -42 to -1, which Entry answers with null.
void SlaveReviveMenu::SetPage(int p) {
  const int pages = Pages();
  ShowSlaveComponent(form, "left", true);
  ShowSlaveComponent(form, "right", true);
  if (p < 1) {
    p = 0;
    ShowSlaveComponent(form, "left", false);
  }
  if (p >= pages) {
    p = pages - 1;
    ShowSlaveComponent(form, "right", false);
  }
  page = p;
  char text[24];
  std::snprintf(text, sizeof text, "%d/%d", p + 1, pages);
  SetSlaveCaption(form, "page", text);
}

void SlaveReviveMenu::SetPrice(int n) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", n);
  SetSlaveCaption(form, "money", text);
}

void SlaveReviveMenu::ClickCell(int n) {
  // Cells count from 1 and list indexes from 0: cell 3 on page 1 is entry 42 + 3 - 1 = 44.
  Item* item = Entry(page * kCells + n - 1);
  if (!item) return;
  chosen = item->m_serial;
  int price = 0;
  const ItemTemplate* t = si::TemplateOf(item);
  if (item->m_maxDura > 0 && t) {
    const uint32_t max = static_cast<uint32_t>(item->m_maxDura);
    // The lost share of durability scales the template price, multiplying before dividing so that
    // integer division does not cut the share to 0. With maximum 50, durability 0 and Price 200
    // this is 50 * 200 / 50 = 200.
    const uint32_t lost = static_cast<uint32_t>(item->m_maxDura - item->m_dura) * static_cast<uint32_t>(t->Price) / max;
    // The server factor is a percentage: 200 at a rate of 150 becomes 300. Without a character the
    // rate is 100, which leaves the price as it is.
    const int rate = g_character ? g_character->serverFactors[1] : 100;
    price = static_cast<int>(lost * rate * 0.01);
  }
  SetPrice(price);
}

void SlaveReviveMenu::ShowMessage(const char* text) {
  // An earlier message is replaced, so at most one info box exists. The interface lock is released
  // for the new box, and Update takes it again once the box is answered.
  MsgBox::Destroy(info);
  si::LockInterface(false);
  info = MsgBox::Create("随从复活", text, 1, 0);
}

void SlaveReviveMenu::ClickRevive() {
  // -1 means that no cell has been chosen yet.
  if (chosen == -1) return;
  si::LockInterface(false);
  Item* item = si::BagItem(static_cast<uint32_t>(chosen));
  if (!item) return;
  char text[64];
  std::snprintf(text, sizeof text, "复活随从需要花费%d金钱", 100 * (item->m_maxDura & 0xFF));
  MsgBox::Destroy(confirm);
  confirm = MsgBox::Create("确定复活", text, 2, 0);
}

bool SlaveReviveMenu::Update() {
  // GetResult stays at -1 until the box is answered. Result 0 sends the chosen serial, result 1
  // sends nothing, and both remove the box, reopen the form and lock the interface again.
  if (confirm && confirm->GetResult() != -1) {
    const int result = confirm->GetResult();
    if (result == 0) {
      uint8_t p[4];
      PutU32(p, static_cast<uint32_t>(chosen));
      si::Send(79, 1, p, sizeof p);
    }
    if (result == 0 || result == 1) {
      MsgBox::Destroy(confirm);
      confirm = nullptr;
      if (form) form->Open(false);
      si::LockInterface(true);
    }
  }
  if (info && info->GetResult() != -1) {
    MsgBox::Destroy(info);
    info = nullptr;
    if (form) form->Open(false);
    si::LockInterface(true);
  }
  return form && form->open;
}

bool SlaveReviveMenu::OnPacket(const uint8_t* frame, size_t) {
  if (!frame || FrameMain(frame) != 79 || FrameSub(frame) != 3) return false;
  // An empty body gives 255, which matches none of the results below; the packet still counts as
  // handled.
  const uint8_t result = FrameLength(frame) > 0 ? FrameBody(frame)[0] : 255;
  if (result == 0) {
    ShowMessage("复活完毕");
    Refill();
    // The new list may have fewer pages than before, and SetPage brings the old page number back
    // into range.
    SetPage(page);
  } else if (result == 1) {
    ShowMessage("找不到要复活的随从");
  } else if (result == 2) {
    ShowMessage("金钱不足");
  }
  return true;
}

void SlaveReviveMenu::OnCell(ComponentEvent* e, void* user) {
  if (e->type == COMPONENT_EVENT_TYPE_CLICK) static_cast<SlaveReviveMenu*>(user)->ClickCell(CellOf(e->component));
}

void SlaveReviveMenu::OnButton(ComponentEvent* e, void* user) {
  if (e->type != COMPONENT_EVENT_TYPE_CLICK || !e->component || !e->component->name) return;
  auto* w = static_cast<SlaveReviveMenu*>(user);
  const char* n = e->component->name;
  if (!std::strcmp(n, "left")) w->SetPage(w->page - 1);
  if (!std::strcmp(n, "right")) w->SetPage(w->page + 1);
  if (!std::strcmp(n, "fuhuo")) w->ClickRevive();
  if (!std::strcmp(n, "close")) {
    si::SendBare(79, 4);
    // Only the form closes here. The window must not be deleted inside its own callback; the next
    // Update returns false instead, and the holder frees it.
    if (w->form) w->form->Close(false);
  }
}

void SlaveReviveMenu::DrawCell(Component* c, int formX, int formY, int alpha, void* user) {
  auto* w = static_cast<SlaveReviveMenu*>(user);
  const int n = CellOf(c);
  if (!n) return;
  // Revived followers are dropped before the index is used, so the icon matches the list that the
  // next click will read.
  w->DropRevived();
  const int x = formX + c->x, y = formY + c->y;
  DrawSelectFrame(x, y, 6, 255);
  Item* item = w->Entry(w->page * kCells + n - 1);
  if (!item) return;
  item->DrawIcon(x, y, 256, c->width, c->height, false);
  if (item->m_place < 245) DrawSelectFrame(x, y, 1, 255);
  // The serial is widened to 64 bits so that no 32-bit serial can equal -1, the mark for no
  // choice.
  if (static_cast<int64_t>(item->m_serial) == w->chosen) DrawSelectFrame(x, y, 3, 255);
  (void)alpha;
}

bool SlaveReviveMenu::CellTip(Component* c, int rightX, int topY, int, void* user) {
  auto* w = static_cast<SlaveReviveMenu*>(user);
  Item* item = w->form && w->form->open ? w->Entry(w->page * kCells + CellOf(c) - 1) : nullptr;
  if (!item) return false;
  item->DrawTip(rightX, topY, 0);
  return true;
}

void SlaveReviveMenu::DrawLabel(Component* c, int, int, int, void*) {
  int value = 0;
  if (!std::strcmp(c->name, "gold"))
    value = static_cast<int>(si::Money());
  else if (g_character)
    value = g_character->ingotValues[0];
  c->SetCaptionF(c->alignment, "%d", value);
}
