// The hero's stance at an NPC service, as a server keeps it: before a
// message that opens a window of the client's NPC-service holder, the server
// puts the hero into an NPC state with 65/11 (9 at the NPC, 11 at work:
// forging, trading, browsing a stall), and when
// the service ends it sets the hero standing again (65/11 state 0). The
// client closes every NPC-service window while its hero is in none of the
// states 9, 10, 11 and 13.
#pragma once
#include <cstdint>

namespace gamepeer {

struct Frame;

// The NPC state the hero takes before the server's message main/sub reaches
// the client, or 0 when that message opens no NPC-service window.
uint8_t ServiceStance(uint8_t main, uint8_t sub);
// True for the states in which the client keeps its NPC-service windows.
inline bool IsNpcState(uint8_t state) { return state == 9 || state == 10 || state == 11 || state == 13; }
// True when the client's frame tells the server that the player left the
// service: the close notice 74/1 {0}, the end-of-work action 65/12 {0, ...},
// the dice's or the wheel's close (126/3, 126/7), the country window's (125/22),
// the battlefield sign-up list's (108/8),
// and the forging windows' bare close messages (X/4 of mains 107, 114..118,
// 121, 122, 127, 128, 151; 124/3, 155/3, 138/1, 152/1, 140/81, 154/108).
bool EndsService(const Frame& f);

}  // namespace gamepeer
