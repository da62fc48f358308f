// The hero's movement as the server reads it: 65/4 walk legs (MapRequests.h),
// 65/12 action requests, 65/70 gathering, and the gates of the sample world that send a
// hero standing on them to the next map (64/18).
#pragma once
#include <cstdint>
#include <vector>

#include "tools/gamepeer/GamePeer.h"
#include "tools/gamepeer/MapRequests.h"

namespace gamepeer {

// 65/12 (11 bytes): an action of the hero (0 stop, 1 walk, 3 sit, 4 attack, 11 stall).
struct ActionRequest {
  uint8_t action = 0, direction = 0;
  uint16_t x = 0, y = 0;
  int32_t mapIndex = 0;
  uint8_t flag = 0;
};
bool ReadActionRequest(const Frame& f, ActionRequest* out);

// 65/70 (4 bytes): gathering from an object.
bool ReadGatherRequest(const Frame& f, uint32_t* objectId);

// A gate: a hero reporting its position on the gate's tile of `map` goes to
// `toMap` at (arriveX, arriveY).
struct Gate {
  int32_t map, tileX, tileY, toMap;
  uint16_t arriveX, arriveY;
};
// The sample world's passage between maps 1 and 2 ("PosConfig.ini").
std::vector<Gate> SampleGates();

// The world's side of the hero's movement: logs what it reads and moves the
// hero through the gates.
class MoveWorld {
 public:
  explicit MoveWorld(std::vector<Gate> gates = SampleGates()) : gates_(std::move(gates)) {}
  void Enter(int32_t mapIndex) { map_ = mapIndex; }
  // True when the frame was taken; position reports (65/6) are only watched.
  bool OnFrame(GamePeer* peer, const Frame& f);
  int32_t map() const { return map_; }

 private:
  std::vector<Gate> gates_;
  int32_t map_ = 1;
};

}  // namespace gamepeer
