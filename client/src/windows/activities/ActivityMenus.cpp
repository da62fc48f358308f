/*
 * Records bytes 6 and 7 of a frame and then returns false.
 */
#include "client/src/windows/activities/ActivityMenus.h"

#include "client/src/core/ServiceCalls.h"

bool BOSSshuaxinMenu::OnPacket(const uint8_t* frame, size_t) {
  RecordServiceCall("BOSSshuaxinMenu::OnPacket %d/%d", frame[6], frame[7]);
  return false;
}
