#include "tools/gamepeer/ForgeMessages.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>

#include "client/src/net/protocol.h"
#include "tools/gamepeer/CharacterMessages.h"
#include "tools/gamepeer/BagMessages.h"
#include "tools/gamepeer/ChatMessages.h"
#include "tools/gamepeer/HeroBook.h"
#include "tools/gamepeer/ItemMessages.h"
#include "tools/gamepeer/PlayerMessages.h"

namespace gamepeer {

namespace {
constexpr uint8_t kBagPlace = 245;
bool IsBindMain(uint8_t main) { return main >= kFreeBindMain && main <= kCancelFreeBindMain; }
}  // namespace

uint32_t NextForgeSerial() {
  static std::atomic<uint32_t> next{19701};
  return next++;
}

bool ReadBindRequest(const Frame& f, BindRequest* out) {
  if (!IsBindMain(f.main) || f.sub != 1) return false;
  const size_t want = f.main == kBindMain ? 5 : 4;
  if (f.body.size() != want) return false;
  out->main = f.main;
  out->serial = GetU32(f.body.data());
  out->time = f.main == kBindMain ? f.body[4] : -1;
  return true;
}

std::vector<uint8_t> ForgeResult(uint8_t code) { return {code}; }

bool ReadForgeClosed(const Frame& f, uint8_t main) {
  if (f.main != main || f.sub != 4 || f.body.size() > 10) return false;
  for (uint8_t b : f.body)
    if (b) return false;
  return true;
}

std::vector<uint8_t> ItemBindRecord(uint32_t serial, uint8_t place, uint16_t kind) {
  std::vector<uint8_t> body(11, 0);
  PutU32(body.data(), serial);
  body[4] = place;
  PutU16(body.data() + 5, kind);
  return body;
}

std::vector<uint8_t> ItemUnbound(uint32_t serial, uint8_t place) {
  std::vector<uint8_t> body(5, 0);
  PutU32(body.data(), serial);
  body[4] = place;
  return body;
}

std::vector<uint8_t> ItemUnbindingTimer(uint32_t serial, uint8_t place, int32_t seconds) {
  std::vector<uint8_t> body(9, 0);
  PutU32(body.data(), serial);
  body[4] = place;
  PutU32(body.data() + 5, static_cast<uint32_t>(seconds));
  return body;
}

std::vector<uint8_t> ItemUpgradeRecord(uint32_t serial, uint8_t place, uint8_t level, uint8_t gemKind) {
  std::vector<uint8_t> body(5 + 45, 0);
  PutU32(body.data(), serial);
  body[4] = place;
  body[5] = level;
  body[5 + 44] = gemKind;
  return body;
}

bool ReadUpgradeRequest(const Frame& f, UpgradeRequest* out) {
  if ((f.main != 107 && f.main != 151) || f.sub != 1 || f.body.size() < 9) return false;
  const size_t n = f.body[4];
  if (f.body.size() != 9 + 4 * n) return false;
  out->main = f.main;
  out->equipment = GetU32(f.body.data());
  out->serials.clear();
  for (size_t i = 0; i < n; ++i) out->serials.push_back(GetU32(f.body.data() + 5 + 4 * i));
  return true;
}

std::vector<uint8_t> ItemSockets(uint32_t serial, uint8_t place, int opened, const std::vector<uint32_t>& gems) {
  std::vector<uint8_t> record(8, 0);
  PutU32(record.data() + 4, static_cast<uint32_t>(opened));
  for (size_t i = 0; i < gems.size(); ++i) {
    if (!gems[i]) continue;
    uint8_t entry[5] = {static_cast<uint8_t>(i)};
    PutU32(entry + 1, gems[i]);
    record.insert(record.end(), entry, entry + 5);
  }
  std::vector<uint8_t> body(9, 0);
  body[0] = place;
  PutU32(body.data() + 1, serial);
  PutU32(body.data() + 5, static_cast<uint32_t>(record.size()));
  body.insert(body.end(), record.begin(), record.end());
  return body;
}

bool ReadGemRequest(const Frame& f, GemRequest* out) {
  if (f.main != 73 || (f.sub != 73 && f.sub != 74) || f.body.size() != 12) return false;
  out->sub = f.sub;
  out->equipment = GetU32(f.body.data());
  out->gem = GetU32(f.body.data() + 4);
  out->lucky = GetU32(f.body.data() + 8);
  return true;
}

bool ReadGemSocketRequest(const Frame& f, GemSocketRequest* out) {
  if (f.main != 73 || (f.sub != 107 && f.sub != 82) || f.body.size() != 12) return false;
  out->sub = f.sub;
  out->equipment = GetU32(f.body.data());
  out->item = GetU32(f.body.data() + 4);
  out->socket = GetU32(f.body.data() + 8);
  return true;
}

bool ReadSmeltRequest(const Frame& f, uint32_t* serial) {
  if (f.main != 128 || f.sub != 1 || f.body.size() != 4) return false;
  *serial = GetU32(f.body.data());
  return true;
}

void SendForgeEquipment(GamePeer* peer) {
  WireItem blade, ropes, stones;
  stones.serial = kWorldQualityStoneSerial, stones.templateId = 43170, stones.cell = 64, stones.count = 2;
  blade.serial = kWorldForgeBladeSerial, blade.templateId = 1161, blade.cell = 62;
  blade.durability = blade.maxDurability = 3000;
  ropes.serial = kWorldRopeSerial, ropes.templateId = 35048, ropes.cell = 63, ropes.count = 20;
  WireItem gems, sunGems;
  gems.serial = kWorldStarGemSerial, gems.templateId = 43160, gems.cell = 65, gems.count = 30;
  // Sun gems for the sun window once the blade has its ten stars.
  sunGems.serial = kWorldSunGemSerial, sunGems.templateId = 43176, sunGems.cell = 73, sunGems.count = 30;
  peer->Send(73, 1, ItemRecords({blade, ropes, stones, gems, sunGems}));
  peer->Send(73, 5, Money(1000000));
  std::printf("forging blade and binding ropes sent\n");
}

namespace {
// The upgrade levels the world mode has given.
std::map<uint32_t, uint8_t>& Levels() {
  static std::map<uint32_t, uint8_t> levels;
  return levels;
}
std::mutex& LevelsLock() {
  static std::mutex lock;
  return lock;
}
}  // namespace

void SendUpgradeLevel(GamePeer* peer, uint32_t serial, uint8_t level) {
  {
    std::lock_guard<std::mutex> lock(LevelsLock());
    Levels()[serial] = level;
  }
  peer->Send(73, 19, ItemUpgradeRecord(serial, kBagPlace, level));
}

void SendGemMaterials(GamePeer* peer) {
  struct Material {
    uint32_t serial, templateId;
    uint16_t cell, count, maxDurability;
  } materials[] = {{kWorldPunchGemSerial, 43100, 66, 1, 0},    {kWorldSecondPunchGemSerial, 43101, 67, 1, 0},
                   {kWorldRedGemSerial, 42904, 68, 5, 0},      {kWorldLuckyStoneSerial, 43200, 69, 1, 1000},
                   {kWorldTokenSerial, 43010, 70, 2, 0},       {kWorldPliersSerial, 43006, 71, 1, 0},
                   {kWorldRedTwoSerial, 47400, 72, 2, 0}};
  std::vector<WireItem> items;
  for (const Material& m : materials) {
    WireItem w;
    w.serial = m.serial, w.templateId = m.templateId, w.cell = m.cell, w.count = m.count;
    w.durability = w.maxDurability = m.maxDurability;
    items.push_back(w);
  }
  peer->Send(73, 1, ItemRecords(items));
  std::printf("gem materials sent\n");
}

namespace {
// The sockets of the equipment the world mode has worked on: the opened
// count and the gems of sockets 0..7.
struct Sockets {
  int opened = 0;
  std::vector<uint32_t> gems = std::vector<uint32_t>(8, 0);
};
std::map<uint32_t, Sockets>& WorkedSockets() {
  static std::map<uint32_t, Sockets> sockets;
  return sockets;
}
constexpr uint32_t kNoLuckyItem = 0xFFFFFFFFu, kGemTokenTemplate = 43010;

// The template of a bag item the hero carries; 0 when none.
uint32_t ForgeBagTemplate(GamePeer* peer, uint32_t serial) {
  HeroBook::Item item;
  return peer->book().InBag(serial, &item) ? item.templateId : 0;
}

// One unit of each bag item, when the hero carries every one of them.
bool ForgeTakeEach(GamePeer* peer, const std::vector<uint32_t>& serials) {
  std::map<uint32_t, int> wanted;
  for (uint32_t serial : serials) ++wanted[serial];
  for (const auto& [serial, n] : wanted) {
    HeroBook::Item item;
    if (!peer->book().InBag(serial, &item) || item.count < n) return false;
  }
  for (const auto& [serial, n] : wanted) HeroBook::TakeItem(peer, serial, n);
  return true;
}
}  // namespace

bool AnswerGemRequest(GamePeer* peer, const Frame& f) {
  GemRequest gem;
  GemSocketRequest change;
  uint32_t equipment = 0;
  if (ReadGemRequest(f, &gem)) {
    // The punch gem or the gem goes into the work, with the lucky item when one came.
    equipment = gem.equipment;
    Sockets& s = WorkedSockets()[equipment];
    const uint32_t gemTemplate = ForgeBagTemplate(peer, gem.gem);
    std::vector<uint32_t> used = {gem.gem};
    if (gem.lucky != kNoLuckyItem) used.push_back(gem.lucky);
    const bool room = gem.sub == 74 ? s.opened < 8 : std::count(s.gems.begin(), s.gems.begin() + s.opened, 0u) > 0;
    if (!room || !ForgeTakeEach(peer, used)) {
      std::printf("%s on item %u refused\n", gem.sub == 74 ? "socket punching" : "gem inlay", equipment);
      return true;
    }
    if (gem.sub == 74) {
      ++s.opened;
    } else {
      for (int i = 0; i < s.opened; ++i)
        if (!s.gems[static_cast<size_t>(i)]) {
          s.gems[static_cast<size_t>(i)] = gemTemplate;
          break;
        }
    }
    std::printf("%s on item %u\n", gem.sub == 74 ? "socket punched" : "gem inlaid", equipment);
  } else if (ReadGemSocketRequest(f, &change)) {
    equipment = change.equipment;
    Sockets& s = WorkedSockets()[equipment];
    if (change.socket >= 8 || !s.gems[change.socket]) {
      std::printf("no gem in socket %u of item %u\n", change.socket + 1, equipment);
      return true;
    }
    const uint32_t old = s.gems[change.socket];
    if (change.sub == 107) {
      // The new gem and a replacement token are used; the old gem goes with the change.
      const uint32_t gemTemplate = ForgeBagTemplate(peer, change.item), token = peer->book().FindItem(kGemTokenTemplate);
      if (!gemTemplate || !token || !ForgeTakeEach(peer, {change.item, token})) {
        std::printf("gem replacement on item %u refused\n", equipment);
        return true;
      }
      s.gems[change.socket] = gemTemplate;
    } else {
      // The removal tool is used; one that keeps the gem (ready time not 0) gives it back.
      const uint32_t tool = ForgeBagTemplate(peer, change.item);
      if (!tool || !ForgeTakeEach(peer, {change.item})) {
        std::printf("gem removal on item %u refused\n", equipment);
        return true;
      }
      s.gems[change.socket] = 0;
      if (WorldItemFactsOf(tool).readyTime != 0) HeroBook::GiveTemplate(peer, old, 1, NextForgeSerial());
    }
    std::printf("%s socket %u of item %u\n", change.sub == 107 ? "gem replaced in" : "gem removed from",
                change.socket + 1, equipment);
  } else {
    return false;
  }
  const Sockets& s = WorkedSockets()[equipment];
  peer->Send(73, 63, ItemSockets(equipment, kBagPlace, s.opened, s.gems));
  return true;
}

namespace {
// The binding materials by the window's main: ropes for the soul binding
// (2 to the power of the unbinding time), one pair of scissors for the
// unbinding, nothing to cancel one; either template of a pair will do.
bool TakeBindingMaterial(GamePeer* peer, const BindRequest& bind) {
  uint32_t templates[2] = {0, 0};
  int needed = 0;
  if (bind.main == kBindMain) {
    templates[0] = 35048, templates[1] = 35245, needed = 1 << std::clamp(bind.time, 0, 3);
  } else if (bind.main == kFreeBindMain) {
    templates[0] = 35049, templates[1] = 35299, needed = 1;
  }
  if (!needed) return true;
  const HeroBook& book = peer->book();
  if (book.CountOf(templates[0]) + book.CountOf(templates[1]) < needed) return false;
  const int first = std::min(needed, book.CountOf(templates[0]));
  HeroBook::TakeTemplate(peer, templates[0], first);
  HeroBook::TakeTemplate(peer, templates[1], needed - first);
  return true;
}

// A star costs the equipment's colour base times its grade (at the price
// rate of 100); suns cost nothing.
int64_t StarCost(const WorldItemFacts& e) {
  int base = 0;
  switch (e.colour) {
    case 0: base = 50; break;
    case 1: base = 100; break;
    case 2: base = 400; break;
    case 3:
    case 4:
    case 8: base = 800; break;
    default: break;
  }
  return static_cast<int64_t>(base) * e.grade;
}

// The quality upgrade costs the grade times 50 times the colour's factor.
int64_t SmeltCost(const WorldItemFacts& e) {
  const int factor = e.colour == 0 ? 1 : e.colour == 1 ? 2 : e.colour == 2 ? 4 : 6;
  return static_cast<int64_t>(e.grade) * 50 * factor;
}
constexpr uint32_t kQualityStoneTemplate = 43170, kSmeltIn = 1161, kSmeltOut = 1162;
}  // namespace

bool AnswerForgeService(GamePeer* peer, const Frame& f) {
  BindRequest bind;
  if (ReadBindRequest(f, &bind)) {
    std::printf("%s item %u (time %d)\n",
                bind.main == kBindMain ? "soul-bind" : bind.main == kFreeBindMain ? "unbind" : "cancel unbinding",
                bind.serial, bind.time);
    if (!peer->book().HasItem(bind.serial) || !TakeBindingMaterial(peer, bind)) {
      std::printf("not possible: the item or the material is missing\n");
      peer->Send(bind.main, 3, ForgeResult(3));
      return true;
    }
    if (bind.main == kBindMain) {
      peer->Send(73, 52, ItemBindRecord(bind.serial, kBagPlace, 3));
    } else if (bind.main == kFreeBindMain) {
      peer->Send(73, 84, ItemUnbindingTimer(bind.serial, kBagPlace, 86400));
    } else {
      peer->Send(73, 84, ItemUnbindingTimer(bind.serial, kBagPlace, 0));
    }
    peer->Send(bind.main, 3, ForgeResult(0));
    return true;
  }
  if (UpgradeRequest up; ReadUpgradeRequest(f, &up)) {
    // Every upgrade succeeds: the gems and stones and the star's cost are
    // taken, the verdict comes, then the item's record one level up.
    const uint32_t equipment = ForgeBagTemplate(peer, up.equipment);
    const int64_t cost = up.main == 107 ? StarCost(WorldItemFactsOf(equipment)) : 0;
    if (!equipment || cost > peer->book().money() || !ForgeTakeEach(peer, up.serials)) {
      std::printf("upgrade of item %u refused: the item, a material or the money is missing\n", up.equipment);
      peer->Send(up.main, 3, ForgeResult(3));
      return true;
    }
    if (cost) HeroBook::AddMoney(peer, -cost);
    uint8_t level = 0;
    {
      std::lock_guard<std::mutex> lock(LevelsLock());
      auto it = Levels().find(up.equipment);
      if (it == Levels().end()) it = Levels().emplace(up.equipment, up.main == 151 ? 10 : 0).first;
      level = ++it->second;
    }
    std::printf("upgrade of item %u with %zu materials\n", up.equipment, up.serials.size());
    peer->Send(up.main, 3, ForgeResult(0));
    peer->Send(73, 19, ItemUpgradeRecord(up.equipment, kBagPlace, level));
    return true;
  }
  if (AnswerGemRequest(peer, f)) return true;
  if (uint32_t serial = 0; ReadSmeltRequest(f, &serial)) {
    // The blade (the smelt table's one entry) becomes its better quality
    // for a quality stone and the cost.
    HeroBook::Item blade;
    const bool carried = peer->book().InBag(serial, &blade);
    const int64_t cost = SmeltCost(WorldItemFactsOf(carried ? blade.templateId : 0));
    const uint32_t stone = peer->book().FindItem(kQualityStoneTemplate);
    if (!carried || blade.templateId != kSmeltIn || !stone || cost > peer->book().money()) {
      std::printf("quality upgrade of item %u refused\n", serial);
      peer->Send(128, 3, ForgeResult(3));
      return true;
    }
    std::printf("quality upgrade of item %u\n", serial);
    HeroBook::TakeItem(peer, stone, 1);
    HeroBook::AddMoney(peer, -cost);
    WireItem better;
    better.serial = serial, better.templateId = kSmeltOut, better.cell = blade.cell;
    better.durability = better.maxDurability = 4000;
    peer->Send(73, 3, ItemSerial(serial));
    peer->Send(73, 1, ItemRecords({better}));
    peer->Send(128, 3, ForgeResult(0));
    return true;
  }
  for (uint8_t main : {kFreeBindMain, kBindMain, kCancelFreeBindMain})
    if (ReadForgeClosed(f, main)) {
      std::printf("the forging window of main %u closed\n", main);
      return true;
    }
  return false;
}

bool PlayForgeDemo(GamePeer* peer, const Frame& f, uint32_t heroId) {
  ChatRequest chat;
  if (!ReadChatRequest(f, &chat) || chat.text.find("演示 锻造") == std::string::npos) return false;
  peer->Send(64, 17, LevelUp(heroId, 30, 0, 100000, 0));
  SendForgeEquipment(peer);
  SendGemMaterials(peer);
  PlayerAction stance;
  stance.id = heroId, stance.actionState = 11;
  peer->Send(65, 11, PlayerActionBody(stance));
  peer->Send(kBindMain, 0, {});
  std::printf("the soul-bind window opened\n");
  return true;
}

}  // namespace gamepeer
