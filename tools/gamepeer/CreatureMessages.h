// Monsters (67), NPCs (66), ground items (73/11, 73/12), plots (91), special
// effects (100), states (101), combat numbers (105) and relations (137) as
// the server speaks them: named messages with named fields, the client's
// requests read back, and the sample scene of the world mode.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/gamepeer/GamePeer.h"

namespace gamepeer {

using Body = std::vector<uint8_t>;

// 67/0: the 18-byte monster record.
struct MonsterRecord {
  uint32_t id = 0;
  uint16_t x = 0, y = 0;
  uint8_t direction = 4;
  uint16_t typeId = 0;
  uint8_t state = 0, fps = 10;
  uint16_t speedFlags = 0;
  uint8_t subKind = 0, camp = 0, relation = 1;
};
Body MonsterBody(const MonsterRecord& m);
// 67/2: the details of a monster.
struct MonsterDetails {
  uint32_t id = 0, hp = 100, mp = 0, maxHp = 100, maxMp = 0;
  uint8_t level = 1;
  uint32_t templateId = 0;
  std::string name;  // GBK; empty: the template's sub-name is shown
};
Body MonsterDetailsBody(const MonsterDetails& d);
Body MonsterWalk(uint32_t id, uint16_t x, uint16_t y);                                       // 67/3
Body MonsterStateMove(uint32_t id, uint8_t state, uint8_t direction, uint16_t x, uint16_t y);  // 67/4
Body MonsterHp(uint32_t id, uint32_t hp);                                                    // 67/6
Body LeaveInstance(int32_t a, int32_t b, int32_t c);                                         // 67/16
struct Placed {
  uint32_t id;
  uint16_t x, y;
};
Body MonstersWalk(const std::vector<Placed>& monsters, const std::vector<Placed>& pets);     // 67/18
// 66/0: an NPC record.
struct NpcRecord {
  uint16_t id = 0, x = 0, y = 0;
  uint8_t direction = 4;
  uint16_t typeId = 0;
  uint8_t interaction = 0;
  std::string name;  // GBK
};
Body NpcBody(const NpcRecord& n);
Body GroundItem(uint32_t id, uint16_t templateId, uint16_t x, uint16_t y);  // 73/11
Body GroundItemGone(uint32_t id);                                           // 73/12
// 91/0: a plot record.
struct PlotRecord {
  uint16_t id = 0, chunkType = 0, x = 0, y = 0;
  uint8_t stage = 0;
  int32_t durability = 100, owner1 = 0, owner2 = 0;
  uint8_t flag = 0;
};
Body PlotBody(const PlotRecord& p);
Body PlotDurability(uint16_t id, int32_t durability);  // 91/3
// 100/0..4: a special effect of a player on a target (an id, or x and y for sub 2).
Body SpecialEffect(uint32_t playerId, uint32_t target, uint16_t effectId);
Body SpecialEffectAt(uint32_t playerId, uint16_t x, uint16_t y, uint16_t effectId);
// 101/0: a state put on an object.
struct StateAdd {
  uint16_t stateId = 0;
  uint32_t objectId = 0;
  uint8_t kind = 2;
  uint32_t restrictions = 0;
  int64_t duration = 250;  // in 40 ms ticks
  uint8_t counting = 1, flag = 0;
};
Body StateAddBody(const StateAdd& s);
Body StateRemove(uint16_t stateId, uint32_t objectId, uint8_t kind, uint32_t restrictions);  // 101/1
// 101/2: a state's new time {u16 state, u16 0, u32 object, u8 kind, i64 duration in 40 ms ticks, u8 flag}.
Body StateDurationBody(uint16_t stateId, uint32_t objectId, uint8_t kind, int64_t duration, uint8_t flag);
// 105: floating combat numbers.
struct CombatNumber {
  uint8_t kind;
  uint32_t id;
  uint8_t flags;
  int32_t value;
  uint8_t highlight;
};
Body CombatNumbers(const std::vector<CombatNumber>& numbers);
Body Relation(uint32_t id, uint8_t kind, uint8_t relation);  // 137/0

// The client's requests about monsters and pets: 67/1, 67/7, 78/1, 78/5
// carry an id; 67/17 the three values of the leave box.
bool ReadIdRequest(const Frame& f, uint8_t main, uint8_t sub, uint32_t* id);
bool ReadLeaveConfirmed(const Frame& f, int32_t out[3]);

// The world mode's creatures around the hero at (1200, 900): three
// monsters (the ghoul walks to and fro), the bandit, the elder NPC with his
// speech and script, a ground item, a plot, then numbers and a state on the
// ghoul. Answers the detail requests about its own monsters (other scenes
// answer for theirs) and the missing-monster requests.
// 73/38 pick up what lies around the hero: a bare command (its padding is not read).
bool IsPickUpAround(const Frame& f);

class CreatureScene {
 public:
  static constexpr uint32_t kMonsters[3] = {501, 502, 503};  // the walker, the guard, the bandit
  static constexpr int32_t kMaxHp = 100;
  static constexpr uint32_t kGroundItem = 900;
  static constexpr uint16_t kGroundItemTemplate = 1001;
  static constexpr uint16_t kGroundItemX = 1290, kGroundItemY = 910;
  static int32_t StartHp(uint32_t id) { return id == 502 ? 60 : kMaxHp; }
  void Enter(GamePeer* peer);
  // Once per loop turn: walks, numbers.
  void Tick(GamePeer* peer);
  // True when the frame was one of the scene's requests (answered).
  bool OnFrame(GamePeer* peer, const Frame& f);
  // Where a monster of the scene stands now (the walker goes to and fro).
  void Where(uint32_t id, uint16_t* x, uint16_t* y) const;
  // A fallen monster neither walks nor takes the scene's numbers; it comes
  // back with its record and details.
  void SetDown(uint32_t id, bool down);
  void Respawn(GamePeer* peer, uint32_t id);
  // The HP the details (67/2) tell from now on.
  void SetHp(uint32_t id, int32_t hp);

 private:
  bool Down(uint32_t id) const;
  std::vector<uint32_t> down_;
  int32_t hp_[3] = {kMaxHp, 60, kMaxHp};
  bool entered_ = false;
  uint64_t lastMs_ = 0;
  int step_ = 0;
};

}  // namespace gamepeer
