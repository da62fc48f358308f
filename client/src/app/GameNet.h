// The in-game stage's side of the game connection: the handler chain every
// received frame goes through, the reconnector's states and the
// lost-connection box.
#pragma once
#include <cstdint>

class MsgBox;

// Offers the frame to the handlers in order; the map takes every frame no
// other handler took.
void DispatchGamePacket(const uint8_t* frame);
// A frame's share of the received messages: at most this many, and no
// more once this many milliseconds have passed since the frame took its
// first one (that one is always taken). The rest wait, in the order they
// came, for the next frames; the connection's timers run every frame.
inline constexpr int kDispatchMessagesPerFrame = 1000;
inline constexpr uint32_t kDispatchMsPerFrame = 20;
// One step of the connection. False while the rest of the update must not
// run (a reconnection began, or the lost-connection box waits).
bool GameNetUpdate();
void ShowLostConnectionBox();
extern MsgBox* g_lostConnectionBox;
// The reconnector's hooks into the game (tips, queue window, world reset).
void InstallReconnectorHooks();
// The map of the last change; -1 until the first map and after a
// reconnection or a line change, so that the player's map loads again.
extern int g_loadedMapId;
// Drops what belonged to the lost connection or the old line: the team
// (and after a line change the chat groups and boss lists), the fighting
// pet, the NPC windows, the item lists, the take-goods list, the pet records
// and the hero's object on the map. The position token of the old
// connection is forgotten (the new server gives its own, 64/109); after a
// reconnection the cast in flight and the countdown are forgotten too.
enum class NewConnection { kReconnected, kLineChanged };
void ResetWorldForNewConnection(NewConnection why);
