// The hero's revival in the world mode. Once the hero has fallen (the wolf
// king's last blow of "演示 高级挂机"), the death box's requests bring it
// back: 64/20 at the revive point, map 1's home point (65/29, placed), 64/42
// on the spot for one 九转还魂丹 from the bag (73/26, or 73/3 for the last),
// 64/126 on the spot for gold ingots. Each answer makes the hero whole (64/12)
// and stands it up (65/11 state 0), which closes the box. A request while
// the hero lives (the screen mask also sends 64/20) changes nothing.
#pragma once
#include <cstdint>
#include <vector>

#include "tools/gamepeer/GamePeer.h"

namespace gamepeer {

class ReviveScene {
 public:
  static constexpr uint16_t kRevivePointX = 1200, kRevivePointY = 900;
  static constexpr uint32_t kPillSerial = 9155;
  static constexpr uint16_t kPillTemplate = 1060, kPills = 3;  // 九转还魂丹, item type 35
  static constexpr int32_t kMaxHp = 1000;                       // the advanced field's hero
  static constexpr int32_t kIngotPrice = 45;                    // reviving on the spot without a pill
  // The revive pills into the bag (73/1), a stack of kPills.
  void GivePills(GamePeer* peer);
  void HeroDied() { dead_ = true; }
  bool dead() const { return dead_; }
  // The three requests; true when the frame was one of them. *hp takes the
  // HP the hero stands up with, *moved whether it went to the revive point.
  bool Handle(GamePeer* peer, const Frame& f, uint32_t heroId, int32_t* hp, bool* moved);

 private:
  bool dead_ = false;
};

}  // namespace gamepeer
