// What the server says to the HUD's notices and sheets that the
// demonstration "演示 提醒" shows: the timed notice (64/160) and its answer
// (64/161).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/gamepeer/GamePeer.h"

namespace gamepeer {

// 64/160: {int32 value (the map to go to), uint8 show (1 shows it), text}.
struct TimedNotice {
  int32_t mapIndex = 0;
  uint8_t show = 1;
  std::string text;
};
std::vector<uint8_t> TimedNoticeBody(const TimedNotice& n);
// 64/161 from the client: the notice's "go" button {int32 map index}.
bool ReadTimedNoticeAnswer(const Frame& f, int32_t* mapIndex);

class HudShowScene {
 public:
  // "演示 提醒" in the chat and the notice's answer: true when it was one of them.
  bool Handle(GamePeer* peer, const Frame& f);
};

}  // namespace gamepeer
