// The server-guided walk and the walk that waits for the mount ("演示 引路"):
// 64/144 switches the guided walk on and off, 65/20 is the hero's bare mount
// request, answered by 73/23 (the mount is ready).
#pragma once
#include <cstdint>
#include <vector>

#include "tools/gamepeer/GamePeer.h"

namespace gamepeer {

// 64/144: one byte, 1 the guided walk starts (along the client's own fixed
// path), 0 it ends.
std::vector<uint8_t> GuidedMoveBody(bool on);
// 65/20 without a body: the hero calls its mount.
bool IsMountRequest(const Frame& f);

class GuideScene {
 public:
  // The fixed path of the sample's "Data\pathconfig.txt", in tiles of 64
  // pixels: the guided walk ends on its last point.
  static constexpr int kRoute[][2] = {{19, 11}, {18, 12}};
  static constexpr uint32_t kMountSerial = 61100;   // the lent mount, worn in place 11
  static constexpr uint32_t kMountTemplate = 35303; // 神驹

  // The demonstration's chat word (it lends the mount when the hero does
  // not wear it), the hero's arrival at the route's end and its mount
  // requests. True for the frames it answers in full (the chat
  // word and the mount request); a position report is only watched.
  bool Handle(GamePeer* peer, const Frame& f, uint32_t heroId);

 private:
  bool guiding_ = false;
};

}  // namespace gamepeer
