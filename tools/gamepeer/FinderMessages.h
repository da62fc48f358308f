// The boss refresh messages as the server speaks them (main 149): the list
// of boss timers (149/0) and one boss's new time (149/1). FinderScene plays
// the finding-your-way demonstration ("演示 寻路"): the bosses' times start
// again and a system line says where the windows are.
#pragma once
#include <cstdint>
#include <vector>

#include "tools/gamepeer/GamePeer.h"

namespace gamepeer {

// One boss: its marker number on its map (the guide-map id % 10000), the
// map id and the milliseconds until it lives again (0: alive).
struct BossTime {
  int32_t marker = 0;
  int32_t mapId = 0;
  uint32_t respawnMs = 0;
};
// 149/0: u8 count, then 12 bytes a boss.
std::vector<uint8_t> BossListBody(const std::vector<BossTime>& bosses);
// 149/1: one boss's 12 bytes.
std::vector<uint8_t> BossTimeBody(const BossTime& boss);
// The sample world's bosses: 黑风寨主 on map 1 back in 95 s, 雪妖王 on map 2
// alive, and 异国魔王 on the other country's map 3 in 30 s.
std::vector<BossTime> SampleBosses();

class FinderScene {
 public:
  // After the world entry: the boss times.
  void Enter(GamePeer* peer);
  // "演示 寻路" in the chat: true when it was that line.
  bool Handle(GamePeer* peer, const Frame& f);
};

}  // namespace gamepeer
