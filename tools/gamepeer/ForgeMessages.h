// The forging windows' NPC-service operations as the server speaks them: the
// request X/1 with the slot items' serials, the verdict X/3 {code}, the bare
// close X/4, and the item messages that show an outcome.
#pragma once
#include <cstdint>
#include <vector>

#include "tools/gamepeer/GamePeer.h"

namespace gamepeer {

// The binding windows' mains: 116 unbind, 117 soul bind, 118 cancel unbinding.
constexpr uint8_t kFreeBindMain = 116, kBindMain = 117, kCancelFreeBindMain = 118;

// 117/1 {u32 serial, u8 unbinding time 0..3} (length 5); 116/1 and 118/1
// {u32 serial} (length 4).
struct BindRequest {
  uint8_t main = 0;
  uint32_t serial = 0;
  int time = -1;  // 117 only
};
bool ReadBindRequest(const Frame& f, BindRequest* out);

// X/3: the verdict byte at offset 0 (0 success, 1 failure, 3 not possible).
std::vector<uint8_t> ForgeResult(uint8_t code);

// The bare X/4 of a forging window that closed; `main` tells which.
bool ReadForgeClosed(const Frame& f, uint8_t main);

// 73/52: an item's bind record {u32 serial, u8 place, u16 kind, 4 zero bytes}.
std::vector<uint8_t> ItemBindRecord(uint32_t serial, uint8_t place, uint16_t kind);
// 73/53: the bind record dropped {u32 serial, u8 place}.
std::vector<uint8_t> ItemUnbound(uint32_t serial, uint8_t place);
// 73/84: the second timer (the unbinding period) {u32 serial, u8 place, i32 seconds}.
std::vector<uint8_t> ItemUnbindingTimer(uint32_t serial, uint8_t place, int32_t seconds);

// 73/19: an item's upgrade record {u32 serial, u8 place, 45 bytes}: byte 0
// the level (stars 0..10, 10 + suns), byte 44 the kind of star gems taken
// (0 point, 1 percent, other none).
std::vector<uint8_t> ItemUpgradeRecord(uint32_t serial, uint8_t place, uint8_t level, uint8_t gemKind = 255);

// The world mode's upgrade record of an item (73/19) at a level: its next
// upgrades go on from there.
void SendUpgradeLevel(GamePeer* peer, uint32_t serial, uint8_t level);

// 107/1 and 151/1 {u32 equipment, u8 n, n x u32 serials} with the length
// field 9 + 4n (the last four bytes zero).
struct UpgradeRequest {
  uint8_t main = 0;
  uint32_t equipment = 0;
  std::vector<uint32_t> serials;
};
bool ReadUpgradeRequest(const Frame& f, UpgradeRequest* out);

// 73/63: an item's socket record {u8 place, u32 serial, i32 length, record}:
// u32 layout 0, u32 opened count, then {u8 socket, u32 gem} per filled socket.
std::vector<uint8_t> ItemSockets(uint32_t serial, uint8_t place, int opened, const std::vector<uint32_t>& gems);

// 73/74 socket punching and 73/73 gem inlay: {u32 equipment, u32 gem, u32
// lucky item or 0xFFFFFFFF} (length 12).
struct GemRequest {
  uint8_t sub = 0;
  uint32_t equipment = 0, gem = 0, lucky = 0;
};
bool ReadGemRequest(const Frame& f, GemRequest* out);

// 73/107 gem replacement {u32 equipment, u32 new gem, u32 socket} and 73/82
// gem removal {u32 equipment, u32 removal tool, u32 socket} (length 12; the
// socket 0-based).
struct GemSocketRequest {
  uint8_t sub = 0;
  uint32_t equipment = 0, item = 0, socket = 0;
};
bool ReadGemSocketRequest(const Frame& f, GemSocketRequest* out);

// 128/1 {u32 serial} (length 4): the quality upgrade of an equipment.
bool ReadSmeltRequest(const Frame& f, uint32_t* serial);

// The world mode's forging equipment in the bag (page 2): a bindable blade
// (template 1161, BindType 2), 20 binding ropes (35048) and two quality
// stones (43170), 30 star gems (43160).
constexpr uint32_t kWorldForgeBladeSerial = 9201, kWorldRopeSerial = 9202, kWorldQualityStoneSerial = 9203,
                   kWorldStarGemSerial = 9204, kWorldSunGemSerial = 9205;
void SendForgeEquipment(GamePeer* peer);

// The gem windows' materials on page 2: punch gems for the first two
// sockets, five red gems and two of the stronger kind, a lucky stone (luck
// 10), two replacement tokens and the removal pliers (the gem is kept).
constexpr uint32_t kWorldPunchGemSerial = 47420, kWorldSecondPunchGemSerial = 47421, kWorldRedGemSerial = 47422,
                   kWorldLuckyStoneSerial = 47423, kWorldTokenSerial = 47424, kWorldPliersSerial = 47425,
                   kWorldRedTwoSerial = 47426;
void SendGemMaterials(GamePeer* peer);

// The world mode's answers, each taking from the bag (73/26, 73/3) and the
// money (73/5) what the service costs, and refusing (verdict 3, nothing
// taken) when the hero lacks any of it: a bind request takes its ropes
// (soul bind: 2 to the power of the time) or a pair of scissors (unbind)
// and gets its verdict 0 after the item message of the outcome (73/52
// bound, 73/84 unbinding started or ended); an upgrade takes one unit of
// each material named, and for a star the equipment's cost, then answers
// its verdict and the record one level up (73/19); a quality upgrade takes
// a quality stone and its cost and replaces the blade with template 1162
// (73/3, 73/1), 128/3 {0}; a gem request (73/74, 73/73, 73/107, 73/82)
// takes its punch gem or gem with the lucky item, the replacement token,
// or the removal tool (one that keeps the gem gives it back), and 73/63
// gives the equipment its new sockets; a close is printed. False for
// other frames.
bool AnswerForgeService(GamePeer* peer, const Frame& f);
// A serial for an item the forging services make.
uint32_t NextForgeSerial();

// "演示 锻造" in the chat: the hero rises to level 30 (the gem windows'
// gate), the forging equipment and the gem materials come, the hero takes
// the work stance (65/11, action state 11: the forging tabs then open their
// windows at once) and the soul-bind window opens (117/0). True when the
// frame was that line.
bool PlayForgeDemo(GamePeer* peer, const Frame& f, uint32_t heroId);

}  // namespace gamepeer
