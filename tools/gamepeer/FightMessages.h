// The village's fights in the world mode: the monsters of the creature
// scene take the hero's strikes (65/15) and the fire balls released at them
// (65/23); each hit raises its number (105) and lowers the monster's HP
// (67/6). A monster that lives strikes back: it turns to the hero in its
// attack state (67/4 state 2) and the hero loses a little HP, with its own
// number. At 0 HP it dies (67/4 state 5) and leaves loot on the ground
// (73/11), which a pick-up (73/13) moves into the bag (73/12, 73/4) with a
// handful of money (73/5). The fallen come back after a while, or at once on
// the demonstration's chat word.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "tools/gamepeer/GamePeer.h"

namespace gamepeer {

class CreatureScene;

class FightScene {
 public:
  static constexpr int32_t kStrikeDamage = 20, kFireballDamage = 60, kStrikeBack = 3;
  static constexpr uint16_t kLootTemplate = 32001;  // 金创药
  static constexpr int32_t kLootMoney = 35;
  static constexpr uint32_t kFirstLoot = 9501, kFirstLootSerial = 9521;
  static constexpr uint64_t kRespawnMs = 20000;
  // A fresh field: the creature scene's monsters at their HP. The hero's
  // HP and money are the book's.
  void Enter(uint32_t heroId);
  // The hero's place as another scene left it (a revival).
  void PlaceHero(uint16_t x, uint16_t y) { heroX_ = x, heroY_ = y; }
  // "演示 战斗" in the say channel: the field's monsters come back whole, the
  // hero learns 治疗术 (77/1) and is told how to fight. True when it was that.
  bool Handle(GamePeer* peer, const Frame& f, CreatureScene* creatures);
  static constexpr uint16_t kLearnedInDemo = 1003;
  // Once a loop turn: reads what the client sent since the last turn.
  void Tick(GamePeer* peer, CreatureScene* creatures);
  // One hit on a monster of the field; false when it is none of them or dead.
  bool Hit(GamePeer* peer, CreatureScene* creatures, uint32_t id, int32_t damage);
  int32_t HpOf(uint32_t id) const;

 private:
  struct Foe {
    uint32_t id;
    int32_t hp, maxHp;
    uint64_t diedMs;
  };
  // Loot on the ground, announced again every two seconds as a server keeps
  // announcing what lies near the player: the client lets an item fade
  // after some 250 frames without news of it.
  struct Loot {
    uint32_t id = 0;
    uint16_t templateId = 0;
    uint16_t x = 0, y = 0;
    uint64_t announcedMs = 0;
  };
  static constexpr uint64_t kAnnounceMs = 2000;
  static constexpr int kPickUpReach = 120;  // pixels around the hero that SPACE picks up from
  // Moves ground item k into the bag (73/12, 73/4) with its money (73/5).
  void Take(GamePeer* peer, size_t k);
  Foe* Find(uint32_t id);
  std::vector<Foe> foes_;
  std::vector<Loot> ground_;
  uint32_t heroId_ = 0;
  uint16_t heroX_ = 1200, heroY_ = 900;
  uint32_t nextLoot_ = kFirstLoot, nextSerial_ = kFirstLootSerial;
  size_t seen_ = 0;
};

}  // namespace gamepeer
