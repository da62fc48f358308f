#include "tools/gamepeer/ForgeTwoMessages.h"

#include "client/src/net/protocol.h"

namespace gamepeer {

bool ReadDemonizeRequest(const Frame& f, DemonizeRequest* out) {
  if (f.main != 127 || f.sub != 1 || f.body.size() != 9) return false;
  out->equipment = GetU32(f.body.data());
  out->stone = GetU32(f.body.data() + 4);
  out->advanced = f.body[8];
  return true;
}

std::vector<uint8_t> ItemDemonLevel(uint32_t serial, uint8_t place, uint8_t level) {
  std::vector<uint8_t> body(10, 0);
  PutU32(body.data() + 4, serial);
  body[8] = place;
  body[9] = level;
  return body;
}

std::vector<uint8_t> ItemGrowthPoints(uint32_t serial, uint8_t place, int32_t points) {
  std::vector<uint8_t> body(13, 0);
  PutU32(body.data() + 4, serial);
  body[8] = place;
  PutU32(body.data() + 9, static_cast<uint32_t>(points));
  return body;
}

bool ReadGrowthRequest(const Frame& f, GrowthRequest* out) {
  if (f.main != 155 || (f.sub != 0 && f.sub != 4) || f.body.size() != (f.sub == 0 ? 8u : 4u)) return false;
  out->sub = f.sub;
  out->equipment = GetU32(f.body.data());
  out->tool = f.sub == 0 ? GetU32(f.body.data() + 4) : 0;
  return true;
}

std::vector<uint8_t> ItemIdentified(uint32_t serial, uint8_t place, const int16_t (&values)[5]) {
  std::vector<uint8_t> body(5 + 69, 0);
  PutU32(body.data(), serial);
  body[4] = place;
  for (int i = 0; i < 5; ++i) PutU16(body.data() + 5 + 2 * i, static_cast<uint16_t>(values[i]));
  return body;
}

bool ReadCharmRequest(const Frame& f, CharmRequest* out) {
  if (f.main != 73 || (f.sub != 72 && f.sub != 99) || f.body.size() != 8) return false;
  out->sub = f.sub;
  out->equipment = GetU32(f.body.data());
  out->charm = GetU32(f.body.data() + 4);
  return true;
}

std::vector<uint8_t> ItemTreasureRecord(uint32_t serial, uint8_t place, const TreasureState& t) {
  std::vector<uint8_t> body(5 + 33, 0);
  body[0] = place;
  PutU32(body.data() + 1, serial);
  uint8_t* r = body.data() + 5;
  for (int i = 0; i < 5; ++i) PutU16(r + 9 + 2 * i, t.skills[i]);
  PutU16(r + 19, t.skillPoints);
  PutU32(r + 21, t.experience);
  PutU16(r + 25, t.spiritMax);
  PutU16(r + 27, t.spirit);
  PutU16(r + 29, t.level);
  PutU16(r + 31, t.templ);
  return body;
}

}  // namespace gamepeer
