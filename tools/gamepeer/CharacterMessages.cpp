/*
 * Lays out the character messages byte by byte and reads four of the client's answers back.
 * Builders return only the body; the caller chooses the main and sub numbers when sending it. Text
 * goes out either in a fixed field, which keeps the offsets after it constant, or with a closing
 * zero as the last part of the body. The readers check main, sub and exact length before touching
 * the bytes, and leave the output alone when they return false.
 */
#include "tools/gamepeer/CharacterMessages.h"

#include <cstring>

#include "client/src/net/protocol.h"
#include "tools/gamepeer/BodyWriter.h"

namespace gamepeer {
namespace {
using body::U8;
using body::U16;
using body::U32;
using body::I32;
// CharacterText in a field of `size` bytes (cut to leave its zero byte).
void CharacterField(Body* b, const std::string& text, size_t size) {
  // The field is zeroed first, so the unused tail and the closing byte need no further writing. In
  // a field of 20, a text of 20 bytes keeps 19; the cut counts bytes, not characters.
  size_t at = b->size();
  b->resize(at + size, 0);
  std::memcpy(b->data() + at, text.data(), text.size() < size ? text.size() : size - 1);
}
// CharacterText with its zero byte.
void CharacterText(Body* b, const std::string& text) {
  b->insert(b->end(), text.begin(), text.end());
  b->push_back(0);
}
}  // namespace

// The order and the zero gaps make up the 52 bytes: name at 4, level at 28, rideByte at 36,
// experienceNeeded at 41, classId at 49 and experienceHigh at 51. Adding or dropping a field
// shifts everything after it.
Body BaseRecordBody(const BaseRecord& r) {
  Body b;
  U32(&b, r.characterId);
  CharacterField(&b, r.name, 24);
  U8(&b, r.level), U8(&b, r.country), U8(&b, r.sex), U8(&b, r.appearanceByte);
  b.resize(b.size() + 4, 0);
  U8(&b, r.rideByte);
  b.resize(b.size() + 4, 0);
  U32(&b, r.experienceNeeded);
  U32(&b, r.experience);
  U16(&b, r.classId);
  U8(&b, r.experienceHigh);
  return b;
}

Body MapChangeBody(const MapChange& m) {
  Body b;
  I32(&b, m.mapIndex);
  U16(&b, m.x), U16(&b, m.y);
  U8(&b, m.region), U8(&b, m.extra);
  // Two zero bytes keep autoFlag at offset 12, the last of 13.
  b.resize(b.size() + 2, 0);
  U8(&b, m.autoFlag);
  return b;
}

Body ExtraValues(int32_t a, int32_t b2, int32_t c) {
  Body b;
  I32(&b, a), I32(&b, b2), I32(&b, c);
  return b;
}
Body Vitals(uint32_t id, int32_t hp, int32_t maxHp, int32_t mp, int32_t maxMp) {
  Body b;
  U32(&b, id), I32(&b, hp), I32(&b, maxHp), I32(&b, mp), I32(&b, maxMp);
  return b;
}
Body IdValue(uint32_t id, int32_t value) {
  Body b;
  U32(&b, id), I32(&b, value);
  return b;
}
Body Experience(uint32_t experience) {
  Body b;
  U32(&b, experience);
  return b;
}
Body LevelUp(uint32_t id, uint8_t level, uint32_t experience, uint32_t needed, uint8_t high) {
  Body b;
  U32(&b, id), U8(&b, level), U32(&b, experience), U32(&b, needed), U8(&b, high);
  return b;
}
Body Title(uint32_t id, int32_t titleId, uint8_t colour, const std::string& text) {
  Body b;
  U32(&b, id), I32(&b, titleId), U8(&b, colour);
  CharacterText(&b, text);
  return b;
}
Body IdByte(uint32_t id, uint8_t value) {
  Body b;
  U32(&b, id), U8(&b, value);
  return b;
}
Body Int32(int32_t value) {
  Body b;
  I32(&b, value);
  return b;
}
Body Int16(uint16_t value) {
  Body b;
  U16(&b, value);
  return b;
}
Body Byte(uint8_t value) { return Body{value}; }
Body Ingots(int32_t gold, int32_t silver, int32_t v0, int32_t v1, int32_t v2) {
  Body b;
  I32(&b, gold), I32(&b, silver), I32(&b, v0), I32(&b, v1), I32(&b, v2);
  return b;
}
Body TileTarget(int32_t tileX, int32_t tileY) {
  Body b;
  I32(&b, tileX), I32(&b, tileY);
  return b;
}
Body Merit(int32_t value0, int32_t merit, uint8_t rank) {
  Body b;
  I32(&b, value0), I32(&b, merit), U8(&b, rank);
  return b;
}
// Always writes 256 values, 1024 bytes: missing groups go out as 0 and entries past the 256th are
// dropped.
Body CooldownGroups(const std::vector<int32_t>& groups) {
  Body b;
  for (size_t i = 0; i < 256; ++i) I32(&b, i < groups.size() ? groups[i] : 0);
  return b;
}
Body GroupCooldown(uint8_t group, int32_t tenths) {
  Body b;
  U8(&b, group);
  I32(&b, tenths);
  return b;
}
Body ServerFactors(int32_t a, int32_t b2, int32_t c, int32_t d) {
  Body b;
  I32(&b, a), I32(&b, b2), I32(&b, c), I32(&b, d);
  return b;
}

Body Summon(int32_t token, const std::string& summoner, int32_t mapIndex) {
  Body b;
  I32(&b, token);
  CharacterField(&b, summoner, 20);
  I32(&b, mapIndex);
  return b;
}
Body SummonOutcome(const std::string& ally, int32_t outcome) {
  Body b;
  CharacterField(&b, ally, 20);
  I32(&b, outcome);
  return b;
}
Body AllyInvite(uint32_t inviterId, const std::string& name) {
  Body b;
  U32(&b, inviterId);
  CharacterField(&b, name, 20);
  return b;
}
// The text field is a fixed 256 bytes, so the value sits at offset 260 however short the question
// is, and the body is 264 bytes.
Body Question(int32_t question, const std::string& text, int32_t value) {
  Body b;
  I32(&b, question);
  CharacterField(&b, text, 256);
  I32(&b, value);
  return b;
}
// Four zero bytes come before the text, which therefore starts at offset 4.
Body RenamePrompt(const std::string& prompt) {
  Body b(4, 0);
  CharacterText(&b, prompt);
  return b;
}
Body OnlineTime(uint8_t kind, uint8_t hours) { return Body{kind, hours}; }
Body FriendAdded(const std::string& name) {
  Body b(4, 0);
  CharacterField(&b, name, 20);
  return b;
}
Body WebAddress(const std::string& url) {
  Body b;
  CharacterText(&b, url);
  return b;
}
// Eight zero bytes lead, the four values follow from offset 8, and one more zero byte puts the
// target text at offset 25.
Body SearchResult(int32_t lineId, int32_t mapIndex, int32_t x, int32_t y, const std::string& target) {
  Body b(8, 0);
  I32(&b, lineId), I32(&b, mapIndex), I32(&b, x), I32(&b, y);
  U8(&b, 0);
  CharacterText(&b, target);
  return b;
}
Body TimedNotice(int32_t value, uint8_t show, const std::string& text) {
  Body b;
  I32(&b, value), U8(&b, show);
  CharacterText(&b, text);
  return b;
}
// claimedCount is written as given and is not compared with ids, so a caller that wants them to
// agree must pass ids.size().
Body AcceptedQuests(const std::vector<uint16_t>& ids, uint32_t claimedCount) {
  Body b(4, 0);
  U32(&b, claimedCount);
  for (uint16_t id : ids) U16(&b, id);
  return b;
}
Body MapValue(int32_t mapIndex, const std::string& key, const std::string& text) {
  Body b;
  I32(&b, mapIndex);
  CharacterField(&b, key, 32);
  CharacterText(&b, text);
  return b;
}
Body FriendLevel(uint32_t id, const std::string& name, int32_t level) {
  Body b;
  U32(&b, id);
  CharacterField(&b, name, 20);
  I32(&b, level);
  return b;
}
// A negative claimedCount means the real number; any other value is sent in its place. Two
// counters with a claim of 5 give the byte 5 followed by only 12 bytes of entries. The count is a
// single byte, so it can tell at most 255.
Body MallCounters(const std::vector<std::pair<int32_t, uint16_t>>& counters, int claimedCount) {
  Body b;
  U8(&b, static_cast<uint8_t>(claimedCount >= 0 ? claimedCount : static_cast<int>(counters.size())));
  for (const auto& c : counters) I32(&b, c.first), U16(&b, c.second);
  return b;
}
// Each record takes exactly 45 bytes, padded with zeros or cut, so record i starts at 4 + 45 * i.
// The claimed count follows the same rule as in MallCounters, but in 32 bits.
Body TeleportRecords(const std::vector<std::vector<uint8_t>>& records, int claimedCount) {
  Body b;
  U32(&b, static_cast<uint32_t>(claimedCount >= 0 ? claimedCount : static_cast<int>(records.size())));
  for (const auto& r : records) {
    Body record(45, 0);
    std::memcpy(record.data(), r.data(), r.size() < 45 ? r.size() : 45);
    b.insert(b.end(), record.begin(), record.end());
  }
  return b;
}
// The text starts at offset 5, after five zero bytes.
Body Decree(const std::string& text) {
  Body b(5, 0);
  CharacterText(&b, text);
  return b;
}

bool ReadSummonAnswer(const Frame& f, SummonAnswer* out) {
  if (f.main != 64 || f.sub != 56 || f.body.size() != 8) return false;
  out->token = static_cast<int32_t>(GetU32(f.body.data()));
  out->go = static_cast<int32_t>(GetU32(f.body.data() + 4));
  return true;
}
bool ReadAllyAnswer(const Frame& f, AllyAnswer* out) {
  if (f.main != 64 || f.sub != 36 || f.body.size() != 25) return false;
  out->inviterId = GetU32(f.body.data());
  // Bytes 4 to 23 should not be mistaken for a test of validity here: a non-zero one only clears
  // zeroGap, and the answer is still read and returned as true.
  out->zeroGap = true;
  for (size_t i = 4; i < 24; ++i) out->zeroGap = out->zeroGap && f.body[i] == 0;
  out->mark = f.body[24];
  return true;
}
bool ReadQuestionAnswer(const Frame& f, QuestionAnswer* out) {
  if (f.main != 64 || f.sub != 142 || f.body.size() != 9) return false;
  out->question = static_cast<int32_t>(GetU32(f.body.data()));
  out->answer = f.body[4];
  // The value starts at offset 5, right after the one-byte answer, so it is not aligned and is put
  // together through GetU32.
  out->value = static_cast<int32_t>(GetU32(f.body.data() + 5));
  return true;
}
bool ReadGhostAnswer(const Frame& f) { return f.main == 64 && f.sub == 132 && f.body.empty(); }

}  // namespace gamepeer
