// The item family (main 73) as the server speaks it: the 43-byte item
// record and the item messages as named fields, and the client's item
// requests read back from its frames.
#pragma once
#include <cstdint>
#include <vector>

#include "tools/gamepeer/GamePeer.h"

namespace gamepeer {

using Body = std::vector<uint8_t>;

// The 43-byte item record.
struct WireItem {
  uint32_t serial = 0;
  uint8_t place = 245;  // 1..14 worn, 245 bag, 255 warehouse
  uint32_t templateId = 0;
  uint16_t durability = 0, maxDurability = 0;
  uint16_t count = 1;
  int32_t limit1 = -1, limit2 = -1;  // seconds; negative: none
  uint16_t cell = 0;
  uint8_t demonLevel = 0;
  uint32_t key1 = 0, key2 = 0;
  uint8_t hasExtraValues = 0;
};
Body WireItemBytes(const WireItem& item);
// A 43-byte record read back field by field (the defaults for a shorter one).
WireItem WireItemFromBytes(const std::vector<uint8_t>& record);
// 73/1 and 73/14: a count, then the records. `claimedCount` overrides the count.
Body ItemRecords(const std::vector<WireItem>& items, int claimedCount = -1);
Body ItemSerial(uint32_t serial);                                     // 73/3, 73/16
Body Money(int32_t money);                                            // 73/5, 73/15
Body ItemMove(uint32_t serial, uint8_t newPlace);                     // 73/7
Body Durability(uint32_t serial, uint16_t durability, uint16_t max);  // 73/8
Body StackCount(uint32_t serial, uint16_t count);                     // 73/26
Body UseResult(uint8_t result);                                       // 73/37
Body UseDone();  // 73/97: the server has handled the last use; the client may use again
Body EquipmentSet(uint8_t set);                                       // 73/45
Body ItemTimeLimit(uint32_t serial, uint8_t place, int32_t seconds);  // 73/47, 73/48, 73/84
Body BindRecord(uint32_t serial, uint8_t place, uint16_t kind, uint32_t minutes);  // 73/52
Body SocketRecord(uint8_t place, uint32_t serial, uint32_t opened,
                  const std::vector<std::pair<uint8_t, uint32_t>>& gems);  // 73/63
Body RideByte(uint8_t value);                                              // 73/23
Body Decomposed(const std::vector<uint16_t>& templateIds);                 // 73/103
// An artifact's five attribute pairs: attribute index (0..13) and percent.
struct ArtifactPair {
  int32_t attribute = -1;
  int32_t percent = 0;
};
Body ArtifactValues(uint32_t serial, uint8_t place, const std::vector<ArtifactPair>& pairs);  // 73/109

// The client's requests.
struct UseItemRequest {  // 73/2
  uint32_t serial = 0;
  uint8_t flag = 0;
};
bool ReadUseItem(const Frame& f, UseItemRequest* out);
struct ItemMoveReport {  // 73/46
  uint32_t serial = 0;
  uint8_t place = 0;
  int32_t toPlace = 0;
  uint8_t toCell = 0;
};
bool ReadItemMove(const Frame& f, ItemMoveReport* out);
struct ItemSwapRequest {  // 73/54: two items change places
  uint32_t serial = 0;
  uint8_t place = 0;
  uint32_t otherSerial = 0;
  uint8_t otherPlace = 0;
};
bool ReadItemSwap(const Frame& f, ItemSwapRequest* out);
struct ItemExpiredReport {  // 73/55
  uint32_t serial = 0;
  uint8_t place = 0;
};
bool ReadItemExpired(const Frame& f, ItemExpiredReport* out);

// What the world mode gives a character that enters: a dozen items (a
// potion, a weapon of a suit, a follower, a bound location, a material, a
// quest item and an item whose time is up) and its money.
std::vector<WireItem> WorldItems();
constexpr uint32_t kWorldPotionSerial = 9001;
constexpr uint32_t kWorldExpiredSerial = 9012;
// The horn in the world bag (template 1040, cell 11).
constexpr uint32_t kWorldHornSerial = 9040;
// Sends them (73/1, 73/5), then lowers the character's HP (64/13) so that
// its potion rule acts.
void SendWorldItems(GamePeer* peer, uint32_t characterId);
// The world's answer to a use of one of the hero's items (73/2), before it
// lets the client use the next one (73/97): an item the hero does not
// carry is refused with 73/37 result 14 ("包裹中无此物品"), one that is
// neither in the bag nor worn (on the stall) with result 15 ("物品不在包裹内").
// A bag item whose template restores HP or MP (the item table's AddAttrib
// values 14 and 15) raises them, never above their maxima (64/13, 64/14),
// and one of it is taken (73/26, or 73/3 for the last). A pet's potion
// (types 26 and 41) is the pet scene's to answer; any other item is used
// without an effect of the world's.
enum class ItemUse { kRefused, kRestored, kPetPotion, kOther };
ItemUse AnswerItemUse(GamePeer* peer, const UseItemRequest& use);
constexpr uint8_t kUseNotCarried = 14, kUseNotInBag = 15;
// Prints the client's item requests 73/2, 73/46 and 73/55; false for any other frame.
bool DescribeItemRequest(const Frame& f);
// The server's answer to an expiry report (73/55): the item is marked expired
// (73/48 {serial, place, 1}), which ends the client's repeated reports; the
// report is printed. False for any other frame.
bool AnswerItemExpired(GamePeer* peer, const Frame& f);
std::vector<uint8_t> ItemExpiredMark(uint32_t serial, uint8_t place);

}  // namespace gamepeer
