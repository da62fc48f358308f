// The engraving request and the forging windows' open requests as the server
// reads them from the client's frames.
#pragma once
#include <cstdint>

#include "tools/gamepeer/GamePeer.h"

namespace gamepeer {

// 73/99: engrave an item with the engraving tool.
struct EngraveRequest {
  uint32_t item = 0, tool = 0;
};
bool ReadEngraveRequest(const Frame& f, EngraveRequest* out);

// The header-only requests that ask the server to open a forging window, by
// the window's tab: 107/0 upgrade, 127/0 demon power, 128/0 smelting, 116/0
// unbinding, 117/0 binding, 118/0 cancel-unbinding, 138/0 identification,
// 141/83 sockets, 142/83 inlay, 143/83 gem removal, 115/0 attribute transfer,
// 151/0 level-up, 154/106 gem change, 155/2 growth, 155/6 refining.
struct ForgeOpenRequest {
  int tab = -1;
  const char* window = "";
};
// False for any other frame, or one whose body holds more than the
// command's padding (up to ten zero bytes).
bool ReadForgeOpenRequest(const Frame& f, ForgeOpenRequest* out);
// The request of a tab (false outside 0..14).
bool ForgeOpenCommand(int tab, uint8_t* main, uint8_t* sub);
// The header-only message by which the server opens a tab's window: 107/0,
// 127/6, 128/7, 116/0, 117/0, 118/0, 138/0, 141/83, 142/83, 143/83, 115/0,
// 151/0, 154/106, 155/2, 155/6 (false outside 0..14). The client makes the
// window at once, except for the three socket windows, which go through
// their openers (made only in the work stance).
bool ForgeOpenMessage(int tab, uint8_t* main, uint8_t* sub);
bool ForgeOpenGoesThroughOpener(int tab);

// 146/0 and 146/1: the item renewal window asked for (0 to open it, 1 when
// it holds an item).
struct RenewalRequest {
  int sub = -1;
};
bool ReadRenewalRequest(const Frame& f, RenewalRequest* out);

// What the world mode adds to the bag on page 2: the engraving tool
// (template 1) and a support token (template 35415).
constexpr uint32_t kWorldEngravingToolSerial = 9101, kWorldSupportTokenSerial = 9102;
void SendForgeItems(GamePeer* peer);

// Prints the engraving, open and renewal requests; false for any other frame.
bool DescribeForgeRequest(const Frame& f);
// The world mode's answer to an open request: the window opens (those the
// client makes at once); false for any other frame.
bool AnswerForgeOpenRequest(GamePeer* peer, const Frame& f);

}  // namespace gamepeer
