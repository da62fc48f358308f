/*
 * Builds the item-attribute and timed-state messages for the attribute window and recognises two
 * notices by their frame numbers. VipStateBody relies on StateAddBody for its layout and only
 * converts the time; SendAttributeExtras sends one message of each sort.
 */
#include "tools/gamepeer/ExitWindowMessages.h"

#include <cstdio>

#include "client/src/net/protocol.h"
#include "tools/gamepeer/CreatureMessages.h"

namespace gamepeer {

namespace {
constexpr size_t kAttributeRecord = 45;
constexpr uint32_t kTicksPerSecond = 25;  // state durations run in 40 ms ticks
constexpr uint32_t kWornSwordSerial = 9002;
constexpr uint8_t kWeaponPlace = 1;
}  // namespace

// Serial at 0 to 3, place at 4, and the record from 5, whose first byte is the glow. The other 44
// record bytes stay zero, 50 bytes in all.
std::vector<uint8_t> ItemAttributesBody(uint32_t serial, uint8_t place, uint8_t glow) {
  std::vector<uint8_t> b(5 + kAttributeRecord, 0);
  PutU32(b.data(), serial);
  b[4] = place;
  b[5] = glow;
  return b;
}

std::vector<uint8_t> VipStateBody(uint32_t heroId, uint16_t state, uint32_t seconds) {
  StateAdd s;
  s.stateId = state, s.objectId = heroId, s.kind = 1;
  // Widened before multiplying, as 32 bits would overflow beyond 171,798,691 seconds. The 90,060
  // seconds sent below become 2,251,500 ticks.
  s.duration = static_cast<int64_t>(seconds) * kTicksPerSecond;
  return StateAddBody(s);
}

bool IsLeaveNotice(const Frame& f) { return f.main == 64 && f.sub == 143; }

bool IsWindowClosedNotice(const Frame& f) {
  return f.main == 74 && f.sub == 1 && f.body.size() == 1 && f.body[0] == 0;
}

void SendAttributeExtras(GamePeer* peer, uint32_t heroId) {
  peer->Send(101, 0, VipStateBody(heroId, 8572, 86400 + 3600 + 60));
  peer->Send(73, 19, ItemAttributesBody(kWornSwordSerial, kWeaponPlace, 80));
  std::printf("a VIP state and the sword's glow sent\n");
}

bool DescribeExitRequest(const Frame& f) {
  if (!IsLeaveNotice(f)) return false;
  std::printf("leave notice\n");
  return true;
}

}  // namespace gamepeer
