// The NPC-service activity messages as the server speaks them: the arena
// (main 86), the dice table (main 81), the pick-one games (main 147) and the
// country window (main 125), with the client's requests read
// back. ActivityScene opens each window in the world-mode peer when the
// hero asks ("演示 擂台", "演示 赌桌", "演示 钓鱼", "演示 农场",
// "演示 国家", or the "演示" NPC's options).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/gamepeer/GamePeer.h"

namespace gamepeer {

// 86/1: the entry count.
std::vector<uint8_t> ArenaCountBody(uint8_t count);
// 86/2: u32 first, u32 second, u8 number, the name and its terminator.
struct ArenaEntryMessage {
  uint32_t first = 0, second = 0;
  uint8_t number = 0;
  std::string name;
};
std::vector<uint8_t> ArenaEntryBody(const ArenaEntryMessage& e);
// 86/8: char name0[20], name1[20], u8 level0, level1, then four unaligned
// int32: points0, points1, total0, total1 (58 bytes).
struct ArenaMatch {
  std::string name0, name1;
  uint8_t level0 = 0, level1 = 0;
  int32_t points0 = 0, points1 = 0, total0 = 0, total1 = 0;
};
std::vector<uint8_t> ArenaMatchBody(const ArenaMatch& m);
// 86/9 from the client: u8 side, u32 amount (unaligned).
struct ArenaBet {
  uint8_t side = 0;
  uint32_t amount = 0;
};
bool ReadArenaBet(const Frame& f, ArenaBet* out);

// 81/5..7, 81/11..14: one signed 32-bit value.
std::vector<uint8_t> GambleValueBody(int32_t value);
// 81/8: the two dice.
std::vector<uint8_t> GambleDiceBody(int32_t first, int32_t second);
// 81/16, 81/17: a player's name and its terminator.
std::vector<uint8_t> GamblePlayerBody(const std::string& name);
// 81/9 from the client: i32 bet, u8 side (1 big, 0 small).
struct GambleBet {
  int32_t amount = 0;
  uint8_t side = 0;
};
bool ReadGambleBet(const Frame& f, GambleBet* out);

// 147/0: i32 form type (1 fishing), u32 time limit in ms, eight i32 item
// keys (the first two marked).
std::vector<uint8_t> CropGameBody(int32_t formType, uint32_t limitMs, const std::vector<int32_t>& keys);
// 147/1 from the client: the picked key, 0 for "back".
bool ReadCropPick(const Frame& f, int32_t* key);

// 125/2: the country's state (145 bytes).
struct CountryState {
  uint32_t ids[4] = {};
  std::string names[4];  // king, left chancellor, right chancellor, general
  int32_t strength = 0, panelCount = 0, treasury = 0;
  uint32_t accession = 0;  // seconds since 1970
};
std::vector<uint8_t> CountryStateBody(const CountryState& s);
// 125/7, 125/9, 125/10: a byte, then one signed 32-bit value.
std::vector<uint8_t> CountryValueBody(int32_t value);
// 65/99: a player's office badge {u32 player id, i32 office} (1 king, 2 and
// 3 the chancellors, 4 the general, 0 none); the hero's is his country office.
std::vector<uint8_t> OfficeBadgeBody(uint32_t playerId, int32_t office);
// 125/15: a byte, the treasury gain, the strength change.
std::vector<uint8_t> TaxResultBody(int32_t gain, int32_t change);
// 125/16: country, king id, name[20], generation, accession time.
std::vector<uint8_t> NewKingBody(uint8_t country, uint32_t id, const std::string& name, uint32_t generation, uint32_t time);
// 125/17..19: a byte, the id, name[20].
std::vector<uint8_t> NewMinisterBody(uint32_t id, const std::string& name);
// 125/20: country, row count, 32-byte rows {generation, 0, name[24]}.
std::vector<uint8_t> LineageBody(uint8_t country, const std::vector<std::pair<uint32_t, std::string>>& kings);
// A client request of main 125: {0,0,0,0, country, ...}; the rest after the country byte.
bool ReadCountryRequest(const Frame& f, uint8_t* country, std::vector<uint8_t>* rest);

// The demonstrations of the NPC-service activity windows.
class ActivityScene {
 public:
  // True when the frame was one of the scene's words or requests.
  bool Handle(GamePeer* peer, const Frame& f, uint32_t heroId);

 private:
  int diceRound_ = 0;
  int32_t treasury_ = 120000;  // the country's, as "演示 国家" shows it
};

}  // namespace gamepeer
