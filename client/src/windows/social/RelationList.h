// The friend and relation lists of the character (five of them). Kept
// minimal until the friends issue: a list takes no message yet.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

class RelationList {
 public:
  RelationList() = default;
  ~RelationList() = default;
  // 64/37..41 and 64/107: true when this list took the message.
  bool OnPacket(const uint8_t* frame, size_t size);
  // Whether the player is in the list; Add puts one in.
  bool Find(int32_t id) const;
  void Add(int32_t id);

 private:
  std::vector<int32_t> ids_;
};
