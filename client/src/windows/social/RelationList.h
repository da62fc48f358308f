// The friend and relation lists of the character (five of them). Kept
// minimal until the friends issue: a list takes no message yet.
#pragma once
#include <cstddef>
#include <cstdint>

class RelationList {
 public:
  RelationList() = default;
  ~RelationList() = default;
  // 64/37..41 and 64/107: true when this list took the message.
  bool OnPacket(const uint8_t* frame, size_t size);
};
