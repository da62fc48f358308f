#include "client/src/windows/social/RelationList.h"

bool RelationList::OnPacket(const uint8_t*, size_t) { return false; }

bool RelationList::Find(int32_t id) const {
  for (int32_t each : ids_)
    if (each == id) return true;
  return false;
}

void RelationList::Add(int32_t id) {
  if (!Find(id)) ids_.push_back(id);
}
