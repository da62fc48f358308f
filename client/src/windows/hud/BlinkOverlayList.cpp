#include "client/src/windows/hud/BlinkOverlayList.h"

#include "client/src/core/ServiceCalls.h"

void BlinkOverlayList::Add(int key, const char* sprite, int periodMs) {
  RecordServiceCall("BlinkOverlayList::Add %d %s %d", key, sprite ? sprite : "", periodMs);
}
void BlinkOverlayList::Remove(int key) { RecordServiceCall("BlinkOverlayList::Remove %d", key); }
