/*
 * Converts between HUD message bodies and plain structs: the Body functions lay the fields out in
 * wire order, and the Read functions check a frame's main, sub and exact body size before touching
 * its bytes. A reader that returns false leaves its output as it was, so a caller can try several
 * readers on one frame. SendMainBarNotices sends fixed samples through the peer.
 */
#include "tools/gamepeer/HudMessages.h"

#include <cstdio>
#include <cstring>

#include "client/src/net/protocol.h"
#include "tools/gamepeer/BodyWriter.h"

using gamepeer::body::U32;
using gamepeer::body::U8;

namespace gamepeer {

std::vector<uint8_t> ShortcutListBody(const std::vector<Shortcut>& slots) {
  std::vector<uint8_t> b;
  // The list goes out with twenty entries whatever the input: missing slots take the defaults (id
  // 0xFFFF, kind 0) and entries past the twentieth are dropped.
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
  // A name filling all 20 bytes has no zero, so its length falls back to 20 and closed is false.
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

std::vector<uint8_t> NewbieGiftBody(const NewbieGift& g) {
  std::vector<uint8_t> b;
  U8(&b, g.index);
  body::I32(&b, g.item);
  body::I32(&b, g.seconds);
  return b;
}

std::vector<uint8_t> RewardCountdownBody(uint32_t milliseconds) {
  std::vector<uint8_t> b;
  U32(&b, milliseconds);
  return b;
}

std::vector<uint8_t> OnlineSecondsBody(int32_t offlineSeconds, int32_t todaySeconds) {
  std::vector<uint8_t> b;
  body::I32(&b, offlineSeconds);
  body::I32(&b, todaySeconds);
  return b;
}

void SendMainBarNotices(GamePeer* peer) {
  peer->Send(64, 135, NewbieGiftBody({1, 1080, 600}));
  peer->Send(64, 100, RewardCountdownBody(3600000));
  std::vector<uint8_t> added(4, 0);
  const char name[20] = "Ann";
  // sizeof name takes in the zeros after Ann, so the body is 4 + 20 = 24 bytes.
  added.insert(added.end(), name, name + sizeof name);
  peer->Send(64, 117, added);
  std::printf("newbie gift, reward countdown and friend notice sent\n");
}

bool ReadMakeRequest(const Frame& f, uint8_t* category) {
  if (f.main != 65 || f.sub != 77 || f.body.size() != 1) return false;
  *category = f.body[0];
  return true;
}

bool IsBareRequest(const Frame& f, uint8_t main, uint8_t sub) {
  return f.main == main && f.sub == sub && f.body.empty();
}

}  // namespace gamepeer
