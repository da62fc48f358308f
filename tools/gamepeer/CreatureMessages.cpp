/*
 * Builds the byte bodies of creature, item, plot, state and combat messages, and plays a small
 * timed scene with them. The body functions append field after field, so the order of their calls
 * is the wire layout. CreatureScene::Enter sends the opening records and resets the scene; from
 * then on Tick advances a step counter that decides the walker's place, the guard's number and the
 * plot's durability. OnFrame answers detail requests from the HP table that SetHp changes. SetDown
 * and Respawn take a monster out of the timed steps and bring it back.
 */
#include "tools/gamepeer/CreatureMessages.h"

#include <chrono>
#include <cstdio>
#include <cstring>

#include "client/src/net/protocol.h"
#include "tools/gamepeer/BodyWriter.h"

namespace gamepeer {
namespace {
using body::U8;
using body::U16;
using body::U32;
using body::I32;
// Writes the low 32 bits first, then the high 32. The value is made unsigned before the shift, so
// no sign bits are dragged in: 250 gives the words 250 and 0, and -1 gives two words of all ones.
void I64(Body* b, int64_t v) {
  U32(b, static_cast<uint32_t>(v));
  U32(b, static_cast<uint32_t>(static_cast<uint64_t>(v) >> 32));
}
// The terminating zero is the only mark of the text's end, so an empty text still takes one byte.
void CreatureText(Body* b, const std::string& text) {
  b->insert(b->end(), text.begin(), text.end());
  b->push_back(0);
}

// The steady clock does not jump when the wall clock is set, but its values mean something only as
// differences.
uint64_t NowMs() {
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
}

// The scene's monsters: the walking ghoul, a standing ghoul and the bandit.
constexpr uint32_t kWalker = 501, kGuard = 502, kBandit = 503;
constexpr uint16_t kCreatureHomeX = 1200, kCreatureHomeY = 900;
// The walker turns 130 px west of the hero's home point: nearer, its name
// plate would stand on the hero's title and family lines.
constexpr uint16_t kWalkerEastX = kCreatureHomeX - 130, kWalkerWestX = kCreatureHomeX - 180;

// The commas keep all the assignments on a line under its if. An id outside the scene gets a
// record at (0, 0) with type 0, so callers check the id first where it comes from a client.
MonsterRecord SceneMonster(uint32_t id) {
  MonsterRecord m;
  m.id = id;
  m.fps = 8;
  if (id == kWalker) m.typeId = 3, m.x = kWalkerWestX, m.y = kCreatureHomeY - 40, m.direction = 2;
  if (id == kGuard) m.typeId = 3, m.x = kCreatureHomeX + 140, m.y = kCreatureHomeY + 80, m.direction = 6, m.subKind = 2;
  if (id == kBandit) m.typeId = 2, m.x = kCreatureHomeX + 60, m.y = kCreatureHomeY - 120, m.direction = 4;
  return m;
}

}  // namespace

Body MonsterBody(const MonsterRecord& m) {
  Body b;
  U32(&b, m.id), U16(&b, m.x), U16(&b, m.y), U8(&b, m.direction), U16(&b, m.typeId), U8(&b, m.state);
  U8(&b, m.fps), U16(&b, m.speedFlags), U8(&b, m.subKind), U8(&b, m.camp), U8(&b, m.relation);
  return b;
}

// Five 32-bit values, the level byte and the template id fill 25 bytes before the padding.
Body MonsterDetailsBody(const MonsterDetails& d) {
  Body b;
  U32(&b, d.id), U32(&b, d.hp), U32(&b, d.mp), U32(&b, d.maxHp), U32(&b, d.maxMp), U8(&b, d.level);
  U32(&b, d.templateId);
  // Bytes 25 to 28 stay zero so that the name starts at offset 29; a field added above must fit
  // into this gap or the name moves.
  b.resize(29, 0);
  CreatureText(&b, d.name);
  return b;
}

Body MonsterWalk(uint32_t id, uint16_t x, uint16_t y) {
  Body b;
  U32(&b, id), U16(&b, x), U16(&b, y);
  return b;
}

Body MonsterStateMove(uint32_t id, uint8_t state, uint8_t direction, uint16_t x, uint16_t y) {
  Body b;
  U32(&b, id), U8(&b, state), U8(&b, direction), U16(&b, x), U16(&b, y);
  return b;
}

Body MonsterHp(uint32_t id, uint32_t hp) {
  Body b;
  U32(&b, id), U32(&b, hp);
  return b;
}

// c2 is the value the header calls b, since b is the body here. The three values take the same 12
// bytes that ReadLeaveConfirmed expects back.
Body LeaveInstance(int32_t a, int32_t c2, int32_t c) {
  Body b;
  I32(&b, a), I32(&b, c2), I32(&b, c);
  return b;
}

// Both counts come before the first entry, so a reader knows where the monsters end and the pets
// begin. Each count is one byte, so neither list may exceed 255 entries. Two monsters and one pet
// make 2 + 3 * 8 = 26 bytes.
Body MonstersWalk(const std::vector<Placed>& monsters, const std::vector<Placed>& pets) {
  Body b;
  U8(&b, static_cast<uint8_t>(monsters.size())), U8(&b, static_cast<uint8_t>(pets.size()));
  for (const auto* list : {&monsters, &pets})
    for (const Placed& p : *list) U32(&b, p.id), U16(&b, p.x), U16(&b, p.y);
  return b;
}

// Unlike a monster's id, an NPC's id is only 16 bits wide. The fixed fields take 10 bytes and the
// name follows them.
Body NpcBody(const NpcRecord& n) {
  Body b;
  U16(&b, n.id), U16(&b, n.x), U16(&b, n.y), U8(&b, n.direction), U16(&b, n.typeId), U8(&b, n.interaction);
  CreatureText(&b, n.name);
  return b;
}

Body GroundItem(uint32_t id, uint16_t templateId, uint16_t x, uint16_t y) {
  Body b;
  U32(&b, id), U16(&b, templateId), U16(&b, x), U16(&b, y);
  return b;
}

Body GroundItemGone(uint32_t id) {
  Body b;
  U32(&b, id);
  return b;
}

Body PlotBody(const PlotRecord& p) {
  Body b;
  U16(&b, p.id), U16(&b, p.chunkType), U16(&b, p.x), U16(&b, p.y), U8(&b, p.stage);
  I32(&b, p.durability), I32(&b, p.owner1), I32(&b, p.owner2), U8(&b, p.flag);
  return b;
}

Body PlotDurability(uint16_t id, int32_t durability) {
  Body b;
  U16(&b, id), I32(&b, durability);
  return b;
}

Body SpecialEffect(uint32_t playerId, uint32_t target, uint16_t effectId) {
  Body b;
  U32(&b, playerId), U32(&b, target), U16(&b, effectId);
  return b;
}

// x and y fill the four bytes that the target id takes in SpecialEffect, so both bodies are 10
// bytes long with the effect id at offset 8.
Body SpecialEffectAt(uint32_t playerId, uint16_t x, uint16_t y, uint16_t effectId) {
  Body b;
  U32(&b, playerId), U16(&b, x), U16(&b, y), U16(&b, effectId);
  return b;
}

Body StateAddBody(const StateAdd& s) {
  Body b;
  U16(&b, s.stateId), U32(&b, s.objectId), U8(&b, s.kind), U32(&b, s.restrictions), I64(&b, s.duration);
  U8(&b, s.counting), U8(&b, s.flag);
  return b;
}

// These 11 bytes have the same layout as the start of StateAddBody, up to and including the
// restrictions.
Body StateRemove(uint16_t stateId, uint32_t objectId, uint8_t kind, uint32_t restrictions) {
  Body b;
  U16(&b, stateId), U32(&b, objectId), U8(&b, kind), U32(&b, restrictions);
  return b;
}

Body StateDurationBody(uint16_t stateId, uint32_t objectId, uint8_t kind, int64_t duration, uint8_t flag) {
  Body b;
  // The zero word puts the object id at offset 4 here, not at offset 2 as in the add and remove
  // bodies.
  U16(&b, stateId), U16(&b, 0), U32(&b, objectId), U8(&b, kind);
  I64(&b, duration), U8(&b, flag);
  return b;
}

// A 32-bit count, then 11 bytes for each number: one number makes 15 bytes, and an empty list just
// the zero count.
Body CombatNumbers(const std::vector<CombatNumber>& numbers) {
  Body b;
  I32(&b, static_cast<int32_t>(numbers.size()));
  for (const CombatNumber& n : numbers) U8(&b, n.kind), U32(&b, n.id), U8(&b, n.flags), I32(&b, n.value), U8(&b, n.highlight);
  return b;
}

Body Relation(uint32_t id, uint8_t kind, uint8_t relation) {
  Body b;
  U32(&b, id), U8(&b, kind), U8(&b, relation);
  return b;
}

// The size test must come before the read, which takes four bytes. Longer bodies are accepted and
// their tail ignored; on false *id is left as it was, which lets OnFrame try one request after
// another with the same variable.
bool ReadIdRequest(const Frame& f, uint8_t main, uint8_t sub, uint32_t* id) {
  if (f.main != main || f.sub != sub || f.body.size() < 4) return false;
  *id = GetU32(f.body.data());
  return true;
}

bool ReadLeaveConfirmed(const Frame& f, int32_t out[3]) {
  if (f.main != 67 || f.sub != 17 || f.body.size() < 12) return false;
  for (int i = 0; i < 3; ++i) out[i] = static_cast<int32_t>(GetU32(f.body.data() + 4 * i));
  return true;
}

// May be called again to restart the scene: it sends the records anew and clears the step, the
// fallen and the HP.
void CreatureScene::Enter(GamePeer* peer) {
  for (uint32_t id : {kWalker, kGuard, kBandit}) peer->Send(67, 0, MonsterBody(SceneMonster(id)));
  NpcRecord elder;
  elder.id = 40, elder.x = kCreatureHomeX - 40, elder.y = kCreatureHomeY + 150, elder.direction = 4, elder.typeId = 0;
  elder.name = "\xB4\xE5\xB3\xA4";  // the village elder
  peer->Send(66, 0, NpcBody(elder));
  peer->Send(73, 11, GroundItem(kGroundItem, kGroundItemTemplate, kGroundItemX, kGroundItemY));
  PlotRecord plot;
  plot.id = 7, plot.x = kCreatureHomeX - 260, plot.y = kCreatureHomeY + 160, plot.stage = 2, plot.durability = 80;
  peer->Send(91, 0, PlotBody(plot));
  StateAdd poison;
  poison.stateId = 1, poison.objectId = kGuard, poison.kind = 2;
  peer->Send(101, 0, StateAddBody(poison));
  // This number is only for show; the guard's HP in hp_ does not change with it.
  peer->Send(105, 0, CombatNumbers({{2, kGuard, 1, 120, 1}}));
  std::printf("creatures sent: monsters %u %u %u, NPC 40, ground item 900, plot 7\n", kWalker, kGuard, kBandit);
  entered_ = true;
  // Starting the clock here puts the first step of Tick at least 1500 ms after the opening
  // records.
  lastMs_ = NowMs();
  step_ = 0;
  down_.clear();
  // hp_ is indexed by the distance from kWalker, 501 to 503 giving 0 to 2, so the ids must stay
  // consecutive and match kMonsters.
  for (uint32_t id : kMonsters) hp_[id - kWalker] = StartHp(id);
}

// Ids outside the scene are ignored, which keeps the index within hp_. Nothing is sent: the caller
// tells the client, as FightScene::Hit does with its own 67/6.
void CreatureScene::SetHp(uint32_t id, int32_t hp) {
  if (id >= kWalker && id <= kBandit) hp_[id - kWalker] = hp;
}

// Gives the end point of the walker's latest leg, not a point along the way. At step 0 it stands
// at x 1020, after step 1 at 1070, after step 2 at 1020 again. The parity test must agree with the
// one in Tick.
void CreatureScene::Where(uint32_t id, uint16_t* x, uint16_t* y) const {
  const MonsterRecord m = SceneMonster(id);
  *x = m.x, *y = m.y;
  if (id == kWalker && step_ > 0) *x = step_ % 2 ? kWalkerEastX : kWalkerWestX, *y = kCreatureHomeY - 40;
}

bool CreatureScene::Down(uint32_t id) const {
  for (uint32_t d : down_)
    if (d == id) return true;
  return false;
}

// Removes every entry of the id before adding one, so an id is listed at most once however often
// it is set down. Stepping i back after an erase makes the loop look at the element that slid into
// its place; at index 0 the unsigned wrap is undone by the following ++i.
void CreatureScene::SetDown(uint32_t id, bool down) {
  for (size_t i = 0; i < down_.size(); ++i)
    if (down_[i] == id) down_.erase(down_.begin() + static_cast<long>(i--));
  if (down) down_.push_back(id);
}

// The place comes from Where, so the walker reappears where the step counter has it. The monster
// record carries no HP, hence the separate 67/6 after it.
void CreatureScene::Respawn(GamePeer* peer, uint32_t id) {
  SetDown(id, false);
  SetHp(id, StartHp(id));
  MonsterRecord m = SceneMonster(id);
  Where(id, &m.x, &m.y);
  peer->Send(67, 0, MonsterBody(m));
  peer->Send(67, 6, MonsterHp(id, static_cast<uint32_t>(StartHp(id))));
}

void CreatureScene::Tick(GamePeer* peer) {
  if (!entered_) return;
  uint64_t now = NowMs();
  // Being late costs steps and does not bunch them: after a pause of 5 seconds one step is played,
  // and the wait begins again from now.
  if (now - lastMs_ < 1500) return;
  lastMs_ = now;
  ++step_;
  // The walker goes east and back; the guard takes a hit.
  uint16_t x = step_ % 2 ? kWalkerEastX : kWalkerWestX;
  if (!Down(kWalker)) {
    // An odd step heads east (direction 2), an even one west (6). The state and the walk name the
    // same end point.
    peer->Send(67, 4, MonsterStateMove(kWalker, 1, step_ % 2 ? 2 : 6, x, kCreatureHomeY - 40));
    peer->Send(67, 3, MonsterWalk(kWalker, x, kCreatureHomeY - 40));
  }
  // The value runs through 60, 70, 80, 90, 50 and repeats; like the one in Enter, it leaves hp_
  // alone.
  if (!Down(kGuard)) peer->Send(105, 0, CombatNumbers({{2, kGuard, 1, 50 + 10 * (step_ % 5), 0}}));
  // The plot is worn and mended in turn.
  peer->Send(91, 3, PlotDurability(7, step_ % 2 ? 70 : 80));
}

bool IsPickUpAround(const Frame& f) { return f.main == 73 && f.sub == 38; }

// Returns false for a frame it does not know, so the caller can offer it elsewhere. A details
// request for a foreign id ends there too, as no later branch matches 67/1.
bool CreatureScene::OnFrame(GamePeer* peer, const Frame& f) {
  uint32_t id = 0;
  int32_t leave[3];
  if (ReadIdRequest(f, 67, 1, &id) && id >= kWalker && id <= kBandit) {
    // Only the scene's own monsters: another scene answers for its own.
    MonsterDetails d;
    d.id = id;
    d.templateId = id == kBandit ? 3002 : 3001;
    // Reads the HP last set through SetHp, so the details agree with the fight. The mana fields
    // and the name keep their defaults.
    d.hp = static_cast<uint32_t>(hp_[id - kWalker]), d.maxHp = kMaxHp;
    d.level = 12;
    peer->Send(67, 2, MonsterDetailsBody(d));
    std::printf("monster %u details asked\n", id);
  } else if (ReadIdRequest(f, 67, 7, &id)) {
    // Unlike the details request, a foreign id here is still taken as handled; it is logged but
    // gets no record.
    if (id == kWalker || id == kGuard || id == kBandit) peer->Send(67, 0, MonsterBody(SceneMonster(id)));
    std::printf("missing monster %u asked\n", id);
  } else if (ReadIdRequest(f, 78, 5, &id)) {
    std::printf("missing pet %u asked\n", id);
  } else if (ReadLeaveConfirmed(f, leave)) {
    std::printf("leave the instance confirmed: %d %d %d\n", leave[0], leave[1], leave[2]);
  } else {
    return false;
  }
  return true;
}

}  // namespace gamepeer
