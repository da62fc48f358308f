#include "client/src/windows/pets/SlaveMenu.h"

#include "client/src/core/ServiceCalls.h"

void SlaveTabs::ShowPage(int page) { RecordServiceCall("SlaveTabs::ShowPage %d", page); }
void SlaveMenu::RecallPet(int pet, int flag) { RecordServiceCall("SlaveMenu::RecallPet %d,%d", pet, flag); }
void SlaveMenu::DeployPet() { RecordServiceCall("SlaveMenu::DeployPet"); }

void CwguaMenu::TakeValue(uint32_t value) { RecordServiceCall("CwguaMenu::TakeValue %u", value); }
void CwguaMenu::RefreshList() { RecordServiceCall("CwguaMenu::RefreshList"); }
void CwguaMenu::RefreshSlots() { RecordServiceCall("CwguaMenu::RefreshSlots"); }
