#include "tools/gamepeer/ForgeTwoMessages.h"

#include <cstdio>
#include <map>
#include <string>

#include "client/src/net/protocol.h"
#include "tools/gamepeer/ChatMessages.h"
#include "tools/gamepeer/ItemMessages.h"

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

namespace {

constexpr uint8_t kBag = 245;

struct WorldForge {
  std::map<uint32_t, int> demonLevels{{kWorldDemonSwordSerial, 4}};
  std::map<uint32_t, int> growth{{kWorldGrowSwordSerial, 150}};
  int identified = 0;
  uint32_t treasureExperience = 0;
};
WorldForge& World() {
  static WorldForge w;
  return w;
}

TreasureState WorldTreasure(uint32_t experience) {
  TreasureState t;
  t.skills[0] = 1001, t.skills[1] = 1002, t.skills[4] = 1002;
  t.skillPoints = 250, t.experience = experience, t.spiritMax = 100, t.spirit = 80, t.level = 20, t.templ = 4002;
  return t;
}

}  // namespace

void SendForgeTwoItems(GamePeer* peer) {
  std::vector<WireItem> items;
  uint16_t cell = 66;
  auto add = [&](uint32_t serial, uint32_t templateId, uint16_t count, uint8_t place = kBag) {
    WireItem w;
    w.serial = serial, w.templateId = templateId, w.count = count, w.place = place;
    w.cell = place == kBag ? cell++ : 0;
    w.durability = w.maxDurability = 3000;
    items.push_back(w);
  };
  add(kWorldDemonSwordSerial, 9801, 1);
  items.back().demonLevel = 4;
  add(kWorldGrowSwordSerial, 9830, 1);
  add(kWorldIdentifySwordSerial, 9831, 1);
  add(kWorldTreasureSerial, 9810, 1, 13);
  add(kWorldSecondTreasureSerial, 9811, 1, 14);
  add(9706, 43161, 60);
  add(9707, 43162, 60);
  add(9708, 43163, 3);
  add(9709, 9840, 5);
  add(9710, 9860, 10);
  add(9711, 37028, 12);
  add(9712, 43166, 5);
  add(9713, 43164, 3);
  add(9714, 35077, 1);
  add(9715, 50001, 1);
  add(9716, 50022, 1);
  add(9717, 50622, 1);
  add(9718, 35050, 20);
  add(9719, 35051, 20);
  add(9720, 9802, 1);
  add(9721, 35248, 5);  // engrave charms, and the charm for engraved equipment
  add(9722, 35249, 5);
  peer->Send(73, 1, ItemRecords(items));
  peer->Send(73, 5, Money(5000000));
  peer->Send(73, 112, ItemGrowthPoints(kWorldGrowSwordSerial, kBag, World().growth[kWorldGrowSwordSerial]));
  peer->Send(73, 86, ItemTreasureRecord(kWorldTreasureSerial, 13, WorldTreasure(World().treasureExperience)));
  peer->Send(73, 86, ItemTreasureRecord(kWorldSecondTreasureSerial, 14, WorldTreasure(500)));
  // The second treasure is an artifact: hit, attack, armour, life and critical.
  peer->Send(73, 109, ArtifactValues(kWorldSecondTreasureSerial, 14, {{0, 12}, {3, 7}, {7, 15}, {10, 4}, {13, 9}}));
  std::printf("demonize, growth, identify and treasure items sent\n");
}

bool AnswerForgeTwoService(GamePeer* peer, const Frame& f) {
  WorldForge& w = World();
  if (DemonizeRequest d; ReadDemonizeRequest(f, &d)) {
    const int level = ++w.demonLevels[d.equipment];
    std::printf("demonize item %u to %d (stone %u, advanced %d)\n", d.equipment, level, d.stone, d.advanced);
    peer->Send(127, 3, {0});
    peer->Send(73, 61, ItemDemonLevel(d.equipment, kBag, static_cast<uint8_t>(level)));
    return true;
  }
  if (GrowthRequest g; ReadGrowthRequest(f, &g)) {
    if (g.sub == 0) {
      const int points = (w.growth[g.equipment] += 200);
      std::printf("growth pass on item %u with tool %u: %d points\n", g.equipment, g.tool, points);
      peer->Send(73, 3, ItemSerial(g.tool));
      peer->Send(73, 112, ItemGrowthPoints(g.equipment, kBag, points));
      peer->Send(155, 1, {});
    } else {
      std::printf("refine item %u\n", g.equipment);
    }
    return true;
  }
  if (CharmRequest c; ReadCharmRequest(f, &c)) {
    if (c.sub == 72) {
      const int16_t n = static_cast<int16_t>(++w.identified);
      std::printf("identify item %u with charm %u (%d)\n", c.equipment, c.charm, n);
      peer->Send(73, 70, ItemIdentified(c.equipment, kBag, {n, n, n, n, n}));
    } else {
      std::printf("engrave item %u with charm %u\n", c.equipment, c.charm);
      std::vector<uint8_t> body(5 + 44, 0);
      PutU32(body.data(), c.equipment);
      body[4] = kBag;
      body[5] = 1;
      peer->Send(73, 100, body);
    }
    return true;
  }
  if (f.main == 73 && f.sub == 90 && f.body.size() == 12) {
    w.treasureExperience += 100;
    std::printf("refine treasure %u with %u\n", GetU32(f.body.data()), GetU32(f.body.data() + 4));
    peer->Send(73, 86, ItemTreasureRecord(GetU32(f.body.data()), 13, WorldTreasure(w.treasureExperience)));
    return true;
  }
  if (f.sub == 1 && (f.main == 114 || f.main == 115 || f.main == 121 || f.main == 122)) {
    std::printf("forging request %u/1 answered\n", f.main);
    peer->Send(f.main, 3, {0});
    return true;
  }
  if (f.main == 124 && f.sub == 1 && f.body.size() == 1) {
    std::printf("%d stones for %d minutes\n", f.body[0], f.body[0] * 8);
    peer->Send(124, 2, {0});
    return true;
  }
  ChatRequest chat;
  if (!ReadChatRequest(f, &chat)) return false;
  static const struct {
    const char* word;
    uint8_t main, sub;
  } kOpens[] = {{"演示 魔化", 127, 6},  {"演示 千锤", 155, 2}, {"演示 提炼", 155, 6}, {"演示 鉴定", 138, 0},
                {"演示 灵石", 124, 0},  {"演示 重铸", 114, 0}, {"演示 转移", 115, 0}, {"演示 刻铭", 152, 0},
                {"演示 秘笈", 122, 0},  {"演示 潘多拉", 121, 0}};
  for (const auto& o : kOpens) {
    if (chat.text.find(o.word) == std::string::npos) continue;
    if (o.main == 127) SendForgeTwoItems(peer);
    peer->Send(o.main, o.sub, {});
    std::printf("%s: window %u/%u opened\n", o.word, o.main, o.sub);
    return true;
  }
  return false;
}

}  // namespace gamepeer
