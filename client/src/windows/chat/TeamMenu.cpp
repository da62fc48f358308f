#include "client/src/windows/chat/TeamMenu.h"

#include "client/src/core/ServiceCalls.h"

void TeamMenu::SetPetMode(int mode) { RecordServiceCall("TeamMenu::SetPetMode %d", mode); }
void TeamMenu::PetAttackTarget() { RecordServiceCall("TeamMenu::PetAttackTarget"); }
void TeamMenu::NextPet() { RecordServiceCall("TeamMenu::NextPet"); }
