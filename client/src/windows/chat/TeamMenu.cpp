#include "client/src/windows/chat/TeamMenu.h"

#include "client/src/core/ServiceCalls.h"

void TeamMenu::SetPetMode(int mode) { RecordServiceCall("TeamMenu::SetPetMode %d", mode); }
void TeamMenu::PetAttackTarget() { RecordServiceCall("TeamMenu::PetAttackTarget"); }
void TeamMenu::NextPet() { RecordServiceCall("TeamMenu::NextPet"); }
std::vector<TeamMember>& TeamMenu::Members() {
  static std::vector<TeamMember> members;
  return members;
}

TeamMember* TeamMenu::FindMember(uint32_t id) {
  for (TeamMember& m : Members())
    if (m.id == id) return &m;
  return nullptr;
}

std::vector<PetRow>& TeamPanel::PetRows() {
  static std::vector<PetRow> rows;
  return rows;
}

PetRow* TeamPanel::FindPetRow(uint32_t petId) {
  for (PetRow& r : PetRows())
    if (r.petId == petId) return &r;
  return nullptr;
}

bool TeamMenu::autoAnswer = false;
uint8_t TeamMenu::ghostFlag = 0;
int32_t TeamMenu::ghostCounter = 0;
void TeamMenu::RefreshSelf() { RecordServiceCall("TeamMenu::RefreshSelf"); }
void TeamMenu::SetOwnBars(int32_t hp, int32_t maxHp, int32_t mp, int32_t maxMp, int32_t level) {
  RecordServiceCall("TeamMenu::SetOwnBars %d,%d,%d,%d,%d", hp, maxHp, mp, maxMp, level);
}
bool TeamMenu::OnPacket(const uint8_t*, size_t) { return false; }
