#include "tools/gamepeer/CharacterWindowMessages.h"

#include "tools/gamepeer/BodyWriter.h"

namespace gamepeer {

std::vector<uint8_t> SkillPointsBody(uint16_t points) {
  std::vector<uint8_t> b;
  body::U16(&b, points);
  return b;
}

std::vector<uint8_t> LevelCapBody(uint32_t level, uint32_t releaseTime) {
  std::vector<uint8_t> b;
  body::U32(&b, level);
  body::U32(&b, releaseTime);
  return b;
}

bool ReadSkillRequest(const Frame& f, SkillRequest* out) {
  if (f.main != 65 || f.body.size() != 2) return false;
  if (f.sub == 72)
    out->kind = SkillRequestKind::kUpgrade;
  else if (f.sub == 76)
    out->kind = SkillRequestKind::kActivate;
  else if (f.sub == 93)
    out->kind = SkillRequestKind::kCultivate;
  else
    return false;
  out->skillId = GetU16(f.body.data());
  return true;
}

ReviveRequest ReadReviveRequest(const Frame& f) {
  if (f.main != 64 || !f.body.empty()) return ReviveRequest::kNone;
  if (f.sub == 20) return ReviveRequest::kAtRevivePoint;
  if (f.sub == 42) return ReviveRequest::kWithItem;
  if (f.sub == 126) return ReviveRequest::kForIngots;
  return ReviveRequest::kNone;
}

}  // namespace gamepeer
