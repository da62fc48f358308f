// Trading between players as the server speaks of it: the trade window's
// opening, the partner's name, items and locked offer (69/7, 69/14, 69/11,
// 69/21, 69/22, 69/5) and the client's lock and confirm (69/20, 69/23,
// 69/4); the own stall (main 98), another player's stall (main 99), the
// consignment market (main 120) and the auction house (main 144).
#pragma once
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tools/gamepeer/GamePeer.h"

namespace gamepeer {

using Body = std::vector<uint8_t>;

// The 43-byte item record of another player's goods: the stack count in 32
// bits at 13, a stall's unit price at 19, the two time limits at 23 and 27.
struct PartnerItem {
  uint32_t serial = 0;
  uint32_t templateId = 0;
  uint16_t durability = 0, maxDurability = 0;
  uint32_t count = 1;
  int32_t unitPrice = 0;
  int32_t limit1 = -1, limit2 = -1;
  uint8_t demonLevel = 0, extraByte = 0;
};
Body PartnerItemBytes(const PartnerItem& item);

// 69/14 {name, NUL}; 69/10 {u32 player, s32 money}; 69/12 {u32 serial};
// 69/21 {u8 code, u8 id}; 69/13 {u32 player, u8 which}.
Body TradeNameBody(const std::string& name);
Body TradeMoneyBody(uint32_t playerId, int32_t money);
Body TradeSerialBody(uint32_t serial);
Body TradeLockResultBody(uint8_t code, uint8_t id);

// 69/22: the partner's locked offer, eight blocks after a 16-byte head.
struct TradeOffer {
  int32_t money = 0;
  std::vector<PartnerItem> items;
  struct Attributes {
    uint32_t serial = 0;
    std::vector<uint8_t> record;  // 45 bytes
  };
  std::vector<Attributes> attributes;
  std::vector<std::vector<uint8_t>> pets;  // 376-byte pet records
  struct Spirit {
    uint32_t serial = 0;
    uint8_t level = 0;
    uint32_t value = 0;
  };
  std::vector<Spirit> spirits;
  struct Sockets {
    uint32_t serial = 0;
    std::vector<uint8_t> data;
  };
  std::vector<Sockets> sockets;
  struct Record {
    uint32_t serial = 0;
    std::vector<uint8_t> bytes;
  };
  std::vector<Record> records69, treasures, records44;  // 69, 33 and 44 bytes
};
Body TradeOfferBody(const TradeOffer& offer);
// A 376-byte pet record with the id at 4, the type at 8 and the name at 24.
std::vector<uint8_t> PetRecordBytes(uint32_t id, uint16_t typeId, const std::string& name);

// 69/20 from the client: {s32 money, u32 0, 12 serials, 4 pet ids}.
struct TradeLock {
  int32_t money = 0;
  uint32_t serials[12] = {};
  uint32_t pets[4] = {};
  size_t bodySize = 0;
};
bool ReadTradeLock(const Frame& f, TradeLock* out);
bool IsTradeConfirm(const Frame& f);  // 69/23
bool IsTradeClosed(const Frame& f);   // 69/4

// The own stall. 98/1 {u32 serial, u16 template, s32 unit price, s32
// count}; 98/2 {u32 serial, u8 withdrawn, s32 count}; 98/17 {u8 code};
// 98/21 {u32 pet, u8 withdrawn}; 98/22 {u32 pet, u16 value, s32 price}.
Body StallGoodsBody(uint32_t serial, uint16_t templateId, int32_t price, int32_t count);
Body StallRemovedBody(uint32_t serial, bool withdrawn, int32_t count);
Body StallAnswerBody(uint8_t code);
Body StallPetRemovedBody(uint32_t petId, bool withdrawn);
Body StallPetGoodsBody(uint32_t petId, uint16_t value, int32_t price);
// 98/3 from the client {u32 serial or pet, s32 count, s32 price}; 98/5 the shout.
struct StallPlace {
  uint32_t serial = 0;
  int32_t count = 0, price = 0;
};
bool ReadStallPlace(const Frame& f, StallPlace* out);
bool ReadStallShout(const Frame& f, std::string* out);

// Another player's stall. 99/9 {u8 count, records}; 99/10 {u32 owner};
// 99/11 {u32 serial, s32 sold}; 99/14 {u32 serial, u8, 45 bytes};
// 99/25 {u8 count, 386-byte pet records}; 99/26 {u32 pet}.
Body StallItemsBody(const std::vector<PartnerItem>& items, int claimedCount = -1);
Body StallOwnerBody(uint32_t ownerId);
Body StallSoldBody(uint32_t serial, int32_t sold);
Body StallAttributesBody(uint32_t serial, const std::vector<uint8_t>& record);
struct StallPet {
  std::vector<uint8_t> record;  // 376 bytes
  int32_t headIcon = 0, price = 0;
};
Body StallPetsBody(const std::vector<StallPet>& pets, int claimedCount = -1);
// 99/8 and 99/24 from the client {u32 serial or pet, s32 quantity, u32 owner}; 99/12 and 99/13 {u32 owner}.
struct StallPurchase {
  uint32_t serial = 0;
  int32_t quantity = 0;
  uint32_t ownerId = 0;
};
bool ReadStallPurchase(const Frame& f, StallPurchase* out);
bool ReadStallVisit(const Frame& f, uint32_t* ownerId);

// The consignment market. 120/9: a 57-byte entry, then (when given) the
// 45-byte attribute record and the socket record {u32 n, n bytes}.
struct ConsignItem {
  uint32_t sellerId = 0, consignId = 0;
  uint8_t keyByte = 0;
  uint16_t templateId = 0, durability = 0, maxDurability = 0;
  uint8_t currency = 0;  // 0 gold ingots, 1 coins
  uint16_t count = 1;
  uint8_t attributeKind = 0;
  int32_t timeValue = 0;
  uint32_t buyerId = 0;
  int32_t price = 0;
  uint8_t status = 0;
  std::string sellerName;
};
std::vector<uint8_t> ConsignEntryBytes(const ConsignItem& e);
Body ConsignEntryBody(const ConsignItem& e, const std::vector<uint8_t>& attributes = {},
                      const std::vector<uint8_t>& sockets = {});
// 120/10 {key, u8 currency}; 120/11 {key, u8 currency, u32 buyer}; 120/12, 120/13 {key}; 120/15 {u32 serial, u32 code}.
Body ConsignGoneBody(const ConsignItem& e);
Body ConsignSoldBody(const ConsignItem& e, uint32_t buyerId);
Body ConsignKeyBody(const ConsignItem& e);
Body ConsignResultBody(uint32_t serial, uint32_t code);
// 120/4 from the client {u32 character, u32 serial, u32 price, u8 currency}.
struct ConsignRequest {
  uint32_t characterId = 0, serial = 0;
  int32_t price = 0;
  uint8_t currency = 0;
};
bool ReadConsignRequest(const Frame& f, ConsignRequest* out);
// 120/6, 120/7, 120/8 from the client: the 9-byte key.
bool ReadConsignKey(const Frame& f, std::vector<uint8_t>* key);

// The auction house. 144/6 {u8, u16 count, 53-byte listings}; 144/8 one
// listing; 144/9 {u32 id}; 144/7 the packed details of listings.
struct AuctionListing {
  std::string seller, bidder;
  int32_t price = 0, buyOut = 0;
  uint32_t id = 0;
  int32_t secondsLeft = 0;
  uint8_t level = 1, ingots = 0;
  uint16_t templateId = 0;
  uint8_t status = 2;
};
std::vector<uint8_t> AuctionListingBytes(const AuctionListing& l);
Body AuctionListBody(const std::vector<AuctionListing>& listings, int claimedCount = -1);
Body AuctionSoldBody(uint32_t id);
struct AuctionDetail {
  uint32_t listingId = 0;
  uint16_t durability = 0, maxDurability = 0, count = 0;
  std::vector<uint8_t> attributes;  // 45 bytes, or none
  uint32_t timeLimit = 0;           // seconds left of a time-limited item, 0 none
};
Body AuctionDetailsBody(const std::vector<AuctionDetail>& details);
// 144/1 {u32 id, s32 amount}; 144/2 {8 zero, u8 type, u8 low, u8 high, text}; 144/3 {u16 n, n ids, 4 zero}.
struct HouseBid {
  uint32_t id = 0;
  int32_t amount = 0;
};
bool ReadHouseBid(const Frame& f, HouseBid* out);
struct AuctionSearch {
  uint8_t type = 0, lowest = 0, highest = 0;
  std::string text;
  size_t bodySize = 0;
};
bool ReadAuctionSearch(const Frame& f, AuctionSearch* out);
bool ReadAuctionDetailsRequest(const Frame& f, std::vector<uint32_t>* ids);

// The sample world's stall keeper: a player standing in stall state 13.
constexpr uint32_t kStallKeeperId = 1005;
extern const char kStallKeeperName[];

// The world's other player as a trade partner: a trade request (68/5 kind
// 0) opens the window with his name and one item of his; the lock is
// answered with the lock result and his locked offer of all eight blocks;
// the confirmation completes the trade.
//
// "演示 摆摊": the keeper stands by the hero in stall state 13; a click on
// him (99/12) is answered with his stall (99/10, 99/9 and its attributes,
// 99/25) and each purchase (99/8) with the sale (99/11). The hero's own
// stall: 98/16 asks the shout (98/17 code 2), each placement (98/3) is
// confirmed (98/1; a pet 98/22), a withdrawal (98/4; a pet's 98/23)
// given back (98/2; 98/21), and once selling starts (98/5) every item
// sells (98/2).
// The market's opening (120/0) is answered with its entries (120/9), a
// purchase (120/6) with the sale (120/11); an auction search (144/2) with
// 21 listings (144/6), a details request (144/3) with their items (144/7)
// (the fourth listing a leased armour with kAuctionLeaseSeconds left); the
// hero's listings (144/4) with 144/6, a withdrawal of the hero's unsold
// listing (144/5) with 144/9 and the goods, hawking (144/12) by taking a
// hawking card.
constexpr uint16_t kAuctionLeasedTemplate = 1090;  // 租赁战甲, a thirty-day item
constexpr uint32_t kAuctionLeaseSeconds = 29 * 86400 + 5 * 3600 + 2 * 60;

class TradeScene {
 public:
  bool Handle(GamePeer* peer, const Frame& f, uint32_t heroId);
  // The character in the world: the auction house's listings by name.
  void SetHeroName(const std::string& name) { heroName_ = name; }
  static constexpr uint32_t kHawkingCard = 38153;

 private:
  bool open_ = false;
  // The hero's locked offer, given up when the trade completes.
  TradeLock heroLock_;
  bool heroLocked_ = false;
  // The hero's own stall: what it holds, at what unit price.
  struct Placed {
    uint32_t serial = 0;
    int32_t count = 0, price = 0;
  };
  std::vector<Placed> placed_;
  std::map<uint32_t, int32_t> placedPets_;  // pet id -> price
  std::vector<PartnerItem> keeperGoods_;
  // The keeper's pet and the serials and bag cells (from 60 on) of what the
  // hero bought at the stall.
  static constexpr uint32_t kStallPetId = 9713, kFirstBought = 9780;
  static constexpr int32_t kStallPetPrice = 800, kConsignFee = 50;
  bool petSold_ = false;
  uint32_t nextBought_ = kFirstBought;
  // The market's goods on sale, and what the hero bought and has not taken.
  std::vector<ConsignItem> market_, bought_, mine_;
  uint32_t nextConsign_ = 9760;
  bool marketStocked_ = false;
  // The house's listings, stocked at the first look (144/2 or 144/4), and
  // one unsold listing of each character's own (144/4, withdrawn by 144/5).
  void StockAuctionHouse();
  const std::string& HeroName() const { return heroName_; }
  std::vector<AuctionListing> lots_;
  std::set<std::string> heroLots_;
  uint32_t nextLot_ = 9790;
  std::string heroName_;
  std::map<uint32_t, int32_t> heroBids_;  // listing -> the hero's standing bid, paid
};

}  // namespace gamepeer
