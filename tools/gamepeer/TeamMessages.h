// The team, loot, voice, family and master messages as the server speaks
// them (mains 71, 4, 113, 123), and readers of the client's requests.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/gamepeer/GamePeer.h"
#include "tools/gamepeer/PlayerMessages.h"

namespace gamepeer {

// 71/4: a member joins (or the own entry is told).
struct TeamMemberInfo {
  uint32_t id = 0;
  uint8_t sex = 1;
  uint8_t job = 1;
  uint8_t level = 1;
  uint32_t hp = 100, maxHp = 100, mp = 50, maxMp = 50;
  uint8_t online = 1;
  std::string name;
};
std::vector<uint8_t> TeamMemberBody(const TeamMemberInfo& m);
// 71/5 (leaves), 71/6 (leads), 71/30 (offline), 71/31 (online): the member id.
std::vector<uint8_t> TeamMemberIdBody(uint32_t id);
// 71/0: the HP pair of a member (petId 0) or of its pet.
std::vector<uint8_t> TeamHpBody(uint32_t id, uint32_t hp, uint32_t maxHp, uint32_t petId, uint32_t petHp,
                                uint32_t petMaxHp);
// 71/1: the MP pair of a member (petId 0) or of its pet.
std::vector<uint8_t> TeamMpBody(uint32_t id, uint16_t mp, uint16_t maxMp, uint32_t petId);
// 71/9: where the member is.
std::vector<uint8_t> TeamPositionBody(uint32_t id, uint32_t mapId, uint16_t extra, uint16_t x, uint16_t y);
// 71/10 and 71/11: a state on a member.
std::vector<uint8_t> TeamStateBody(uint32_t id, uint16_t state, uint32_t count, uint8_t level);
// 71/13: a member's pet (monster template); 71/14: the pet is gone.
std::vector<uint8_t> TeamPetBody(uint32_t id, uint32_t petId, uint32_t templateId);
std::vector<uint8_t> TeamPetGoneBody(uint32_t id, uint32_t petId);

// 71/24 (roll) and 71/29 (notice): a pending loot decision.
std::vector<uint8_t> LootRequestBody(uint32_t requestId, uint32_t itemId);
// 71/23: the leader assigns the item to one of the candidates.
std::vector<uint8_t> LootAssignBody(uint32_t requestId, uint32_t itemId, const std::vector<uint32_t>& candidates);
// 71/27: a member's roll (negative = gave up).
std::vector<uint8_t> LootRollResultBody(uint32_t itemId, int32_t roll, const std::string& name);
// 71/25 and 71/26 from the client: the request and the answer.
struct LootAnswer {
  uint32_t requestId = 0;
  int32_t value = 0;
};
bool ReadLootAnswer(const Frame& f, LootAnswer* out);

// 4/1: a member's voice address.
std::vector<uint8_t> VoiceAddressBody(uint32_t memberId, const std::string& ip, uint32_t port);
// The 4/2 payload: sender id, 0, the voice blob (44-byte header + frames), 0.
std::vector<uint8_t> VoiceMessageBody(uint32_t senderId, const std::vector<uint8_t>& blob);

// 113/3: the family record.
struct FamilyInfo {
  uint16_t id = 0;
  std::string name;
  uint32_t memberCount = 0, memberCap = 20;
  uint8_t level = 1;
  uint8_t nomination = 0;
  std::string announcement;
};
std::vector<uint8_t> FamilyBody(const FamilyInfo& f);
// 113/4: the family figures.
std::vector<uint8_t> FamilyFiguresBody(int32_t money, int32_t prosperity, int32_t reserve, int32_t vigour);
// 113/11: a member.
struct FamilyMemberInfo {
  uint32_t id = 0;
  std::string name;
  uint8_t rank = 3, level = 1, job = 1, online = 1;
  int32_t contribution = 0, figure = 0;
  std::string lastOnline = "1900-1-0";
  std::string hall;
};
std::vector<uint8_t> FamilyMemberBody(const FamilyMemberInfo& m);
// 113/44: another family's leader asks for an alliance.
std::vector<uint8_t> AllianceRequestBody(const std::string& familyName);
// 113/48 (alliances) and 113/77 (enemies): {id, name} entries.
std::vector<uint8_t> FamilyListBody(uint8_t clear, const std::vector<std::pair<uint32_t, std::string>>& entries);
// 113/56: one family of the join list.
std::vector<uint8_t> JoinRowBody(uint32_t familyId, const std::string& name, uint8_t level, uint32_t cap,
                                 uint8_t count, uint8_t applied);

// 123/3: the master; 123/2: an apprentice; 123/22: an apprentice's online byte.
struct MasterCard {
  uint32_t id = 0;
  std::string name, guild;
  uint8_t level = 0, job = 0, nobleRank = 0, online = 1;
};
std::vector<uint8_t> MasterBody(const MasterCard& m);
struct ApprenticeCard {
  uint32_t id = 0;
  std::string name;
  uint8_t level = 0, job = 0, graduated = 0, online = 1;
};
std::vector<uint8_t> ApprenticeBody(const ApprenticeCard& a);
std::vector<uint8_t> ApprenticeOnlineBody(uint32_t id, uint8_t online);
// 123/28: the apprentice points.
std::vector<uint8_t> ApprenticePointsBody(int32_t points);

}  // namespace gamepeer

namespace gamepeer {

// The sample world's groups, sent as the hero enters: a team of three (the
// hero's own entry after two others, the hero leads), one member's pet and
// state, two loot decisions, a voice address at the peer's datagram port,
// a family with three members, an alliance question and a join row, a
// master with two apprentices. With the world's players, the two members
// also stand in sight beside the hero at (1200, 900), so the leader can
// assign them loot.
void SendTeamWorld(GamePeer* peer, uint32_t heroId, const std::string& heroName, PlayerWorld* players = nullptr);
// Prints the client's team, loot, family and master requests; false for others.
bool DescribeTeamRequest(const Frame& f);

}  // namespace gamepeer
