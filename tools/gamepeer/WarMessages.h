// The battlefield messages (main 108) as the server speaks them: the battle
// chat, the war log line, the banners, the battle's start and countdown,
// the participants and their positions, the resource counts and the
// invitation; the client's sign-up (108/6) read back. WarScene plays a
// short battle in the world-mode peer when the hero says "演示 战场".
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/gamepeer/GamePeer.h"

namespace gamepeer {

// 108/1: char sender[40], then the text and its terminator.
std::vector<uint8_t> BattleChatBody(const std::string& sender, const std::string& text);
// 108/2: the war log's line, terminated.
std::vector<uint8_t> WarLogBody(const std::string& text);
// 108/3: 0 start banner, 1 over banner, 2 victory, 3 defeat, 4 draw.
std::vector<uint8_t> BattleBannerBody(uint8_t code);
// 108/5: u16 battlefield, 8-bit countdown kind, u32 seconds.
std::vector<uint8_t> BattleCountdownBody(uint16_t battlefield, uint8_t kind, uint32_t seconds);
// 108/9: u32 count, then 70 bytes a participant.
struct Participant {
  uint32_t id = 0;
  std::string name;  // cut to 63 bytes in its 64-byte field
  uint8_t level = 1;
  uint8_t force = 0;  // 0-based
};
std::vector<uint8_t> ParticipantsBody(const std::vector<Participant>& players);
// 108/10: u32 id.
std::vector<uint8_t> ParticipantLeftBody(uint32_t id);
// 108/11: five i32 resource counts.
std::vector<uint8_t> ResourceCountsBody(const int32_t counts[5]);
// 108/18: u32 count, then {u32 id, i32 x, i32 y} a player.
struct ComradePosition {
  uint32_t id = 0;
  int32_t x = 0, y = 0;
};
std::vector<uint8_t> ComradePositionsBody(const std::vector<ComradePosition>& positions);
// 108/19: u16 sequence, u16 battlefield, 8-bit side code.
std::vector<uint8_t> BattleInvitationBody(uint16_t sequence, uint16_t battlefield, uint8_t side);

// 64/93 on the world's map, key "warplayer", value "<id>|<row>": a row of the
// battle's player table ("name_country_level_job_kills_deaths_merit_force_result"),
// which the sample map script puts into the table.
std::vector<uint8_t> BattlePlayerValueBody(uint32_t playerId, const std::string& row);

// 108/6 from the client: the sign-up for a force.
struct SignUp {
  uint32_t characterId = 0;
  uint16_t sequence = 0, battlefield = 0;
  uint8_t side = 0;
};
bool ReadSignUp(const Frame& f, SignUp* out);

// The demo's battle: the hero's "演示 战场" brings the sign-up list of the
// open instance of battlefield 2 and waits; the player's sign-up (a force
// button of the list) starts the battle (preparation countdown,
// participants, resources, chat, banner, and after the chat word the
// battle bag with a war flag and the player table) that ends in a victory,
// a score, the battle's end and the ordinary bag again. The next instance
// then opens and invites the hero (108/19, his side again): the box's OK
// signs up for it, and the word lists it too; either sign-up starts
// another battle. A sign-up while a battle runs leaves it running.
class WarScene {
 public:
  // True when the frame was the demo's word or a sign-up.
  bool Handle(GamePeer* peer, const Frame& f, uint32_t heroId);
  void Tick(GamePeer* peer);

 private:
  // The battle's player table (64/93 "warplayer", one row a player), the
  // hero's side with the result `ours`, the rival with `theirs`.
  void SendPlayerTable(GamePeer* peer, const std::string& ours, const std::string& theirs);
  uint32_t heroId_ = 0;
  uint8_t side_ = 7;
  int step_ = 0;  // 0 idle, 1 battle running
  uint16_t sequence_ = 1;  // the instance open for sign-up
  uint32_t startedMs_ = 0;
  bool demo_ = false;  // since the chat word: the battle bag, the player table and the invitations too
};

}  // namespace gamepeer
