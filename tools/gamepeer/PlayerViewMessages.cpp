/*
 * Builds the bodies that show another player's equipment and the inspection pages, and sends
 * sample data through them. AnswerEquipmentView is driven by a request: it sends the item list and
 * then details that point back to the items by their place. SendInspectionScene needs no request
 * and sends four bodies of main 148, for the page, items, pets and skills. The builders share
 * small helpers for fixed-width text, the head of a detail body and the count, and keep no state
 * between calls.
 */
#include "tools/gamepeer/PlayerViewMessages.h"

#include <cstdio>
#include <cstring>

#include "client/src/net/protocol.h"
#include "tools/gamepeer/BodyWriter.h"

namespace gamepeer {
namespace {
using body::I32;
using body::U16;
using body::U32;
using body::U8;

// Appends exactly size bytes, padded with zeros. Without raw the last byte stays zero, so size
// must be at least 1; with raw a long text fills the field and has no closing zero. For a size of
// 32, a 40-byte text gives 31 bytes or 32.
void PlayerViewField(Body* b, const std::string& text, size_t size, bool raw = false) {
  size_t at = b->size();
  b->resize(at + size, 0);
  size_t n = text.size() < size ? text.size() : (raw ? size : size - 1);
  std::memcpy(b->data() + at, text.data(), n);
}

// The head is 5 bytes long in the narrow form and 9 in the wide one, and the data follows directly
// after the place.
void DetailHead(Body* b, uint32_t playerId, uint8_t place, bool wide) {
  U32(b, playerId);
  if (wide) U32(b, 0);  // the later subs carry the place 8 bytes in
  U8(b, place);
}

// A negative claim means the real number of entries. Zero or more is sent as it stands, so a body
// can announce a count that differs from the entries it holds.
size_t CountOf(int claimed, size_t real) { return claimed >= 0 ? static_cast<size_t>(claimed) : real; }

// GBK names of the samples.
const char kViewedName[] = "\xC1\xF5\xC8\xF4";   // 柳若
const char kInspected[] = "\xC0\xEE\xB7\xC9";    // 李飞
const char kWolfName[] = "\xD0\xA1\xC0\xC7";     // 小狼
}  // namespace

// A head of 39 bytes (4 + 1 + 1 + 1 + 32) is followed by 11 bytes for each item.
Body EquipmentViewBody(const EquipmentView& v) {
  Body b;
  U32(&b, v.playerId);
  U8(&b, static_cast<uint8_t>(CountOf(v.claimedCount, v.items.size())));
  U8(&b, v.job);
  U8(&b, v.sex);
  PlayerViewField(&b, v.name, 32, v.rawName);
  for (const ViewedItem& i : v.items) {
    U8(&b, i.place);
    U32(&b, i.templateId);
    U16(&b, i.durability);
    U16(&b, i.maxDurability);
    U16(&b, i.count);
  }
  return b;
}

Body ViewedAttributesBody(uint32_t playerId, uint8_t place, uint8_t enhancement) {
  Body b;
  DetailHead(&b, playerId, place, false);
  b.resize(b.size() + 45, 0);
  // After the resize this is offset 5, the first byte behind the narrow head; the other 44 bytes
  // stay zero.
  b[b.size() - 45] = enhancement;
  return b;
}

Body ViewedGrowthBody(uint32_t playerId, uint8_t place, uint32_t points) {
  Body b;
  DetailHead(&b, playerId, place, true);
  U32(&b, points);
  return b;
}

Body ViewedArtifactBody(uint32_t playerId, uint8_t place, const std::vector<ArtifactPair>& pairs) {
  Body b;
  DetailHead(&b, playerId, place, true);
  // Five pairs are written whatever the list holds: missing ones go out as default pairs and any
  // beyond the fifth are dropped, so the body stays at 49 bytes.
  for (size_t k = 0; k < 5; ++k) {
    const ArtifactPair pair = k < pairs.size() ? pairs[k] : ArtifactPair{};
    I32(&b, pair.attribute);
    I32(&b, pair.percent);
  }
  return b;
}

Body ViewedBindBody(uint32_t playerId, uint8_t place, uint16_t kind, uint32_t minutes) {
  Body b;
  DetailHead(&b, playerId, place, false);
  U16(&b, kind);
  U32(&b, minutes);
  return b;
}

// Bytes after the 4-byte id are accepted and ignored.
bool ReadEquipmentViewRequest(const Frame& f, uint32_t* playerId) {
  if (f.main != 73 || f.sub != 31 || f.body.size() < 4) return false;
  *playerId = GetU32(f.body.data());
  return true;
}

Body InspectionPageBody(const InspectionPage& p) {
  Body b;
  PlayerViewField(&b, p.name, 20);
  U32(&b, p.id);
  U8(&b, p.job);
  U8(&b, p.country);
  U8(&b, p.level);
  U32(&b, p.money);
  U8(&b, p.sex);
  I32(&b, p.contribution);
  I32(&b, p.pk);
  U32(&b, p.unlockedCells);
  U32(&b, p.unlockedPets);
  for (uint16_t v : {p.str, p.con, p.ing, p.dex, p.wis, p.points}) U16(&b, v);
  // The packed fields above end at byte 60, where the first put begins. The resize must come
  // before the puts, which write at absolute offsets without growing the body; the last one, at
  // 168, ends exactly at 172. Offsets that are skipped, such as 68, stay zero.
  b.resize(172, 0);
  auto put = [&b](size_t at, int32_t v) { PutU32(b.data() + at, static_cast<uint32_t>(v)); };
  put(60, p.atkw), put(64, p.defw), put(72, p.ppw), put(76, p.dpw);
  put(88, p.metal), put(92, p.wood), put(96, p.water), put(100, p.fire), put(104, p.earth);
  put(108, p.atkn), put(112, p.defn), put(116, p.apn), put(120, p.ppn);
  put(156, static_cast<int32_t>(p.hp)), put(160, static_cast<int32_t>(p.mp));
  put(164, static_cast<int32_t>(p.exp)), put(168, static_cast<int32_t>(p.expMax));
  return b;
}

Body InspectionItemsBody(const std::vector<WireItem>& items, int claimedCount) {
  Body b;
  U32(&b, static_cast<uint32_t>(CountOf(claimedCount, items.size())));
  for (const WireItem& i : items) {
    Body r = WireItemBytes(i);
    b.insert(b.end(), r.begin(), r.end());
  }
  return b;
}

// Uses the same 376-byte layout as PetRecordBytes but fills in only the type id and name.
Body InspectionPetsBody(const std::vector<InspectedPet>& pets, int claimedCount) {
  Body b;
  U32(&b, static_cast<uint32_t>(CountOf(claimedCount, pets.size())));
  for (const InspectedPet& p : pets) {
    // The pet record: type id at 8, name at 24.
    size_t at = b.size();
    b.resize(at + 376, 0);
    // The id is written low byte first: 3000 (0x0BB8) becomes B8 0B.
    b[at + 8] = static_cast<uint8_t>(p.monsterId), b[at + 9] = static_cast<uint8_t>(p.monsterId >> 8);
    for (size_t i = 0; i < p.name.size() && i < 19; ++i) b[at + 24 + i] = static_cast<uint8_t>(p.name[i]);
  }
  return b;
}

// The four leading bytes stay zero however many skills follow, so the number of entries is not
// stated in the body.
Body InspectionSkillsBody(const std::vector<LearnedSkillEntry>& skills) {
  Body b(4, 0);
  for (const LearnedSkillEntry& e : skills) {
    Body one = LearnedSkillBody(e);
    b.insert(b.end(), one.begin(), one.end());
  }
  return b;
}

bool AnswerEquipmentView(GamePeer* peer, const Frame& f) {
  uint32_t id = 0;
  if (!ReadEquipmentViewRequest(f, &id)) return false;
  EquipmentView v;
  v.playerId = id, v.job = 2, v.sex = 0, v.name = kViewedName;
  v.items = {{5, 1001, 4200, 5000, 1}, {2, 1050, 3000, 3000, 1}, {12, 1012, 100, 100, 1}, {11, 1013, 100, 100, 1}};
  peer->Send(73, 28, EquipmentViewBody(v));
  // Enhanced far enough for the glow: 50 + 30.
  peer->Send(73, 30, ViewedAttributesBody(id, 5, 50));
  peer->Send(73, 30, ViewedAttributesBody(id, 2, 30));
  peer->Send(73, 57, ViewedBindBody(id, 5, 1, 0));
  std::printf("equipment of %u shown\n", id);
  return true;
}

void SendInspectionScene(GamePeer* peer) {
  InspectionPage p;
  p.name = kInspected, p.id = 1002, p.job = 3, p.country = 2, p.level = 45, p.money = 1234567, p.sex = 1;
  p.contribution = 320, p.pk = 2, p.unlockedCells = 84, p.unlockedPets = 3;
  p.str = 40, p.con = 35, p.ing = 60, p.dex = 22, p.wis = 18, p.points = 5;
  p.atkw = 210, p.defw = 180, p.ppw = 95, p.dpw = 88, p.metal = 10, p.wood = 12, p.water = 8, p.fire = 15, p.earth = 9;
  p.atkn = 320, p.defn = 140, p.apn = 77, p.ppn = 66, p.hp = 2400, p.mp = 1800, p.exp = 52000, p.expMax = 90000;
  peer->Send(148, 0, InspectionPageBody(p));
  WireItem sword;
  sword.serial = 7001, sword.place = 5, sword.templateId = 1001, sword.durability = 4000, sword.maxDurability = 5000;
  WireItem potions;
  // The potions and the ore share place 245 and differ by cell, 0 and 3, while the sword has a
  // place of its own.
  potions.serial = 7002, potions.place = 245, potions.templateId = 1007, potions.count = 20, potions.cell = 0;
  WireItem ore;
  ore.serial = 7003, ore.place = 245, ore.templateId = 1008, ore.count = 37, ore.cell = 3;
  peer->Send(148, 1, InspectionItemsBody({sword, potions, ore}));
  peer->Send(148, 2, InspectionPetsBody({{kWolfName, 3000}}));
  LearnedSkillEntry first, third;
  first.number = 1, first.skillId = 8001, first.proficiency = 12;
  // Number 2 is left out, so the sample has a gap between its two skills.
  third.number = 3, third.skillId = 8003, third.proficiency = 4;
  peer->Send(148, 3, InspectionSkillsBody({first, third}));
  std::printf("inspection of %u sent\n", p.id);
}

}  // namespace gamepeer
