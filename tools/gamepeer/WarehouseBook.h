// What the sample world has told the client of its character's warehouse:
// the items (73/14 and 73/17 add records, 73/16 takes one out) and the
// money (73/15). A base record of another character (64/6) starts it
// empty, as the client's own warehouse list does. Every frame the peer
// sends passes through Observe, as it passes through the hero's book; the
// warehouse requests are answered from here.
#pragma once
#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

namespace gamepeer {

class WarehouseBook {
 public:
  void Observe(uint8_t main, uint8_t sub, const std::vector<uint8_t>& body);
  int32_t money() const;
  // The 43-byte record of a warehouse item; false when the warehouse holds none with that serial.
  bool Record(uint32_t serial, std::vector<uint8_t>* out) const;

 private:
  mutable std::mutex lock_;
  uint32_t characterId_ = 0;
  int32_t money_ = 0;
  std::map<uint32_t, std::vector<uint8_t>> records_;
};

}  // namespace gamepeer
