// The time of the running frame. A frame (the game's logic step, its
// drawing) opens a FrameTimeScope, which reads the clock once; FrameTime then
// gives that reading to everything that animates in the frame: one clock read
// a frame however many objects step, all of them to the same moment. Outside
// a frame (and on other threads) FrameTime reads the clock.
#pragma once
#include <cstdint>

#include "platform/sys/clock.h"

namespace plat {

namespace frame_detail {
inline thread_local int depth = 0;
inline thread_local uint32_t latched = 0;
}  // namespace frame_detail

inline uint32_t FrameTime() { return frame_detail::depth > 0 ? frame_detail::latched : TimeGetTime(); }

// Scopes nest: the outermost one reads the clock.
class FrameTimeScope {
 public:
  FrameTimeScope() {
    if (frame_detail::depth++ == 0) frame_detail::latched = TimeGetTime();
  }
  ~FrameTimeScope() { --frame_detail::depth; }
  FrameTimeScope(const FrameTimeScope&) = delete;
  FrameTimeScope& operator=(const FrameTimeScope&) = delete;
};

}  // namespace plat
