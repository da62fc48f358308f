/*
 * Lets the player trade stones from the bag for time by typing a count. Create counts the stones
 * and opens the form, Step checks the typed text each frame and keeps it in range, and the start
 * button sends the count. Closing by button, server answer or destructor runs through Show(false),
 * which acts once per opening.
 */
#include "client/src/windows/forge/StoneMenu.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "client/src/net/protocol.h"
#include "client/src/player/Character.h"
#include "client/src/player/ItemList.h"
#include "client/src/player/bagMenu.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/forge/ForgeShape.h"
#include "client/src/windows/hud/HudCommon.h"

namespace {
constexpr uint8_t kStoneMain = 124;
}

StoneMenu* StoneMenu::Create() {
  auto* w = new StoneMenu();
  InterfaceManager* ui = InterfaceManager::Instance();
  w->form = ui ? ui->GetForm("stone") : nullptr;
  w->time = w->form ? w->form->GetComponent("time") : nullptr;
  w->chosen = 0;
  w->SetTime();
  if (w->form) {
    for (const char* n : {"start", "close"})
      if (Component* c = w->form->GetComponent(n)) c->SetEventCallback(OnButton, w);
  }
  ItemList* bagList = forge::PrimaryList();
  const int count = bagList ? bagList->CountByTemplate(kStone, true) : 0;
  // The request has one byte for the count, so 300 stones in the bag are treated as 255. Without
  // the limit the cast would wrap 300 to 44.
  w->inBag = static_cast<uint8_t>(count > 255 ? 255 : count);
  char text[16];
  std::snprintf(text, sizeof text, "%d", w->inBag);
  if (Component* c = w->form ? w->form->GetComponent("bagnum") : nullptr) c->SetCaption(text, 0);
  if (Component* c = w->form ? w->form->GetComponent("changenum") : nullptr) {
    if (ui) ui->SetFocus(nullptr);  // a focused field would keep its old text
    c->SetCaption("0", 0);
    if (ui) ui->SetFocus(c);
  }
  w->Show(true);
  return w;
}

// Closes first, which does nothing if the window was already closed, and then takes the callbacks
// off the form because they point to this object.
StoneMenu::~StoneMenu() {
  Show(false);
  if (form) ReleaseFormHooks(form, this);
}

void StoneMenu::SetTime() {
  char text[32];
  std::snprintf(text, sizeof text, "%d 分鐘", chosen * kMinutesPerStone);
  if (time) time->SetCaption(text, 0);
}

void StoneMenu::Show(bool open) {
  if (open) {
    shown = true;
    if (form) form->Open(false);
    return;
  }
  if (!shown) return;  // closed once: the server has heard it
  // Cleared before the rest so that a later Show(false) returns early: a close by button followed
  // by the destructor sends 124/3 only once.
  shown = false;
  if (form) form->Close(true);
  forge::Unlock();
  hud::Send(kStoneMain, 3, nullptr, 0);
}

// Works on the text itself, read as a number, so no key events are needed. With 12 stones in the
// bag a typed 20 becomes 12 and the time shows 96 minutes; a negative number becomes 0. Text that
// reads as the chosen count is left alone, so an emptied field at 0 is not filled in again.
void StoneMenu::Step() {
  Component* field = form ? form->GetComponent("changenum") : nullptr;
  if (!field || !shown) return;
  const int typed = std::atoi(field->caption ? field->caption : "");
  if (typed == chosen) return;
  const int count = typed > inBag ? inBag : typed < 0 ? 0 : typed;
  chosen = static_cast<uint8_t>(count);
  char text[16];
  std::snprintf(text, sizeof text, "%d", count);
  field->SetCaption(text, 0);
  if (InterfaceManager* ui = InterfaceManager::Instance()) ui->SetFocus(field);
  SetTime();
}

// The count is checked against the stones found in Create. The window stays open after sending,
// until the answer comes.
void StoneMenu::OnStartClick() {
  if (chosen == 0 || chosen > inBag) return;
  const uint8_t count = chosen;
  hud::Send(kStoneMain, 1, &count, 1);
}

bool StoneMenu::Take(const uint8_t* frame, size_t size) {
  if (size < kFrameHeaderSize || FrameMain(frame) != kStoneMain) return false;
  // An opening goes on to the holder, which ends this window and makes a
  // fresh one (the holder asks this window first).
  if (FrameSub(frame) == 0) return false;
  // Only result 0 closes the window; other results are consumed and leave it open. Destroy hides
  // the form and does not delete the object, so returning afterwards is fine.
  if (FrameSub(frame) == 2 && size > kFrameHeaderSize && frame[kFrameHeaderSize] == 0) Destroy();
  return true;
}

void StoneMenu::OnButton(ComponentEvent* e, void* user) {
  if (!e || e->type != COMPONENT_EVENT_TYPE_CLICK || !e->component || !e->component->name) return;
  auto* w = static_cast<StoneMenu*>(user);
  if (!std::strcmp(e->component->name, "start")) w->OnStartClick();
  else w->Destroy();
}
