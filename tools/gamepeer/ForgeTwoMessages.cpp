/*
 * Answers the client's forging and treasure requests from a small world held in memory. The Read
 * functions accept a frame by its exact main, sub and body length, and AnswerForgeTwoService tries
 * them in turn and hands the decoded request to the code that answers it. An answer checks the bag
 * first, then takes materials through HeroBook, and sends the verdict before the records that show
 * the item's new state. Progress lives in the statics behind World() and Treasures(), which all
 * peers in the process share and which have no lock, so answers must run on one thread at a time.
 */
#include "tools/gamepeer/ForgeTwoMessages.h"

#include <cstdio>
#include <map>
#include <string>

#include "client/src/net/protocol.h"
#include "tools/gamepeer/BagMessages.h"
#include "tools/gamepeer/ChatMessages.h"
#include "tools/gamepeer/HeroBook.h"
#include "tools/gamepeer/ForgeMessages.h"
#include "tools/gamepeer/ItemMessages.h"

namespace gamepeer {

// Nothing is written to out until the length check has passed, so a caller that gets false still
// holds its defaults. The nine bytes are two 32-bit serials and the flag at offset 8.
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
  // The cast keeps the two's complement bits, so a negative total such as -1 travels as FFFFFFFF
  // and reads back as -1 in a signed field.
  PutU32(body.data() + 9, static_cast<uint32_t>(points));
  return body;
}

bool ReadGrowthRequest(const Frame& f, GrowthRequest* out) {
  // The length wanted depends on the sub: 8 bytes for sub 0, which names a tool, and 4 for sub 4,
  // which doesn't. Reading the tool for sub 4 would run past the body, so it is set to 0 there.
  if (f.main != 155 || (f.sub != 0 && f.sub != 4) || f.body.size() != (f.sub == 0 ? 8u : 4u)) return false;
  out->sub = f.sub;
  out->equipment = GetU32(f.body.data());
  out->tool = f.sub == 0 ? GetU32(f.body.data() + 4) : 0;
  return true;
}

// Taking the array by reference fixes its length at five when compiling, so the loop can't read
// past what the caller passed.
std::vector<uint8_t> ItemIdentified(uint32_t serial, uint8_t place, const int16_t (&values)[5]) {
  // Five bytes of serial and place come before the 69-byte record. The values fill body bytes 5 to
  // 14, and the 59 bytes after them stay zero.
  std::vector<uint8_t> body(5 + 69, 0);
  PutU32(body.data(), serial);
  body[4] = place;
  for (int i = 0; i < 5; ++i) PutU16(body.data() + 5 + 2 * i, static_cast<uint16_t>(values[i]));
  return body;
}

bool ReadCharmRequest(const Frame& f, CharmRequest* out) {
  if (f.main != 73 || (f.sub != 72 && f.sub != 99) || f.body.size() != 8) return false;
  // Both services share one body layout, so the sub has to be carried along: it is all that tells
  // the answer which one was asked for.
  out->sub = f.sub;
  out->equipment = GetU32(f.body.data());
  out->charm = GetU32(f.body.data() + 4);
  return true;
}

// Here the place comes before the serial, the other way round from ItemIdentified. The offsets on
// r count from the start of the record, and its first nine bytes stay zero. The last field, at 31,
// ends exactly at the record's 33 bytes, so a further field would need a longer body.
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

bool ReadEquipmentRequest(const Frame& f, EquipmentRequest* out) {
  if ((f.main != 114 && f.main != 121) || f.sub != 1 || f.body.size() != 4) return false;
  out->main = f.main;
  out->equipment = GetU32(f.body.data());
  return true;
}

bool ReadAttributeTransferRequest(const Frame& f, AttributeTransferRequest* out) {
  if (f.main != 115 || f.sub != 1 || f.body.size() != 8) return false;
  out->source = GetU32(f.body.data());
  out->target = GetU32(f.body.data() + 4);
  return true;
}

bool ReadPageTransformRequest(const Frame& f, PageTransformRequest* out) {
  if (f.main != 122 || f.sub != 1 || f.body.size() != 12) return false;
  // The order of the pages matters to the answer: the new book goes into the cell of pages[0].
  for (int i = 0; i < 3; ++i) out->pages[i] = GetU32(f.body.data() + 4 * i);
  return true;
}

std::vector<uint8_t> ForgeVerdict(uint8_t result) { return {result}; }

// Sub 90 is left out of the accepted range because it has a 12-byte body of its own, which
// AnswerForgeTwoService reads directly. Only sub 88 carries a skill; for the others it is set to
// 0. The answer's switch relies on just these five subs getting through.
bool ReadTreasureServiceRequest(const Frame& f, TreasureServiceRequest* out) {
  if (f.main != 73) return false;
  if (f.sub == 88 && f.body.size() == 6) {
    out->skill = GetU16(f.body.data() + 4);
  } else if ((f.sub == 89 || (f.sub >= 91 && f.sub <= 93)) && f.body.size() == 4) {
    out->skill = 0;
  } else {
    return false;
  }
  out->sub = f.sub;
  out->treasure = GetU32(f.body.data());
  return true;
}

// An empty body passes, and so does one of up to ten bytes when they are all zero. One non-zero
// byte makes it some other request.
bool IsRingUpgradeRequest(const Frame& f) {
  if (f.main != 65 || f.sub != 114 || f.body.size() > 10) return false;
  for (uint8_t b : f.body)
    if (b != 0) return false;
  return true;
}

namespace {

// The place value for items lying in the bag. SendForgeTwoItems gives a cell number to items with
// this place only.
constexpr uint8_t kBag = 245;

// Progress by item serial. Lookups use operator[], so an item not seen before starts at zero and
// gets an entry even if the request is then refused.
struct WorldForge {
  std::map<uint32_t, int> demonLevels{{kWorldDemonSwordSerial, 4}};
  std::map<uint32_t, int> growth{{kWorldGrowSwordSerial, 150}};
  // One count for all identifications, whatever the item.
  int identified = 0;
  // One total for refining, to which each refined material adds, whichever treasure it was put
  // into.
  uint32_t treasureExperience = 0;
  std::map<uint32_t, uint8_t> recasts;
  std::map<uint32_t, uint8_t> upgradeLevels{{kWorldRecastSwordSerial, 9}};
};
WorldForge& World() {
  static WorldForge w;
  return w;
}

// One unit of a bag stack used up: its count, or its removal; false (and
// nothing taken) when the bag holds none.
bool UseOne(GamePeer* peer, uint32_t serial) {
  // Serial 0 stands for no item, so callers can pass on the result of FindItem without testing it
  // first.
  if (!serial || !peer->book().InBag(serial)) return false;
  HeroBook::TakeItem(peer, serial, 1);
  return true;
}

// The starting state of a treasure. Slot 3 is left at 0, an empty slot, while slots 1 and 4 both
// hold skill 1002, which matters when a skill is looked up by its number.
TreasureState WorldTreasure(uint32_t experience) {
  TreasureState t;
  t.skills[0] = 1001, t.skills[1] = 1002, t.skills[4] = 1002;
  t.skills[2] = 1061;  // 破军, whose next level 1062 the skill's click asks for
  t.skillPoints = 250, t.experience = experience, t.spiritMax = 100, t.spirit = 80, t.level = 20, t.templ = 4002;
  return t;
}

// The item anew in its cell (the windows keep items they used out of the
// bag's cells: the server's records put them back).
void ReissueItem(GamePeer* peer, uint32_t serial, const HeroBook::Item& s) {
  // This record carries no upgrade level or recast count, so callers that need them send the 73/19
  // record afterwards. Durability goes back to the full 3000 whatever it was before.
  WireItem w;
  w.serial = serial, w.templateId = s.templateId, w.count = s.count, w.place = kBag, w.cell = s.cell;
  w.durability = w.maxDurability = 3000;
  peer->Send(73, 3, ItemSerial(serial));
  peer->Send(73, 1, ItemRecords({w}));
}

// A new item in the cell the old one left.
void GiveNewItem(GamePeer* peer, uint32_t templateId, uint16_t cell) {
  WireItem item;
  item.serial = NextForgeSerial(), item.templateId = templateId, item.count = 1, item.place = kBag, item.cell = cell;
  item.durability = item.maxDurability = 3000;
  peer->Send(73, 1, ItemRecords({item}));
}

std::vector<uint8_t> RecastRecord(uint32_t serial, uint8_t level, uint8_t recasts, bool transferable) {
  std::vector<uint8_t> body = ItemUpgradeRecord(serial, kBag, level, transferable ? 1 : 0);
  // The recast count sits at byte 43 of the record, after five bytes in front of it, so the body
  // from ItemUpgradeRecord must be at least 49 bytes long.
  body[5 + 43] = recasts;
  return body;
}

// The live state of the two treasures, which the services change in place. A serial without an
// entry here gets no treasure service.
std::map<uint32_t, TreasureState>& Treasures() {
  static std::map<uint32_t, TreasureState> t{{kWorldTreasureSerial, WorldTreasure(0)},
                                             {kWorldSecondTreasureSerial, WorldTreasure(500)}};
  return t;
}

constexpr uint32_t kMoltenCrystal = 35050, kQiankunStone = 35051, kMoonBox = 35077, kDemonStone = 43161,
                   kAdvancedDemonStone = 43162, kTimeStone = 37028;

// Demonizing costs the grade times 5 (at the price rate of 100) times the colour's factor.
int64_t DemonizeCost(const WorldItemFacts& e) {
  static const double kFactors[] = {0.5, 1, 1.25, 1.625, 2};
  // Colours 0 to 4 pick their factor from the table, and all others, negative ones too, take 2.5.
  // The range test has to come before the index.
  const double factor = e.colour >= 0 && e.colour < 5 ? kFactors[e.colour] : 2.5;
  // The cast drops the fraction: grade 1 in colour 3 is 500 * 1.625 = 812.5 and costs 812. Grade
  // 10 in colour 2 costs 6250.
  return static_cast<int64_t>(e.grade * 5 * 100 * factor);
}

// The essence a material gives the treasure: the essence crystal and the
// refining essence their own, equipment at the treasure's level or above
// by its colour.
uint32_t EssenceOf(uint32_t templateId) {
  if (templateId == 43175) return 2000;
  if (templateId == 43166) return 100;
  const WorldItemFacts m = WorldItemFactsOf(templateId);
  // Template 9810 is the one given out as the first world treasure, so its needed level is the
  // threshold. Equipment below it yields nothing.
  if (m.needLevel < WorldItemFactsOf(9810).needLevel) return 0;
  return m.colour == 2 ? 5 : m.colour == 3 ? 10 : m.colour == 4 ? 20 : m.colour == 8 ? 40 : 0;
}

void AnswerRecast(GamePeer* peer, uint32_t equipment) {
  WorldForge& w = World();
  const int t = w.recasts[equipment] + 1;
  // The division is whole: the first recast takes 0 + 1 = 1 crystal, the tenth 11 + 10 = 21, the
  // 35th 136 + 35 = 171. From the 36th on the price stays at 175.
  const int crystals = t < 36 ? t * t / 9 + t : 175;
  HeroBook::Item item;
  // The bag test stands first, so with the item missing the crystals aren't touched. It also fills
  // item, whose template and cell the reissue needs.
  if (!peer->book().InBag(equipment, &item) || !HeroBook::TakeTemplate(peer, kMoltenCrystal, crystals)) {
    std::printf("recast of item %u refused: the item or %d crystals missing\n", equipment, crystals);
    peer->Send(114, 3, ForgeVerdict(3));
    return;
  }
  std::printf("recast item %u (recast %d, %d crystals)\n", equipment, t, crystals);
  peer->Send(114, 3, ForgeVerdict(0));
  w.recasts[equipment] = static_cast<uint8_t>(t);
  ReissueItem(peer, equipment, item);
  // Sent after the reissue, because that item record says nothing of levels and this one has to
  // follow it.
  peer->Send(73, 19, RecastRecord(equipment, w.upgradeLevels[equipment], w.recasts[equipment], true));
}

// The transfer's stones and money, by the output item's level and the two
// items' levels needed.
void TransferCosts(int level, int a, int b, int* stones, int64_t* money) {
  // With level 9 and needed levels 60 and 75 the items are 15 apart, which makes (9 - 6) * (3 + 3)
  // = 18 stones and 3600 - 5625 = -2025, turned into 2025 money. At level 7 or below the same pair
  // takes 3 + 1 = 4 stones.
  const int apart = a > b ? a - b : b - a;
  *stones = level <= 7 ? apart / 5 + 1 : (level - 6) * (apart / 5 + 3);
  *money = static_cast<int64_t>(a) * a - static_cast<int64_t>(b) * b;
  if (*money < 0) *money = -*money;
}

void AnswerTransfer(GamePeer* peer, const AttributeTransferRequest& r) {
  WorldForge& w = World();
  HeroBook::Item source, target;
  int stones = 0;
  int64_t money = 0;
  // Costs are worked out only when both items are carried, since they need both templates.
  const bool carried = peer->book().InBag(r.source, &source) && peer->book().InBag(r.target, &target);
  if (carried)
    TransferCosts(w.upgradeLevels[r.source], WorldItemFactsOf(source.templateId).needLevel,
                  WorldItemFactsOf(target.templateId).needLevel, &stones, &money);
  // Money is compared before TakeTemplate runs, because that call takes the stones: a hero short
  // of money is refused with the stones still in the bag.
  if (!carried || money > peer->book().money() || !HeroBook::TakeTemplate(peer, kQiankunStone, stones)) {
    std::printf("transfer from item %u to item %u refused\n", r.source, r.target);
    peer->Send(115, 3, ForgeVerdict(3));
    return;
  }
  std::printf("transfer the attributes of item %u to item %u (%d stones, %lld money)\n", r.source, r.target, stones,
              static_cast<long long>(money));
  // Items with the same needed level cost no money, so there is nothing to book then.
  if (money) HeroBook::AddMoney(peer, -money);
  peer->Send(115, 3, ForgeVerdict(0));
  // Only the upgrade level moves to the target, replacing the one it had. Recast counts stay with
  // their own items.
  const uint8_t level = w.upgradeLevels[r.source];
  w.upgradeLevels[r.target] = level;
  w.upgradeLevels[r.source] = 0;
  // Both items are sent again, the source first, each followed by its record. Only the receiving
  // item's record is marked transferable.
  for (const auto& [serial, item] : {std::make_pair(r.source, source), std::make_pair(r.target, target)}) {
    ReissueItem(peer, serial, item);
    peer->Send(73, 19, RecastRecord(serial, w.upgradeLevels[serial], w.recasts[serial], serial == r.target));
  }
}

void AnswerPageTransform(GamePeer* peer, const PageTransformRequest& r) {
  // The three books and a moonlight box make a new book in the first book's cell.
  HeroBook::Item first;
  const uint32_t box = peer->book().FindItem(kMoonBox);
  // The lookup of the first page also keeps its item, whose cell is wanted after the page itself
  // is gone.
  bool carried = box && peer->book().InBag(r.pages[0], &first);
  for (uint32_t page : r.pages) carried = carried && peer->book().InBag(page);
  // The bag test passes for one serial named twice, so the pages are also compared in pairs: a
  // transform needs three different books.
  if (!carried || r.pages[0] == r.pages[1] || r.pages[1] == r.pages[2] || r.pages[0] == r.pages[2]) {
    std::printf("book transform of %u, %u, %u refused\n", r.pages[0], r.pages[1], r.pages[2]);
    peer->Send(122, 3, ForgeVerdict(3));
    return;
  }
  std::printf("transform the books %u, %u, %u\n", r.pages[0], r.pages[1], r.pages[2]);
  peer->Send(122, 3, ForgeVerdict(0));
  for (uint32_t page : r.pages) HeroBook::TakeItem(peer, page);
  UseOne(peer, box);
  // Comes after the pages are taken, so the cell of the first one has been given up by then.
  GiveNewItem(peer, 50022, first.cell);
}

void AnswerExchange(GamePeer* peer, uint32_t equipment) {
  HeroBook::Item item;
  if (!peer->book().InBag(equipment, &item)) {
    std::printf("exchange of item %u refused\n", equipment);
    peer->Send(121, 3, ForgeVerdict(3));
    return;
  }
  std::printf("exchange item %u\n", equipment);
  peer->Send(121, 3, ForgeVerdict(0));
  HeroBook::TakeItem(peer, equipment);
  // The exchange has a fixed outcome, template 9813, placed in the cell remembered from before the
  // old item was taken.
  GiveNewItem(peer, 9813, item.cell);
}

// Looks up the treasure, takes the service's material, changes the stored state and sends the
// whole record back. An unknown treasure or a missing material is only logged, with no frame in
// reply.
void AnswerTreasureService(GamePeer* peer, const TreasureServiceRequest& r) {
  auto found = Treasures().find(r.treasure);
  if (found == Treasures().end()) {
    std::printf("treasure service 73/%u for unknown item %u\n", r.sub, r.treasure);
    return;
  }
  TreasureState& t = found->second;
  // Sub 88 leaves this at 0: a skill upgrade is paid in skill points and skips the material test.
  const uint32_t material = r.sub == 89 ? 43165 : r.sub == 91 ? 43167 : r.sub == 92 ? 43168 : r.sub == 93 ? 43169 : 0;
  if (material && !UseOne(peer, peer->book().FindItem(material))) {
    std::printf("treasure service 73/%u on item %u refused: no material %u\n", r.sub, r.treasure, material);
    return;
  }
  switch (r.sub) {
    case 88:
      // The first slot holding the skill is the one upgraded, and the break stops there. With 1002
      // in slots 1 and 4 it is slot 1 that changes. A skill of 0 is ruled out because empty slots
      // hold 0 and would match.
      for (int i = 0; i < 5; ++i)
        if (t.skills[i] == r.skill && r.skill) {
          const uint16_t cost = i < 3 ? 100 : i == 3 ? 200 : 300;
          // The points are unsigned, so a cost above what is left ends at 0 instead of wrapping
          // round. From 250 points, an upgrade in slots 0 to 2 leaves 150.
          t.skillPoints = t.skillPoints > cost ? static_cast<uint16_t>(t.skillPoints - cost) : 0;
          // The next level of a skill is the next number, as 1061 becomes 1062.
          t.skills[i] = static_cast<uint16_t>(r.skill + 1);
          break;
        }
      break;
    case 89:
      t.spirit = t.spiritMax;
      break;
    case 91:
      t.skills[3] = t.skills[4] = 0;  // back to three skills
      break;
    case 92:
      t.skills[3] = t.skills[4] = 1001;
      break;
    // Only sub 93 gets here, since the reader lets no other sub through.
    default:
      t.skillPoints = static_cast<uint16_t>(t.skillPoints + 100);
      break;
  }
  std::printf("treasure service 73/%u on item %u (skill %u)\n", r.sub, r.treasure, r.skill);
  // The record must name the place where the treasure was put by SendForgeTwoItems: 14 for the
  // second, 13 for the first.
  const uint8_t place = r.treasure == kWorldSecondTreasureSerial ? 14 : 13;
  peer->Send(73, 86, ItemTreasureRecord(r.treasure, place, t));
}

void AnswerRingUpgrade(GamePeer* peer) {
  HeroBook::Item blank;
  const uint32_t serial = peer->book().FindItem(55217);
  if (!serial || !peer->book().InBag(serial, &blank)) {
    std::printf("ring upgrade asked without a ring blank\n");
    return;
  }
  std::printf("ring upgraded with the blank %u\n", serial);
  UseOne(peer, serial);
  if (!peer->book().FindItem(55216)) GiveNewItem(peer, 55216, static_cast<uint16_t>(blank.cell + 1));
}

}  // namespace

// Gathers the items into one 73/1 message, then sends the records that refer to them by serial, so
// the items have to go first.
void SendForgeTwoItems(GamePeer* peer) {
  std::vector<WireItem> items;
  uint16_t cell = 66;
  // Bag items take the next cell in the order they are added, so inserting one shifts those behind
  // it. Worn items get cell 0 and use up none.
  auto add = [&](uint32_t serial, uint32_t templateId, uint16_t count, uint8_t place = kBag) {
    WireItem w;
    w.serial = serial, w.templateId = templateId, w.count = count, w.place = place;
    w.cell = place == kBag ? cell++ : 0;
    w.durability = w.maxDurability = 3000;
    items.push_back(w);
  };
  add(kWorldDemonSwordSerial, 9801, 1);
  // Must come straight after its add, because back() is the item added last.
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
  // On page 3 of the bag: the sword to recast and transfer, the treasure
  // services' materials and the ring blank.
  cell = 100;
  // The first run of bag items fills cells 66 to 85; this sword takes cell 100 and the items after
  // it follow on from there.
  add(kWorldRecastSwordSerial, 9812, 1);
  add(9724, 43165, 5);
  add(9725, 43167, 5);
  add(9726, 43168, 5);
  add(9727, 43169, 5);
  add(kWorldRingBlankSerial, 55217, 1);
  add(kWorldSecondIdentifyCharmSerial, 37235, 5);
  peer->Send(73, 1, ItemRecords(items));
  peer->Send(73, 19, RecastRecord(kWorldRecastSwordSerial, 9, World().recasts[kWorldRecastSwordSerial], true));
  peer->Send(73, 5, Money(5000000));
  peer->Send(73, 112, ItemGrowthPoints(kWorldGrowSwordSerial, kBag, World().growth[kWorldGrowSwordSerial]));
  peer->Send(73, 86, ItemTreasureRecord(kWorldTreasureSerial, 13, WorldTreasure(World().treasureExperience)));
  peer->Send(73, 86, ItemTreasureRecord(kWorldSecondTreasureSerial, 14, WorldTreasure(500)));
  // The second treasure is an artifact: hit, attack, armour, life and critical.
  peer->Send(73, 109, ArtifactValues(kWorldSecondTreasureSerial, 14, {{0, 12}, {3, 7}, {7, 15}, {10, 4}, {13, 9}}));
  std::printf("demonize, growth, identify and treasure items sent\n");
}

// True means the frame was recognised, even when the request was refused, so the caller shouldn't
// offer it elsewhere. The request branches accept different main and sub pairs and could be
// reordered among themselves; chat is tried last.
bool AnswerForgeTwoService(GamePeer* peer, const Frame& f) {
  WorldForge& w = World();
  if (DemonizeRequest d; ReadDemonizeRequest(f, &d)) {
    // The next level takes as many demon stones (the advanced ones when
    // asked), the protection stone put in and the cost.
    HeroBook::Item item;
    // The level asked for is also the number of stones: the world's sword at level 4 goes to 5 for
    // five stones.
    const int level = w.demonLevels[d.equipment] + 1;
    const uint32_t stones = d.advanced == 1 ? kAdvancedDemonStone : kDemonStone;
    const int64_t cost = peer->book().InBag(d.equipment, &item) ? DemonizeCost(WorldItemFactsOf(item.templateId)) : 0;
    // A template of 0 means the bag lookup didn't fill the item. All conditions, with the limit of
    // 18, are tested before anything is taken, so a refusal costs nothing.
    const bool enough = item.templateId && level <= 18 && cost <= peer->book().money() &&
                        peer->book().CountOf(stones) >= level && (!d.stone || peer->book().InBag(d.stone));
    if (!enough) {
      std::printf("demonize item %u to %d refused (stone %u, advanced %d)\n", d.equipment, level, d.stone, d.advanced);
      peer->Send(127, 3, {3});
      return true;
    }
    w.demonLevels[d.equipment] = level;
    std::printf("demonize item %u to %d (stone %u, advanced %d)\n", d.equipment, level, d.stone, d.advanced);
    HeroBook::TakeTemplate(peer, stones, level);
    // There is no roll of chance here: an accepted request succeeds, and a protection stone put in
    // is used up all the same.
    if (d.stone) UseOne(peer, d.stone);
    if (cost) HeroBook::AddMoney(peer, -cost);
    peer->Send(127, 3, {0});
    peer->Send(73, 61, ItemDemonLevel(d.equipment, kBag, static_cast<uint8_t>(level)));
    return true;
  }
  if (GrowthRequest g; ReadGrowthRequest(f, &g)) {
    if (g.sub == 0) {
      // One tool of the stack per pass.
      if (!peer->book().InBag(g.equipment) || !UseOne(peer, g.tool)) {
        std::printf("growth pass on item %u with tool %u refused\n", g.equipment, g.tool);
        return true;
      }
      // Each pass adds 200, so the world's sword goes from 150 to 350 on its first.
      const int points = (w.growth[g.equipment] += 200);
      std::printf("growth pass on item %u with tool %u: %d points\n", g.equipment, g.tool, points);
      peer->Send(73, 112, ItemGrowthPoints(g.equipment, kBag, points));
      peer->Send(155, 1, {});
    } else {
      // Refining is logged and gets no reply.
      std::printf("refine item %u\n", g.equipment);
    }
    return true;
  }
  if (CharmRequest c; ReadCharmRequest(f, &c)) {
    // Either service uses up its charm; without it nothing happens.
    if (!peer->book().InBag(c.equipment) || !UseOne(peer, c.charm)) {
      std::printf("%s item %u with charm %u refused\n", c.sub == 72 ? "identify" : "engrave", c.equipment, c.charm);
      return true;
    }
    if (c.sub == 72) {
      // The first identification gives five values of 1, the next five of 2, so that a repeat can
      // be told from the one before.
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
    // The material (and the crystal that doubles it) go into the treasure's essence.
    const uint32_t treasure = GetU32(f.body.data()), material = GetU32(f.body.data() + 4),
                   crystal = GetU32(f.body.data() + 8);
    HeroBook::Item m;
    // A crystal field with all bits set means that no crystal was put in.
    const bool withCrystal = crystal != 0xFFFFFFFFu;
    // One serial named as both material and crystal is refused, as a single item can't fill both
    // parts.
    if (!peer->book().InBag(material, &m) || (withCrystal && !peer->book().InBag(crystal)) ||
        material == crystal) {
      std::printf("refine treasure %u with %u refused\n", treasure, material);
      return true;
    }
    UseOne(peer, material);
    if (withCrystal) UseOne(peer, crystal);
    // The template comes from m, copied before the material was used up. Template 43166 is worth
    // 100, or 200 with a crystal.
    w.treasureExperience += EssenceOf(m.templateId) * (withCrystal ? 2 : 1);
    std::printf("refine treasure %u with %u\n", treasure, material);
    // A treasure with an entry keeps the skills and spirit its services left it and takes over the
    // new experience. For other serials the starting state is sent with that experience.
    TreasureState t = WorldTreasure(w.treasureExperience);
    if (auto it = Treasures().find(treasure); it != Treasures().end()) {
      it->second.experience = w.treasureExperience;
      t = it->second;
    }
    peer->Send(73, 86, ItemTreasureRecord(treasure, 13, t));
    return true;
  }
  if (EquipmentRequest e; ReadEquipmentRequest(f, &e)) {
    if (e.main == 114)
      AnswerRecast(peer, e.equipment);
    else
      AnswerExchange(peer, e.equipment);
    return true;
  }
  if (AttributeTransferRequest t; ReadAttributeTransferRequest(f, &t)) {
    AnswerTransfer(peer, t);
    return true;
  }
  if (PageTransformRequest p; ReadPageTransformRequest(f, &p)) {
    AnswerPageTransform(peer, p);
    return true;
  }
  if (TreasureServiceRequest t; ReadTreasureServiceRequest(f, &t)) {
    AnswerTreasureService(peer, t);
    return true;
  }
  if (IsRingUpgradeRequest(f)) {
    AnswerRingUpgrade(peer);
    return true;
  }
  if (f.main == 124 && f.sub == 1 && f.body.size() == 1) {
    // The stones handed in go from the bag.
    if (f.body[0] == 0 || !HeroBook::TakeTemplate(peer, kTimeStone, f.body[0])) {
      std::printf("%d stones asked for, the bag holds %d\n", f.body[0], peer->book().CountOf(kTimeStone));
      peer->Send(124, 2, {1});
      return true;
    }
    // Each stone counts for 8 minutes, so 12 stones make 96. The time is only logged.
    std::printf("%d stones for %d minutes\n", f.body[0], f.body[0] * 8);
    peer->Send(124, 2, {0});
    return true;
  }
  ChatRequest chat;
  if (!ReadChatRequest(f, &chat)) return false;
  // The chat words with the main and sub of the empty frame that opens each window.
  static const struct {
    const char* word;
    uint8_t main, sub;
  } kOpens[] = {{"演示 魔化", 127, 6},  {"演示 千锤", 155, 2}, {"演示 提炼", 155, 6}, {"演示 鉴定", 138, 0},
                {"演示 灵石", 124, 0},  {"演示 重铸", 114, 0}, {"演示 转移", 115, 0}, {"演示 刻铭", 152, 0},
                {"演示 秘笈", 122, 0},  {"演示 潘多拉", 121, 0}};
  for (const auto& o : kOpens) {
    // The word may stand anywhere in the text, and the first entry found wins.
    if (chat.text.find(o.word) == std::string::npos) continue;
    // Only this opening gives out the items, so the other windows find the set in the bag only
    // after it has been asked for.
    if (o.main == 127) SendForgeTwoItems(peer);
    // Engraving takes soul-bound equipment: the sword to identify is bound for it.
    if (o.main == 152) peer->Send(73, 52, ItemBindRecord(kWorldIdentifySwordSerial, kBag, 3));
    peer->Send(o.main, o.sub, {});
    std::printf("%s: window %u/%u opened\n", o.word, o.main, o.sub);
    return true;
  }
  return false;
}

}  // namespace gamepeer
