// The crafting window's messages (main 80) and the auction's (main 129, and
// the sale request 73/79) as the server speaks them, with the client's
// requests read back. CraftAuctionScene opens each window in the world-mode
// peer when the hero asks ("演示 合成", "演示 拍卖", or the "演示" NPC's
// options) and answers its requests.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/gamepeer/GamePeer.h"
#include "tools/gamepeer/ItemMessages.h"

namespace gamepeer {

// 80/0: u16 base recipe group, u16 life-skill id.
std::vector<uint8_t> MakeOpenBody(uint16_t baseGroup, uint16_t lifeSkill);
// 80/1: u16 product, u8 result (0 success, 255 failure, else the count of
// missing materials), then the missing materials' u16 ids.
std::vector<uint8_t> MakeResultBody(uint16_t product, uint8_t result, const std::vector<uint16_t>& missing = {});
// 80/2 from the client (5 bytes): u16 group, u16 product, u8 uses-bound.
struct MakeRequest {
  uint16_t group = 0, product = 0;
  uint8_t usesBound = 0;
};
bool ReadMakeRequest(const Frame& f, MakeRequest* out);

// 73/79 from the client (13 bytes): u32 serial or ingot amount, u8 kind,
// then the start and buy-out prices, unaligned.
struct AuctionSale {
  uint32_t serial = 0;
  uint8_t kind = 0;
  int32_t start = 0, buyout = 0;
};
bool ReadAuctionSale(const Frame& f, AuctionSale* out);
// 129/3 from the client (12 bytes): u32 owner, u32 serial, i32 price.
struct AuctionBid {
  uint32_t owner = 0, serial = 0;
  int32_t price = 0;
};
bool ReadAuctionBid(const Frame& f, AuctionBid* out);
// 129/0 from the client: the shown auction's id.
bool ReadAuctionAsk(const Frame& f, uint32_t* id);

// 129/4: the auction to show, its item as the 43-byte wire record at 77
// and the presence bytes at 120 (with an attribute block when `attributes`).
struct AuctionShown {
  int32_t bid = 0, remainingMs = 0, buyout = 0, start = 0;
  std::string bidder, owner;
  uint32_t id = 0, ownerId = 0;
  uint8_t money = 1;  // 0 ingots, 1 coins
  WireItem item;
  bool attributes = false;
};
std::vector<uint8_t> AuctionShownBody(const AuctionShown& a);
// 129/5: u8 result kind (0 sell, 2 bid), u8 code.
std::vector<uint8_t> AuctionResultBody(uint8_t kind, uint8_t code);

class CraftAuctionScene {
 public:
  // True when the frame was one of the scene's words or requests.
  bool Handle(GamePeer* peer, const Frame& f, uint32_t heroId);
  // The level the scene raised the hero to (64/17), once; 0 when none: the
  // world's record of the hero follows it.
  uint8_t TakeHeroLevel() {
    const uint8_t level = raisedTo_;
    raisedTo_ = 0;
    return level;
  }
  // The hero's name, the top bidder's once a bid is taken.
  void SetHeroName(const std::string& name) { heroName_ = name; }

 private:
  uint32_t nextMade_ = 9310;  // the serials of the amulets made
  uint8_t raisedTo_ = 0;
  // The auction on show (129/4): its top bid and bidder.
  int32_t shownBid_ = 200;
  std::string shownBidder_ = "\xC0\xEE\xB7\xC9", heroName_;  // 李飞
  int32_t heroBid_ = 0;  // the hero's bid on it, paid
};

}  // namespace gamepeer
