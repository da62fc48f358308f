#include "tools/gamepeer/HudShowMessages.h"

#include <cstdio>

#include "tools/gamepeer/BodyWriter.h"
#include "tools/gamepeer/ChatMessages.h"

namespace gamepeer {

std::vector<uint8_t> TimedNoticeBody(const TimedNotice& n) {
  std::vector<uint8_t> b;
  body::I32(&b, n.mapIndex);
  b.push_back(n.show);
  b.insert(b.end(), n.text.begin(), n.text.end());
  b.push_back(0);
  return b;
}

bool ReadTimedNoticeAnswer(const Frame& f, int32_t* mapIndex) {
  if (f.main != 64 || f.sub != 161 || f.body.size() < 4) return false;
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(f.body[i]) << (8 * i);
  *mapIndex = static_cast<int32_t>(v);
  return true;
}

bool HudShowScene::Handle(GamePeer* peer, const Frame& f) {
  if (int32_t map = 0; ReadTimedNoticeAnswer(f, &map)) {
    std::printf("timed notice answered: map %d\n", map);
    return true;
  }
  ChatRequest say;
  if (!ReadChatRequest(f, &say) || say.channel != 4 || say.text != "演示 提醒") return false;
  TimedNotice n;
  n.mapIndex = 2;
  n.text = "雪原的限时活动已经开始, 是否前往?";
  peer->Send(64, 160, TimedNoticeBody(n));
  std::printf("timed notice sent\n");
  return true;
}

}  // namespace gamepeer
