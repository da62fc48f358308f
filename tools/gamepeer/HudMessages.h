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

// The main bar's notices the server sends.
// 64/135: the newbie gift in hand {uint8 index, int32 item template, int32 seconds to wait}.
struct NewbieGift {
  uint8_t index = 0;
  int32_t item = 0, seconds = 0;
};
std::vector<uint8_t> NewbieGiftBody(const NewbieGift& g);
// 64/100: the reward countdown, milliseconds (the client counts 2 s of it gone).
std::vector<uint8_t> RewardCountdownBody(uint32_t milliseconds);
// 64/122: the online and offline seconds; a player of level 25 or more
// with 18000 offline seconds is offered the offline experience.
std::vector<uint8_t> OnlineSecondsBody(int32_t offlineSeconds, int32_t todaySeconds);
// World mode: the newbie gift (sample item 1080 in ten minutes), the reward
// countdown of an hour and a friend who added the hero.
void SendMainBarNotices(GamePeer* peer);

// The main bar's requests.
// 65/77: the making window of a category (1 gem, 2 material, 3 production, 4 treasure).
bool ReadMakeRequest(const Frame& f, uint8_t* category);
// 65/73 (the friend application) and 80/4 (end the making): header only.
bool IsBareRequest(const Frame& f, uint8_t main, uint8_t sub);

}  // namespace gamepeer
