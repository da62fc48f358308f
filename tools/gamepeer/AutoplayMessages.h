// Auto-play's messages as the server speaks them and the world mode's
// fight for it, and the advanced auto-play time: on "演示 高级挂机" the
// time left grows to two hours and a half (64/118). On the chat word "演示 挂机" (say channel) three scripted
// monsters appear near the hero's home point (the village's own monsters
// fall, and the hero gets an HP and an MP potion); each loses HP per attack or
// released cast that lands on it and dies after a set number of hits; the first hit of
// a run wounds the hero so that its HP potion is used (the world answers
// that use as any other, AnswerItemUse).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/gamepeer/GamePeer.h"

namespace gamepeer {

// 64/59, 64/60, 64/61: one 32-bit value.
std::vector<uint8_t> AutoplayValue(int32_t value);
// 64/62 {u8 advance} from the client: true and the byte when it is one.
bool ReadAutoplayStart(const Frame& f, uint8_t* advance);
bool IsAutoplayStop(const Frame& f);  // 64/63
// 64/72 {u16 pick-up filter bits}.
bool ReadPickupFilters(const Frame& f, uint16_t* bits);
// 64/118 {u32 time 1, u32 time 2}: the advanced auto-play time left, in seconds.
struct RemainingTime {
  uint32_t time1 = 0, time2 = 0;
};
std::vector<uint8_t> RemainingTimeBody(const RemainingTime& t);
constexpr RemainingTime kWorldRemainingTime{3600, 0};  // what the world sends on entry
// 64/121 from the client: the advanced settings {u8 mode, i32 effective map};
// mode 1 following the team leader, 2 travelling back to the start map, 0 neither.
struct AutoplaySettings {
  uint8_t mode = 0;
  int32_t map = -1;
};
bool ReadAutoplaySettings(const Frame& f, AutoplaySettings* out);
// The target of a hero's blow on a monster: an attack (65/15), or a cast at
// one as it lands, when the hero's animation releases it (65/23).
bool ReadMonsterHit(const Frame& f, uint32_t* monsterId);

// Advanced auto-play's requests from the client.
// 64/113 {u8 n, n × u32 ground-item id, 4 zero bytes}: pick these up.
bool ReadPickupRequest(const Frame& f, std::vector<uint32_t>* ids);
// 64/65 {u32 equipment serial, u32 tool serial, u8 0}: mend one piece with a tool.
struct RepairRequest {
  uint32_t equipment = 0, tool = 0;
};
bool ReadRepairRequest(const Frame& f, RepairRequest* out);
// 73/10 {u32 item serial}: destroy a bag item.
bool ReadDestroyRequest(const Frame& f, uint32_t* serial);

// The hero falls: its HP goes to 0 (64/12) and it lies dead (65/11 state 6),
// which opens the client's death box. A revival request (64/20, 64/42) raises it.
void KillHero(GamePeer* peer, uint32_t heroId);
// A scripted passer-by whispers to the hero (68/2 on channel 3).
constexpr uint32_t kPasserById = 4242;
void WhisperToHero(GamePeer* peer, uint32_t heroId, const std::string& text);
// The passer-by invites the hero into a team (68/5, kind 1).
void InviteHero(GamePeer* peer);

// One scripted monster: where it stands and how many hits it takes.
struct ScriptedMonster {
  uint32_t id = 0;
  uint16_t x = 0, y = 0;
  int hits = 3;        // hits to die
  int32_t maxHp = 90;  // lost evenly per hit
  int taken = 0;
  uint8_t level = 1;
  // In the sample's monster table, which names it: its details carry no
  // title line of their own (the plate would show the name twice).
  uint32_t templateId = 0;
  bool Alive() const { return taken < hits; }
  int32_t Hp() const { return Alive() ? maxHp - maxHp * taken / hits : 0; }
};

class AutoplayScene {
 public:
  static constexpr uint32_t kFirstMonster = 7001;
  static constexpr uint32_t kHpPotionSerial = 9151, kMpPotionSerial = 9152;
  static constexpr uint32_t kPetHpPotionSerial = 9153, kPetMpPotionSerial = 9154;
  static constexpr int32_t kHeroMaxHp = 1000, kWoundedHp = 300;
  // The chat word and the auto-play requests (64/62, 64/63, 64/72, 78/14,
  // 78/28, printed), and the details of its own monsters (67/1 answered by
  // 67/2); true when the frame was one of them.
  bool Handle(GamePeer* peer, const Frame& f, uint32_t heroId);
  // Once a loop turn: the hits on the monsters, read from everything the
  // client sent since the last turn.
  void Tick(GamePeer* peer);
  // The three monsters, sent as new (67/0, 67/2).
  void Spawn(GamePeer* peer);
  const std::vector<ScriptedMonster>& monsters() const { return monsters_; }
  // One of the scene's monsters by id, or null.
  const ScriptedMonster* Find(uint32_t id) const;
  // A monster taking one hit: its HP (67/6), at 0 its death (67/4 state 5).
  void Hit(GamePeer* peer, uint32_t id);
  // Advanced auto-play's field: two wolves (sub-kind 0) 300 and 600 px east
  // of the home point and a wolf king (sub-kind 2) 200 px south; a fallen
  // one leaves a blue and a white coat on the ground (73/11), which a
  // pick-up request (64/113) moves into the bag's first free cell (73/12,
  // then 73/4). The hero gets the two potions. When the wolf king falls its
  // last blow kills the hero, and a passer-by whispers to the hero and
  // invites it into a team.
  void SpawnAdvanced(GamePeer* peer);
  static constexpr uint32_t kFirstAdvancedMonster = 7101, kFirstGroundItem = 7201;
  // True once after the advanced field appeared: the world then lays the
  // village's own monsters down (dead, 67/4 state 5) so that they neither
  // come back nor stand in group A beside the wolves.
  bool TakeVillageCleared() {
    const bool was = villageCleared_;
    villageCleared_ = false;
    return was;
  }
  static constexpr uint16_t kBlueCoat = 1302, kWhiteCoat = 1301;
  // True once after the wolf king killed the hero: a cast under way ends.
  bool TakeHeroKilled() {
    const bool was = heroKilled_;
    heroKilled_ = false;
    return was;
  }

 private:
  bool heroKilled_ = false;
  std::vector<ScriptedMonster> monsters_;
  uint32_t heroId_ = 0;
  size_t seen_ = 0;
  bool wounded_ = false;
  bool villageCleared_ = false;
  struct Dropped {
    uint32_t id;
    uint16_t templateId;
  };
  std::vector<Dropped> ground_;
  uint32_t nextGround_ = kFirstGroundItem;
  uint32_t nextSerial_ = 9351;
};

}  // namespace gamepeer
