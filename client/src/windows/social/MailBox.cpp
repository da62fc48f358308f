#include "client/src/windows/social/MailBox.h"

#include "client/src/core/ServiceCalls.h"

MailBox* MailBox::Instance() { return nullptr; }
void MailBox::Free() {}
bool MailBox::OnPacket(const uint8_t*, size_t) { return false; }
bool MailBox::IsItemAttached(uint32_t) { return false; }

bool NoteList::rewardIdle = true;
NoteList* NoteList::Instance() { return nullptr; }
void NoteList::Destroy() {}
void NoteList::TakeNote(const uint8_t*, size_t size) { RecordServiceCall("NoteList::TakeNote %zu", size); }
int NoteList::Count() const { return 0; }
const char* NoteList::Text(int) const { return ""; }

