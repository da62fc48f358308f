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

PetRow TeamPanel::NewPetRow(uint32_t petId, int) {
  PetRow row;
  row.petId = petId;
  return row;
}
bool TeamPanel::AddPetRow(const PetRow& row) {
  if (PetRows().size() >= 2) return false;
  PetRows().push_back(row);
  return true;
}
void TeamPanel::RemovePetRow(uint32_t petId) {
  auto& rows = PetRows();
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i].petId == petId) {
      rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
}
void TeamPanel::UpdatePetValue(uint32_t petId, int32_t hp) {
  for (PetRow& r : PetRows())
    if (r.petId == petId) r.hp = hp;
}
void TeamPanel::SetPetMp(uint32_t petId, int32_t mp) {
  for (PetRow& r : PetRows())
    if (r.petId == petId) r.mp = mp;
}
void TeamPanel::SetPetMaxHp(uint32_t petId, int32_t maxHp) {
  for (PetRow& r : PetRows())
    if (r.petId == petId) r.maxHp = maxHp;
}
void TeamPanel::SetPetMaxMp(uint32_t petId, int32_t maxMp) {
  for (PetRow& r : PetRows())
    if (r.petId == petId) r.maxMp = maxMp;
}
