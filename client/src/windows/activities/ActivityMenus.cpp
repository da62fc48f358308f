#include "client/src/windows/activities/ActivityMenus.h"

#include "client/src/core/ServiceCalls.h"
#include "client/src/ui/interface.h"
#include "platform/sys/clock.h"

bool BOSSshuaxinMenu::OnPacket(const uint8_t* frame, size_t) {
  RecordServiceCall("BOSSshuaxinMenu::OnPacket %d/%d", frame[6], frame[7]);
  return false;
}
uint8_t XinshoujiangliMenu::giftIndex = 0;
int32_t XinshoujiangliMenu::giftItem = 0, XinshoujiangliMenu::waitSeconds = 0;
uint32_t XinshoujiangliMenu::startTime = 0;
bool XinshoujiangliMenu::ready = true;

namespace {
void SetGift(uint8_t index, int32_t item, int32_t seconds) {
  XinshoujiangliMenu::giftIndex = index;
  XinshoujiangliMenu::giftItem = item;
  XinshoujiangliMenu::waitSeconds = seconds;
  XinshoujiangliMenu::startTime = plat::TimeGetTime();
  XinshoujiangliMenu::ready = false;
}
Form* FindForm(const char* name) {
  InterfaceManager* ui = InterfaceManager::Instance();
  return ui ? ui->GetForm(name) : nullptr;
}
}  // namespace

void XinshoujiangliMenu::Open(uint8_t index, int32_t item, int32_t seconds) {
  RecordServiceCall("XinshoujiangliMenu::Open %u,%d,%d", index, item, seconds);
  SetGift(index, item, seconds);
  // The countdown button takes the place of the reward countdown.
  if (Form* f = FindForm("xinshoujiangdb")) f->Open(false);
  if (Form* f = FindForm("takegoosTime"))
    if (f->open) f->Close(true);
}
void XinshoujiangliMenu::EnableButtons(bool enabled) {
  RecordServiceCall("XinshoujiangliMenu::EnableButtons %d", enabled ? 1 : 0);
  if (enabled) ready = true;
}
void XinshoujiangliMenu::Take(uint8_t index, int32_t item, int32_t seconds) {
  RecordServiceCall("XinshoujiangliMenu::Take %u,%d,%d", index, item, seconds);
  SetGift(index, item, seconds);
}
void XinshoujiangliMenu::ResetGift() {
  giftIndex = 0, giftItem = 0, waitSeconds = 0, startTime = 0;
  ready = true;
}
void SupportRequest::Prompt(const uint8_t*, size_t size) { RecordServiceCall("SupportRequest::Prompt %zu", size); }
void SupportRequest::Clear() { RecordServiceCall("SupportRequest::Clear"); }
void SupportRequest::SendRequest() { RecordServiceCall("SupportRequest::SendRequest"); }
void RankMenu::TakeValue(int32_t value) { RecordServiceCall("RankMenu::TakeValue %d", value); }
