/*
 * Keeps the list of banked pets and shows it in fourteen entries whose components are named
 * "name1" to "name14". Records enter through Add and leave through Take, and until then the list
 * owns them. A double click only asks for a move through Transfer and leaves the list as it is.
 * Open and Close also switch the main pet window's bank mode and the interface lock, so they
 * belong in pairs. The callbacks carry the window as their user pointer, which is why Destroy
 * unhooks them before freeing it.
 */
#include "client/src/windows/pets/CwbankMenu.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "client/src/core/PtrArray.h"
#include "client/src/net/protocol.h"
#include "client/src/player/Character.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/pets/SlaveCommon.h"
#include "client/src/windows/pets/SlaveImprove.h"
#include "client/src/windows/pets/SlaveMenu.h"
#include "client/src/windows/pets/SlaveRecord.h"

namespace {
// The first window created becomes the shared instance, and only destroying that same window
// clears it.
CwbankMenu* g_bank = nullptr;
namespace si = slaveimprove;

// Turns a component name into its entry number: "name14" gives 14, while "name15" or another name
// gives 0, which the callers treat as no entry.
int EntryOf(const Component* c) {
  int n = 0;
  if (!c || !c->name || std::sscanf(c->name, "name%d", &n) != 1) return 0;
  return n >= 1 && n <= CwbankMenu::kEntries ? n : 0;
}
}  // namespace

CwbankMenu* CwbankMenu::Create() {
  auto* w = new CwbankMenu();
  w->list_ = PtrArray::Create();
  w->form = FindSlaveForm("cwbank");
  if (Form* f = w->form) {
    for (int n = 1; n <= kEntries; ++n) {
      char name[12];
      std::snprintf(name, sizeof name, "name%d", n);
      if (Component* c = f->GetComponent(name)) {
        c->SetEventCallback(OnEntry, w);
        c->SetDrawCallback(DrawEntry, w);
        c->SetTipCallback(EntryTip, w);
      }
    }
    for (const char* n : {"close", "cw"})
      if (Component* c = f->GetComponent(n)) c->SetEventCallback(OnButton, w);
    w->lock_.Init(2, f->GetComponent("dasuo"));
  }
  if (!g_bank) g_bank = w;
  return w;
}

void CwbankMenu::Destroy(CwbankMenu* w) {
  if (!w) return;
  if (Form* f = w->form) {
    for (int i = 0; i < f->ComponentCount(); ++i) {
      Component* c = f->ComponentAt(i);
      // Only hooks that still point at this window are removed; callbacks set by others stay.
      if (c->eventUser == w) c->SetEventCallback(nullptr, nullptr);
      if (c->drawUser == w) c->SetDrawCallback(nullptr, nullptr);
      if (c->tipUser == w) c->SetTipCallback(nullptr, nullptr);
    }
    if (f->open) f->Close(false);
  }
  // The records must be freed while the list that reaches them still exists.
  w->Clear();
  PtrArray::Free(w->list_);
  if (g_bank == w) g_bank = nullptr;
  delete w;
}

CwbankMenu* CwbankMenu::Instance() { return g_bank; }

void CwbankMenu::Update(int, int) {
  if (g_character && g_character->mapIndex >= 0) lock_.Refresh();
}

bool CwbankMenu::IsOpen() const { return form && form->open; }

void CwbankMenu::Open() {
  // Tells the main pet window that the bank is open; Close sets it back to 0.
  if (SlaveMenu* m = SlaveMenu::Main()) m->bankMode = 1;
  if (form) form->Open(false);
  si::LockInterface(true);
}

void CwbankMenu::Close() {
  if (SlaveMenu* m = SlaveMenu::Main()) m->bankMode = 0;
  if (form) form->Close(true);
  si::LockInterface(false);
}

void CwbankMenu::Toggle() { IsOpen() ? Close() : Open(); }

void CwbankMenu::Add(SlaveRecord* r) {
  if (!r) return;
  // Drops a selection mark the record may bring from another list.
  r->selected = 0;
  PtrArray::Add(list_, r);
}

SlaveRecord* CwbankMenu::Take(uint32_t petId) {
  for (int i = 0; i < Count(); ++i)
    if (At(i)->Id() == petId) return static_cast<SlaveRecord*>(PtrArray::RemoveAt(list_, i));
  return nullptr;
}

// Frees from the end until the list is empty. The records go to std::free, so those given to Add
// must come from the C allocator.
void CwbankMenu::Clear() {
  while (Count() > 0) std::free(PtrArray::RemoveAt(list_, Count() - 1));
  selected = -1;
}

int CwbankMenu::Count() const { return list_ ? list_->count : 0; }
SlaveRecord* CwbankMenu::At(int i) const {
  return i >= 0 && i < Count() ? static_cast<SlaveRecord*>(list_->items[i]) : nullptr;
}

void CwbankMenu::Transfer(uint32_t petId, uint8_t source, uint8_t destination) {
  uint8_t p[10] = {};
  PutU32(p, petId);
  p[4] = source;
  p[5] = destination;
  SendSlaveRequest(45, p, sizeof p);
}

void CwbankMenu::ClickEntry(int n) {
  // A click on an entry without a pet changes neither the selection nor the double-click timer.
  if (n < 1 || n > Count()) return;
  selected = n - 1;
  const uint32_t now = si::Now();
  // A deadline of 0 means no first click is pending. A click at 1000 sets 1500; another at 1499
  // gives -1 and sends the move, while one at 1500 gives 0 and counts as a new first click. The
  // signed difference keeps this right when the clock wraps.
  if (deadline == 0 || static_cast<int32_t>(now - deadline) >= 0) {
    deadline = now + 500;
    // If the sum wraps to exactly 0 it would read as no pending click, so 1 is stored instead.
    if (!deadline) deadline = 1;
    return;
  }
  if (SlaveRecord* r = At(selected)) Transfer(r->Id(), 1, 0);
  deadline = 0;
}

void CwbankMenu::OnEntry(ComponentEvent* e, void* user) {
  if (e->type == COMPONENT_EVENT_TYPE_CLICK) static_cast<CwbankMenu*>(user)->ClickEntry(EntryOf(e->component));
}

void CwbankMenu::OnButton(ComponentEvent* e, void* user) {
  if (e->type != COMPONENT_EVENT_TYPE_CLICK || !e->component || !e->component->name) return;
  auto* w = static_cast<CwbankMenu*>(user);
  if (!std::strcmp(e->component->name, "close")) {
    w->Close();
  } else if (!std::strcmp(e->component->name, "cw")) {
    // The interface lock is lifted just for the page switch and set again, because the bank stays
    // open.
    si::LockInterface(false);
    SlaveTabs::ShowPage(0);
    si::LockInterface(true);
  }
}

void CwbankMenu::DrawEntry(Component* c, int formX, int formY, int alpha, void* user) {
  auto* w = static_cast<CwbankMenu*>(user);
  const int n = EntryOf(c);
  if (!n) return;
  const int x = formX + c->x, y = formY + c->y;
  // With a capacity of 6, entries 7 to 14 get the lock picture. A pet stored there is still drawn,
  // on top of it.
  if (n > g_slaveBankCapacity) DrawSlaveFrame(w->lockIcon_, "BT_BAG_LOCK.spr", 0, x, y, alpha);
  if (const SlaveRecord* r = w->At(n - 1)) {
    DrawSlaveFrame(w->icons_, "bt_human_f_mon.spr", static_cast<int>(r->appearance), x, y, alpha);
    // Entries count from 1 and selected from 0, so entry 1 matches selected 0.
    if (w->selected == n - 1) DrawSelectFrame(x, y, 3, 255);
  }
}

bool CwbankMenu::EntryTip(Component* c, int rightX, int topY, int, void* user) {
  // An unknown name gives entry 0 and so index -1, for which At returns null and no tip is shown.
  const SlaveRecord* r = static_cast<CwbankMenu*>(user)->At(EntryOf(c) - 1);
  if (!r) return false;
  char text[1024] = {};
  BuildSlaveTooltip(r, text, sizeof text);
  ShowItemTip(rightX, topY - 200, text, 0, true);
  return true;
}
