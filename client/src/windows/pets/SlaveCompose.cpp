/*
 * Lets the player trade two carried pets for a new one and holds both records until the request
 * goes out. Update moves a pet picked in the attached list into a slot through PickIndex, and
 * Evaluate then prices the pair and writes the verdict that DrawVerdict shows. ClickStart only
 * arms a timer; a later Update sends 78/35 and frees the records. A record has one owner at a
 * time, either the character's pet list or a slot, so code that empties a slot must append the
 * record to the list or free it.
 */
#include "client/src/windows/pets/SlaveCompose.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "client/src/core/PtrArray.h"
#include "client/src/data/MonBase.h"
#include "client/src/net/protocol.h"
#include "client/src/player/Character.h"
#include "client/src/player/bagMenu.h"
#include "client/src/render/PixelOps.h"
#include "client/src/render/sprCache.h"
#include "client/src/ui/ScrollBar.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/pets/SlaveCommon.h"
#include "client/src/windows/pets/SlaveImprove.h"
#include "client/src/windows/pets/SlaveMenu.h"
#include "client/src/windows/pets/SlaveRecord.h"

namespace {
namespace si = slaveimprove;
SlaveCompose* g_compose = nullptr;
SpriteHandle g_slotIcons;

// Maps up1 to 0 and up2 to 1. The digit check keeps out upmsg, which shares the prefix on the same
// form, and the end check keeps out a name such as up12.
int ComposeSlotOf(const Component* c) {
  if (!c || !c->name || std::strncmp(c->name, "up", 2) != 0) return -1;
  const char* d = c->name + 2;
  return (d[0] == '1' || d[0] == '2') && !d[1] ? d[0] - '1' : -1;
}
void Refresh(SlaveMenu* list) {
  (void)list;  // the list draws the pet list as it is each frame
}
}  // namespace

SlaveCompose* SlaveCompose::Create() {
  auto* w = new SlaveCompose();
  w->list = SlaveMenu::Create("cwchange", 0);
  w->form = FindSlaveForm("cwchange");
  if (Form* f = w->form) {
    for (const char* n : {"start", "esc", "close"})
      if (Component* c = f->GetComponent(n)) c->SetEventCallback(OnButton, w);
    if (Component* c = f->GetComponent("upmsg")) c->SetDrawCallback(DrawVerdict, w);
    for (const char* n : {"up1", "up2"})
      if (Component* c = f->GetComponent(n)) {
        c->SetEventCallback(OnSlot, w);
        c->SetDrawCallback(DrawSlot, w);
        c->SetCaption("", -1);
      }
    const uint16_t yellow = g_pixelOps ? g_pixelOps->MakeColor(255, 255, 0) : 0xFFE0;
    if ((w->bar = CreateProgressBar(f, "barlog", yellow, false))) {
      w->bar->text = 0;
      // The bar is handed the addresses of two members, so Destroy frees it before the window
      // itself is deleted.
      w->bar->Bind(&w->duration, &w->elapsed);
      w->bar->SetVisible(false);
    }
    ShowSlaveComponent(f, "timebar", false);
  }
  // Minus one means that no pet is picked; Update acts on values from 0 up.
  if (w->list) w->list->picked = -1;
  if (!g_compose) g_compose = w;
  return w;
}

void SlaveCompose::Destroy(SlaveCompose* w) {
  if (!w) return;
  // Pets still in the slots belong to the player: they go back to the list.
  w->ReturnPets();
  if (w->form) {
    if (w->form->open) w->form->Close(false);
    ReleaseFormHooks(w->form, w);
  }
  if (w->bar) w->bar->Free();
  SlaveMenu::Destroy(w->list);
  if (g_compose == w) g_compose = nullptr;
  delete w;
}

SlaveCompose* SlaveCompose::Instance() { return g_compose; }
bool SlaveCompose::IsOpen() const { return form && form->open; }
void SlaveCompose::Show() {
  if (form) form->Open(false);
  Evaluate();
}
// Closes the form alone; the esc and close buttons also return the pets and send 78/38.
void SlaveCompose::Hide() {
  if (form) form->Close(false);
}
void SlaveCompose::Toggle() {
  if (g_compose) g_compose->IsOpen() ? g_compose->Hide() : g_compose->Show();
}

// Appends the pet to the character's list, creating the list if there is none. Without a character
// nothing is left to own the record, so it is freed. Clearing the slot keeps the record from being
// returned or freed twice.
void SlaveCompose::ReturnSlot(int i) {
  if (!slots[i]) return;
  if (g_character) {
    if (!g_character->pets) g_character->pets = PtrArray::Create();
    PtrArray::Add(g_character->pets, slots[i]);
  } else {
    std::free(slots[i]);
  }
  slots[i] = nullptr;
}

// An id of 0 matches nothing, not even a record whose own id is 0.
SlaveRecord* SlaveCompose::Holding(uint32_t petId) const {
  for (SlaveRecord* r : slots)
    if (r && petId != 0 && r->Id() == petId) return r;
  return nullptr;
}

void SlaveCompose::ReturnPets() {
  ReturnSlot(0);
  ReturnSlot(1);
  Refresh(list);
}

// Checks the pair in the slots and leaves the reason or the price in verdict. True means that the
// pair can be composed and the money covers the cost.
bool SlaveCompose::Evaluate() {
  verdict.clear();
  SlaveRecord* a = slots[0];
  SlaveRecord* b = slots[1];
  if (!a || !b) return verdict = "请放入需要合成的宠物。", false;
  char text[96];
  uint32_t cost = 0;
  // Two pets of one appearance must both be above level 1. Levels 10 and 20 cost 10 * 20 * 100 =
  // 20000.
  if (a->appearance == b->appearance && a->Level() > 1 && b->Level() > 1) {
    cost = static_cast<uint32_t>(a->Level()) * b->Level() * 100u;
    std::snprintf(text, sizeof text, "将合成该形象1级的宠物\n花费金钱%u", cost);
  } else if (a->appearance != b->appearance && a->Level() == 1 && b->Level() == 1) {
    const MonTemplate* ta = si::MonsterOf(a);
    const MonTemplate* tb = si::MonsterOf(b);
    // Without both monster templates the cost is unknown: not composable.
    if (!ta || !tb) return verdict = "无法合成", false;
    // Different appearances, both at level 1, are priced by their template levels instead: 30 and
    // 40 cost 30 * 40 * 20 = 24000.
    cost = static_cast<uint32_t>(ta->level) * static_cast<uint32_t>(tb->level) * 20u;
    std::snprintf(text, sizeof text, "将合成随机形象1级的宠物\n花费金钱%u", cost);
  } else {
    return verdict = "无法合成", false;
  }
  verdict = text;
  // The shortage is appended, so the player still sees the price.
  if (si::Money() < cost) return verdict += "\n金钱不足", false;
  return true;
}

void SlaveCompose::PickIndex(int index) {
  if (index < 0 || index >= SlaveCount() || !g_character) return;
  // Picks alternate: the first goes to slot 0, the next to 1, the third to 0 again. If slot 0 was
  // filled last but has been emptied since, it is filled again.
  const int target = lastFilled == 0 && slots[0] ? 1 : 0;
  ReturnSlot(target);
  // The returned pet went to the end: the picked index still names the same pet.
  auto* r = static_cast<SlaveRecord*>(PtrArray::RemoveAt(g_character->pets, index));
  slots[target] = r;
  lastFilled = target;
  Refresh(list);
  Evaluate();
}

void SlaveCompose::ClickSlot(int i) {
  if (running || i < 0 || i > 1) return;
  const uint32_t now = si::Now();
  // The first click only opens a window of 500 clock units; a second click inside it empties the
  // slot. The signed difference keeps the comparison right when the 32-bit clock wraps.
  if (slotDeadline == 0 || static_cast<int32_t>(now - slotDeadline) >= 0) {
    slotDeadline = now + 500;
    return;
  }
  ReturnSlot(i);
  Refresh(list);
  Evaluate();
}

void SlaveCompose::ClickStart() {
  if (running || !Evaluate()) return;
  startTime = si::Now();
  elapsed = 0;
  running = true;
  if (bar) bar->SetVisible(true);
  ShowSlaveComponent(form, "timebar", true);
}

void SlaveCompose::StopRunning() {
  running = false;
  elapsed = 0;
  if (bar) bar->SetVisible(false);
  ShowSlaveComponent(form, "timebar", false);
}

void SlaveCompose::ClickEsc() {
  // While the timer runs, esc only cancels it: the window stays open and both pets keep their
  // slots.
  if (running) return StopRunning();
  Hide();
  ReturnPets();
  si::SendBare(78, 38);
}

void SlaveCompose::ClickClose() {
  Hide();
  si::SendBare(78, 38);
  ReturnPets();
}

void SlaveCompose::Update(int, int) {
  if (!form) return;
  if (list) list->RefreshLock();
  if (running) {
    elapsed = si::Now() - startTime;
    // A nonzero elapsed time means that the clock has moved since ClickStart, so the request
    // leaves on a later update and not in the click itself.
    if (elapsed != 0 && slots[0] && slots[1]) {
      // The ids must be copied into the payload before the records are freed below.
      uint8_t p[8];
      PutU32(p, slots[0]->Id());
      PutU32(p + 4, slots[1]->Id());
      SendSlaveRequest(35, p, sizeof p);
      StopRunning();
      // The server owns the outcome now: the records are not returned.
      std::free(slots[0]);
      std::free(slots[1]);
      slots[0] = slots[1] = nullptr;
      Evaluate();
    }
  }
  if (list && list->picked >= 0) {
    const int index = list->picked;
    // Cleared before use, so that one pick is handled once.
    list->picked = -1;
    PickIndex(index);
  }
}

// Only recognises 78/37; no state of the window changes here.
bool SlaveCompose::OnPacket(const uint8_t* frame) {
  return frame && FrameMain(frame) == 78 && FrameSub(frame) == 37;
}

void SlaveCompose::OnButton(ComponentEvent* e, void* user) {
  if (e->type != COMPONENT_EVENT_TYPE_CLICK || !e->component || !e->component->name) return;
  auto* w = static_cast<SlaveCompose*>(user);
  const char* n = e->component->name;
  if (!std::strcmp(n, "start")) w->ClickStart();
  if (!std::strcmp(n, "esc")) w->ClickEsc();
  if (!std::strcmp(n, "close")) w->ClickClose();
}

void SlaveCompose::OnSlot(ComponentEvent* e, void* user) {
  if (e->type == COMPONENT_EVENT_TYPE_CLICK) static_cast<SlaveCompose*>(user)->ClickSlot(ComposeSlotOf(e->component));
}

void SlaveCompose::DrawSlot(Component* c, int formX, int formY, int alpha, void* user) {
  const int i = ComposeSlotOf(c);
  const SlaveRecord* r = i >= 0 ? static_cast<SlaveCompose*>(user)->slots[i] : nullptr;
  // The appearance number doubles as the frame index, and the icon sits 7 pixels inside the
  // component.
  if (r) DrawSlaveFrame(g_slotIcons, "BT_HUMAN_B_MON.spr", static_cast<int>(r->appearance), formX + c->x + 7, formY + c->y + 7, alpha);
}

void SlaveCompose::DrawVerdict(Component* c, int formX, int formY, int, void* user) {
  si::DrawNote(c, formX, formY, static_cast<SlaveCompose*>(user)->verdict, false, true);
}
