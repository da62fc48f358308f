// What the server says to the character windows and reads of them: the
// free skill points, the level cap, and the skill, cultivation and revive
// requests.
#pragma once
#include <cstdint>
#include <vector>

#include "tools/gamepeer/GamePeer.h"

namespace gamepeer {

// 64/73: the free skill points {uint16}.
std::vector<uint8_t> SkillPointsBody(uint16_t points);
// 64/124: the level cap {uint32 level, uint32 release time (seconds since 1970, UTC)}.
std::vector<uint8_t> LevelCapBody(uint32_t level, uint32_t releaseTime);

// 65/72 upgrade, 65/76 activate, 65/93 raise a cultivation skill: {uint16 skill id}.
enum class SkillRequestKind { kUpgrade, kActivate, kCultivate };
struct SkillRequest {
  SkillRequestKind kind = SkillRequestKind::kUpgrade;
  uint16_t skillId = 0;
};
bool ReadSkillRequest(const Frame& f, SkillRequest* out);

// The revive requests, bare commands (no body, or the ten zero bytes of a
// bare command): 64/20 back at the revive point, 64/42 with a revive item,
// 64/126 for gold ingots.
enum class ReviveRequest { kNone, kAtRevivePoint, kWithItem, kForIngots };
ReviveRequest ReadReviveRequest(const Frame& f);

// The sample world's character windows on entering: learned skills (77/0)
// with two cultivation skills, 5 skill points (64/73), an attribute record
// (64/19).
void SendCharacterWindows(GamePeer* peer, uint8_t level);
// The level cap (64/124): its notice opens at once.
void SendLevelCap(GamePeer* peer, uint8_t level);
// The skill window's requests answered as the game's server does, for the
// skill points the skill table names: an activation (65/76) of a skill the
// hero has not learned teaches it (77/1), an upgrade (65/72) of a learned
// skill raises it to its next level (77/9); each takes its points (64/73,
// the level's points needed). With fewer free points, or a skill the table
// does not know or that has no next level, nothing is answered. False for
// any other frame.
bool AnswerSkillRequest(GamePeer* peer, const Frame& f);
// Prints the character windows' requests ("skill upgrade 1061", ...); false
// for any other frame.
bool DescribeCharacterWindowRequest(const Frame& f);

}  // namespace gamepeer
