#include "client/src/windows/activities/ActivityMenus.h"

#include "client/src/core/ServiceCalls.h"

bool BOSSshuaxinMenu::OnPacket(const uint8_t* frame, size_t) {
  RecordServiceCall("BOSSshuaxinMenu::OnPacket %d/%d", frame[6], frame[7]);
  return false;
}
void WarphMenu::SetScore(int score) { RecordServiceCall("WarphMenu::SetScore %d", score); }
void XinshoujiangliMenu::Open(uint8_t a, int32_t b, int32_t c) {
  RecordServiceCall("XinshoujiangliMenu::Open %u,%d,%d", a, b, c);
}
void XinshoujiangliMenu::EnableButtons(bool enabled) {
  RecordServiceCall("XinshoujiangliMenu::EnableButtons %d", enabled ? 1 : 0);
}
void XinshoujiangliMenu::Take(uint8_t a, int32_t b, int32_t c) {
  RecordServiceCall("XinshoujiangliMenu::Take %u,%d,%d", a, b, c);
}
void SupportRequest::Prompt(const uint8_t*, size_t size) { RecordServiceCall("SupportRequest::Prompt %zu", size); }
void SupportRequest::Clear() { RecordServiceCall("SupportRequest::Clear"); }
void SupportRequest::SendRequest() { RecordServiceCall("SupportRequest::SendRequest"); }
void RankMenu::TakeValue(int32_t value) { RecordServiceCall("RankMenu::TakeValue %d", value); }
