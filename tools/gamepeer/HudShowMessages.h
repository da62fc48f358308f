// What the server says to the HUD's notices and sheets that the
// demonstrations show: "演示 提醒" the timed notice (64/160) and its answer
// (64/161); "演示 面板" (after "演示 组队") the full attribute sheet (64/19,
// the noble rank of 64/50, opened by 64/28), 青衣 gone offline (71/30), a
// wounded 灵狐 in the own pet panel (78/20) and a chat line with a location link.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/gamepeer/GamePeer.h"

namespace gamepeer {

// 64/160: {int32 value (the map to go to), uint8 show (1 shows it), text}.
struct TimedNoticeMessage {
  int32_t mapIndex = 0;
  uint8_t show = 1;
  std::string text;
};
std::vector<uint8_t> TimedNoticeBody(const TimedNoticeMessage& n);
// 64/161 from the client: the notice's "go" button {int32 map index}.
bool ReadTimedNoticeAnswer(const Frame& f, int32_t* mapIndex);

// A chat link as chat lines carry it: 0x02, the shown text's length, the
// text, 0x03, the data's length (twice it, 16 bits, with bits 0 and 15
// set) and the data.
std::string ChatLink(const std::string& shown, const std::string& data);
// The sheet of "演示 面板": 木 the strongest element, yin-yang 12 and -5.
std::vector<uint8_t> FullAttributeSheet();
// 64/50: {int32 0, int32 merit, uint8 rank}.
std::vector<uint8_t> MeritBody(int32_t merit, uint8_t rank);

class HudShowScene {
 public:
  // "演示 提醒", "演示 面板" in the chat and the notice's answer: true when it was one of them.
  bool Handle(GamePeer* peer, const Frame& f);
  static constexpr uint32_t kPanelPetId = 9301;
};

}  // namespace gamepeer
