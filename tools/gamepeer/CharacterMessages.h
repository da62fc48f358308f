// The character family (main 64) as the server speaks it: named messages
// with named fields built into frame bodies, and the client's answers read
// back from its frames.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/gamepeer/GamePeer.h"

namespace gamepeer {

using Body = std::vector<uint8_t>;

// 64/6: the 52-byte base record of the character.
struct BaseRecord {
  uint32_t characterId = 0;
  std::string name;  // GBK, at most 23 bytes
  // These five are not neighbours on the wire: four zero bytes separate rideByte from
  // appearanceByte.
  uint8_t level = 1, country = 1, sex = 1, appearanceByte = 0, rideByte = 0;
  // experienceNeeded is written before experience, as in LevelUp; swapping them would still give a
  // body of the right length.
  uint32_t experienceNeeded = 0, experience = 0;
  uint16_t classId = 1;
  // Written as the last byte of the record, after classId and apart from the 32-bit experience.
  uint8_t experienceHigh = 0;
};
Body BaseRecordBody(const BaseRecord& r);

// 64/18: the map and the place the server puts the character on.
struct MapChange {
  int32_t mapIndex = 1;
  uint16_t x = 0, y = 0;
  uint8_t region = 0, extra = 0, autoFlag = 0;
};
// Gives 13 bytes, with two zero bytes between extra and autoFlag.
Body MapChangeBody(const MapChange& m);

// The character's own data.
Body ExtraValues(int32_t a, int32_t b, int32_t c);                                                 // 64/11
// Gives 20 bytes in parameter order; the values are not clamped, so the caller keeps HP and MP
// within their maxima.
Body Vitals(uint32_t id, int32_t hp, int32_t maxHp, int32_t mp, int32_t maxMp);                    // 64/12
Body IdValue(uint32_t id, int32_t value);                                                          // 64/13, 64/14
Body Experience(uint32_t experience);                                                              // 64/16
// Gives 14 bytes; the level is one byte here, while FriendLevel writes its level in 32 bits.
Body LevelUp(uint32_t id, uint8_t level, uint32_t experience, uint32_t needed, uint8_t high);      // 64/17
Body Title(uint32_t id, int32_t titleId, uint8_t colour, const std::string& text);                 // 64/23
Body IdByte(uint32_t id, uint8_t value);                                                           // 64/24, 64/52
// One layout shared by many messages: the body does not say which it is, so the sub number passed
// to Send decides its meaning.
Body Int32(int32_t value);          // 64/25, 58..61, 100, 106, 109, 157, ...
Body Int16(uint16_t value);         // 64/26, 27, 32, 73
Body Byte(uint8_t value);           // 64/28, 71, 139, 140, 144, 145
Body Ingots(int32_t gold, int32_t silver, int32_t v0, int32_t v1, int32_t v2);  // 64/31
Body TileTarget(int32_t tileX, int32_t tileY);                                  // 64/44
Body Merit(int32_t value0, int32_t merit, uint8_t rank);                        // 64/50
// A shorter list is filled up with zeros, so an empty one sends 0 for each of the 256 groups.
Body CooldownGroups(const std::vector<int32_t>& groups);                        // 64/69, 256 values
Body GroupCooldown(uint8_t group, int32_t tenths);                            // 65/35: one group set running
Body ServerFactors(int32_t a, int32_t b, int32_t c, int32_t d);                 // 64/125

// Invitations, questions and notices.
Body Summon(int32_t token, const std::string& summoner, int32_t mapIndex);      // 64/55
// The name has a field of 20 bytes and keeps at most 19 of them.
Body SummonOutcome(const std::string& ally, int32_t outcome);                   // 64/57
Body AllyInvite(uint32_t inviterId, const std::string& name);                   // 64/108
Body Question(int32_t question, const std::string& text, int32_t value);        // 64/141
Body RenamePrompt(const std::string& prompt);                                   // 64/51
Body OnlineTime(uint8_t kind, uint8_t hours);                                   // 64/35
Body FriendAdded(const std::string& name);                                      // 64/117
Body WebAddress(const std::string& url);                                        // 64/119
Body SearchResult(int32_t lineId, int32_t mapIndex, int32_t x, int32_t y, const std::string& target);  // 64/123
Body TimedNotice(int32_t value, uint8_t show, const std::string& text);         // 64/160
// Unlike the two builders with a default of -1, the count must always be given here.
Body AcceptedQuests(const std::vector<uint16_t>& ids, uint32_t claimedCount);   // 64/80
Body MapValue(int32_t mapIndex, const std::string& key, const std::string& text);  // 64/93
Body FriendLevel(uint32_t id, const std::string& name, int32_t level);          // 64/102, 64/104
// Leave claimedCount at -1 to send the real count; 0 is a claim of its own and announces none even
// when counters follow.
Body MallCounters(const std::vector<std::pair<int32_t, uint16_t>>& counters, int claimedCount = -1);  // 64/114
// Records may be of any length; they go out as 45 bytes each.
Body TeleportRecords(const std::vector<std::vector<uint8_t>>& records, int claimedCount = -1);        // 64/146
Body Decree(const std::string& text);                                           // 125/12

// The client's answers.
struct SummonAnswer {  // 64/56
  // Both are read as full 32-bit values, and go is passed on as sent, not reduced to yes or no.
  int32_t token = 0, go = 0;
};
// True only for a 64/56 of exactly 8 bytes; check it before using out, which otherwise keeps its
// earlier contents.
bool ReadSummonAnswer(const Frame& f, SummonAnswer* out);
struct AllyAnswer {  // 64/36, 25 bytes
  uint32_t inviterId = 0;
  // True when the twenty bytes between inviterId and mark were all zero.
  bool zeroGap = false;
  uint8_t mark = 0;
};
bool ReadAllyAnswer(const Frame& f, AllyAnswer* out);
struct QuestionAnswer {  // 64/142
  // On the wire the three take 4, 1 and 4 bytes, 9 in all, so the struct cannot simply be copied
  // from the body.
  int32_t question = 0;
  uint8_t answer = 0;
  int32_t value = 0;
};
bool ReadQuestionAnswer(const Frame& f, QuestionAnswer* out);
// With no payload to return, the result itself is the answer; a 64/132 that carries bytes is not
// accepted.
bool ReadGhostAnswer(const Frame& f);  // 64/132, no payload
// The friend notice answers 64/103 and 64/105: tools/gamepeer/CharacterRequests.h.

}  // namespace gamepeer
