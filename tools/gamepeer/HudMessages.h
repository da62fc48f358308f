// What the server says to the HUD and reads of it: the shortcut list and
// the shortcut changes, the relation request, the ride-together invitation.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/gamepeer/GamePeer.h"

namespace gamepeer {

// 64/21: the twenty shortcuts, {uint32 id, uint8 kind} each (0xFFFF empty).
struct Shortcut {
  uint32_t id = 0xFFFF;
  uint8_t kind = 0;  // 1 item by template, 2 skill, 3 item by serial
};
std::vector<uint8_t> ShortcutListBody(const std::vector<Shortcut>& slots);

// 64/34: one slot changed.
struct ShortcutSet {
  uint8_t index = 0, kind = 0;
  uint32_t id = 0;
};
bool ReadShortcutSet(const Frame& f, ShortcutSet* out);

// 64/36: a relation request: uint32 0, char name[20], byte kind.
struct RelationRequest {
  std::string name;
  bool closed = false;  // the name field holds its zero
  uint8_t kind = 0;
};
bool ReadRelationRequest(const Frame& f, RelationRequest* out);

// 64/120: a ride-together invitation {own id, target id}.
struct RideInvite {
  uint32_t ownId = 0, targetId = 0;
};
bool ReadRideInvite(const Frame& f, RideInvite* out);

}  // namespace gamepeer
