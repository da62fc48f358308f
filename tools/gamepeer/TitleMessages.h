// The titles as the server speaks of them: the list, one title more or
// less, the hero's worn title and sworn brotherhood; and the title, rename
// and brotherhood requests read from the client's frames.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/gamepeer/GamePeer.h"

namespace gamepeer {

struct OwnedTitle {
  uint16_t id = 0;
  uint32_t secondsLeft = 0;  // 0: never expires
};
// 64/66: {uint8 count, uint16 worn title id, count × {uint16 id, uint32 seconds left}}.
std::vector<uint8_t> TitleListBody(uint16_t wornId, const std::vector<OwnedTitle>& titles);
// 64/67: {uint16 id, uint32 seconds left}.
std::vector<uint8_t> TitleAddedBody(const OwnedTitle& title);
// 64/68: {uint16 id}.
std::vector<uint8_t> TitleRemovedBody(uint16_t id);
// 65/71: a player's worn title {uint32 player id, uint16 title id (0 none), text}.
std::vector<uint8_t> WornTitleBody(uint32_t playerId, uint16_t titleId, const std::string& prefix);
// 65/105: a player's sworn brotherhood {uint32 player id, 4 bytes, uint8
// shown, char[9] brotherhood name, the personal title}.
std::vector<uint8_t> SwornPairBody(uint32_t playerId, bool shown, const std::string& brotherhood,
                                   const std::string& personal);

// 64/69: the title to wear {uint16 id}, 0 to hide.
bool ReadWearTitle(const Frame& f, uint16_t* id);
// 65/101: the sworn title answered, 9 bytes; empty when refused or cancelled.
bool ReadSwornTitle(const Frame& f, std::string* title);
// 65/102: the brotherhood display {uint8 choice, char[5] personal title}.
struct SwornDisplay {
  uint8_t choice = 0;  // 1: the brotherhood's title shown
  std::string personal;
  bool zeroClosed = false;
};
bool ReadSwornDisplay(const Frame& f, SwornDisplay* out);

// The sample world's titles on entering: six owned, one worn, a brotherhood.
void SendTitles(GamePeer* peer, uint32_t heroId);
// Prints the title, rename and brotherhood requests; a title worn or hidden
// is answered with the hero's new worn title. False for any other frame.
bool AnswerTitleRequest(GamePeer* peer, const Frame& f, uint32_t heroId);

}  // namespace gamepeer
