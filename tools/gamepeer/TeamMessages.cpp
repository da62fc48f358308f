#include "tools/gamepeer/TeamMessages.h"

#include <cstring>

#include "tools/gamepeer/BodyWriter.h"

namespace gamepeer {

namespace {
void Text(std::vector<uint8_t>* b, const std::string& s, size_t field) {
  size_t at = b->size();
  b->resize(at + field, 0);
  std::memcpy(b->data() + at, s.data(), s.size() < field - 1 ? s.size() : field - 1);
}
void Terminated(std::vector<uint8_t>* b, const std::string& s) {
  b->insert(b->end(), s.begin(), s.end());
  b->push_back(0);
}
}  // namespace

std::vector<uint8_t> TeamMemberBody(const TeamMemberInfo& m) {
  std::vector<uint8_t> b;
  body::U32(&b, m.id);
  body::U8(&b, m.sex), body::U8(&b, m.job), body::U8(&b, m.level);
  body::U32(&b, m.hp), body::U32(&b, m.maxHp), body::U32(&b, m.mp), body::U32(&b, m.maxMp);
  body::U8(&b, m.online);
  b.resize(b.size() + 8, 0);
  Terminated(&b, m.name);
  return b;
}

std::vector<uint8_t> TeamMemberIdBody(uint32_t id) {
  std::vector<uint8_t> b;
  body::U32(&b, id);
  return b;
}

std::vector<uint8_t> TeamHpBody(uint32_t id, uint32_t hp, uint32_t maxHp, uint32_t petId, uint32_t petHp,
                                uint32_t petMaxHp) {
  std::vector<uint8_t> b;
  for (uint32_t v : {id, hp, maxHp, petId, petHp, petMaxHp}) body::U32(&b, v);
  return b;
}

std::vector<uint8_t> TeamMpBody(uint32_t id, uint16_t mp, uint16_t maxMp, uint32_t petId) {
  std::vector<uint8_t> b;
  body::U32(&b, id), body::U16(&b, mp), body::U16(&b, maxMp), body::U32(&b, petId);
  return b;
}

std::vector<uint8_t> TeamPositionBody(uint32_t id, uint32_t mapId, uint16_t extra, uint16_t x, uint16_t y) {
  std::vector<uint8_t> b;
  body::U32(&b, id), body::U32(&b, mapId), body::U16(&b, extra), body::U16(&b, x), body::U16(&b, y);
  return b;
}

std::vector<uint8_t> TeamStateBody(uint32_t id, uint16_t state, uint32_t count, uint8_t level) {
  std::vector<uint8_t> b;
  body::U32(&b, id), body::U16(&b, state), body::U16(&b, 0), body::U32(&b, count), body::U8(&b, level);
  return b;
}

std::vector<uint8_t> TeamPetBody(uint32_t id, uint32_t petId, uint32_t templateId) {
  std::vector<uint8_t> b;
  body::U32(&b, id), body::U32(&b, petId), body::U32(&b, templateId);
  return b;
}

std::vector<uint8_t> TeamPetGoneBody(uint32_t id, uint32_t petId) {
  std::vector<uint8_t> b;
  body::U32(&b, id), body::U32(&b, petId);
  return b;
}

std::vector<uint8_t> LootRequestBody(uint32_t requestId, uint32_t itemId) {
  std::vector<uint8_t> b;
  body::U32(&b, requestId), body::U32(&b, itemId);
  return b;
}

std::vector<uint8_t> LootAssignBody(uint32_t requestId, uint32_t itemId, const std::vector<uint32_t>& candidates) {
  std::vector<uint8_t> b = LootRequestBody(requestId, itemId);
  body::U8(&b, static_cast<uint8_t>(candidates.size()));
  for (uint32_t id : candidates) body::U32(&b, id);
  return b;
}

std::vector<uint8_t> LootRollResultBody(uint32_t itemId, int32_t roll, const std::string& name) {
  std::vector<uint8_t> b;
  body::U32(&b, itemId), body::I32(&b, roll);
  Terminated(&b, name);
  return b;
}

bool ReadLootAnswer(const Frame& f, LootAnswer* out) {
  if (f.main != 71 || (f.sub != 25 && f.sub != 26) || f.body.size() < 8) return false;
  out->requestId = GetU32(f.body.data());
  out->value = static_cast<int32_t>(GetU32(f.body.data() + 4));
  return true;
}

std::vector<uint8_t> VoiceAddressBody(uint32_t memberId, const std::string& ip, uint32_t port) {
  std::vector<uint8_t> b;
  body::U32(&b, memberId);
  Text(&b, ip, 16);
  body::U32(&b, port);
  return b;
}

std::vector<uint8_t> VoiceMessageBody(uint32_t senderId, const std::vector<uint8_t>& blob) {
  std::vector<uint8_t> b;
  body::U32(&b, senderId), body::U32(&b, 0);
  b.insert(b.end(), blob.begin(), blob.end());
  body::U32(&b, 0);
  return b;
}

std::vector<uint8_t> FamilyBody(const FamilyInfo& f) {
  std::vector<uint8_t> b;
  body::U16(&b, f.id);
  Text(&b, f.name, 40);
  body::U32(&b, f.memberCount), body::U32(&b, f.memberCap);
  body::U8(&b, f.level), body::U8(&b, f.nomination);
  Terminated(&b, f.announcement);
  return b;
}

std::vector<uint8_t> FamilyFiguresBody(int32_t money, int32_t prosperity, int32_t reserve, int32_t vigour) {
  std::vector<uint8_t> b;
  for (int32_t v : {money, prosperity, reserve, vigour}) body::I32(&b, v);
  return b;
}

std::vector<uint8_t> FamilyMemberBody(const FamilyMemberInfo& m) {
  std::vector<uint8_t> b;
  body::U32(&b, m.id);
  Text(&b, m.name, 16);
  body::U8(&b, m.rank), body::U8(&b, m.level), body::U8(&b, m.job), body::U8(&b, m.online);
  body::I32(&b, m.contribution), body::I32(&b, m.figure);
  Text(&b, m.lastOnline, 12);
  Terminated(&b, m.hall);
  return b;
}

std::vector<uint8_t> AllianceRequestBody(const std::string& familyName) {
  std::vector<uint8_t> b;
  body::U8(&b, 1), body::U32(&b, 0);
  Text(&b, familyName, 48);
  return b;
}

std::vector<uint8_t> FamilyListBody(uint8_t clear, const std::vector<std::pair<uint32_t, std::string>>& entries) {
  std::vector<uint8_t> b;
  body::U8(&b, clear), body::U32(&b, 0), body::U32(&b, static_cast<uint32_t>(entries.size()));
  for (const auto& e : entries) body::U32(&b, e.first), Text(&b, e.second, 48);
  return b;
}

std::vector<uint8_t> JoinRowBody(uint32_t familyId, const std::string& name, uint8_t level, uint32_t cap,
                                 uint8_t count, uint8_t applied) {
  std::vector<uint8_t> b;
  body::U32(&b, familyId);
  Text(&b, name, 48);
  body::U8(&b, level), body::U32(&b, cap), body::U8(&b, count), body::U8(&b, count), body::U8(&b, applied);
  return b;
}

std::vector<uint8_t> MasterBody(const MasterCard& m) {
  std::vector<uint8_t> b;
  body::U32(&b, m.id);
  Text(&b, m.name, 16);
  Text(&b, m.guild, 20);
  body::U8(&b, m.level), body::U8(&b, m.job), body::U8(&b, m.nobleRank), body::U8(&b, m.online);
  return b;
}

std::vector<uint8_t> ApprenticeBody(const ApprenticeCard& a) {
  std::vector<uint8_t> b;
  body::U32(&b, a.id);
  Text(&b, a.name, 16);
  body::U8(&b, a.level), body::U8(&b, a.job), body::U8(&b, a.graduated), body::U8(&b, a.online);
  return b;
}

std::vector<uint8_t> ApprenticeOnlineBody(uint32_t id, uint8_t online) {
  std::vector<uint8_t> b;
  body::U32(&b, id), body::U8(&b, online);
  return b;
}

std::vector<uint8_t> ApprenticePointsBody(int32_t points) {
  std::vector<uint8_t> b;
  body::U32(&b, 0), body::I32(&b, points);
  return b;
}

}  // namespace gamepeer
