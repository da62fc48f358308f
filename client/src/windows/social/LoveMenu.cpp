#include "client/src/windows/social/LoveMenu.h"

#include <cstring>

#include "client/src/core/ServiceCalls.h"

std::vector<LoveMenu::Candidate>& LoveMenu::Candidates() {
  static std::vector<Candidate> rows;
  return rows;
}

void LoveMenu::SetCandidates(const uint8_t* payload, size_t size) {
  std::vector<Candidate>& rows = Candidates();
  rows.clear();
  if (size < 4) return;
  int32_t count = static_cast<int32_t>(payload[0] | (payload[1] << 8) | (payload[2] << 16) |
                                       (static_cast<uint32_t>(payload[3]) << 24));
  for (int32_t i = 0; i < count && 4 + (static_cast<size_t>(i) + 1) * 23 <= size; ++i) {
    const uint8_t* r = payload + 4 + static_cast<size_t>(i) * 23;
    rows.push_back({r[0], r[1], r[2], std::string(reinterpret_cast<const char*>(r + 3), strnlen(reinterpret_cast<const char*>(r + 3), 20))});
  }
  RecordServiceCall("LoveMenu::SetCandidates %zu", rows.size());
}

void LoveMenu::Open() { RecordServiceCall("LoveMenu::Open"); }
