/*
 * Builds the bodies of the server's item messages byte by byte, reads the client's item frames
 * back into structs, and answers item uses and expiry reports. The builders only return bytes;
 * main and sub numbers are chosen where a body is sent. The readers check those numbers and the
 * size first and fill their output only on a match, so a caller can try them one after another.
 * The answering functions keep no state here: what the hero carries, and its HP and MP, come from
 * the peer's book.
 */
#include "tools/gamepeer/ItemMessages.h"

#include <cstdio>

#include "client/src/net/protocol.h"
#include "tools/gamepeer/BagMessages.h"
#include "tools/gamepeer/CharacterMessages.h"
#include "tools/gamepeer/HeroBook.h"

namespace gamepeer {
namespace {
void ItemU16(Body& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
void ItemU32(Body& b, uint32_t v) {
  // Low byte first, as in ItemU16: 0x01020304 goes out as 04 03 02 01.
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
}  // namespace

// The order of the pushes is the layout, since nothing stores offsets. A field added or resized
// here moves all later ones, and WireItemFromBytes, which reads at fixed offsets, must change with
// it.
Body WireItemBytes(const WireItem& i) {
  Body b;
  ItemU32(b, i.serial);
  b.push_back(i.place);
  ItemU32(b, i.templateId);
  ItemU16(b, i.durability);
  ItemU16(b, i.maxDurability);
  // These four zero bytes (13 to 16) and the four after the count (19 to 22) hold no WireItem
  // field, but they keep the later fields in place.
  ItemU32(b, 0);
  ItemU16(b, i.count);
  ItemU32(b, 0);
  ItemU32(b, static_cast<uint32_t>(i.limit1));
  ItemU32(b, static_cast<uint32_t>(i.limit2));
  ItemU16(b, i.cell);
  b.push_back(i.demonLevel);
  ItemU32(b, i.key1);
  ItemU32(b, i.key2);
  b.push_back(i.hasExtraValues);
  return b;
}

WireItem WireItemFromBytes(const std::vector<uint8_t>& r) {
  WireItem w;
  if (r.size() < 43) return w;
  w.serial = GetU32(r.data()), w.place = r[4], w.templateId = GetU32(r.data() + 5);
  // The count sits at 17 because bytes 13 to 16 are skipped, as are 19 to 22 before limit1. A
  // nonzero value there is lost when a record is read and written again.
  w.durability = GetU16(r.data() + 9), w.maxDurability = GetU16(r.data() + 11), w.count = GetU16(r.data() + 17);
  w.limit1 = static_cast<int32_t>(GetU32(r.data() + 23)), w.limit2 = static_cast<int32_t>(GetU32(r.data() + 27));
  w.cell = GetU16(r.data() + 31), w.demonLevel = r[33];
  w.key1 = GetU32(r.data() + 34), w.key2 = GetU32(r.data() + 38), w.hasExtraValues = r[42];
  return w;
}

Body ItemRecords(const std::vector<WireItem>& items, int claimedCount) {
  // A claimed count changes only this leading byte, not the records: one item with claimedCount 3
  // gives a 3 followed by a single 43-byte record. Zero is a real claim; only a negative value
  // means the list's own size.
  Body b{static_cast<uint8_t>(claimedCount >= 0 ? claimedCount : static_cast<int>(items.size()))};
  for (const WireItem& i : items) {
    Body r = WireItemBytes(i);
    b.insert(b.end(), r.begin(), r.end());
  }
  return b;
}

Body ItemSerial(uint32_t serial) {
  Body b;
  ItemU32(b, serial);
  return b;
}

Body Money(int32_t money) { return ItemSerial(static_cast<uint32_t>(money)); }

Body ItemMove(uint32_t serial, uint8_t newPlace) {
  Body b = ItemSerial(serial);
  // A zero byte stands between serial and place, so the place is byte 5 here, not byte 4 as in
  // ItemTimeLimit and BindRecord.
  b.push_back(0);
  b.push_back(newPlace);
  return b;
}

Body Durability(uint32_t serial, uint16_t durability, uint16_t max) {
  Body b = ItemSerial(serial);
  ItemU16(b, durability);
  ItemU16(b, max);
  return b;
}

Body StackCount(uint32_t serial, uint16_t count) {
  Body b = ItemSerial(serial);
  ItemU16(b, count);
  return b;
}

Body UseResult(uint8_t result) { return Body{result}; }
Body UseDone() { return Body{}; }
Body EquipmentSet(uint8_t set) { return Body{set}; }
Body RideByte(uint8_t value) { return Body{value}; }

Body ItemTimeLimit(uint32_t serial, uint8_t place, int32_t seconds) {
  Body b = ItemSerial(serial);
  b.push_back(place);
  ItemU32(b, static_cast<uint32_t>(seconds));
  return b;
}

Body BindRecord(uint32_t serial, uint8_t place, uint16_t kind, uint32_t minutes) {
  Body b = ItemSerial(serial);
  b.push_back(place);
  ItemU16(b, kind);
  ItemU32(b, minutes);
  return b;
}

Body SocketRecord(uint8_t place, uint32_t serial, uint32_t opened,
                  const std::vector<std::pair<uint8_t, uint32_t>>& gems) {
  Body b{place};
  ItemU32(b, serial);
  // Counts what follows this field: layout and opened take 8 bytes, each gem 5 (one byte and a
  // U32). Two gems give 18, in a body of 27 bytes.
  ItemU32(b, static_cast<uint32_t>(8 + 5 * gems.size()));  // the record's length
  ItemU32(b, 0);  // layout 0
  ItemU32(b, opened);
  for (const auto& g : gems) {
    b.push_back(g.first);
    ItemU32(b, g.second);
  }
  return b;
}

Body Decomposed(const std::vector<uint16_t>& ids) {
  Body b{static_cast<uint8_t>(ids.size())};
  for (uint16_t id : ids) ItemU16(b, id);
  return b;
}

Body ArtifactValues(uint32_t serial, uint8_t place, const std::vector<ArtifactPair>& pairs) {
  // Four zero bytes come before the serial, which therefore starts at byte 4.
  Body b(4, 0);
  ItemU32(b, serial);
  b.push_back(place);
  // Five pairs are written whatever the list holds, so the body is 49 bytes long. Missing pairs go
  // out as attribute -1 (FF FF FF FF) and percent 0; pairs past the fifth are dropped.
  for (size_t k = 0; k < 5; ++k) {
    const ArtifactPair pair = k < pairs.size() ? pairs[k] : ArtifactPair{};
    ItemU32(b, static_cast<uint32_t>(pair.attribute));
    ItemU32(b, static_cast<uint32_t>(pair.percent));
  }
  return b;
}

bool ReadUseItem(const Frame& f, UseItemRequest* out) {
  if (f.main != 73 || f.sub != 2 || f.body.size() < 5) return false;
  out->serial = GetU32(f.body.data());
  out->flag = f.body[4];
  return true;
}

bool ReadItemMove(const Frame& f, ItemMoveReport* out) {
  if (f.main != 73 || f.sub != 46 || f.body.size() < 10) return false;
  out->serial = GetU32(f.body.data());
  out->place = f.body[4];
  out->toPlace = static_cast<int32_t>(GetU32(f.body.data() + 5));
  out->toCell = f.body[9];
  return true;
}

bool ReadItemSwap(const Frame& f, ItemSwapRequest* out) {
  // Two serial and place pairs of five bytes each, with the size matched exactly; the other item
  // readers accept longer bodies.
  if (f.main != 73 || f.sub != 54 || f.body.size() != 10) return false;
  out->serial = GetU32(f.body.data());
  out->place = f.body[4];
  out->otherSerial = GetU32(f.body.data() + 5);
  out->otherPlace = f.body[9];
  return true;
}

bool ReadItemExpired(const Frame& f, ItemExpiredReport* out) {
  if (f.main != 73 || f.sub != 55 || f.body.size() < 5) return false;
  out->serial = GetU32(f.body.data());
  out->place = f.body[4];
  return true;
}

std::vector<WireItem> WorldItems() {
  std::vector<WireItem> items;
  auto add = [&](uint32_t serial, uint32_t templateId, uint8_t place, uint16_t cell, uint16_t count) {
    WireItem w;
    w.serial = serial, w.templateId = templateId, w.place = place, w.cell = cell, w.count = count;
    items.push_back(w);
    // The pointer is good only until the next add, because push_back may move the vector's
    // storage. Finish changing an item before adding another.
    return &items.back();
  };
  // 回春丹 is a potion box: besides the stack count its cell shows the stock,
  // 10000 here ("1W"); an empty stock would read "0" under the count.
  auto stock = [](WireItem* w) { w->durability = 0, w->maxDurability = 1; };
  stock(add(kWorldPotionSerial, 1007, 245, 0, 20));
  WireItem* sword = add(9002, 1001, 1, 0, 1);   // 长剑, worn
  sword->durability = sword->maxDurability = 5000;
  add(9003, 1002, 245, 1, 10);  // 强化石
  add(9004, 1003, 245, 2, 1);   // 任务信
  add(9005, 1004, 245, 3, 1);   // 小狼
  WireItem* loc = add(9006, 1005, 245, 4, 0);  // 回城符: map 1, 3 uses, at (20, 15)
  // The location item packs its data into ordinary fields: uses in the high byte of count and map
  // in the low one, (3 << 8) | 1 = 769. The coordinates are shifted left by 6, so 20 becomes 1280
  // and 15 becomes 960.
  loc->count = static_cast<uint16_t>((3 << 8) | 1);
  loc->durability = 20 << 6, loc->maxDurability = 15 << 6;
  add(9007, 1008, 245, 5, 1);   // 铁矿
  add(9008, 1009, 245, 6, 1);   // 紫晶
  stock(add(9009, 1007, 245, 7, 5));  // a second stack of potions
  add(9010, 1002, 245, 10, 3);
  add(9011, 1003, 245, 8, 1);
  WireItem* expired = add(kWorldExpiredSerial, 1010, 245, 9, 1);  // 试用卷: its time is up
  expired->limit1 = 0;
  add(kWorldHornSerial, 1040, 245, 11, 5);  // 喇叭: opens the shout window
  return items;
}

void SendWorldItems(GamePeer* peer, uint32_t characterId) {
  peer->Send(73, 1, ItemRecords(WorldItems()));
  WireItem stored;
  stored.serial = 9013, stored.templateId = 1008, stored.place = 255, stored.count = 30;
  peer->Send(73, 14, ItemRecords({stored}));
  peer->Send(73, 15, Money(800));
  peer->Send(73, 5, Money(12345));
  // Must follow the full bars that EnterWorld sends in 64/12, or those would put the HP back to
  // 100.
  peer->Send(64, 13, IdValue(characterId, 40));
  std::printf("items, money and HP 40 sent\n");
}

std::vector<uint8_t> ItemExpiredMark(uint32_t serial, uint8_t place) {
  std::vector<uint8_t> body(9, 0);
  PutU32(body.data(), serial);
  body[4] = place;
  PutU32(body.data() + 5, 1);
  return body;
}

bool AnswerItemExpired(GamePeer* peer, const Frame& f) {
  ItemExpiredReport expired;
  if (!ReadItemExpired(f, &expired)) return false;
  std::printf("item %u at place %u expired\n", expired.serial, expired.place);
  peer->Send(73, 48, ItemExpiredMark(expired.serial, expired.place));
  return true;
}

// The checks run from refusal to effect, and each refusal sends its 73/37 before returning. The
// result tells the caller whether the pet scene must still act; the caller sends 73/97 after any
// result.
ItemUse AnswerItemUse(GamePeer* peer, const UseItemRequest& use) {
  HeroBook::Item item;
  if (!peer->book().HasItem(use.serial, &item)) {
    peer->Send(73, 37, UseResult(kUseNotCarried));
    std::printf("item %u refused: not carried\n", use.serial);
    return ItemUse::kRefused;
  }
  constexpr uint8_t kBag = 245;
  if (item.place != kBag && (item.place < 1 || item.place > 14)) {
    peer->Send(73, 37, UseResult(kUseNotInBag));
    std::printf("item %u refused: not in the bag\n", use.serial);
    return ItemUse::kRefused;
  }
  // Worn items pass the place check above but stop here, so nothing is restored or taken for them.
  if (item.place != kBag) return ItemUse::kOther;
  const WorldItemFacts facts = WorldItemFactsOf(item.templateId);
  // Tested before the restore values, so a pet's potion is neither applied to the hero nor taken
  // here.
  if (facts.type == 26 || facts.type == 41) return ItemUse::kPetPotion;
  if (facts.restoresHp <= 0 && facts.restoresMp <= 0) return ItemUse::kOther;
  HeroBook::Restore(peer, facts.restoresHp, facts.restoresMp);
  HeroBook::TakeItem(peer, use.serial, 1);
  // Read after Restore so that the printed line shows the new values.
  const HeroBook::Vitals v = peer->book().vitals();
  std::printf("potion %u used: HP %d/%d, MP %d/%d\n", use.serial, v.hp, v.maxHp, v.mp, v.maxMp);
  return ItemUse::kRestored;
}

bool DescribeItemRequest(const Frame& f) {
  UseItemRequest use;
  ItemMoveReport move;
  ItemExpiredReport expired;
  if (ReadUseItem(f, &use))
    std::printf("use item %u (flag %u)\n", use.serial, use.flag);
  else if (ReadItemMove(f, &move))
    std::printf("item %u at place %u moved to cell %u\n", move.serial, move.place, move.toCell);
  else if (ReadItemExpired(f, &expired))
    std::printf("item %u at place %u expired\n", expired.serial, expired.place);
  else
    return false;
  return true;
}

}  // namespace gamepeer
