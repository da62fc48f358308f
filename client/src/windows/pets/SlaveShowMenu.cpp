/*
 * Wraps a SlaveMenu built on the "cwshow" form and opens or closes that form for a given pet.
 * Create registers the first instance for ToggleFor, which does nothing until then. Show loads the
 * record into the inner menu before the form opens.
 */
#include "client/src/windows/pets/SlaveShowMenu.h"

#include "client/src/ui/interface.h"
#include "client/src/windows/pets/SlaveCommon.h"
#include "client/src/windows/pets/SlaveMenu.h"

namespace {
SlaveShowMenu* g_show = nullptr;
}

SlaveShowMenu* SlaveShowMenu::Instance() { return g_show; }
bool SlaveShowMenu::IsOpen() const { return form_ && form_->open; }
void SlaveShowMenu::ToggleFor(uint32_t petId) {
  SlaveShowMenu* w = g_show;
  if (!w) return;
  if (w->IsOpen())
    w->Hide();
  else
    w->Show(FindSlave(petId));
}

SlaveShowMenu* SlaveShowMenu::Create() {
  auto* w = new SlaveShowMenu();
  if (!g_show) g_show = w;
  w->inner_ = SlaveMenu::Create("cwshow", 0);
  w->form_ = FindSlaveForm("cwshow");
  return w;
}

void SlaveShowMenu::Destroy(SlaveShowMenu* w) {
  if (!w) return;
  SlaveMenu::Destroy(w->inner_);
  // Clears the shared pointer only when it refers to this instance, so destroying another one
  // leaves ToggleFor working.
  if (g_show == w) g_show = nullptr;
  delete w;
}

void SlaveShowMenu::Show(const SlaveRecord* record) {
  if (!inner_) return;
  inner_->CancelPoints();
  inner_->SetPet(record, 0);
  if (form_) form_->Open(false);
}

void SlaveShowMenu::Hide() {
  if (form_) form_->Close(true);
}
