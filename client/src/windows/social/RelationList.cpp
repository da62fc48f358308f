#include "client/src/windows/social/RelationList.h"

bool RelationList::OnPacket(const uint8_t*, size_t) { return false; }
