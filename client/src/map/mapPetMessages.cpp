// The map's messages about pets (main 78) and the results of skill uses
// (main 77, subs 6..8).
#include "client/src/map/map.h"
#include "client/src/net/protocol.h"

bool Map::OnPetPacket(const uint8_t*, size_t) { return false; }
bool Map::OnSkillResultPacket(const uint8_t*, size_t) { return false; }
