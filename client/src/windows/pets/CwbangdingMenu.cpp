/*
 * Runs three timed pet requests through one class, with kind_ picking the form, request code, item
 * ids and refusal texts from kKinds. Build has to find the form first, as it creates the slot, bar
 * and duration list that the rest works with. Start only checks the pet and the items and notes
 * the time. Update then has to be called repeatedly: it advances the bar, sends the request once
 * the time is up and calls Stop. Stop, Hide and Release can each end a countdown early, in which
 * case no request goes out.
 */
#include "client/src/windows/pets/CwbangdingMenu.h"

#include <cstdio>
#include <cstring>

#include "client/src/net/protocol.h"
#include "client/src/player/bagMenu.h"
#include "client/src/render/PixelOps.h"
#include "client/src/ui/ListBox.h"
#include "client/src/ui/ScrollBar.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/pets/SlaveCommon.h"
#include "client/src/windows/pets/SlaveImprove.h"
#include "client/src/windows/pets/SlaveRecord.h"
#include "client/src/windows/pets/SlaveSlots.h"

namespace {
namespace si = slaveimprove;

// One row for each Kind. units holds two item ids that count towards the same total, and tooFew
// may be null for cancelling because Start skips the item check for that kind.
struct KindText {
  const char* form;
  uint8_t request;
  uint32_t units[2];
  const char* noPet;
  const char* tooFew;
};
// Indexed by kind_, so the rows must stay in the order of the Kind enum.
const KindText kKinds[3] = {
    {"cwbangding", 63, {35048, 35245}, "没有指定需要绑定的宠物", "你没有足够多的缚龙索，无法绑定"},
    {"cwjiebang", 64, {35049, 35299}, "没有指定需要解绑的宠物", "你没有足够多的天工剪，无法解绑"},
    {"cwqubang", 65, {0, 0}, "没有指定需要取消解绑的宠物", nullptr},
};
// Indexed by the duration value 0 to 3 that goes to the server, the same index that RopesFor uses.
// Value 2, for example, is three days and needs 4 ropes.
const char* const kDurationTexts[4] = {"解绑后六小时安全时间", "解绑后一天安全时间", "解绑后三天安全时间",
                                       "解绑后七天安全时间"};
}  // namespace

int SlaveBindWindow::RopesFor(int d) {
  static const int k[4] = {1, 2, 4, 8};
  return d >= 0 && d < 4 ? k[d] : 0;
}

void SlaveBindWindow::Build() {
  // A missing form leaves built false, so a later call can try again, while a second call after
  // success does nothing.
  if (built) return;
  form = FindSlaveForm(kKinds[kind_].form);
  if (!form) return;
  Form* f = form;
  for (const char* n : {"close", "start", "esc"})
    if (Component* c = f->GetComponent(n)) c->SetEventCallback(OnButton, this);
  slot = new SlavePickSlot(f->GetComponent("cw"), nullptr, nullptr, nullptr, 0, true);
  // 0xFFE0 is the same yellow in 16-bit 5-6-5 format, used when there is no pixel format object to
  // ask.
  const uint16_t yellow = g_pixelOps ? g_pixelOps->MakeColor(255, 255, 0) : 0xFFE0;
  if ((bar_ = CreateProgressBar(f, "bar", yellow, false))) {
    bar_->text = 0;
    // The bar gets the addresses of the two fields, so it must be freed before this window is,
    // which Release does.
    bar_->Bind(&duration, &elapsed);
    bar_->SetVisible(false);
  }
  ShowSlaveComponent(f, "timebar", false);
  if (kind_ != kCancelUnbind) {
    SetSlaveCaption(f, "yongyou", "0");
    SetSlaveCaption(f, "xuyao", "0");
  }
  if (kind_ == kBind) {
    Component* rows[5];
    for (int i = 0; i < 5; ++i) {
      char name[12];
      std::snprintf(name, sizeof name, "time%d", i + 1);
      rows[i] = f->GetComponent(name);
    }
    timeChoice = new ComboBox(f->GetComponent("time"), f->GetComponent("timechoose"), nullptr, 5, rows,
                              f->GetComponent("timelist"));
    timeChoice->list->selectionSprite.Load("MB_MAP_XUANZHONG.spr", false);
    // The values go in from 3 down to 0, so a row number is not a duration. Duration() therefore
    // reads the value stored with the entry.
    for (int v = 3; v >= 0; --v) timeChoice->AddItem(kDurationTexts[v], v, "");
    timeChoice->Select(0);
  }
  duration = 5000;
  built = true;
}

void SlaveBindWindow::Release() {
  if (!built) return;
  // Hide comes first because it may call Stop, which still uses the bar, the slot and the duration
  // list deleted below.
  Hide();
  delete timeChoice;
  timeChoice = nullptr;
  delete slot;
  slot = nullptr;
  if (bar_) bar_->Free();
  bar_ = nullptr;
  if (form) ReleaseFormHooks(form, this);
  built = false;
}

bool SlaveBindWindow::IsOpen() const { return form && form->open; }

void SlaveBindWindow::Show() {
  if (!form || form->open) return;
  // Each opening starts with an empty slot; id 0 means no pet.
  if (slot) slot->slot.petId = 0;
  form->Open(false);
}

void SlaveBindWindow::Hide() {
  if (!form || !form->open) return;
  // Closing cancels a countdown before the form goes. The message below is sent only when the form
  // was really open, so a repeated Hide sends nothing.
  Stop();
  form->Close(false);
  si::SendBare(78, 38);
}

int SlaveBindWindow::Duration() const {
  return timeChoice ? timeChoice->GetItemValue(timeChoice->selected) : 0;
}

int SlaveBindWindow::UnitsOwned() const {
  if (kind_ == kCancelUnbind) return 0;
  ItemList* bag = si::PrimaryBag();
  return si::CountInBag(bag, kKinds[kind_].units[0]) + si::CountInBag(bag, kKinds[kind_].units[1]);
}

int SlaveBindWindow::UnitsNeeded() const {
  // Binding depends on the chosen duration, so value 3 needs RopesFor(3) = 8 ropes. Unbinding
  // takes one item and cancelling none.
  if (kind_ == kBind) return RopesFor(Duration());
  return kind_ == kUnbind ? 1 : 0;
}

// Checks in order and stops at the first refusal. The checks treat BindKind 0 as not bound, 1 as
// bound and 2 as being unbound, and UnbindSeconds -1 as bound for good.
void SlaveBindWindow::Start() {
  if (running) return;
  const KindText& k = kKinds[kind_];
  const SlaveRecord* r = slot ? FindSlave(slot->slot.petId) : nullptr;
  if (!r) return si::Refuse(k.noPet);
  if (kind_ == kBind && r->BindKind() != 0) return si::Refuse("该宠物已绑定");
  if (kind_ == kUnbind) {
    if (r->BindKind() != 1) return si::Refuse("宠物还未绑定，无法解绑");
    if (r->UnbindSeconds() == -1) return si::Refuse("宠物永久绑定，无法解绑");
  }
  if (kind_ == kCancelUnbind && r->BindKind() != 2) return si::Refuse("该宠物未在解绑，无法取消");
  if (kind_ != kCancelUnbind && UnitsOwned() < UnitsNeeded()) return si::Refuse(k.tooFew);
  startTime = si::Now();
  elapsed = 0;
  if (bar_) bar_->SetVisible(true);
  ShowSlaveComponent(form, "timebar", true);
  // Update reads the pet and the duration only when the time is up, so both choices are frozen to
  // keep them the ones checked above.
  if (slot) slot->SetPickEnabled(false);
  if (timeChoice) timeChoice->SetEnable(false);
  running = true;
}

void SlaveBindWindow::Stop() {
  // Serves both the "esc" button and the normal end in Update. It undoes what Start did to the
  // controls and sends nothing.
  if (!running) return;
  if (bar_) bar_->SetVisible(false);
  ShowSlaveComponent(form, "timebar", false);
  if (slot) slot->SetPickEnabled(true);
  if (timeChoice) timeChoice->SetEnable(true);
  running = false;
}

void SlaveBindWindow::Update(int, int) {
  if (!built) return;
  if (kind_ != kCancelUnbind) {
    char text[16];
    const int owned = UnitsOwned(), needed = UnitsNeeded();
    // Captions are rewritten only on a change. The shown values start at -1, which no count
    // equals, so the first pass fills them in.
    if (owned != shownOwned) {
      std::snprintf(text, sizeof text, "%d", owned);
      SetSlaveCaption(form, "yongyou", text);
      shownOwned = owned;
    }
    if (needed != shownNeeded) {
      std::snprintf(text, sizeof text, "%d", needed);
      SetSlaveCaption(form, "xuyao", text);
      shownNeeded = needed;
    }
  }
  if (!running) {
    if (slot) slot->slot.Validate();
    return;
  }
  // Unsigned subtraction stays right when the clock wraps: a start at 0xFFFFFF00 and a reading of
  // 0x00000100 give 512.
  const uint32_t e = si::Now() - startTime;
  if (e < duration) {
    elapsed = e;
    return;
  }
  // The slot keeps the id of a pet that left the list during the countdown.
  const uint32_t petId = slot ? slot->slot.petId : 0;
  // The pet id takes bytes 0 to 3. Only binding adds the duration value in bytes 4 to 7, so the
  // other two kinds send 4 bytes instead of 8.
  uint8_t p[8] = {};
  PutU32(p, petId);
  if (kind_ == kBind) {
    PutU32(p + 4, static_cast<uint32_t>(Duration()));
    SendSlaveRequest(kKinds[kind_].request, p, 8);
  } else {
    SendSlaveRequest(kKinds[kind_].request, p, 4);
  }
  // Clears running, so the request goes out once and the controls work again.
  Stop();
}

void SlaveBindWindow::OnButton(ComponentEvent* e, void* user) {
  if (e->type != COMPONENT_EVENT_TYPE_CLICK || !e->component || !e->component->name) return;
  auto* w = static_cast<SlaveBindWindow*>(user);
  const char* n = e->component->name;
  if (!std::strcmp(n, "close")) w->Hide();
  if (!std::strcmp(n, "start")) w->Start();
  if (!std::strcmp(n, "esc")) w->Stop();
}
