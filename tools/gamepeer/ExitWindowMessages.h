// What the server says to the attribute window's extras and hears from the
// exit window: a worn item's extra-attribute record (its first byte counts
// toward the glow), a VIP state on the hero, the leave notice 64/143 and the
// window-closed notice 74/1.
#pragma once
#include <cstdint>
#include <vector>

#include "tools/gamepeer/GamePeer.h"

namespace gamepeer {

// 73/19: {u32 serial, byte place, 45-byte extra-attribute record}, the record
// starting with the glow value.
std::vector<uint8_t> ItemAttributesBody(uint32_t serial, uint8_t place, uint8_t glow);
// 101/0: a VIP state (8571, 8572, 8573) on the hero, lasting `seconds`.
std::vector<uint8_t> VipStateBody(uint32_t heroId, uint16_t state, uint32_t seconds);
// 64/143 (header only): the player pressed the exit window's "exit".
bool IsLeaveNotice(const Frame& f);
// 74/1 {byte 0}: a window closed while the hero was in action state 9.
bool IsWindowClosedNotice(const Frame& f);

// The sample world's extras on entering: a VIP state of 1 day 1 hour 1
// minute and the worn sword's glow value of 80.
void SendAttributeExtras(GamePeer* peer, uint32_t heroId);
// Prints "leave notice" for 64/143; false for any other frame.
bool DescribeExitRequest(const Frame& f);

}  // namespace gamepeer
