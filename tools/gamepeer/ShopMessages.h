// The NPC shop, repair and the item mall as the server speaks of them: the
// shop's opening, goods and stock (75/0, 75/2, 75/4) and the client's buy
// and sell (75/6, 75/5); the repair window's opening and result (79/0,
// 79/3) and the repair request (79/1); the mall's stamp verdict, catalogue
// batches, end and purchase result (65/61, 65/62, 65/63, 65/56) and the
// client's open request and purchase (65/60, 65/55).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/gamepeer/GamePeer.h"
#include "tools/gamepeer/ItemMessages.h"

namespace gamepeer {

using Body = std::vector<uint8_t>;

// 75/0 {u8 kind (0 money, 1 merit), name NUL-ended}.
Body ShopOpenBody(uint8_t kind, const std::string& name);
struct ShopGoodsEntry {
  uint16_t templateId = 0;
  int32_t stock = -1;  // -1 unlimited
  uint8_t category = 0;
};
// 75/2 {u8 count, count x {u16 template, s32 stock, u8 category}}; `claimedCount` overrides the count.
Body ShopGoodsBody(const std::vector<ShopGoodsEntry>& goods, int claimedCount = -1);
// 75/4 {u16 template, s32 stock}.
Body ShopStockBody(uint16_t templateId, int32_t stock);
// 75/6 {u16 goods id, u16 count}.
struct ShopBuy {
  uint16_t goodsId = 0;
  uint16_t count = 0;
};
bool ReadShopBuy(const Frame& f, ShopBuy* out);
// 75/5 and 79/1 {u32 serial}.
bool ReadSerialRequest(const Frame& f, uint32_t* serial);

// 79/0 {u8 mode}; 79/3 {u8 code}.
Body RepairOpenBody(uint8_t mode);
Body RepairResultBody(uint8_t code);

struct MallEntry {
  uint32_t itemId = 0;
  uint8_t category = 0;
  uint32_t price = 0;
  uint8_t goldType = 1;
  uint8_t canSell = 1, canGive = 1;
  uint16_t limit = 0;
};
// 65/61 {4 bytes, u8 verdict}; 65/56 {4 bytes, u8 result}.
Body MallVerdictBody(uint8_t verdict);
Body MallResultBody(uint8_t code);
// 65/62 {u32 stamp, s32 count, count x 14-byte entries}; `claimedCount` overrides the count.
Body MallGoodsBody(uint32_t stamp, const std::vector<MallEntry>& goods, int claimedCount = -1);
// 65/60 {u32 character, u32 stamp}.
struct MallOpen {
  uint32_t characterId = 0, stamp = 0;
};
bool ReadMallOpen(const Frame& f, MallOpen* out);
// 65/55 {u32 character, u32 item, u8 gold type, u32 count, u32 stamp, text "%d" NUL, NUL}.
struct MallPurchase {
  uint32_t characterId = 0, itemId = 0;
  uint8_t goldType = 0;
  uint32_t count = 0, stamp = 0;
  std::string text;
  size_t bodySize = 0;
};
bool ReadMallPurchase(const Frame& f, MallPurchase* out);

// Teleport records: {char[33] description, s32 map, s32 x, s32 y}; 64/146
// {s32 count, records} (`claimedCount` overrides), 64/150 one record, 64/151
// {s32 row, record}.
struct TeleportRecordEntry {
  std::string description;
  int32_t mapId = -1;
  int32_t x = 0, y = 0;
};
Body TeleportRecordBytes(const TeleportRecordEntry& r);
Body TeleportRecordsBody(const std::vector<TeleportRecordEntry>& records, int claimedCount = -1);
Body TeleportRowBody(int32_t row, const TeleportRecordEntry& r);
// 64/147 {u32 flag (1 describe, 0 record), char[33] text, u32 row}.
struct TeleportDescribe {
  uint32_t flag = 0, row = 0;
  std::string text;
};
bool ReadTeleportDescribe(const Frame& f, TeleportDescribe* out);

// The payment values of 64/31 by name: the ingots, the accumulated payment,
// the index of the recharge target reached and the first-charge state (0
// not paid, 1 paid and unclaimed, 2 claimed).
Body PaymentValuesBody(int32_t gold, int32_t silver, int32_t paid, int32_t targetIndex, int32_t firstCharge);
// The bare claims: 65/115 the recharge target's reward, 65/116 the first
// charge's reward.
constexpr uint8_t kClaimTargetSub = 115, kClaimFirstChargeSub = 116;
bool IsTargetClaim(const Frame& f);
bool IsFirstChargeClaim(const Frame& f);


// The world's shop, repair, mall and teleport records on the chat words
// "演示 商店", "演示 修理", "演示 商城" and "演示 传送", the payment rewards
// ("演示 充值") and the lucky wheel and dice ("演示 转盘", "演示 骰子"), and
// the answers to the requests those windows send.
class ShopScene {
 public:
  bool Handle(GamePeer* peer, const Frame& f, uint32_t heroId);

 private:
  uint32_t stamp_ = 20261215;
  std::vector<ShopGoodsEntry> goods_;
  // The serials of what the hero buys at the grocer's and in the mall and
  // of what the payment rewards and the draws give.
  uint32_t boughtSerial_ = 7700;
  // n of a template into the bag: onto a stack of it while the stack has
  // room, otherwise as new records in the bag's first free cells.
  void GiveGoods(GamePeer* peer, uint32_t templateId, int n);

  // The draws' reward cells as sent (126/4, 126/0): kind 1 an item
  // template, 4 money, the other kinds amounts of what the book does not
  // keep (experience, skill experience, prestige, merit).
  struct Prize {
    uint16_t kind = 0;
    uint32_t value = 0;
  };
  void GivePrize(GamePeer* peer, const Prize& prize);
  std::vector<Prize> wheel_, dice_;
  // The wheel: 0 not open, 1 open (cells may be closed), 2 cells paid for,
  // 3 drawn; the mask of the closed cells (bit i: cell i + 1).
  int wheelStage_ = 0;
  uint32_t closedCells_ = 0;
  // The dice: whether a throw is still to be drawn.
  bool diceOpen_ = false;
  // The worn goods of "演示 修理": serial, template price ("Price" of the
  // sample's item table), durability and its maximum.
  struct Worn {
    uint32_t serial;
    int32_t price;
    uint16_t durability, maxDurability;
  };
  std::vector<Worn> worn_;
};

}  // namespace gamepeer
