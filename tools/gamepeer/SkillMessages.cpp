/*
 * Turns client frames for talking, casting, releasing and picking up into plain structs, builds
 * the byte layouts of the skill and pet messages, and plays out the hero's casts. CastWorld ties
 * these together: a cast request passes the MP test, is kept in last_, and is announced either at
 * once or, for the fire ball, by Tick after its casting time. The release or a walk then ends the
 * announced cast. Enter has to come first, since it stores the hero id that later messages carry.
 * Skill costs come from a table read on demand and shared by the whole process.
 */
#include "tools/gamepeer/SkillMessages.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <mutex>

#include "client/src/data/skillList.h"
#include "client/src/net/protocol.h"
#include "tools/gamepeer/BagMessages.h"
#include "tools/gamepeer/BodyWriter.h"
#include "tools/gamepeer/CharacterMessages.h"
#include "tools/gamepeer/HeroBook.h"
#include "tools/gamepeer/MapRequests.h"

namespace gamepeer {
namespace {
// Uses the steady clock, which never runs backwards, so a change of the system time can't shorten
// or stretch a cast. The value has no calendar meaning; it is compared with announceAtMs_.
uint64_t SkillNowMs() {
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
}
}  // namespace

namespace {
// The cooldown groups and times of the sample skill table's fighting
// skills: an accepted cast sets its group running (65/35, in tenths).
struct SkillCooldown {
  int32_t skillId;
  uint8_t group;
  int32_t tenths;
};
// 30 tenths are 3 seconds. A skill without a row here can still be cast, but no 65/35 is sent for
// it.
constexpr SkillCooldown kCooldowns[] = {{1001, 1, 30}, {1002, 2, 30}, {1003, 3, 30}};

// Demands the exact body size, which is what lets the readers below fetch from fixed offsets
// without further bounds checks. They write to their out parameters only after it passes.
bool SkillIs(const Frame& f, uint8_t main, uint8_t sub, size_t size) {
  return f.main == main && f.sub == sub && f.body.size() == size;
}
// Appends exactly field bytes whatever the text's length: short text is padded with zeros, long
// text is cut to field - 1 bytes so that a closing zero remains. The cut counts bytes, not
// characters.
void SkillText(SkillBody* b, const std::string& text, size_t field) {
  size_t at = b->size();
  b->resize(at + field, 0);
  for (size_t i = 0; i < text.size() && i + 1 < field; ++i) (*b)[at + i] = static_cast<uint8_t>(text[i]);
}
// 17 bytes per entry, shared by the full list and the single-skill message so that both keep one
// layout.
void Entry(SkillBody* b, const LearnedSkillEntry& e) {
  body::U8(b, e.number);
  body::U16(b, e.skillId);
  body::U16(b, e.charge);
  body::U32(b, e.chargeTime);
  body::U32(b, e.proficiency);
  body::I32(b, e.boundItem);
}
}  // namespace

bool ReadTalkRequest(const Frame& f, uint16_t* npcId) {
  if (!SkillIs(f, 65, 13, 2)) return false;
  *npcId = GetU16(f.body.data());
  return true;
}

// The fields are packed without alignment: after the one-byte target kind at 8 the skill id starts
// at 9, and the item serial fills 15 to 18.
bool ReadCastRequest(const Frame& f, CastRequest* out) {
  if (!SkillIs(f, 65, 24, 19)) return false;
  const uint8_t* b = f.body.data();
  out->characterId = GetU32(b);
  out->target = GetU32(b + 4);
  out->targetKind = b[8];
  out->skillId = static_cast<int32_t>(GetU32(b + 9));
  out->flag = b[13];
  out->direction = b[14];
  out->itemSerial = static_cast<int32_t>(GetU32(b + 15));
  return true;
}

bool ReadCastRelease(const Frame& f, CastRelease* out) {
  if (!SkillIs(f, 65, 23, 9)) return false;
  const uint8_t* b = f.body.data();
  out->target = static_cast<int32_t>(GetU32(b));
  out->targetKind = b[4];
  out->skillId = static_cast<int32_t>(GetU32(b + 5));
  return true;
}

bool ReadInstantTrigger(const Frame& f, uint32_t* characterId, int32_t* skillId) {
  if (!SkillIs(f, 65, 39, 8)) return false;
  *characterId = GetU32(f.body.data());
  *skillId = static_cast<int32_t>(GetU32(f.body.data() + 4));
  return true;
}

bool ReadPickUpRequest(const Frame& f, uint32_t* itemId) {
  if (!SkillIs(f, 73, 13, 4)) return false;
  *itemId = GetU32(f.body.data());
  return true;
}

SkillBody LearnedSkillsBody(const std::vector<LearnedSkillEntry>& entries) {
  SkillBody b;
  // The count travels in one byte, so the list must hold at most 255 entries. Three entries make 1
  // + 3 * 17 = 52 bytes.
  body::U8(&b, static_cast<uint8_t>(entries.size()));
  for (const LearnedSkillEntry& e : entries) Entry(&b, e);
  return b;
}

SkillBody LearnedSkillBody(const LearnedSkillEntry& entry) {
  SkillBody b;
  Entry(&b, entry);
  return b;
}

SkillBody ForgetSkillBody(uint16_t skillId) {
  SkillBody b;
  body::U8(&b, 0);
  body::U16(&b, skillId);
  return b;
}

SkillBody SkillHitBody(uint32_t objectId, uint8_t kind, uint16_t skillId) {
  SkillBody b;
  body::U32(&b, objectId);
  body::U8(&b, kind);
  body::U16(&b, skillId);
  return b;
}

SkillBody CastAnnouncementBody(const CastAnnouncement& a) {
  SkillBody b;
  body::U32(&b, a.casterId);
  body::U32(&b, a.target);
  body::U8(&b, a.targetKind);
  body::U16(&b, a.skillId);
  // This zero and the 32-bit one below hold places in the layout: they put direction at offset 13
  // and casterKind at 18.
  body::U16(&b, 0);
  body::U8(&b, a.direction);
  body::U32(&b, 0);
  body::U8(&b, a.casterKind);
  return b;
}

SkillBody SkillResultBody(const SkillResult& r) {
  SkillBody b;
  body::U32(&b, r.casterId);
  body::U32(&b, r.target);
  body::U8(&b, r.targetKind);
  body::U16(&b, r.skillId);
  body::U8(&b, r.failureCode);
  return b;
}

SkillBody SkillRefusalBody(uint8_t result, const std::string& text) {
  // Six zero bytes lead, so the result sits at offset 6 and the text starts at 7. No length is
  // sent; the closing zero marks the text's end.
  SkillBody b(6, 0);
  body::U8(&b, result);
  b.insert(b.end(), text.begin(), text.end());
  b.push_back(0);
  return b;
}

SkillBody SkillPresetRefusalBody(uint8_t result, uint8_t messageNumber) {
  SkillBody b(6, 0);
  body::U8(&b, result);
  body::U8(&b, messageNumber);
  return b;
}

SkillBody SkillLevelBody(uint16_t skillId, uint32_t proficiency, uint8_t upgraded) {
  SkillBody b;
  body::U16(&b, skillId);
  body::U32(&b, proficiency);
  body::U8(&b, upgraded);
  return b;
}

SkillBody PetUpdateBody(uint32_t id, uint16_t x, uint16_t y, uint8_t direction, uint16_t typeId, uint32_t hp) {
  SkillBody b;
  body::U32(&b, id);
  body::U16(&b, x);
  body::U16(&b, y);
  body::U8(&b, direction);
  body::U16(&b, typeId);
  body::U8(&b, 0);
  body::U16(&b, 0);
  body::U32(&b, hp);
  // The fields above fill 18 bytes; the rest of the fixed 66 stays zero.
  b.resize(66, 0);
  return b;
}

SkillBody PetDetailsBody(const PetDetails& d) {
  SkillBody b;
  body::U32(&b, d.id);
  body::U32(&b, d.maxHp);
  body::U32(&b, d.hp);
  body::U32(&b, d.maxMp);
  body::U32(&b, d.mp);
  body::U8(&b, d.level);
  // Pads from 21 to 25, so the name fills 25 to 44 and the title 45 to 64; the later resize puts
  // the last three bytes at 69, 70 and 71. A resize also cuts, so fields added before one must fit
  // in its gap.
  b.resize(25, 0);
  SkillText(&b, d.name, 20);
  SkillText(&b, d.title, 20);
  b.resize(69, 0);
  body::U8(&b, d.stars);
  body::U8(&b, d.rank);
  body::U8(&b, d.redStars);
  return b;
}

SkillBody PetStateMoveBody(uint32_t id, uint8_t state, uint8_t direction, uint16_t x, uint16_t y) {
  SkillBody b;
  body::U32(&b, id);
  body::U8(&b, state);
  body::U8(&b, direction);
  body::U16(&b, x);
  body::U16(&b, y);
  return b;
}

SkillBody PetHpBody(uint32_t id, uint32_t hp) {
  SkillBody b;
  body::U32(&b, id);
  body::U32(&b, hp);
  return b;
}

SkillBody PetRowBody(const PetRowMessage& r) {
  SkillBody b;
  body::U32(&b, r.id);
  body::U32(&b, r.maxHp);
  body::U32(&b, r.hp);
  body::U32(&b, r.maxMp);
  body::U32(&b, r.mp);
  // Five 32-bit values end at 20. Padding to 28 makes byte28 and byte33 land on the offsets in
  // their names, with templateId between them at 29.
  b.resize(28, 0);
  body::U8(&b, r.byte28);
  body::U32(&b, r.templateId);
  body::U8(&b, r.byte33);
  return b;
}

// Loads the table on first use and answers from the map afterwards. The mutex covers both load and
// look-up, and the facts are returned by value, so a caller needs no lock to use them.
WorldSkillFacts WorldSkillFactsOf(uint16_t skillId) {
  static std::mutex lock;
  static std::map<uint16_t, WorldSkillFacts> table;
  static bool read = false;
  std::lock_guard<std::mutex> g(lock);
  if (!read) {
    const std::vector<uint8_t> bytes = ReadWorldFile("data\\effect\\SkillClient.txt");
    SkillRecord** records = nullptr;
    const int n = bytes.empty() ? 0 : ParseSkillFile(bytes.data(), bytes.size(), &records);
    for (int i = 0; i < n; ++i) {
      const SkillRecord* r = records[i];
      WorldSkillFacts facts;
      facts.known = true;
      facts.manaCost = r->manaCost, facts.lifeCost = r->lifeCost;
      facts.nextLevelSkill = r->nextLevelSkill, facts.skillPoints = r->skillPoints;
      // The first record of an id is the one a look-up finds.
      if (r->id <= 0xFFFF) table.emplace(static_cast<uint16_t>(r->id), facts);
      // The needed values are copied into the map by now, so the records, and after the loop their
      // array, can be freed.
      delete r;
    }
    delete[] records;
    // Stays false when no record was parsed, so the next call tries the file again instead of
    // settling for an empty table.
    read = n > 0;
  }
  auto it = table.find(skillId);
  // An id missing from the table gets default facts: known is false and the zero costs make
  // SkillCost return 0.
  return it == table.end() ? WorldSkillFacts() : it->second;
}

// Against a maximum of 200, a cost of -35 takes 35, -0.25 takes 50, -1 takes the full 200 and 0
// takes nothing. Amounts lose their decimals, while fractions of the maximum are rounded to the
// nearest point.
int32_t SkillCost(float cost, int32_t maximum) {
  // Written as a negated test so that a NaN cost also ends here.
  if (!(cost < 0)) return 0;
  // Done in double because float can't hold 2147483647 exactly, and converting anything larger to
  // int32_t would be undefined.
  if (cost < -1) return static_cast<int32_t>(std::min(-static_cast<double>(cost), 2147483647.0));
  return static_cast<int32_t>(std::lround(-static_cast<double>(cost) * std::max(maximum, 0)));
}

// Tests without taking anything; Announce does the spending. It sends the 77/6 failure itself, so
// a caller that gets false must not send another.
bool CastWorld::Affords(GamePeer* peer, const CastRequest& c) {
  // A skill cast from an item (a scroll) is paid by the item.
  if (c.itemSerial != 0) return true;
  const WorldSkillFacts facts = WorldSkillFactsOf(static_cast<uint16_t>(c.skillId));
  const HeroBook::Vitals v = peer->book().vitals();
  if (v.mp >= SkillCost(facts.manaCost, v.maxMp)) return true;
  SkillResult failed;
  failed.casterId = heroId_, failed.target = c.target, failed.targetKind = c.targetKind;
  failed.skillId = static_cast<uint16_t>(c.skillId), failed.failureCode = kCastShortOfMp;
  peer->Send(77, 6, SkillResultBody(failed));
  std::printf("cast %d refused: MP %d short of its cost\n", c.skillId, v.mp);
  return false;
}

void CastWorld::Enter(GamePeer* peer, uint32_t heroId) {
  heroId_ = heroId;
  // Number 2, as the skill list of the character windows numbers it: one
  // skill under two numbers, or two under one, casts the wrong one.
  LearnedSkillEntry fire;
  fire.number = 2, fire.skillId = kFireball;
  peer->Send(77, 0, LearnedSkillsBody({fire}));
}

// True means the frame was dealt with here, even when the cast was refused. False passes it on,
// which includes a walk that has just cut a cast.
bool CastWorld::OnFrame(GamePeer* peer, const Frame& f) {
  CastRequest c;
  CastRelease r;
  if (ReadCastRequest(f, &c)) {
    // Tested before last_ is replaced, so a refused request leaves the stored cast intact for its
    // release or break-off.
    if (!Affords(peer, c)) return true;
    last_ = c;
    // The cooldown starts with the accepted request, before the casting bar, and breaking the cast
    // off doesn't take it back.
    for (const SkillCooldown& k : kCooldowns)
      if (k.skillId == c.skillId) peer->Send(65, 35, GroupCooldown(k.group, k.tenths));
    if (c.skillId == kFireball) {
      // The fire ball takes its cast time: the casting bar runs first.
      CastBegin b;
      b.playerId = heroId_, b.skillId = static_cast<uint32_t>(c.skillId), b.target = c.target;
      b.recordTarget = c.target, b.recordTargetKind = c.targetKind;
      peer->Send(65, 36, CastBeginBody(b));
      // Sets just the deadline; Tick does the announcing. A request at 10000 ms goes off at the
      // first Tick from 11500 ms on.
      announceAtMs_ = SkillNowMs() + kFireballCastMs;
      std::printf("cast %d at %u (kind %u) begins\n", c.skillId, c.target, c.targetKind);
    } else {
      Announce(peer);
    }
  } else if (MoveLeg walk; ReadMoveLeg(f, &walk)) {
    // announced_ is still false while the casting bar runs, so a walk during that time leaves the
    // pending cast alone.
    if (announced_) {
      BreakOff(peer);
      peer->Send(77, 10, {});
      std::printf("cast %d cut by a walk\n", last_.skillId);
    }
    return false;
  } else if (ReadCastRelease(f, &r)) {
    announced_ = false;
    SkillResult hit;
    // The target is the one stored with the request, while the skill id comes from the release
    // frame. failureCode keeps its default 0.
    hit.casterId = heroId_, hit.target = last_.target, hit.targetKind = last_.targetKind;
    hit.skillId = static_cast<uint16_t>(r.skillId);
    peer->Send(77, 6, SkillResultBody(hit));
    peer->Send(77, 10, {});
    std::printf("cast %d released\n", r.skillId);
  } else {
    return false;
  }
  return true;
}

}  // namespace gamepeer

namespace gamepeer {

SkillBody CastBeginBody(const CastBegin& c) {
  SkillBody b;
  body::U32(&b, c.playerId);
  body::U8(&b, c.castKind);
  body::U32(&b, c.skillId);
  // Adds one byte after the nine written, which puts target at 10, recordTarget at 14 and its kind
  // at 18.
  b.resize(10, 0);
  body::U32(&b, c.target);
  body::U32(&b, c.recordTarget);
  body::U8(&b, c.recordTargetKind);
  return b;
}

SkillBody CastDoneBody(uint32_t playerId) {
  SkillBody b;
  body::U32(&b, playerId);
  return b;
}

void CastWorld::Announce(GamePeer* peer) {
  // The cast goes off: it takes its MP now (a cast broken off before costs
  // nothing). MP lost while the casting bar ran fails it as the request
  // would have.
  if (!Affords(peer, last_)) {
    // Affords has already reported the failure; this ends the cast with nothing announced or
    // spent.
    peer->Send(77, 10, {});
    return;
  }
  // Matches the exemption in Affords: a cast from an item costs no MP.
  if (last_.itemSerial == 0)
    HeroBook::SpendMp(peer, SkillCost(WorldSkillFactsOf(static_cast<uint16_t>(last_.skillId)).manaCost,
                                      peer->book().vitals().maxMp));
  CastAnnouncement a;
  a.casterId = heroId_, a.target = last_.target, a.targetKind = last_.targetKind;
  a.skillId = static_cast<uint16_t>(last_.skillId), a.direction = last_.direction;
  peer->Send(77, 5, CastAnnouncementBody(a));
  announced_ = true;
  std::printf("cast %d at %u (kind %u)\n", last_.skillId, last_.target, last_.targetKind);
}

void CastWorld::Cancel(GamePeer* peer) {
  // Covers a cast still waiting for its time. One that is already announced is left to its release
  // or a walk.
  if (announceAtMs_ == 0) return;
  BreakOff(peer);
}

void CastWorld::BreakOff(GamePeer* peer) {
  // Clearing the deadline is what keeps Tick from announcing the cast later.
  announceAtMs_ = 0;
  announced_ = false;
  // 65/37 has the layout of 65/36 without the record target.
  CastBegin b;
  b.playerId = heroId_, b.skillId = static_cast<uint32_t>(last_.skillId), b.target = last_.target;
  SkillBody body = CastBeginBody(b);
  // Cuts right after target: 4 + 1 + 4 + 1 + 4 = 14 bytes.
  body.resize(14);
  peer->Send(65, 37, body);
  std::printf("cast %d broken off\n", last_.skillId);
}

void CastWorld::Tick(GamePeer* peer) {
  if (announceAtMs_ == 0 || SkillNowMs() < announceAtMs_) return;
  // Cleared first so that the cast goes off once; the next Tick sees 0 and returns. 65/38 goes out
  // even if the MP test in Announce then fails.
  announceAtMs_ = 0;
  peer->Send(65, 38, CastDoneBody(heroId_));
  Announce(peer);
}

}  // namespace gamepeer
