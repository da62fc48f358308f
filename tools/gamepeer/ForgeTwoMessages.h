// The second forging set as the server speaks it: the demonize request
// 127/1 and its verdict 127/3, the item messages that change an item's
// demonize level (73/61), growth points (73/111), identified attributes
// (73/69) and engraving (73/99), and the world mode's answers.
#pragma once
#include <cstdint>
#include <vector>

#include "tools/gamepeer/GamePeer.h"

namespace gamepeer {

// 127/1 {u32 equipment, u32 protection stone or 0, u8 advanced stones} (length 9).
struct DemonizeRequest {
  uint32_t equipment = 0, stone = 0;
  int advanced = -1;
};
bool ReadDemonizeRequest(const Frame& f, DemonizeRequest* out);

// 73/61 {4 zero bytes, u32 serial, u8 place, u8 level}: the demonize level.
std::vector<uint8_t> ItemDemonLevel(uint32_t serial, uint8_t place, uint8_t level);

// 73/112 {4 zero bytes, u32 serial, u8 place, i32 total growth points}:
// the item's growth points, from which the client counts its growth level.
std::vector<uint8_t> ItemGrowthPoints(uint32_t serial, uint8_t place, int32_t points);

// 155/0 {u32 equipment, u32 growth tool} (length 8): one growth pass;
// 155/4 {u32 equipment} (length 4): refine.
struct GrowthRequest {
  uint8_t sub = 0;
  uint32_t equipment = 0, tool = 0;
};
bool ReadGrowthRequest(const Frame& f, GrowthRequest* out);

// 73/70 {u32 serial, u8 place, 69-byte identified record}: the first five
// 16-bit values are 膂力, 根骨, 悟性, 身法, 灵性.
std::vector<uint8_t> ItemIdentified(uint32_t serial, uint8_t place, const int16_t (&values)[5]);

// 73/72 identify and 73/99 engrave {u32 equipment, u32 charm} (length 8).
struct CharmRequest {
  uint8_t sub = 0;
  uint32_t equipment = 0, charm = 0;
};
bool ReadCharmRequest(const Frame& f, CharmRequest* out);

// 73/86 {u8 place, u32 serial, 33-byte treasure record}: the treasure state
// (from record byte 1: two u32, five u16 skills, u16 skill points x 100 +
// experience, u32 experience, u16 spirit maximum, u16 spirit, u16 level, u16
// treasure template).
struct TreasureState {
  uint16_t skills[5] = {};
  uint16_t skillPoints = 0;
  uint32_t experience = 0;
  uint16_t spiritMax = 0, spirit = 0, level = 0, templ = 0;
};
std::vector<uint8_t> ItemTreasureRecord(uint32_t serial, uint8_t place, const TreasureState& t);

// 114/1 recast and 121/1 random exchange {u32 equipment} (length 4).
struct EquipmentRequest {
  uint8_t main = 0;
  uint32_t equipment = 0;
};
bool ReadEquipmentRequest(const Frame& f, EquipmentRequest* out);

// 115/1 {u32 output item, u32 receiving item} (length 8): the attribute transfer.
struct AttributeTransferRequest {
  uint32_t source = 0, target = 0;
};
bool ReadAttributeTransferRequest(const Frame& f, AttributeTransferRequest* out);

// 122/1 {u32 page 1, u32 page 2, u32 page 3} (length 12): the secret-book
// transform (the moonlight box is not named).
struct PageTransformRequest {
  uint32_t pages[3] = {};
};
bool ReadPageTransformRequest(const Frame& f, PageTransformRequest* out);

// X/3 {u8 result} of the recast, transfer, exchange and book windows:
// 0 success, 1 failure, 3 refused.
std::vector<uint8_t> ForgeVerdict(uint8_t result);

// The treasure services: 73/88 {u32 treasure, u16 skill} (length 6)
// upgrades a skill; 73/89 (restore the spirit), 73/91 (reset the skill
// count), 73/92 (reset the low skills), 73/93 (add skill points) {u32
// treasure} (length 4).
struct TreasureServiceRequest {
  uint8_t sub = 0;
  uint32_t treasure = 0;
  uint16_t skill = 0;
};
bool ReadTreasureServiceRequest(const Frame& f, TreasureServiceRequest* out);

// 65/114, bare: upgrade the ring with a ring blank.
bool IsRingUpgradeRequest(const Frame& f);

// The world mode's second forging set, given on "演示 魔化": a sword at
// demonize level 4 with demon stones and protection stones, a sword to
// grow with tools, a sword to identify with charms, stones for time, two
// treasures worn in places 13 and 14 with their materials, secret books.
constexpr uint32_t kWorldDemonSwordSerial = 9701, kWorldGrowSwordSerial = 9702, kWorldIdentifySwordSerial = 9703,
                   kWorldTreasureSerial = 9704, kWorldSecondTreasureSerial = 9705;
// The moonlight box and the three secret books; the nine-star sword to recast
// and transfer (百炼刀, its record marked transferable); the ring blank; the
// charm (鉴定神符) that identifies an equipment a second time.
constexpr uint32_t kWorldMoonBoxSerial = 9714, kWorldFirstPageSerial = 9715, kWorldRecastSwordSerial = 9723,
                   kWorldRingBlankSerial = 9728, kWorldSecondIdentifyCharmSerial = 9729;
void SendForgeTwoItems(GamePeer* peer);

// The world mode's answers: 127/1 {0} then 73/61 with the next level; 155/0
// the growth points (73/112) then 155/1; 73/72 an identified record (73/70)
// that grows by one with each identification; 73/99 the engraving (73/100);
// 73/90 the treasure's record with more experience (73/86); 114/1, 115/1,
// 121/1, 122/1 their verdict 0 with the items' new state: the recast sword
// again with one more recast, the transferred record on the receiving item,
// a new book for the pages and the box, a new blade for the exchanged one;
// the treasure services the treasure's new record and one material less;
// 65/114 the best ring for the blank; 124/1 {0}. The NPC's openings: "演示 魔化"
// gives the items and opens the demonize window; "演示 千锤", "演示 鉴定",
// "演示 灵石", "演示 重铸", "演示 转移", "演示 刻铭", "演示 秘笈",
// "演示 潘多拉" and "演示 提炼" open their windows. False for other frames.
bool AnswerForgeTwoService(GamePeer* peer, const Frame& f);

}  // namespace gamepeer
