/*
 * Turns the named player messages of main 65 into frame bodies, reads three client requests back
 * and runs the sample world's players. Enter announces the hero and the sample players, then
 * Handle answers what the client asks about them, while Arrive adds further players whose names
 * are kept in names_. The hero's id and name stored by Enter decide how Handle answers, so Enter
 * has to come first. The flag tokenResent_ links the two: Enter clears it, and the hero's first
 * ride request sets it when the second position token goes out.
 */
#include "tools/gamepeer/PlayerMessages.h"
#include "tools/gamepeer/TradeMessages.h"

#include <cstdio>
#include <cstring>

#include "client/src/net/protocol.h"
#include "tools/gamepeer/BodyWriter.h"

namespace gamepeer {
namespace {
using body::U8;
using body::U16;
using body::U32;

// Texts written this way have no length before them, so a reader finds the end by the zero byte
// and a zero inside the text would cut it short.
void PlayerText(PlayerBody* b, const std::string& s) {
  b->insert(b->end(), s.begin(), s.end());
  b->push_back(0);
}

// The sample players (GBK names: the file is compiled as UTF-8, so the
// names are written as GBK bytes).
constexpr uint32_t kHost = 1001, kPlayerWalker = 1002, kPassenger = 1003;
const char kHostName[] = "\xC1\xF5\xC8\xF4";     // 柳若
const char kWalkerName[] = "\xC0\xEE\xB7\xC9";   // 李飞
const char kPassengerName[] = "\xD5\xC5\xC7\xE0"; // 张青
const char kFamily[] = "\xC7\xE0\xD4\xC6";        // 青云
const char kHall[] = "\xB7\xE7\xC0\xD7";          // 风雷

}  // namespace

// The body is 34 bytes with the fields packed in writing order, so the literal zero bytes hold
// their places and must stay. The default shape of -1 goes out as 0xFFFF.
PlayerBody PlayerRecordBody(const PlayerRecord& r) {
  PlayerBody b;
  U32(&b, r.id);
  U16(&b, r.x);
  U16(&b, r.y);
  U8(&b, r.direction);
  b.insert(b.end(), r.looks, r.looks + 8);
  U8(&b, r.sex);
  U8(&b, r.actionState);
  U8(&b, r.nameColour);
  U8(&b, 0);
  U8(&b, r.honour);
  U8(&b, 0);
  U8(&b, r.rate);
  U8(&b, r.attackRateClass);
  U8(&b, 0);
  U8(&b, r.camp);
  U16(&b, r.pkValue);
  U8(&b, r.fightMode);
  U8(&b, r.ghost);
  U16(&b, static_cast<uint16_t>(r.shape));
  U8(&b, r.relation);
  return b;
}

// The fixed part is 64 bytes, the last 20 of them the hall name. The three texts after it vary in
// length, so the place of each depends on the ones before and their order matters.
PlayerBody PlayerDetailsBody(const PlayerDetails& d) {
  PlayerBody b;
  U32(&b, d.id);
  U32(&b, d.hp);
  U32(&b, d.mp);
  U32(&b, d.maxHp);
  U32(&b, d.maxMp);
  U16(&b, d.level);
  U32(&b, d.familyId);
  U8(&b, d.familyRank);
  U8(&b, d.country);
  U32(&b, static_cast<uint32_t>(d.cityIconFrame));
  U16(&b, d.titleId);
  U8(&b, d.pairShown);
  U8(&b, d.ghost);
  U32(&b, static_cast<uint32_t>(d.capitalIconFrame));
  U32(&b, d.badge);
  size_t at = b.size();
  b.resize(at + 20, 0);
  // At most 19 bytes are copied into the zeroed 20-byte field, which leaves a closing zero; a
  // 25-byte name loses its last 6.
  std::memcpy(b.data() + at, d.hall.data(), d.hall.size() < 19 ? d.hall.size() : 19);
  PlayerText(&b, d.name);
  PlayerText(&b, d.titlePrefix);
  PlayerText(&b, d.familyName);
  return b;
}

PlayerBody PlayerMoveBody(const PlayerMove& m) {
  PlayerBody b;
  U32(&b, m.id);
  U8(&b, m.actionState);
  U16(&b, m.x);
  U16(&b, m.y);
  U16(&b, m.targetX);
  U16(&b, m.targetY);
  U8(&b, m.flag);
  return b;
}

PlayerBody PlayerLeaveBody(uint32_t id) {
  PlayerBody b;
  U32(&b, id);
  return b;
}

PlayerBody PlayerPositionBody(uint32_t id, uint16_t x, uint16_t y) {
  PlayerBody b;
  U32(&b, id);
  U16(&b, x);
  U16(&b, y);
  return b;
}

PlayerBody PlayerActionBody(const PlayerAction& a) {
  PlayerBody b;
  U32(&b, a.id);
  U8(&b, a.actionState);
  U8(&b, a.direction);
  U16(&b, a.x);
  U16(&b, a.y);
  U8(&b, a.flag);
  return b;
}

// Coordinates take 32 bits here, unlike the 16 bits of the move and position bodies, and negative
// ones are sent as two's complement.
PlayerBody PlayerPushBody(uint32_t id, int32_t x, int32_t y, uint8_t forced) {
  PlayerBody b;
  U32(&b, id);
  U32(&b, static_cast<uint32_t>(x));
  U32(&b, static_cast<uint32_t>(y));
  U8(&b, forced);
  return b;
}

// The passenger count is a single byte, so the list must not hold more than 255 ids.
PlayerBody RideHostBody(uint32_t hostId, const std::vector<uint32_t>& passengers) {
  PlayerBody b;
  U32(&b, hostId);
  U8(&b, static_cast<uint8_t>(passengers.size()));
  for (uint32_t id : passengers) U32(&b, id);
  return b;
}

PlayerBody RidePassengerBody(uint32_t passengerId, uint32_t hostId) {
  PlayerBody b;
  U32(&b, passengerId);
  U32(&b, hostId);
  return b;
}

PlayerBody PlayerTitleBody(uint32_t id, uint16_t titleId, const std::string& extra) {
  PlayerBody b;
  U32(&b, id);
  U16(&b, titleId);
  PlayerText(&b, extra);
  return b;
}

PlayerBody PlayerByteBody(uint32_t id, uint8_t value) {
  PlayerBody b;
  U32(&b, id);
  U8(&b, value);
  return b;
}

PlayerBody PlayerLookBody(const PlayerLook& l) {
  PlayerBody b;
  U32(&b, l.id);
  // looks is an array inside the struct, so sizeof gives its 8 bytes and the body comes to 4 + 8 +
  // 1 = 13.
  b.insert(b.end(), l.looks, l.looks + sizeof l.looks);
  U8(&b, l.sex);
  return b;
}

// The body must be exactly the 4-byte id; a longer one is refused too, and id is left untouched on
// failure.
bool ReadDetailsRequest(const Frame& f, uint32_t* id) {
  if (f.main != 65 || f.sub != 2 || f.body.size() != 4) return false;
  *id = GetU32(f.body.data());
  return true;
}

bool ReadRideRequest(const Frame& f, uint32_t* id) {
  if (f.main != 65 || f.sub != 98 || f.body.size() != 4) return false;
  *id = GetU32(f.body.data());
  return true;
}

// The exact size of 12 is id 4, x 2, y 2 and token 4. PetScene uses the same reader to learn where
// the hero stands.
bool ReadPositionReport(const Frame& f, PositionReport* out) {
  if (f.main != 65 || f.sub != 6 || f.body.size() != 12) return false;
  out->id = GetU32(f.body.data());
  out->x = GetU16(f.body.data() + 4);
  out->y = GetU16(f.body.data() + 6);
  out->token = static_cast<int32_t>(GetU32(f.body.data() + 8));
  return true;
}

// The token goes out before the first player record. Host and passenger are placed on the same
// point, but their link is not sent here: it follows from Handle when the client asks about the
// ride.
void PlayerWorld::Enter(uint32_t heroId, const std::string& heroName, uint8_t heroSex) {
  heroId_ = heroId;
  heroName_ = heroName;
  // Clearing the flag lets the second token go out once more after a new entry.
  tokenResent_ = false;
  PlayerBody token;
  U32(&token, 5001);
  peer_->Send(64, 109, token);
  PlayerRecord hero;
  // The same point as PetScene's starting heroX_ and heroY_, so a pet summoned before any position
  // report still appears beside the hero.
  hero.id = heroId, hero.x = 1200, hero.y = 900, hero.sex = heroSex, hero.direction = 4;
  hero.looks[1] = 1, hero.looks[4] = 1;
  peer_->Send(65, 0, PlayerRecordBody(hero));
  PlayerRecord host;
  host.id = kHost, host.x = 1420, host.y = 860, host.sex = 0, host.direction = 2;
  host.looks[5] = 1;  // the double mount
  peer_->Send(65, 0, PlayerRecordBody(host));
  PlayerRecord passenger;
  passenger.id = kPassenger, passenger.x = 1420, passenger.y = 860, passenger.sex = 1;
  passenger.looks[3] = 2;
  peer_->Send(65, 0, PlayerRecordBody(passenger));
  PlayerRecord walker;
  walker.id = kPlayerWalker, walker.x = 1300, walker.y = 820, walker.sex = 1, walker.direction = 4;
  walker.looks[1] = 1;
  peer_->Send(65, 0, PlayerRecordBody(walker));
  PlayerMove walk;
  walk.id = kPlayerWalker, walk.x = 1300, walk.y = 820, walk.targetX = 1440, walk.targetY = 1020;  // in sight, left of the HUD's button column
  // The move starts at the point just given in the walker's record and refers to him by id, so the
  // record has to go first.
  peer_->Send(65, 5, PlayerMoveBody(walk));
  std::printf("players sent: hero %u, host %u with passenger %u, walker %u to (%u, %u)\n", heroId, kHost, kPassenger,
              kPlayerWalker, walk.targetX, walk.targetY);
}

// The name is stored before the record is sent, so it is ready when the client asks for the
// details. A second arrival with the same id replaces the name.
void PlayerWorld::Arrive(const PlayerRecord& r, const std::string& name) {
  names_[r.id] = name;
  peer_->Send(65, 0, PlayerRecordBody(r));
}

// The first matching reader claims the frame. The hero and the fixed sample players are checked
// before names_, so an arrived player with one of their ids does not get his stored name.
bool PlayerWorld::Handle(const Frame& f) {
  uint32_t id = 0;
  PositionReport report;
  if (ReadDetailsRequest(f, &id)) {
    PlayerDetails d;
    d.id = id;
    d.level = 30;
    if (id == heroId_) {
      d.name = heroName_;
      d.familyName = kFamily, d.familyRank = 0, d.hall = kHall, d.familyId = 7;
      d.titleId = 51000;
      // Runs last so that it can override the defaults above, such as level 30. The check is
      // needed because calling an empty std::function throws.
      if (heroDetails) heroDetails(d);
    } else if (id == kHost) {
      d.name = kHostName, d.titleId = 51001, d.titlePrefix = "\xC9\xF1";  // 神
      d.familyName = kFamily, d.familyRank = 3, d.familyId = 7;
    } else if (id == kPlayerWalker) {
      d.name = kWalkerName, d.titleId = 51000;
      d.familyName = kFamily, d.familyRank = 2, d.hall = kHall, d.familyId = 7;
    } else if (id == kPassenger) {
      d.name = kPassengerName;
    } else if (id == kStallKeeperId) {
      d.name = kStallKeeperName;
    } else if (auto known = names_.find(id); known != names_.end()) {
      d.name = known->second;
    }
    // An id that matches nobody is still answered, with an empty name and the default values.
    peer_->Send(65, 3, PlayerDetailsBody(d));
    std::printf("details asked for %u\n", id);
  } else if (ReadRideRequest(f, &id)) {
    if (id == kHost) peer_->Send(65, 96, RideHostBody(kHost, {kPassenger}));
    if (id == kPassenger) peer_->Send(65, 97, RidePassengerBody(kPassenger, kHost));
    // A player who is neither host nor passenger gets sub 95 with a zero position in place of a
    // ride link.
    if (id != kHost && id != kPassenger) peer_->Send(65, 95, PlayerPositionBody(id, 0, 0));
    std::printf("ride asked for %u\n", id);
    // Once the hero stands on the map, a new position token: the hero
    // reports its position under the one before.
    if (id == heroId_ && !tokenResent_) {
      tokenResent_ = true;
      PlayerBody token;
      U32(&token, 5002);
      peer_->Send(64, 109, token);
    }
  } else if (ReadPositionReport(f, &report)) {
    // A report changes nothing in this class; it is logged and claimed.
    std::printf("position report %u (%u, %u) token %d\n", report.id, report.x, report.y, report.token);
  } else {
    return false;
  }
  return true;
}

}  // namespace gamepeer
