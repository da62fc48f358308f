// The player family (main 65) as the server speaks it: named messages with
// named fields built into frame bodies, and the client's requests read back
// (65/2 details, 65/6 position report, 65/98 shared ride).
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tools/gamepeer/GamePeer.h"

namespace gamepeer {

using PlayerBody = std::vector<uint8_t>;

// 65/0: the player record.
struct PlayerRecord {
  uint32_t id = 0;
  uint16_t x = 0, y = 0;
  uint8_t direction = 4;
  uint8_t looks[8] = {};  // 1 weapon, 2 weapon class, 3 clothing, 4 mantel, 5 mount, 6 stall, 7 weapon effect
  uint8_t sex = 1, actionState = 0, nameColour = 0, honour = 0, rate = 25, attackRateClass = 0, camp = 0;
  uint16_t pkValue = 0;
  uint8_t fightMode = 0, ghost = 0;
  int16_t shape = -1;
  uint8_t relation = 2;
};
PlayerBody PlayerRecordBody(const PlayerRecord& r);

// 65/1: the player left the view.
PlayerBody PlayerLeaveBody(uint32_t id);
// 65/3: the details answer to 65/2.
struct PlayerDetails {
  uint32_t id = 0, hp = 100, mp = 100, maxHp = 100, maxMp = 100;
  uint16_t level = 1;
  uint32_t familyId = 0;
  uint8_t familyRank = 0, country = 1;
  int32_t cityIconFrame = -1;
  uint16_t titleId = 0;
  uint8_t pairShown = 0, ghost = 0;
  int32_t capitalIconFrame = -1;
  uint32_t badge = 0;
  std::string hall, name, titlePrefix, familyName;  // GBK
};
PlayerBody PlayerDetailsBody(const PlayerDetails& d);

// 65/5: a move toward a target.
struct PlayerMove {
  uint32_t id = 0;
  uint8_t actionState = 2;
  uint16_t x = 0, y = 0, targetX = 0, targetY = 0;
  uint8_t flag = 1;
};
PlayerBody PlayerMoveBody(const PlayerMove& m);
// 65/8: a position correction.
PlayerBody PlayerPositionBody(uint32_t id, uint16_t x, uint16_t y);
// 65/11: an action.
struct PlayerAction {
  uint32_t id = 0;
  uint8_t actionState = 0, direction = 0;
  uint16_t x = 0, y = 0;
  uint8_t flag = 0;
};
PlayerBody PlayerActionBody(const PlayerAction& a);
// 65/29: placed (forced 0) or pushed to a point.
PlayerBody PlayerPushBody(uint32_t id, int32_t x, int32_t y, uint8_t forced);
// 65/96: a double mount's host and its passengers; 65/97: a passenger and its host.
PlayerBody RideHostBody(uint32_t hostId, const std::vector<uint32_t>& passengers);
PlayerBody RidePassengerBody(uint32_t passengerId, uint32_t hostId);
// 65/71: a title (id 0 clears) with its extra text.
PlayerBody PlayerTitleBody(uint32_t id, uint16_t titleId, const std::string& extra);
// 65/<sub> with {uint32 id, uint8 value}: 51 name colour, 82 ghost, 83 fight mode.
PlayerBody PlayerByteBody(uint32_t id, uint8_t value);
// 65/106: a player's new figure, {uint32 id, 8 look bytes, uint8 sex} (1 male, 0 female).
struct PlayerLook {
  uint32_t id = 0;
  uint8_t looks[8] = {};
  uint8_t sex = 1;
};
PlayerBody PlayerLookBody(const PlayerLook& l);

// The client's requests: the player id of 65/2 and 65/98.
bool ReadDetailsRequest(const Frame& f, uint32_t* id);
bool ReadRideRequest(const Frame& f, uint32_t* id);
// 65/6: the local player's position report.
struct PositionReport {
  uint32_t id = 0;
  uint16_t x = 0, y = 0;
  int32_t token = 0;
};
bool ReadPositionReport(const Frame& f, PositionReport* out);

// The sample world's players: the hero, a mounted host with its passenger,
// and a walker; the details and rides the client asks about.
class PlayerWorld {
 public:
  explicit PlayerWorld(GamePeer* peer) : peer_(peer) {}
  // After the map change: the position token, then the players.
  void Enter(uint32_t heroId, const std::string& heroName, uint8_t heroSex);
  // A request of the player family answered; true when the frame was one.
  bool Handle(const Frame& f);
  // Another player comes into sight (65/0); his details name him.
  void Arrive(const PlayerRecord& r, const std::string& name);
  // Fills the hero's own details with what the world holds now (its level,
  // its HP after the fight), so they never contradict what was sent before.
  std::function<void(PlayerDetails&)> heroDetails;

 private:
  GamePeer* peer_;
  uint32_t heroId_ = 0;
  std::string heroName_;
  bool tokenResent_ = false;
  std::map<uint32_t, std::string> names_;  // of the players that arrived
};

}  // namespace gamepeer
