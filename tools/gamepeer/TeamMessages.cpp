/*
 * Turns team, loot, voice, family and master data into message bodies, and sends a fixed sample of
 * them. Each builder starts an empty byte vector and appends its fields in wire order, so the
 * order of the append calls is the format. Numbers go in at fixed widths, bounded texts in
 * zero-padded fields, and a text of free length goes last with a closing zero. SendTeamWorld fills
 * the records, builds the bodies and sends them through the peer, with rows before the messages
 * that refer to them. In the other direction, ReadLootAnswer unpacks a loot answer and
 * DescribeTeamRequest prints what the client asked.
 */
#include "tools/gamepeer/TeamMessages.h"

#include <cstdio>
#include <cstring>

#include "tools/gamepeer/BodyWriter.h"
#include "tools/gamepeer/TitleMessages.h"

namespace gamepeer {

namespace {
// Appends exactly field bytes. The vector grows by zeros first and at most field - 1 bytes are
// copied over them, so the last byte stays zero: with field 16 a text of 20 bytes keeps 15. The
// cut counts bytes, not characters. field must be at least 1, because field - 1 is unsigned.
void TeamText(std::vector<uint8_t>* b, const std::string& s, size_t field) {
  size_t at = b->size();
  b->resize(at + field, 0);
  std::memcpy(b->data() + at, s.data(), s.size() < field - 1 ? s.size() : field - 1);
}
// The text carries no length, only its closing zero, so the builders here put it at the end, where
// it cannot shift a fixed field.
void Terminated(std::vector<uint8_t>* b, const std::string& s) {
  b->insert(b->end(), s.begin(), s.end());
  b->push_back(0);
}
}  // namespace

// The fixed part is 32 bytes: id 4, three single bytes, four bars of 4, online 1 and 8 zero bytes.
// The name follows with its zero, so a name of 6 bytes makes a body of 39.
std::vector<uint8_t> TeamMemberBody(const TeamMemberInfo& m) {
  std::vector<uint8_t> b;
  body::U32(&b, m.id);
  body::U8(&b, m.sex), body::U8(&b, m.job), body::U8(&b, m.level);
  body::U32(&b, m.hp), body::U32(&b, m.maxHp), body::U32(&b, m.mp), body::U32(&b, m.maxMp);
  body::U8(&b, m.online);
  // These zeros hold the name at offset 32.
  b.resize(b.size() + 8, 0);
  Terminated(&b, m.name);
  return b;
}

std::vector<uint8_t> TeamMemberIdBody(uint32_t id) {
  std::vector<uint8_t> b;
  body::U32(&b, id);
  return b;
}

// The list order is the wire order, six 4-byte values and 24 bytes in all. The pet's three values
// are sent even when petId is 0.
std::vector<uint8_t> TeamHpBody(uint32_t id, uint32_t hp, uint32_t maxHp, uint32_t petId, uint32_t petHp,
                                uint32_t petMaxHp) {
  std::vector<uint8_t> b;
  for (uint32_t v : {id, hp, maxHp, petId, petHp, petMaxHp}) body::U32(&b, v);
  return b;
}

// The bars are 16 bits wide here but 32 bits in TeamMemberBody, so values above 65535 do not fit.
// The pet id comes last, not before its bars as in TeamHpBody.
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

// A zero 16-bit field follows the state and puts the count at offset 8; the body is 13 bytes.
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

// Starts with the same 8 bytes as a loot request, then a count and the ids. Two candidates give 8
// + 1 + 8 = 17 bytes.
std::vector<uint8_t> LootAssignBody(uint32_t requestId, uint32_t itemId, const std::vector<uint32_t>& candidates) {
  std::vector<uint8_t> b = LootRequestBody(requestId, itemId);
  // The count is one byte, so the list may hold at most 255 ids if the count is to match what
  // follows.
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

// Both subs share one layout, so a caller that needs to know which answer came looks at f.sub.
// Bytes past the eighth are ignored, and out is not touched when the frame is refused. The value
// is read as signed: 0xFFFFFFFF becomes -1.
bool ReadLootAnswer(const Frame& f, LootAnswer* out) {
  if (f.main != 71 || (f.sub != 25 && f.sub != 26) || f.body.size() < 8) return false;
  out->requestId = GetU32(f.body.data());
  out->value = static_cast<int32_t>(GetU32(f.body.data() + 4));
  return true;
}

// The 16-byte field just holds the longest dotted IPv4 text, 15 characters, and its zero. The port
// follows at offset 20.
std::vector<uint8_t> VoiceAddressBody(uint32_t memberId, const std::string& ip, uint32_t port) {
  std::vector<uint8_t> b;
  body::U32(&b, memberId);
  TeamText(&b, ip, 16);
  body::U32(&b, port);
  return b;
}

// The blob starts at offset 8 and no length is written for it; the body is the blob plus 12 bytes.
std::vector<uint8_t> VoiceMessageBody(uint32_t senderId, const std::vector<uint8_t>& blob) {
  std::vector<uint8_t> b;
  body::U32(&b, senderId), body::U32(&b, 0);
  b.insert(b.end(), blob.begin(), blob.end());
  body::U32(&b, 0);
  return b;
}

// The announcement starts at offset 52: id 2, name field 40, two counts of 4 and two single bytes.
std::vector<uint8_t> FamilyBody(const FamilyInfo& f) {
  std::vector<uint8_t> b;
  body::U16(&b, f.id);
  TeamText(&b, f.name, 40);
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

// The hall starts at offset 44, after id 4, name 16, four single bytes, two figures of 4 and the
// 12-byte date field. An empty hall still leaves its zero, so the shortest body is 45 bytes.
std::vector<uint8_t> FamilyMemberBody(const FamilyMemberInfo& m) {
  std::vector<uint8_t> b;
  body::U32(&b, m.id);
  TeamText(&b, m.name, 16);
  body::U8(&b, m.rank), body::U8(&b, m.level), body::U8(&b, m.job), body::U8(&b, m.online);
  body::I32(&b, m.contribution), body::I32(&b, m.figure);
  TeamText(&b, m.lastOnline, 12);
  Terminated(&b, m.hall);
  return b;
}

std::vector<uint8_t> AllianceRequestBody(const std::string& familyName) {
  std::vector<uint8_t> b;
  body::U8(&b, 1), body::U32(&b, 0);
  TeamText(&b, familyName, 48);
  return b;
}

// The head is 9 bytes and each entry 52, so one entry makes 61 bytes. The count is 32 bits wide
// here, unlike the one-byte count of LootAssignBody.
std::vector<uint8_t> FamilyListBody(uint8_t clear, const std::vector<std::pair<uint32_t, std::string>>& entries) {
  std::vector<uint8_t> b;
  body::U8(&b, clear), body::U32(&b, 0), body::U32(&b, static_cast<uint32_t>(entries.size()));
  // The comma makes both appends one statement, so both belong to the loop.
  for (const auto& e : entries) body::U32(&b, e.first), TeamText(&b, e.second, 48);
  return b;
}

// The count goes out twice in a row, on either side of nothing else; the row is 60 bytes.
std::vector<uint8_t> JoinRowBody(uint32_t familyId, const std::string& name, uint8_t level, uint32_t cap,
                                 uint8_t count, uint8_t applied) {
  std::vector<uint8_t> b;
  body::U32(&b, familyId);
  TeamText(&b, name, 48);
  body::U8(&b, level), body::U32(&b, cap), body::U8(&b, count), body::U8(&b, count), body::U8(&b, applied);
  return b;
}

std::vector<uint8_t> MasterBody(const MasterCard& m) {
  std::vector<uint8_t> b;
  body::U32(&b, m.id);
  TeamText(&b, m.name, 16);
  TeamText(&b, m.guild, 20);
  body::U8(&b, m.level), body::U8(&b, m.job), body::U8(&b, m.nobleRank), body::U8(&b, m.online);
  return b;
}

std::vector<uint8_t> ApprenticeBody(const ApprenticeCard& a) {
  std::vector<uint8_t> b;
  body::U32(&b, a.id);
  TeamText(&b, a.name, 16);
  body::U8(&b, a.level), body::U8(&b, a.job), body::U8(&b, a.graduated), body::U8(&b, a.online);
  return b;
}

std::vector<uint8_t> ApprenticeOnlineBody(uint32_t id, uint8_t online) {
  std::vector<uint8_t> b;
  body::U32(&b, id), body::U8(&b, online);
  return b;
}

// The points stand at offset 4, after a zero field.
std::vector<uint8_t> ApprenticePointsBody(int32_t points) {
  std::vector<uint8_t> b;
  body::U32(&b, 0), body::I32(&b, points);
  return b;
}

}  // namespace gamepeer

namespace gamepeer {

// The member rows go first, since the messages after them name members by id alone. players may be
// null; then the two members are told as team rows but are not placed in the world.
void SendTeamWorld(GamePeer* peer, uint32_t heroId, const std::string& heroName, PlayerWorld* players) {
  TeamMemberInfo a, b, own;
  a.id = 5101, a.name = "青衣", a.job = 2, a.level = 20, a.sex = 0;
  b.id = 5102, b.name = "铁拳", b.job = 1, b.level = 22;
  own.id = heroId, own.name = heroName, own.job = 1, own.level = 12;
  // The hero's own row carries the hero's bars as the book holds them.
  const HeroBook::Vitals v = peer->book().vitals();
  own.hp = static_cast<uint32_t>(v.hp), own.maxHp = static_cast<uint32_t>(v.maxHp);
  own.mp = static_cast<uint32_t>(v.mp), own.maxMp = static_cast<uint32_t>(v.maxMp);
  peer->Send(71, 4, TeamMemberBody(a));
  peer->Send(71, 4, TeamMemberBody(b));
  peer->Send(71, 4, TeamMemberBody(own));
  // Naming the hero as leader refers to the row sent just before.
  peer->Send(71, 6, TeamMemberIdBody(heroId));
  if (players) {
    PlayerRecord qingyi, tiequan;
    // The ids are those of the team rows, which ties the figures in sight to the members. They
    // stand 60 to either side of x 1200.
    qingyi.id = a.id, qingyi.x = 1140, qingyi.y = 960, qingyi.sex = 0, qingyi.looks[3] = 2;
    tiequan.id = b.id, tiequan.x = 1260, tiequan.y = 960, tiequan.looks[1] = 1;
    players->Arrive(qingyi, a.name);
    players->Arrive(tiequan, b.name);
  }
  // Pet id 0 marks these as the member's own bars; the same holds for the MP line below.
  peer->Send(71, 0, TeamHpBody(5101, 60, 100, 0, 0, 0));
  peer->Send(71, 1, TeamMpBody(5101, 30, 50, 0));
  peer->Send(71, 9, TeamPositionBody(5101, 1, 0, 40, 30));
  peer->Send(71, 13, TeamPetBody(5102, 9201, 3000));
  peer->Send(71, 10, TeamStateBody(5102, 1, 60, 1));
  peer->Send(71, 31, TeamMemberIdBody(5102));
  // A peer without a datagram port (0) sends no voice address.
  if (peer->udpPort()) peer->Send(4, 1, VoiceAddressBody(5101, "127.0.0.1", peer->udpPort()));
  // The two decisions carry different request ids, 77 and 78, for the same item 1050, so their
  // answers can be told apart.
  peer->Send(71, 24, LootRequestBody(77, 1050));
  peer->Send(71, 23, LootAssignBody(78, 1050, {5101, 5102}));
  std::printf("team of three, two loot decisions sent\n");

  FamilyInfo fam;
  fam.id = 12, fam.name = "青龙会", fam.memberCount = 3, fam.memberCap = 20, fam.level = 3;
  fam.announcement = "今晚八点家族战!";
  peer->Send(113, 3, FamilyBody(fam));
  FamilyMemberInfo leader, elder, self;
  // The leader's row uses the hero's own id and name, while the record called self is another,
  // offline member.
  leader.id = heroId, leader.name = heroName, leader.rank = 0, leader.level = 12, leader.contribution = 120;
  elder.id = 5101, elder.name = "青衣", elder.rank = 2, elder.level = 20, elder.job = 2, elder.contribution = 80;
  self.id = 5103, self.name = "白石", self.rank = 3, self.level = 35, self.job = 3, self.online = 0;
  for (const FamilyMemberInfo& m : {leader, elder, self}) peer->Send(113, 11, FamilyMemberBody(m));
  peer->Send(113, 4, FamilyFiguresBody(150000, 3200, 0, 90));
  peer->Send(113, 48, FamilyListBody(1, {{31, "白虎堂"}}));
  peer->Send(113, 44, AllianceRequestBody("朱雀门"));
  peer->Send(113, 56, JoinRowBody(31, "白虎堂", 4, 25, 25, 0));
  // The leader's title, its prefix the family's name.
  peer->Send(64, 67, TitleAddedBody({52002, 0}));
  std::printf("family sent\n");

  MasterCard master;
  master.id = 5201, master.name = "紫阳真人", master.guild = "玄门", master.level = 80, master.job = 3;
  peer->Send(123, 3, MasterBody(master));
  ApprenticeCard one, two;
  one.id = 5301, one.name = "小石", one.level = 41, one.job = 1;
  two.id = 5302, two.name = "小叶", two.level = 18, two.job = 5, two.online = 0;
  peer->Send(123, 2, ApprenticeBody(one));
  peer->Send(123, 2, ApprenticeBody(two));
  peer->Send(123, 28, ApprenticePointsBody(250));
  // Repeats the online byte for an apprentice whose row has already gone out.
  peer->Send(123, 22, ApprenticeOnlineBody(5301, 1));
  std::printf("master and apprentices sent\n");
}

// Prints and changes nothing. Each branch that reads the body tests its length first, so an empty
// body is not read. True means the frame was one of these requests, not that it was answered.
bool DescribeTeamRequest(const Frame& f) {
  const uint8_t* b = f.body.data();
  size_t n = f.body.size();
  if (f.main == 71 && (f.sub == 25 || f.sub == 26) && n >= 8) {
    std::printf("loot %s %u: %d\n", f.sub == 26 ? "roll" : "assign", GetU32(b), static_cast<int32_t>(GetU32(b + 4)));
  } else if (f.main == 71 && (f.sub == 6 || f.sub == 7) && n >= 4) {
    std::printf("team %s %u\n", f.sub == 6 ? "lead to" : "leave/kick", GetU32(b));
  } else if (f.main == 71 && f.sub >= 16 && f.sub <= 18 && n >= 1) {
    std::printf("loot rule %d = %d\n", f.sub, b[0]);
  } else if (f.main == 65 && f.sub == 10 && n >= 1) {
    // The byte is one above the printed mode: 1 prints 0. The subtraction is done in int, so 0
    // prints -1.
    std::printf("pk mode %d\n", b[0] - 1);
  } else if (f.main == 78 && (f.sub == 22 || f.sub == 18)) {
    std::printf("pet %s\n", f.sub == 22 ? "mode" : "attack order");
  } else if (f.main == 113 || f.main == 123) {
    // Takes every sub of mains 113 and 123, so a more specific reader of those mains has to see
    // the frame earlier.
    std::printf("%s request %d (%zu bytes)\n", f.main == 113 ? "family" : "master", f.sub, n);
  } else {
    return false;
  }
  return true;
}

}  // namespace gamepeer
