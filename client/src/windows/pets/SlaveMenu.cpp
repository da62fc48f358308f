#include "client/src/windows/pets/SlaveMenu.h"

#include "client/src/core/ServiceCalls.h"

void SlaveTabs::ShowPage(int page) { RecordServiceCall("SlaveTabs::ShowPage %d", page); }
void SlaveMenu::RecallPet(int pet, int flag) { RecordServiceCall("SlaveMenu::RecallPet %d,%d", pet, flag); }
int SlaveMenu::shownPet = 0;
void SlaveMenu::SetPetHp(uint32_t petId, int32_t hp) { RecordServiceCall("SlaveMenu::SetPetHp %u,%d", petId, hp); }
void SlaveMenu::SetPetMp(uint32_t petId, int32_t mp) { RecordServiceCall("SlaveMenu::SetPetMp %u,%d", petId, mp); }
void SlaveMenu::SetPetExp(uint32_t petId, uint32_t exp) { RecordServiceCall("SlaveMenu::SetPetExp %u,%u", petId, exp); }
void SlaveMenu::SetHpText(int32_t hp, int32_t maxHp) { RecordServiceCall("SlaveMenu::SetHpText %d/%d", hp, maxHp); }
void SlaveMenu::SetMpText(int32_t mp, int32_t maxMp) { RecordServiceCall("SlaveMenu::SetMpText %d/%d", mp, maxMp); }
void SlaveMenu::ShowPet(const void*, int force) { RecordServiceCall("SlaveMenu::ShowPet %d", force); }
void SlaveMenu::DeployPet() { RecordServiceCall("SlaveMenu::DeployPet"); }

void CwguaMenu::TakeValue(uint32_t value) { RecordServiceCall("CwguaMenu::TakeValue %u", value); }
void CwguaMenu::RefreshList() { RecordServiceCall("CwguaMenu::RefreshList"); }
void CwguaMenu::RefreshSlots() { RecordServiceCall("CwguaMenu::RefreshSlots"); }
