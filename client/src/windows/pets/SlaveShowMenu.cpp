#include "client/src/windows/pets/SlaveShowMenu.h"

#include "client/src/ui/interface.h"
#include "client/src/windows/pets/SlaveCommon.h"
#include "client/src/windows/pets/SlaveMenu.h"

SlaveShowMenu* SlaveShowMenu::Create() {
  auto* w = new SlaveShowMenu();
  w->inner_ = SlaveMenu::Create("cwshow", 0);
  w->form_ = FindSlaveForm("cwshow");
  return w;
}

void SlaveShowMenu::Destroy(SlaveShowMenu* w) {
  if (!w) return;
  SlaveMenu::Destroy(w->inner_);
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
