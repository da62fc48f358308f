// The in-game line change and the way back to the character list as the
// server speaks them: named messages with named fields.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/gamepeer/GamePeer.h"

namespace gamepeer {

// 64/46 from the client to the old line: the id of the line to move to.
struct MoveLineRequest {
  uint16_t lineId = 0;
};
bool ReadMoveLineRequest(const Frame& f, MoveLineRequest* out);
// 64/46 from the old line: the transfer is accepted (no body is read).
std::vector<uint8_t> MoveLineAccepted();

// 111/1 from the client to the new line: the character, the line it
// leaves and the entry value (1 entering an instance).
struct LineEnterRequest {
  uint32_t characterId = 0;
  uint8_t leftLineId = 0;
  uint8_t entry = 0;
};
bool ReadLineEnterRequest(const Frame& f, LineEnterRequest* out);
// 111/2: move to that line (-1: the one already named).
std::vector<uint8_t> LineRedirect(int32_t lineId);
// 108/15: an instance opened on a line; enterAtOnce skips the question.
// The name is written into its 256-byte field as given (up to 256 bytes).
std::vector<uint8_t> InstanceOpened(uint32_t lineId, const std::string& name, bool enterAtOnce);
// 111/3 (to the old line: the player has left) and 111/4 (to the new line:
// the player is in) are commands; 64/64 (back to the character list) is a
// bare header.
bool IsLeftOldLine(const Frame& f);
bool IsArrivedOnNewLine(const Frame& f);
bool IsBackToCharacters(const Frame& f);

}  // namespace gamepeer
