#include "tools/gamepeer/HudMessages.h"

#include <cstring>

#include "client/src/net/protocol.h"
#include "tools/gamepeer/BodyWriter.h"

using gamepeer::body::U32;
using gamepeer::body::U8;

namespace gamepeer {

std::vector<uint8_t> ShortcutListBody(const std::vector<Shortcut>& slots) {
  std::vector<uint8_t> b;
  for (size_t i = 0; i < 20; ++i) {
    Shortcut s = i < slots.size() ? slots[i] : Shortcut{};
    U32(&b, s.id);
    U8(&b, s.kind);
  }
  return b;
}

bool ReadShortcutSet(const Frame& f, ShortcutSet* out) {
  if (f.main != 64 || f.sub != 34 || f.body.size() != 6) return false;
  out->index = f.body[0];
  out->kind = f.body[1];
  out->id = GetU32(f.body.data() + 2);
  return true;
}

bool ReadRelationRequest(const Frame& f, RelationRequest* out) {
  if (f.main != 64 || f.sub != 36 || f.body.size() != 25) return false;
  const auto* field = f.body.data() + 4;
  const void* zero = std::memchr(field, 0, 20);
  out->closed = zero != nullptr;
  out->name.assign(reinterpret_cast<const char*>(field),
                   zero ? static_cast<size_t>(static_cast<const uint8_t*>(zero) - field) : 20);
  out->kind = f.body[24];
  return true;
}

bool ReadRideInvite(const Frame& f, RideInvite* out) {
  if (f.main != 64 || f.sub != 120 || f.body.size() != 8) return false;
  out->ownId = GetU32(f.body.data());
  out->targetId = GetU32(f.body.data() + 4);
  return true;
}

}  // namespace gamepeer
