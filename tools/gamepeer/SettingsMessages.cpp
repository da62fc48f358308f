/*
 * Recognises settings and sign-up requests by their main and sub numbers, serialises the
 * battlefield list, and logs the requests it recognises through one dispatcher built on the same
 * readers.
 */
#include "tools/gamepeer/SettingsMessages.h"

#include <cstdio>
#include <cstring>

#include "tools/gamepeer/BodyWriter.h"

namespace gamepeer {

bool ReadOptionSwitch(const Frame& f, uint32_t* value) {
  // The size test comes before the four-byte read; longer bodies pass, and on failure the caller's
  // value stays untouched.
  if (f.main != 65 || f.sub != 78 || f.body.size() < 4) return false;
  *value = GetU32(f.body.data());
  return true;
}

bool ReadMasterQuery(const Frame& f, uint8_t* flag) {
  if (f.main != 123 || f.sub != 31 || f.body.empty()) return false;
  *flag = f.body[0];
  return true;
}

bool IsMaskAcknowledged(const Frame& f) { return f.main == 64 && f.sub == 20; }
bool IsSignUpClosed(const Frame& f) { return f.main == 108 && f.sub == 8; }

std::vector<uint8_t> BattlefieldListBody(const std::vector<BattlefieldEntry>& entries) {
  std::vector<uint8_t> b;
  body::U32(&b, static_cast<uint32_t>(entries.size()));
  for (const BattlefieldEntry& e : entries) {
    body::I32(&b, e.sequence);
    body::I32(&b, e.battlefieldId);
    // An offset, not a pointer, because the resize may move the buffer.
    size_t at = b.size();
    b.resize(at + 64, 0);
    // Copying at most 63 bytes leaves the field's last byte zero: a 70-byte name keeps its first
    // 63.
    std::memcpy(b.data() + at, e.creator.data(), e.creator.size() < 63 ? e.creator.size() : 63);
  }
  return b;
}

bool DescribeSettingsRequest(const Frame& f) {
  uint32_t value = 0;
  uint8_t flag = 0;
  // Each test demands a different main and sub pair, so at most one branch can match.
  if (ReadOptionSwitch(f, &value)) {
    std::printf("option switch 15 set to %u\n", value);
  } else if (ReadMasterQuery(f, &flag)) {
    std::printf("master query %u\n", flag);
  } else if (IsMaskAcknowledged(f)) {
    std::printf("screen mask clicked\n");
  } else if (IsSignUpClosed(f)) {
    std::printf("sign-up window closed\n");
  } else {
    return false;
  }
  return true;
}

}  // namespace gamepeer
