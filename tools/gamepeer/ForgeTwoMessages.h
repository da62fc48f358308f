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

// The world mode's second forging set, given on "演示 魔化": a sword at
// demonize level 4 with demon stones and protection stones, a sword to
// grow with tools, a sword to identify with charms, stones for time, two
// treasures worn in places 13 and 14 with their materials, secret books.
constexpr uint32_t kWorldDemonSwordSerial = 9701, kWorldGrowSwordSerial = 9702, kWorldIdentifySwordSerial = 9703,
                   kWorldTreasureSerial = 9704, kWorldSecondTreasureSerial = 9705;
void SendForgeTwoItems(GamePeer* peer);

// The world mode's answers: 127/1 {0} then 73/61 with the next level; 155/0
// the growth points (73/112) then 155/1; 73/72 an identified record (73/70)
// that grows by one with each identification; 73/99 the engraving (73/100);
// 73/90 the treasure's record with more experience (73/86); 114/1, 115/1,
// 121/1, 122/1 their verdict 0; 124/1 {0}. The NPC's openings: "演示 魔化"
// gives the items and opens the demonize window; "演示 千锤", "演示 鉴定",
// "演示 灵石", "演示 重铸", "演示 转移", "演示 刻铭", "演示 秘笈",
// "演示 潘多拉" and "演示 提炼" open their windows. False for other frames.
bool AnswerForgeTwoService(GamePeer* peer, const Frame& f);

}  // namespace gamepeer
