// The small requests the client's character sends, as the server reads
// them: named messages with named fields, read from the client's frames.
#pragma once
#include <cstdint>
#include <string>

#include "tools/gamepeer/GamePeer.h"

namespace gamepeer {

// 64/51 rename: 261 bytes.
struct RenameRequest {
  int32_t characterId = 0;
  std::string name;       // up to the first zero of its 256-byte field
  bool zeroClosed = false;  // the field holds a zero
  uint8_t confirm = 0;    // the byte at 260
};
bool ReadRenameRequest(const Frame& f, RenameRequest* out);

// 64/101 script request: a 32-byte name field, the text, two zero bytes.
struct ScriptRequest {
  std::string name, text;
  bool closed = false;  // the body ends in the text's zero and one more
};
bool ReadScriptRequest(const Frame& f, ScriptRequest* out);

// 65/111 quest value: int32 value, the text and its zero.
struct QuestValueRequest {
  int32_t value = 0;
  std::string text;
  bool closed = false;
};
bool ReadQuestValueRequest(const Frame& f, QuestValueRequest* out);

// 64/130 player query: the asking character, the player asked about.
struct PlayerQuery {
  int32_t characterId = 0, playerId = 0;
};
bool ReadPlayerQuery(const Frame& f, PlayerQuery* out);

// 64/133 pet query.
bool ReadPetQuery(const Frame& f, int32_t* petId);
// 65/76 shortcut id (uint16).
bool ReadShortcutId(const Frame& f, uint16_t* id);
// 64/103 congratulation to a friend who levelled up; 64/105 thanks for one.
bool ReadFriendCongratulation(const Frame& f, int32_t* friendId);
bool ReadFriendThanks(const Frame& f, int32_t* friendId);

}  // namespace gamepeer
