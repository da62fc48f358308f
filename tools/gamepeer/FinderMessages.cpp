#include "tools/gamepeer/FinderMessages.h"

#include <cstdio>

#include "tools/gamepeer/BodyWriter.h"
#include "tools/gamepeer/ChatMessages.h"

namespace gamepeer {
namespace {

void Record(std::vector<uint8_t>* b, const BossTime& t) {
  body::I32(b, t.marker);
  body::I32(b, t.mapId);
  body::U32(b, t.respawnMs);
}

}  // namespace

std::vector<uint8_t> BossListBody(const std::vector<BossTime>& bosses) {
  std::vector<uint8_t> b = {static_cast<uint8_t>(bosses.size())};
  for (const BossTime& t : bosses) Record(&b, t);
  return b;
}

std::vector<uint8_t> BossTimeBody(const BossTime& boss) {
  std::vector<uint8_t> b;
  Record(&b, boss);
  return b;
}

std::vector<BossTime> SampleBosses() { return {{4001, 1, 95000}, {4001, 2, 0}, {4001, 3, 30000}}; }

void FinderScene::Enter(GamePeer* peer) {
  peer->Send(149, 0, BossListBody(SampleBosses()));
  std::printf("boss times sent\n");
}

bool FinderScene::Handle(GamePeer* peer, const Frame& f) {
  ChatRequest say;
  if (!ReadChatRequest(f, &say) || say.channel != 4 || say.text != "演示 寻路") return false;
  // Each boss gets a fresh time: the boss window counts down again.
  peer->Send(149, 1, BossTimeBody({4001, 1, 125000}));
  peer->Send(149, 1, BossTimeBody({4001, 2, 45000}));
  ChatLine line;
  line.channel = 8;
  line.text = "寻路: 地图框的\"活动\"打开活动日历, \"BOSS\"打开首领刷新, \"寻人\"和\"寻怪\"打开寻路窗口; 技能窗口的\"经脉\"页显示经脉";
  peer->Send(68, 2, ChatLineBody(line));
  std::printf("boss times renewed\n");
  return true;
}

}  // namespace gamepeer
