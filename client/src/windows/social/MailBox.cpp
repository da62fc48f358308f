#include "client/src/windows/social/MailBox.h"

#include "client/src/core/ServiceCalls.h"

MailBox* MailBox::Instance() { return nullptr; }
void MailBox::Free() {}
bool MailBox::OnPacket(const uint8_t*, size_t) { return false; }

bool NoteList::rewardIdle = true;
NoteList* NoteList::Instance() { return nullptr; }
void NoteList::Destroy() {}
void NoteList::TakeNote(const uint8_t*, size_t size) { RecordServiceCall("NoteList::TakeNote %zu", size); }

bool SafeLock::OnPacket(uint8_t*, const uint8_t* frame, size_t) {
  RecordServiceCall("SafeLock::OnPacket %d/%d", frame[6], frame[7]);
  return false;
}
