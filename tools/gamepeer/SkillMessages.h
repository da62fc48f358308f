// The hero's actions and casts as the server reads them (65/13,
// 65/23, 65/24, 65/39, 73/13), and the skill (main 77) and pet (main 78)
// messages as the server sends them: named messages with named fields.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/gamepeer/GamePeer.h"
#include "tools/gamepeer/MoveMessages.h"  // 65/12 ActionRequest

namespace gamepeer {

using SkillBody = std::vector<uint8_t>;

// --- the client's requests; false when the frame is not that message or its size is wrong
// 65/13 talk to an NPC: uint16 NPC id.
bool ReadTalkRequest(const Frame& f, uint16_t* npcId);
// 65/24 cast request: 19 bytes.
struct CastRequest {
  uint32_t characterId = 0, target = 0;
  uint8_t targetKind = 0;
  int32_t skillId = 0;
  uint8_t flag = 0, direction = 0;
  int32_t itemSerial = 0;
};
bool ReadCastRequest(const Frame& f, CastRequest* out);
// 65/23 cast release: 9 bytes.
struct CastRelease {
  int32_t target = 0;
  uint8_t targetKind = 0;
  int32_t skillId = 0;
};
bool ReadCastRelease(const Frame& f, CastRelease* out);
// 65/39 instant trigger: character id, skill id.
bool ReadInstantTrigger(const Frame& f, uint32_t* characterId, int32_t* skillId);
// 73/13 pick up: the ground item's id.
bool ReadPickUpRequest(const Frame& f, uint32_t* itemId);

// --- main 77
struct LearnedSkillEntry {
  uint8_t number = 0;
  uint16_t skillId = 0, charge = 0;
  uint32_t chargeTime = 0, proficiency = 0;
  int32_t boundItem = -1;
};
SkillBody LearnedSkillsBody(const std::vector<LearnedSkillEntry>& entries);  // 77/0
SkillBody LearnedSkillBody(const LearnedSkillEntry& entry);                  // 77/1
SkillBody ForgetSkillBody(uint16_t skillId);                                 // 77/2
SkillBody SkillHitBody(uint32_t objectId, uint8_t kind, uint16_t skillId);   // 77/4
struct CastAnnouncement {                                                    // 77/5
  uint32_t casterId = 0, target = 0;
  uint8_t targetKind = 0;
  uint16_t skillId = 0;
  uint8_t direction = 0, casterKind = 1;
};
SkillBody CastAnnouncementBody(const CastAnnouncement& a);
struct SkillResult {  // 77/6
  uint32_t casterId = 0, target = 0;
  uint8_t targetKind = 0;
  uint16_t skillId = 0;
  uint8_t failureCode = 0;
};
SkillBody SkillResultBody(const SkillResult& r);
SkillBody SkillRefusalBody(uint8_t result, const std::string& text);       // 77/7
SkillBody SkillPresetRefusalBody(uint8_t result, uint8_t messageNumber);    // 77/8
SkillBody SkillLevelBody(uint16_t skillId, uint32_t proficiency, uint8_t upgraded);  // 77/9
// 77/3 (skills reset) and 77/10 (cast over) have no payload.

// The sample world's caster: the hero knows 火球术 (1002) as skill 1; a cast
// request the hero can pay sets the skill's cooldown group running (65/35)
// and is announced back (77/5), which takes the skill's MP (64/14); one the
// hero cannot pay fails at once (77/6 with kCastShortOfMp) and takes
// nothing. The release (65/23) hits the target
// (77/6) and ends the cast (77/10). A walk (65/4) between the announcement
// and the release cuts the cast's animation, so the release never comes:
// the cast is broken off (65/37) and over (77/10), and the hero may cast
// again.
// 65/36: a player starts a cast that takes time (the hero's casting bar):
// 19 bytes.
struct CastBegin {
  uint32_t playerId = 0;
  uint8_t castKind = 0;  // 0 a skill, 1 an item
  uint32_t skillId = 0, target = 0, recordTarget = 0;
  uint8_t recordTargetKind = 0;
};
SkillBody CastBeginBody(const CastBegin& c);
SkillBody CastDoneBody(uint32_t playerId);  // 65/38: the cast's time is up

// What the world knows of a skill from the skill table of the game data
// (data\effect\SkillClient.txt, the table the client reads): its costs,
// in the table's encoding (below -1 an amount; from -1 up to 0 a fraction of
// the maximum; 0 or more none), its next level and the skill points a level
// needs. A skill the table lacks reads as unknown.
struct WorldSkillFacts {
  bool known = false;
  float manaCost = 0, lifeCost = 0;
  uint32_t nextLevelSkill = 0, skillPoints = 0;
};
WorldSkillFacts WorldSkillFactsOf(uint16_t skillId);
// A cost in the table's encoding against that maximum: what it takes.
int32_t SkillCost(float cost, int32_t maximum);
// 77/6's failure code for a cast the hero cannot pay ("SP或MP不足").
constexpr uint8_t kCastShortOfMp = 7;

class CastWorld {
 public:
  static constexpr uint16_t kFireball = 1002;
  static constexpr int kFireballCastMs = 1500;  // the sample skill table's cast time
  void Enter(GamePeer* peer, uint32_t heroId);  // 77/0
  // 65/24 and 65/23; a walk leg (65/4) is looked at but left to the others.
  bool OnFrame(GamePeer* peer, const Frame& f);
  // A cast with a cast time is announced once its time is up.
  void Tick(GamePeer* peer);
  // The hero died: a cast under way is broken off (65/37) and never announced.
  void Cancel(GamePeer* peer);

 private:
  // The skill's MP cost now; false (and the cast failed, 77/6) when the
  // hero has less.
  bool Affords(GamePeer* peer, const CastRequest& c);
  void Announce(GamePeer* peer);
  void BreakOff(GamePeer* peer);  // 65/37
  uint32_t heroId_ = 0;
  CastRequest last_;
  uint64_t announceAtMs_ = 0;  // 0: no cast under way
  bool announced_ = false;     // the hero's cast is announced and not yet released
};

// --- main 78
SkillBody PetUpdateBody(uint32_t id, uint16_t x, uint16_t y, uint8_t direction, uint16_t typeId, uint32_t hp);  // 78/0
struct PetDetails {  // 78/2
  uint32_t id = 0, maxHp = 100, hp = 100, maxMp = 100, mp = 100;
  uint8_t level = 1;
  std::string name, title;  // GBK, at most 19 bytes each
  uint8_t stars = 0, rank = 0, redStars = 0;
};
SkillBody PetDetailsBody(const PetDetails& d);
SkillBody PetStateMoveBody(uint32_t id, uint8_t state, uint8_t direction, uint16_t x, uint16_t y);  // 78/4
SkillBody PetHpBody(uint32_t id, uint32_t hp);                                                    // 78/12
struct PetRowMessage {  // 78/20
  uint32_t id = 0, maxHp = 100, hp = 100, maxMp = 100, mp = 100;
  uint8_t byte28 = 0;
  uint32_t templateId = 0;
  uint8_t byte33 = 0;
};
SkillBody PetRowBody(const PetRowMessage& r);

}  // namespace gamepeer
