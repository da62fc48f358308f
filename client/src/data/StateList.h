// The timed states (buffs and debuffs) of a map object or of the character.
// Kept minimal until the state tables are built: the list records its
// states by id and answers for them.
#pragma once
#include <cstdint>
#include <vector>

class StateList {
 public:
  void Clear() { states_.clear(); }
  void Add(uint16_t id) { states_.push_back(id); }
  int Count() const { return static_cast<int>(states_.size()); }

 private:
  std::vector<uint16_t> states_;
};
