/*
 * Builds the bodies of the warehouse, held-goods and plot messages, and answers the client's bag
 * and warehouse requests from what peer->book() holds. A frame goes through DescribeBagRequest
 * first: an empty string means it belongs elsewhere or has the wrong length, so the fixed-offset
 * reads that follow depend on that check. The answer then checks the item or the money against the
 * book and sends the change, either with peer->Send or through HeroBook's take, give and money
 * calls. Stack limits and behaviour flags come from an item table that is loaded on first use and
 * shared under a lock.
 */
#include "tools/gamepeer/BagMessages.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <set>

#include "client/src/core/FileSystem.h"
#include "client/src/core/IniFile.h"
#include "client/src/core/PtrArray.h"
#include "client/src/net/protocol.h"
#include "tools/gamepeer/BodyWriter.h"
#include "tools/gamepeer/HeroBook.h"
#include "tools/gamepeer/ItemMessages.h"

namespace gamepeer {
using namespace body;

Body BankOpen() { return {}; }
Body BankClosed() { return {}; }
Body BankItemCount(uint32_t serial, uint32_t count) {
  Body b;
  U32(&b, serial);
  U32(&b, count);
  return b;
}
Body GoodHeld(uint32_t goodId, uint32_t templateId, uint8_t count) {
  Body b;
  U32(&b, goodId);
  U32(&b, templateId);
  U8(&b, count);
  return b;
}
Body GoodGone(uint32_t goodId) {
  Body b;
  U32(&b, goodId);
  return b;
}
Body PlotOpen() { return {}; }
Body PlotGood(uint16_t templateId, uint32_t count) {
  Body b;
  U16(&b, templateId);
  U32(&b, count);
  return b;
}
Body PlotPrice(uint32_t price) {
  Body b;
  U32(&b, price);
  return b;
}
// The body is 26 bytes: a zero byte, the state byte, then six 32-bit values in the order of the
// braces, which is the wire order.
Body PlotSheetBody(const PlotSheet& s) {
  Body b;
  U8(&b, 0);
  U8(&b, s.state);
  for (int32_t v : {s.hp, s.maxHp, s.level, s.exp, s.maxExp, s.defence}) I32(&b, v);
  return b;
}
// The name takes exactly 16 bytes: a shorter one is filled with zeros, a longer one is cut, and
// one of 16 bytes or more has no closing zero.
Body PlotOwner(uint32_t owned, const std::string& name) {
  Body b;
  U32(&b, owned);
  for (size_t i = 0; i < 16; ++i) b.push_back(i < name.size() ? static_cast<uint8_t>(name[i]) : 0);
  return b;
}
Body PlotSalePrice(int32_t price) { return PlotPrice(static_cast<uint32_t>(price)); }
// The cast keeps the bits, so a loss of 1 goes out as four FF bytes and reads back as -1 on the
// signed side.
Body PlotProfit(int32_t profit) { return PlotPrice(static_cast<uint32_t>(profit)); }

namespace {
// Reads little-endian and gives 0 when fewer than four bytes remain at the offset, so a short body
// is never read past its end.
uint32_t U32At(const Frame& f, size_t at) {
  if (at + 4 > f.body.size()) return 0;
  return static_cast<uint32_t>(f.body[at]) | static_cast<uint32_t>(f.body[at + 1]) << 8 |
         static_cast<uint32_t>(f.body[at + 2]) << 16 | static_cast<uint32_t>(f.body[at + 3]) << 24;
}
// Takes formats made of %u only, at most three of them; arguments the format does not use are
// ignored, and text past 159 characters is cut.
std::string Format(const char* format, uint32_t a, uint32_t b = 0, uint32_t c = 0) {
  char text[160];
  std::snprintf(text, sizeof text, format, a, b, c);
  return text;
}
}  // namespace

// The exact length is part of recognising a request: a 73/35 of 4 bytes gives "" just as an
// unknown sub does. AnswerBagRequest relies on this when it reads f.body[4] without a check of its
// own.
std::string DescribeBagRequest(const Frame& f) {
  const size_t n = f.body.size();
  if (f.main == 73) {
    switch (f.sub) {
      case 10: return n == 4 ? Format("drop item %u", U32At(f, 0)) : "";
      case 35: return n == 5 ? Format("split %u of item %u", f.body[4], U32At(f, 0)) : "";
      case 36: return n == 8 ? Format("merge item %u into %u", U32At(f, 0), U32At(f, 4)) : "";
      case 39: return n == 4 ? Format("decompose item %u", U32At(f, 0)) : "";
      case 43:
        return n == 10 ? Format("merge item %u whole into %u making %u", U32At(f, 0), U32At(f, 4),
                                static_cast<uint32_t>(f.body[8] | f.body[9] << 8))
                       : "";
      // The second serial starts at offset 5, not 4: one byte lies between the two and is not
      // shown.
      case 54: return n == 10 ? Format("swap item %u with %u", U32At(f, 0), U32At(f, 5)) : "";
      case 60: return n == 4 ? Format("collect good %u", U32At(f, 0)) : "";
      default: return "";
    }
  }
  if (f.main == 76 && n == 4) {
    switch (f.sub) {
      case 1: return Format("fetch item %u from the warehouse", U32At(f, 0));
      case 2: return Format("store item %u in the warehouse", U32At(f, 0));
      case 3: return Format("fetch %u money from the warehouse", U32At(f, 0));
      case 4: return Format("deposit %u money in the warehouse", U32At(f, 0));
      default: return "";
    }
  }
  if (f.main == 91) {
    if (f.sub == 5 && n == 4) return Format("pay %u into the plot", U32At(f, 0));
    if (f.sub == 6 && n == 5) return Format("store goods of item byte %u in the plot", f.body[0]);
    if (f.sub == 12 && n == 0) return "buy the plot's shop";
    if (f.sub == 14 && n == 0) return "take the plot's profit";
  }
  return "";
}

namespace {
// Packs that are already mounted are used as they are; only without them is the file system
// started and data.pak mounted. The caller owns the buffer and releases it with FreeFileData; null
// means nothing was read.
uint8_t* ReadWorldData(const char* name, size_t* length) {
  uint8_t* data = g_packs ? ReadWholeFile(name, length, true) : nullptr;
  if (!data && !g_packs) {
    InitFileSystem();
    if (MountPack("data.pak", false)) data = ReadWholeFile(name, length, true);
  }
  return data;
}
}  // namespace

std::vector<uint8_t> ReadWorldFile(const char* name) {
  size_t length = 0;
  uint8_t* data = ReadWorldData(name, &length);
  if (!data) return {};
  std::vector<uint8_t> bytes(data, data + length);
  FreeFileData(data);
  return bytes;
}

IniFile* OpenWorldTable(const char* name) {
  size_t length = 0;
  uint8_t* data = ReadWorldData(name, &length);
  if (!data) return nullptr;
  // Two spare bytes hold closing zeros, since the file's bytes need not end in one; the length
  // given to Parse counts the first of them.
  auto* text = static_cast<char*>(MemAlloc(length + 2));
  if (text) {
    std::memcpy(text, data, length);
    text[length] = text[length + 1] = '\0';
  }
  FreeFileData(data);
  return text ? IniFile::Parse(text, length + 1) : nullptr;
}

namespace {
// The item table, read once from the game data of the folder the world
// runs in.
bool ReadItemTable(std::map<uint32_t, WorldItemFacts>* out) {
  IniFile* ini = OpenWorldTable("data\\ItemClient.txt");
  if (!ini) return false;
  auto value = [&](const char* key) { return IniFile::GetValue(ini, key, "0"); };
  auto num = [&](const char* key) { return static_cast<int>(std::strtol(value(key), nullptr, 10)); };
  for (int i = 0; IniFile::SelectSection(ini, i); ++i) {
    const auto id = static_cast<uint32_t>(num("ID"));
    // A missing or non-numeric ID also reads as 0, so such a section is skipped like one that says
    // 0.
    if (!id) continue;
    WorldItemFacts facts;
    // The limit is at least 1 whatever the table says: CanDup 1 with DupNum 20 gives 20, CanDup 1
    // without DupNum gives 1, and CanDup 0 gives 1 even with DupNum 20.
    facts.stackLimit = num("CanDup") ? std::max(num("DupNum"), 1) : 1;
    facts.colour = num("ItemColor");
    facts.needLevel = num("NeedLvl");
    facts.readyTime = static_cast<uint32_t>(std::strtoul(value("ReadyTime"), nullptr, 10));
    const char* flag = IniFile::GetValue(ini, "Flag", "");
    // The leftmost character is bit 0, so "0000001" sets bit 6 (value 64), the one
    // kNoWarehouseFlag tests. A shorter text ends the loop and leaves the other bits clear.
    for (int k = 0; k < 27 && flag[k]; ++k)
      if (flag[k] == '1') facts.flags |= 1u << k;
    facts.type = num("Type");
    // The ninth of the AddAttrib values is the grade; the fifteenth and
    // sixteenth the HP and MP a use restores.
    const char* add = value("AddAttrib");
    // The values are separated by '|' and atoi stops at each bar. k counts from 0, so the ninth
    // value is k == 8; a list that ends early leaves the remaining facts at 0.
    for (int k = 0; k <= 15; ++k) {
      const int v = std::atoi(add);
      if (k == 8) facts.grade = v;
      if (k == 14) facts.restoresHp = v;
      if (k == 15) facts.restoresMp = v;
      add = std::strchr(add, '|');
      if (!add) break;
      ++add;
    }
    (*out)[id] = facts;
  }
  IniFile::Close(ini);
  return true;
}
}  // namespace

// A failed read leaves the flag false, so the next call tries again. The facts are returned as a
// copy, so callers may keep them after the lock is released.
WorldItemFacts WorldItemFactsOf(uint32_t templateId) {
  static std::mutex lock;
  static std::map<uint32_t, WorldItemFacts> table;
  static bool read = false;
  std::lock_guard<std::mutex> g(lock);
  if (!read) read = ReadItemTable(&table);
  auto it = table.find(templateId);
  return it == table.end() ? WorldItemFacts() : it->second;
}

namespace {
// One counter serves the whole process, and being atomic it gives no two callers the same serial
// until it wraps.
uint32_t NextSplitSerial() {
  static std::atomic<uint32_t> next{3600001};
  return next++;
}

// The part must be smaller than the stack, so at least one piece stays under the old serial:
// splitting 3 off 10 leaves 7 there and gives a new stack of 3.
void SplitStack(GamePeer* peer, uint32_t serial, int n) {
  HeroBook::Item from;
  if (!peer->book().InBag(serial, &from) || n <= 0 || n >= from.count) return;
  WireItem part;
  part.serial = NextSplitSerial(), part.templateId = from.templateId, part.count = static_cast<uint16_t>(n);
  HeroBook::TakeItem(peer, serial, n);
  HeroBook::GiveItem(peer, part);
}

// Only what fits is moved: with a limit of 20, a target of 15 and a source of 8, 5 move, leaving
// 20 and 3. Merging a stack with itself is refused, as it would be told a doubled count before the
// pieces were taken off. A template the table lacks has limit 1, so its stacks do not merge.
void MergeStacks(GamePeer* peer, uint32_t source, uint32_t target) {
  HeroBook::Item from, into;
  if (source == target || !peer->book().InBag(source, &from) || !peer->book().InBag(target, &into) ||
      from.templateId != into.templateId)
    return;
  const int moved = std::min<int>(from.count, WorldItemFactsOf(into.templateId).stackLimit - into.count);
  if (moved <= 0) return;
  // The count sent is the target's new total, not the number added.
  peer->Send(73, 26, StackCount(target, static_cast<uint16_t>(into.count + moved)));
  HeroBook::TakeItem(peer, source, moved);
}
// The most money either side may hold.
constexpr int64_t kMoneyLimit = 999999999;

// The warehouse's place code and cells.
constexpr uint8_t kWarehousePlace = 255;
// Valid cells run from 0 to 251; reaching 252 in the search means the warehouse is full.
constexpr int kWarehouseCells = 252;
// Flag 6 of an item's template: it may not go into the warehouse.
constexpr int kNoWarehouseFlag = 6;

// A bag item stored: it leaves the bag (73/3) and enters the warehouse's
// first free cell (73/17) as the record the client holds of it. Nothing
// for an item the bag does not hold, one the warehouse may not take, or a
// full warehouse.
void StoreInWarehouse(GamePeer* peer, uint32_t serial) {
  HeroBook::Item item;
  std::vector<uint8_t> record;
  if (!peer->book().InBag(serial, &item) || !peer->book().Record(serial, &record) ||
      WorldItemFactsOf(item.templateId).Flag(kNoWarehouseFlag))
    return;
  std::set<uint16_t> taken;
  // A record's cell is the 16-bit value at offset 31; records under 43 bytes are passed over and
  // do not block a cell.
  for (const auto& [held, stored] : peer->book().warehouse())
    if (stored.size() >= 43) taken.insert(GetU16(stored.data() + 31));
  // Takes the lowest gap: with cells 0, 1 and 3 in use the item goes to 2.
  uint16_t cell = 0;
  while (cell < kWarehouseCells && taken.count(cell)) ++cell;
  if (cell >= kWarehouseCells) return;
  // Only the place byte and the cell change; the serial and the other fields go back as the bag
  // held them. The record was copied before 73/3 is sent, so removing the item from the bag cannot
  // lose it.
  record[4] = kWarehousePlace;
  PutU16(record.data() + 31, cell);
  peer->Send(73, 3, ItemSerial(serial));
  peer->Send(73, 17, record);
}

// The warehouse's requests: a fetched item leaves the warehouse (73/16) for
// the bag's first free cell (73/4); a stored one the other way (above);
// money goes from one side to the other (73/15 the warehouse's, 73/5 the
// bag's) when the giving side holds it and the taking side has room for
// it. Anything else changes nothing.
void AnswerWarehouse(GamePeer* peer, uint8_t sub, uint32_t value) {
  // Sums are done in 64 bits, because a requested amount can be as large as 4294967295 and would
  // overflow 32. Carried money below zero counts as none.
  const int64_t stored = peer->book().warehouseMoney(), carried = std::max<int64_t>(peer->book().money(), 0);
  const int64_t amount = value;
  std::vector<uint8_t> record;
  switch (sub) {
    case 1:
      if (!peer->book().WarehouseRecord(value, &record)) return;
      peer->Send(73, 16, ItemSerial(value));
      HeroBook::GiveItem(peer, WireItemFromBytes(record));
      break;
    case 2: StoreInWarehouse(peer, value); break;
    case 3:
      // All checks come before the first message, so a refused request changes neither side. With
      // 999999900 carried, fetching 200 is refused even if the warehouse has it, since the total
      // would pass the limit.
      if (amount <= 0 || amount > stored || carried + amount > kMoneyLimit) return;
      peer->Send(73, 15, Money(static_cast<int32_t>(stored - amount)));
      HeroBook::AddMoney(peer, amount);
      break;
    case 4:
      if (amount <= 0 || amount > carried || stored + amount > kMoneyLimit) return;
      HeroBook::AddMoney(peer, -amount);
      peer->Send(73, 15, Money(static_cast<int32_t>(stored + amount)));
      break;
    default: break;
  }
}
}  // namespace

// The request is printed before it is checked, so a printed line does not mean that anything
// changed. True means the frame was recognised, not that it was granted.
bool AnswerBagRequest(GamePeer* peer, const Frame& f) {
  const std::string said = DescribeBagRequest(f);
  if (said.empty()) return false;
  std::printf("%s\n", said.c_str());
  if (f.main == 76) {
    AnswerWarehouse(peer, f.sub, U32At(f, 0));
    return true;
  }
  // Plot requests (main 91) end here: they are printed and get no reply.
  if (f.main != 73) return true;
  switch (f.sub) {
    case 10:
      HeroBook::TakeItem(peer, U32At(f, 0));
      break;
    case 39:
      // Without this test a request for an item the hero lacks would still be answered with a
      // decompose result.
      if (peer->book().HasItem(U32At(f, 0))) {
        HeroBook::TakeItem(peer, U32At(f, 0));
        peer->Send(73, 103, {0});
      }
      break;
    case 35: SplitStack(peer, U32At(f, 0), f.body[4]); break;
    case 36:
    // Both merges act alike; the 16-bit value at offset 8 of 73/43 is printed but does not affect
    // the result.
    case 43: MergeStacks(peer, U32At(f, 0), U32At(f, 4)); break;
    default: break;
  }
  return true;
}

bool OpenWarehouseOnTalk(GamePeer* peer, const Frame& f, uint16_t keeperId) {
  // The length test stands before GetU16, which reads two bytes; longer bodies are accepted and
  // the rest is ignored.
  if (f.main != 65 || f.sub != 13 || f.body.size() < 2 || GetU16(f.body.data()) != keeperId) return false;
  peer->Send(76, 0, BankOpen());
  std::printf("NPC %u talked to: the warehouse opened\n", keeperId);
  return true;
}

}  // namespace gamepeer
