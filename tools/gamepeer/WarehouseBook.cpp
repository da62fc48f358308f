/*
 * Keeps a running copy of the warehouse state carried by observed frames, so that later lookups
 * need no resend. Observe keys each 43-byte record by the serial in its first four bytes, so a
 * repeated serial replaces the old record. One mutex covers all state, and Record copies the bytes
 * out under it.
 */
#include "tools/gamepeer/WarehouseBook.h"

#include "client/src/net/protocol.h"

namespace gamepeer {

namespace {
constexpr size_t kRecordSize = 43;
}  // namespace

void WarehouseBook::Observe(uint8_t main, uint8_t sub, const std::vector<uint8_t>& body) {
  const uint8_t* b = body.data();
  const size_t n = body.size();
  std::lock_guard<std::mutex> g(lock_);
  if (main == 64 && sub == 6 && n >= 4) {
    if (GetU32(b) != characterId_) records_.clear(), money_ = 0;
    characterId_ = GetU32(b);
    return;
  }
  if (main != 73) return;
  if (sub == 14 && n >= 1) {
    // The loop stops at the count or the last whole record: 87 bytes claiming three records yield
    // two (1 + 2 * 43 = 87).
    for (size_t i = 0, at = 1; i < b[0] && at + kRecordSize <= n; ++i, at += kRecordSize)
      records_[GetU32(b + at)].assign(b + at, b + at + kRecordSize);
  } else if (sub == 17 && n >= kRecordSize) {
    records_[GetU32(b)].assign(b, b + kRecordSize);
  } else if (sub == 16 && n >= 4) {
    records_.erase(GetU32(b));
  } else if (sub == 15 && n >= 4) {
    money_ = static_cast<int32_t>(GetU32(b));
  }
}

int32_t WarehouseBook::money() const {
  std::lock_guard<std::mutex> g(lock_);
  return money_;
}

bool WarehouseBook::Record(uint32_t serial, std::vector<uint8_t>* out) const {
  std::lock_guard<std::mutex> g(lock_);
  auto it = records_.find(serial);
  if (it == records_.end()) return false;
  *out = it->second;
  return true;
}

}  // namespace gamepeer
