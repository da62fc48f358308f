/*
 * Builds and sends the character windows' data, and reads, answers or prints the requests those
 * windows make. A skill request is decoded first, then checked against the hero's book and the
 * skill table, and a granted one sends the skill's change followed by the points left. The
 * printing path decodes the same frames but sends nothing. No state is kept here: what the hero
 * knows and owns comes from the peer's book.
 */
#include "tools/gamepeer/CharacterWindowMessages.h"

#include <algorithm>
#include <cstdio>

#include "tools/gamepeer/BodyWriter.h"
#include "tools/gamepeer/HeroBook.h"
#include "tools/gamepeer/SkillMessages.h"

namespace gamepeer {

std::vector<uint8_t> SkillPointsBody(uint16_t points) {
  std::vector<uint8_t> b;
  body::U16(&b, points);
  return b;
}

std::vector<uint8_t> LevelCapBody(uint32_t level, uint32_t releaseTime) {
  std::vector<uint8_t> b;
  body::U32(&b, level);
  body::U32(&b, releaseTime);
  return b;
}

// ReadShortcutId accepts 65/76 with two bytes as well, so where both are tried on a frame, the
// order of the calls decides which one gets it.
bool ReadSkillRequest(const Frame& f, SkillRequest* out) {
  if (f.main != 65 || f.body.size() != 2) return false;
  if (f.sub == 72)
    out->kind = SkillRequestKind::kUpgrade;
  else if (f.sub == 76)
    out->kind = SkillRequestKind::kActivate;
  else if (f.sub == 93)
    out->kind = SkillRequestKind::kCultivate;
  else
    return false;
  out->skillId = GetU16(f.body.data());
  return true;
}

ReviveRequest ReadReviveRequest(const Frame& f) {
  if (f.main != 64) return ReviveRequest::kNone;
  // An empty body passes this loop; one nonzero byte anywhere means the frame is not a bare
  // command.
  for (uint8_t b : f.body)
    if (b != 0) return ReviveRequest::kNone;
  if (f.sub == 20) return ReviveRequest::kAtRevivePoint;
  if (f.sub == 42) return ReviveRequest::kWithItem;
  if (f.sub == 126) return ReviveRequest::kForIngots;
  return ReviveRequest::kNone;
}

void SendCharacterWindows(GamePeer* peer, uint8_t level) {
  auto learned = [](uint8_t number, uint16_t id, uint32_t proficiency) {
    LearnedSkillEntry e;
    e.number = number, e.skillId = id, e.proficiency = proficiency;
    return e;
  };
  peer->Send(77, 0, LearnedSkillsBody({learned(1, 1001, 0), learned(2, 1002, 0), learned(20, 8001, 60),
                                       learned(21, 8002, 35)}));
  peer->Send(64, 73, SkillPointsBody(5));
  std::vector<uint8_t> sheet(96, 0);
  const uint16_t base[5] = {18, 15, 8, 9, 12};
  // The five uint16 values fill bytes 2 to 11 and the ten uint32 values below fill 12 to 51,
  // running from 40 to 103. Bytes not written stay zero.
  for (int k = 0; k < 5; ++k) PutU16(sheet.data() + 2 + 2 * k, base[k]);
  for (int k = 0; k < 10; ++k) PutU32(sheet.data() + 12 + 4 * k, static_cast<uint32_t>(40 + 7 * k));
  PutU32(sheet.data() + 92, 120);  // vigor: what crafting spends
  peer->Send(64, 19, sheet);
  std::printf("skills, points and attributes sent\n");
}

void SendLevelCap(GamePeer* peer, uint8_t level) {
  peer->Send(64, 124, LevelCapBody(level, 1900000000));
  std::printf("the level cap sent\n");
}

// True means the frame was a skill request dealt with here, even if refused; a refusal is printed
// but sends nothing. Cultivation requests return false and are left to the caller.
bool AnswerSkillRequest(GamePeer* peer, const Frame& f) {
  SkillRequest s;
  if (!ReadSkillRequest(f, &s) || s.kind == SkillRequestKind::kCultivate) return false;
  const bool upgrade = s.kind == SkillRequestKind::kUpgrade;
  std::vector<uint8_t> entry;
  const bool learned = peer->book().Skill(s.skillId, &entry);
  // The level the request reaches: the skill itself, or its next level.
  const WorldSkillFacts facts = WorldSkillFactsOf(s.skillId);
  const uint32_t reached = upgrade ? facts.nextLevelSkill : s.skillId;
  // Skill ids are 16 bits wide in the lookup, so a larger next level gets default facts instead of
  // being cut down to some other skill's id.
  const WorldSkillFacts level = reached <= 0xFFFF ? WorldSkillFactsOf(static_cast<uint16_t>(reached)) : WorldSkillFacts();
  const int32_t points = std::max(peer->book().skillPoints(), 0);
  // An upgrade needs a skill already learned and an activation one not yet learned, hence learned
  // != upgrade. The cost is compared in 64 bits so that a large unsigned value can't turn negative
  // and pass.
  if (!facts.known || !level.known || reached == 0 || learned != upgrade ||
      points < static_cast<int64_t>(level.skillPoints)) {
    std::printf("skill %s %u refused\n", upgrade ? "upgrade" : "activate", s.skillId);
    return true;
  }
  if (upgrade) {
    peer->Send(77, 9, SkillLevelBody(s.skillId, GetU32(entry.data() + 9), 1));
  } else {
    // The next free skill number of the hero's.
    uint8_t number = 1;
    // Takes one more than the highest number in use and doesn't fill gaps: with 1, 2, 20 and 21
    // held, the new skill gets 22. Byte 0 of a book entry is its number.
    for (uint16_t id : peer->book().skills()) {
      std::vector<uint8_t> other;
      if (peer->book().Skill(id, &other) && other[0] >= number && other[0] < 255) number = other[0] + 1;
    }
    LearnedSkillEntry e;
    e.number = number, e.skillId = s.skillId;
    peer->Send(77, 1, LearnedSkillBody(e));
  }
  // The check above keeps this from going below zero: 5 points less a cost of 2 sends 3.
  peer->Send(64, 73, SkillPointsBody(static_cast<uint16_t>(points - static_cast<int32_t>(level.skillPoints))));
  std::printf("skill %s %u: %u points taken\n", upgrade ? "upgraded" : "learned", s.skillId, level.skillPoints);
  return true;
}

bool DescribeCharacterWindowRequest(const Frame& f) {
  // Indexed by SkillRequestKind, so the words must keep the enum's order; kRevive below follows
  // ReviveRequest in the same way, with an empty word for kNone.
  static const char* const kSkillWords[3] = {"upgrade", "activate", "cultivate"};
  SkillRequest s;
  if (ReadSkillRequest(f, &s)) {
    std::printf("skill %s %u\n", kSkillWords[static_cast<int>(s.kind)], s.skillId);
    return true;
  }
  static const char* const kRevive[4] = {"", "at the revive point", "with a revive item", "for gold ingots"};
  if (ReviveRequest r = ReadReviveRequest(f); r != ReviveRequest::kNone) {
    std::printf("revive %s\n", kRevive[static_cast<int>(r)]);
    return true;
  }
  if (f.main == 65 && (f.sub == 17 || f.sub == 84 || f.sub == 41 || f.sub == 42)) {
    std::printf("attribute points %s\n", f.sub == 17 ? "added" : f.sub == 84 ? "distributed" : f.sub == 41 ? "confirmed" : "cancelled");
    return true;
  }
  return false;
}

}  // namespace gamepeer
