// The timed and item windows' messages: the mount and fashion renewal (146),
// the country-war kill notice and support request (64/128, 64/129), the
// dream state's wake-up (101/4), the recall request (65/112, 65/113), the
// newbie gift (64/135, 64/136, 64/138; the claim 64/136 and discard 64/137),
// the offline-experience pills (73/95, 65/55) and the character-transfer
// query (148/4, 148/5, 148/6). RewardScene plays the demo of these windows.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/gamepeer/GamePeer.h"

namespace gamepeer {

// 146/2: renew the held item {uint32 serial, uint32 days, uint32 stones}
// (146/0 and 146/1 from the client: ForgeRequests.h).
struct RenewItem {
  uint32_t serial = 0, days = 0, stones = 0;
};
bool ReadRenewItem(const Frame& f, RenewItem* out);

// 64/128: a countryman was killed {map, x, y, killer's country, target,
// char victim[20], killer name (terminated)}.
struct KillNotice {
  int32_t mapId = 1, x = 0, y = 0, killerCountry = 0, target = 0;
  std::string victim, killer;
};
std::vector<uint8_t> KillNoticeBody(const KillNotice& k);
// 64/129: support the target {int32 target}, 4 bytes.
bool ReadSupportRequest(const Frame& f, int32_t* target);

// 101/4: end a state {uint16 state, uint32 player, uint8 kind}, 7 bytes.
struct StateCancel {
  uint16_t stateId = 0;
  uint32_t playerId = 0;
  uint8_t kind = 0;
};
bool ReadStateCancel(const Frame& f, StateCancel* out);

// 65/112: the recall request {uint32 serial, uint8 page, uint8 number}, 6 bytes.
struct RecallRequest {
  uint32_t serial = 0;
  uint8_t page = 0, number = 0;
};
bool ReadRecallRequest(const Frame& f, RecallRequest* out);

// 64/136 or 64/137 from the client: claim or discard {uint8 index, int32 item}, 5 bytes.
struct GiftAnswer {
  bool claim = false;
  uint8_t index = 0;
  int32_t item = 0;
};
bool ReadGiftAnswer(const Frame& f, GiftAnswer* out);

// 73/95: use offline pills {uint16 template, uint8 count}, 3 bytes.
struct PillUse {
  uint16_t templateId = 0;
  uint8_t count = 0;
};
bool ReadPillUse(const Frame& f, PillUse* out);
// 65/55 of the offline window: {u32 head, u32 template, u8 1, u32 count at 9,
// u32 0, the player id as text}, 18 + text length bytes.
struct PillPurchase {
  uint32_t head = 0, templateId = 0, count = 0;
  std::string playerText;
  bool laidOut = false;  // the byte at 8 is 1, the zero at 13 and the length agree
};
bool ReadPillPurchase(const Frame& f, PillPurchase* out);

// 148/5: the character id typed {int32}; 148/6 the answer {int32 result}.
bool ReadTransferId(const Frame& f, int32_t* id);
std::vector<uint8_t> TransferResultBody(int32_t result);

// The sample's renewal goods and pills.
constexpr uint32_t kTimeStone = 35198;
constexpr uint32_t kSupportToken = 35415;
constexpr uint32_t kFirstOfflinePill = 35241;
constexpr uint32_t kRenewMount = 35301, kRenewFashion = 35302, kPermanentMount = 35303;
// One pill of each kind stands for five hours offline.
constexpr uint32_t kSecondsPerPill = 5 * 3600;
// The gold ingots a pill of kind 1..4 costs; 0 for another template.
int32_t PillPrice(uint32_t templateId);
// The time stones a renewal by that many days costs; 0 for another duration.
uint32_t RenewalStones(uint32_t days);

// The demo: the chat word "演示 奖励" brings the newbie gift (ready after
// five seconds), the offline experience (ten hours offline) and the renewal
// window; the windows' requests are answered or reported. The requests that
// cost or bring something change the hero's book: a renewal takes its time
// stones, a claimed gift comes into the bag, used pills take the pills and
// their hours offline, bought pills take gold ingots, an answered call for
// support takes a token.
class RewardScene {
 public:
  bool Handle(GamePeer* peer, const Frame& f, uint32_t heroId);
  // Sends the gift's ready message when it is due (now: the server's milliseconds).
  void Tick(GamePeer* peer, uint32_t now);

 private:
  // Sends the next gift (or the end of the gifts) after a claim or discard.
  void NextGift(GamePeer* peer);

  uint32_t readyAt_ = 0;  // when the gift's ready message is due; 0 none
  uint8_t giftIndex_ = 0;
  int32_t giftItem_ = 0;  // the gift in hand; 0 none
  bool giftReady_ = false;
  uint32_t now_ = 0;
  uint32_t nextSerial_ = 7100;  // for what comes into the bag as a new stack
};

}  // namespace gamepeer
