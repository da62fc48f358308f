#include "client/src/windows/social/ClientHome.h"

#include "client/src/core/ServiceCalls.h"

ClientHome* ClientHome::Create() { return new ClientHome(); }

bool ClientHome::OnPacket(const uint8_t* frame, size_t) {
  RecordServiceCall("ClientHome::OnPacket %d/%d", frame[6], frame[7]);
  return false;
}

void FamilyMenu::SetFamily(ClientHome* family) { RecordServiceCall("FamilyMenu::SetFamily %s", family ? "family" : "none"); }
void FamilyMenu::OpenNameInput(const char* prompt) { RecordServiceCall("FamilyMenu::OpenNameInput %s", prompt); }
void JoinfamilyMenu::Open() { RecordServiceCall("JoinfamilyMenu::Open"); }
void JoinfamilyMenu::TakeList(const uint8_t*, size_t size) { RecordServiceCall("JoinfamilyMenu::TakeList %zu", size); }
void FamilyJoinListMenu::TakeList(const uint8_t*, size_t size) {
  RecordServiceCall("FamilyJoinListMenu::TakeList %zu", size);
}
