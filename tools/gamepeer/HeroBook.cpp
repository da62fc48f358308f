/*
 * Mirrors what the client has been told about its hero, by reading the messages sent to it and a
 * few of its own requests. Observe files sent messages into the current Sheet, and ObserveRequest
 * follows the cell moves the client makes. The static helpers do not write the book: they read it,
 * work out the new absolute value and send a message, which comes back through Observe. Enter puts
 * one hero's sheet aside and hands out an earlier one, which Resend and ResendSkills tell the
 * client again. The state is guarded by lock_, which is not recursive, so nothing that holds it
 * may call an accessor or send.
 */
#include "tools/gamepeer/HeroBook.h"

#include <algorithm>

#include "client/src/net/protocol.h"
#include "tools/gamepeer/BodyWriter.h"
#include "tools/gamepeer/GamePeer.h"
#include "tools/gamepeer/ItemMessages.h"
#include "tools/gamepeer/SkillMessages.h"

namespace gamepeer {

namespace {
// Offsets used in an item record: serial at 0, place at 4, template at 5, count at 17, cell at 31.
constexpr size_t kItemRecordSize = 43;
constexpr uint8_t kBagPlace = 245;
// An item the hero has put on its own stall: out of the bag until it is
// withdrawn or sold.
constexpr uint8_t kStallPlace = 98;
// The cells of the bag and of the battle bag.
constexpr int kBagCells = 252, kBattleBagCells = 12;
// Offsets used in a skill entry: the skill id at 1 (two bytes) and the proficiency at 9 (four
// bytes).
constexpr size_t kLearnedSkillSize = 17;
// The bag or a worn place from 1 to 14. An item on the stall (98) is not carried, and neither is
// one at place 0.
bool Carried(uint8_t place) { return place == kBagPlace || (place >= 1 && place <= 14); }
}  // namespace

// Starts an empty sheet for the hero and tells whether an earlier one exists; *left is written
// only in that case. From here on, Observe and ObserveRequest take frames of this line alone,
// unless one of the two lines is null.
bool HeroBook::Enter(uint32_t heroId, Sheet* left, const GamePeer* line) {
  std::lock_guard<std::mutex> g(lock_);
  // Saved before the lookup below, so a hero who enters again under the same id gets back the
  // sheet he had a moment ago. Id 0 means nobody has entered yet and is not saved.
  if (heroId_) left_[heroId_] = s_;
  heroId_ = heroId;
  line_ = line;
  s_ = Sheet();
  auto it = left_.find(heroId);
  if (it == left_.end()) return false;
  if (left) *left = it->second;
  return true;
}

// Drops an item and its record together. The caller holds lock_.
void HeroBook::Forget(uint32_t serial) {
  if (s_.inBattle) {
    // The battle bag's item, or a worn one (the battle bag wears what the
    // bag wears); the bag's own items are out of reach.
    if (s_.battleBag.erase(serial)) return;
    auto it = s_.items.find(serial);
    if (it == s_.items.end() || it->second.place == kBagPlace) return;
  }
  s_.items.erase(serial);
  s_.records.erase(serial);
}

// Files one record of kItemRecordSize bytes; the caller has checked that they are there and holds
// lock_. Outside battle the raw record is kept beside the item, because Resend repeats it byte for
// byte.
void HeroBook::FileRecord(const uint8_t* r) {
  const uint32_t serial = GetU32(r);
  const uint8_t place = r[4];
  std::map<uint32_t, Item>& items = Active();
  // The client adds no item whose serial it holds already: it keeps the
  // one it has.
  if (items.count(serial)) return;
  if (!Carried(place)) return;
  Item item{GetU32(r + 5), GetU16(r + 17), place, GetU16(r + 31)};
  if (place == kBagPlace) {
    // A taken cell puts the item in the next free one, round the end, as
    // the client does.
    const int cells = s_.inBattle ? kBattleBagCells : kBagCells;
    // The search starts at the record's cell, or at 0 if that lies outside the bag. With cell 251
    // taken in the bag of 252, the next one tried is 0. It ends because fewer cells are taken than
    // exist.
    std::set<uint16_t> taken;
    for (const auto& [other, held] : items)
      if (held.place == kBagPlace) taken.insert(held.cell);
    // (A full bag gives it no cell: it keeps the record's.)
    if (static_cast<int>(taken.size()) < cells) {
      int cell = item.cell < cells ? item.cell : 0;
      while (taken.count(static_cast<uint16_t>(cell))) cell = cell + 1 < cells ? cell + 1 : 0;
      item.cell = static_cast<uint16_t>(cell);
    }
  }
  items[serial] = item;
  // Battle bag items get no record: the battle bag is emptied when the battle ends and is not told
  // again.
  if (s_.inBattle) return;
  std::vector<uint8_t>& record = s_.records[serial];
  record.assign(r, r + kItemRecordSize);
  // The record takes the cell actually given, so that telling it again puts the item in the same
  // place.
  PutU16(record.data() + 31, item.cell);
}

// Reads one message to the client and updates the sheet. Bodies too short for their fields are
// passed over, and messages it does not know change nothing. Values on the wire are absolute, so a
// repeated balance or count does no harm.
void HeroBook::Observe(const GamePeer* line, uint8_t main, uint8_t sub, const std::vector<uint8_t>& body) {
  const uint8_t* b = body.data();
  const size_t n = body.size();
  std::lock_guard<std::mutex> g(lock_);
  if (line_ && line && line != line_) return;
  if (main == 73) {
    switch (sub) {
      case 1:
        // The count byte is not relied on alone: a count of 3 in a body of 87 bytes files two
        // records (1 + 2 * 43 = 87) and stops there.
        if (n >= 1)
          for (size_t i = 0, at = 1; i < b[0] && at + kItemRecordSize <= n; ++i, at += kItemRecordSize) FileRecord(b + at);
        break;
      case 3:
        if (n >= 4) Forget(GetU32(b));
        break;
      case 4:
        if (n >= kItemRecordSize) FileRecord(b);
        break;
      case 5:
        if (n >= 4) s_.money = static_cast<int32_t>(GetU32(b));
        break;
      case 7:
        // The new place is the byte at 5. An item moved to a place that is not carried leaves the
        // book; otherwise item and record change together, as Resend sends the record and the
        // accessors read the item.
        if (n >= 6)
          if (auto it = Active().find(GetU32(b)); it != Active().end()) {
            if (!Carried(b[5])) {
              Forget(it->first);
            } else {
              it->second.place = b[5];
              if (!s_.inBattle) s_.records[it->first][4] = b[5];
            }
          }
        break;
      case 14:
        // The warehouse's records: one the client holds already stays.
        if (n >= 1)
          for (size_t i = 0, at = 1; i < b[0] && at + kItemRecordSize <= n; ++i, at += kItemRecordSize)
            s_.warehouse.emplace(GetU32(b + at), std::vector<uint8_t>(b + at, b + at + kItemRecordSize));
        break;
      case 15:
        if (n >= 4) s_.warehouseMoney = static_cast<int32_t>(GetU32(b));
        break;
      case 16:
        if (n >= 4) s_.warehouse.erase(GetU32(b));
        break;
      case 17:
        if (n >= kItemRecordSize) s_.warehouse.emplace(GetU32(b), std::vector<uint8_t>(b, b + kItemRecordSize));
        break;
      case 26:
        if (n >= 6)
          if (auto it = Active().find(GetU32(b)); it != Active().end()) {
            // The count lives twice, in the item and at offset 17 of its record, and both must
            // agree for a later Resend.
            it->second.count = GetU16(b + 4);
            if (!s_.inBattle) PutU16(s_.records[it->first].data() + 17, it->second.count);
          }
        break;
      case 45:
        // The battle bag (1) or the bag (0): a new battle starts with an
        // empty battle bag, and what it held goes when the battle ends.
        if (n >= 1 && b[0] <= 1 && (b[0] == 1) != s_.inBattle) {
          // Reached only on a real change of mode: a second 73/45 with the same value leaves the
          // battle bag as it is.
          s_.inBattle = b[0] == 1;
          s_.battleBag.clear();
        }
        break;
      default: break;
    }
  } else if (main == 77) {
    // The learned skills: a list (0) or one skill (1) adds what the client
    // does not hold yet; 2 forgets one.
    auto learn = [&](const uint8_t* entry) {
      // emplace leaves an entry already held untouched, so a repeated list does not reset a
      // skill's proficiency.
      s_.skills.emplace(GetU16(entry + 1), std::vector<uint8_t>(entry, entry + kLearnedSkillSize));
    };
    if (sub == 0 && n >= 1) {
      for (size_t i = 0, at = 1; i < b[0] && at + kLearnedSkillSize <= n; ++i, at += kLearnedSkillSize) learn(b + at);
    } else if (sub == 1 && n >= kLearnedSkillSize) {
      learn(b);
    } else if (sub == 2 && n >= 3) {
      s_.skills.erase(GetU16(b + 1));
    } else if (sub == 9 && n >= 7) {
      // A skill's proficiency; upgraded, the entry goes to the next level's
      // id (the skill table's), with its charge cleared.
      auto it = s_.skills.find(GetU16(b));
      if (it == s_.skills.end()) return;
      // A copy, because an upgrade erases the old entry before the new one is stored under another
      // id.
      std::vector<uint8_t> entry = it->second;
      PutU32(entry.data() + 9, GetU32(b + 2));
      const uint32_t next = b[6] ? WorldSkillFactsOf(it->first).nextLevelSkill : 0;
      // An upgrade needs a known next skill whose id fits two bytes. Failing that, the whole
      // message is ignored, the new proficiency included.
      if (b[6] && (next == 0 || next > 0xFFFF || !WorldSkillFactsOf(static_cast<uint16_t>(next)).known)) return;
      if (next) {
        PutU16(entry.data() + 1, static_cast<uint16_t>(next));
        std::fill(entry.begin() + 3, entry.begin() + 9, uint8_t{0});
        // The iterator is dead after this, so the new entry is stored from the copy. If the next
        // level is already held, its entry is replaced.
        s_.skills.erase(it);
        s_.skills[static_cast<uint16_t>(next)] = entry;
      } else {
        it->second = entry;
      }
    }
  } else if (main == 64) {
    // Health and mana messages name a figure, and those of anyone but the entered hero are
    // ignored. The ingot, skill point and offline messages below carry no id and are taken as the
    // hero's.
    const bool own = n >= 4 && GetU32(b) == heroId_;
    if (sub == 12 && own && n >= 20) {
      // Order on the wire: HP, its maximum, MP, its maximum. Message 65/3 below has both current
      // values first, hence its crossed offsets.
      s_.vitals = {static_cast<int32_t>(GetU32(b + 4)), static_cast<int32_t>(GetU32(b + 8)),
                 static_cast<int32_t>(GetU32(b + 12)), static_cast<int32_t>(GetU32(b + 16))};
    } else if ((sub == 13 || sub == 14) && own && n >= 8) {
      (sub == 13 ? s_.vitals.hp : s_.vitals.mp) = static_cast<int32_t>(GetU32(b + 4));
    } else if (sub == 31 && n >= 20) {
      s_.ingots = {static_cast<int32_t>(GetU32(b)), static_cast<int32_t>(GetU32(b + 4)),
                 static_cast<int32_t>(GetU32(b + 8)), static_cast<int32_t>(GetU32(b + 12)),
                 static_cast<int32_t>(GetU32(b + 16))};
    } else if (sub == 73 && n >= 2) {
      s_.skillPoints = GetU16(b);
    } else if (sub == 122 && n >= 8) {
      s_.offline = GetU32(b), s_.obtainable = GetU32(b + 4);
    }
  } else if (main == 65 && sub == 3 && n >= 20 && GetU32(b) == heroId_) {
    // The hero's own details carry its bars too (HP, MP, then the maxima).
    s_.vitals = {static_cast<int32_t>(GetU32(b + 4)), static_cast<int32_t>(GetU32(b + 12)),
               static_cast<int32_t>(GetU32(b + 8)), static_cast<int32_t>(GetU32(b + 16))};
  } else if (main == 98 && (sub == 1 || sub == 2) && n >= 4) {
    // The own stall: a placed item (98/1) leaves the bag; 98/2 gives a
    // withdrawn one back, or takes what was sold.
    if (auto it = s_.items.find(GetU32(b)); it != s_.items.end()) {
      // A stalled item stays in the book with place 98, so HasItem still finds it while InBag,
      // CountOf and FindItem pass it by.
      std::vector<uint8_t>& record = s_.records[it->first];
      // Makes sure that the writes at offsets 4 and 17 below fall inside the record.
      record.resize(kItemRecordSize);
      if (sub == 1) {
        it->second.place = record[4] = kStallPlace;
      } else if (n >= 9 && b[4]) {
        it->second.place = record[4] = kBagPlace;
      } else if (n >= 9) {
        // With b[4] zero the item was sold, and the number sold stands at offset 5. Of a stack of
        // 20, selling 5 leaves 15, and selling 20 removes the entry.
        const uint32_t sold = GetU32(b + 5);
        if (it->second.count <= sold) {
          // The record goes first: its key is read through the iterator, which the next line
          // invalidates.
          s_.records.erase(it->first);
          s_.items.erase(it);
        } else {
          it->second.count = static_cast<uint16_t>(it->second.count - sold);
          PutU16(record.data() + 17, it->second.count);
        }
      }
    }
  } else if (main == 98 && sub == 22 && n >= 4) {
    // A pet on the own stall leaves the carried pets (its record stays:
    // told again at an entry, after the stall, it is carried again).
    s_.pets.erase(GetU32(b));
  } else if (main == 98 && sub == 21 && n >= 5) {
    // Withdrawn it is carried again; sold it is gone.
    if (b[4] && s_.arrivals.count(GetU32(b))) {
      s_.pets.insert(GetU32(b));
    } else if (!b[4]) {
      s_.arrivals.erase(GetU32(b));
    }
  } else if (main == 120 && sub == 15 && n >= 8 && GetU32(b + 4) == 0) {
    // A bag item handed to the market.
    if (auto it = s_.items.find(GetU32(b)); it != s_.items.end() && it->second.place == kBagPlace) {
      // The record first again, as the key comes from the iterator erased next.
      s_.records.erase(it->first);
      s_.items.erase(it);
    }
  } else if (main == 78) {
    if (sub == 23 && n >= 9) {
      // The pet goes into one set and out of the other, so an id is never both banked and carried
      // after this message. The first byte chooses: 1 is the bank, anything else the carried pets.
      const uint32_t id = GetU32(b + 5);
      (b[0] == 1 ? s_.banked : s_.pets).insert(id);
      (b[0] == 1 ? s_.pets : s_.banked).erase(id);
      std::vector<uint8_t>& kept = s_.arrivals[id];
      // The whole message is kept, since Resend sends it again as it stands.
      kept = body;
      if (kept.size() >= 1 + 376 + 5) kept[1 + 376 + 4] = 0;  // told again, it opens no window
    } else if (sub == 25 && n >= 4) {
      s_.pets.erase(GetU32(b));
      s_.arrivals.erase(GetU32(b));
    } else if (sub == 45 && n >= 10) {
      // A pet changes place and takes a new id: the old id with its place at 4, then the new place
      // at 5 and the new id at 6.
      const uint32_t from = GetU32(b), to = GetU32(b + 6);
      (b[4] == 1 ? s_.banked : s_.pets).erase(from);
      (b[5] == 1 ? s_.banked : s_.pets).insert(to);
      if (auto it = s_.arrivals.find(from); it != s_.arrivals.end()) {
        std::vector<uint8_t> moved = std::move(it->second);
        s_.arrivals.erase(it);
        // The kept arrival is rewritten with the new place and id. Otherwise Resend would tell the
        // pet at its old place under an id that is gone.
        moved[0] = b[5];
        PutU32(moved.data() + 5, to);
        s_.arrivals[to] = std::move(moved);
      }
    } else if (sub == 49) {
      // Carried pets go together with their arrivals; the banked ones stay. The arrivals are
      // erased first because the set being cleared names them.
      for (uint32_t id : s_.pets) s_.arrivals.erase(id);
      s_.pets.clear();
    } else if (sub == 48 && n >= 2 && b[0] <= 1) {
      (b[0] == 0 ? s_.petCapacity : s_.bankCapacity) = b[1];
    }
  }
}

// Follows cell changes from the client's own 73/46 and 73/54. Observe sets a cell only when it
// files a record, so without this the book would give moved items their old cells at the next
// Resend, and GiveItem would misjudge which cells are free.
void HeroBook::ObserveRequest(const GamePeer* line, uint8_t main, uint8_t sub, const std::vector<uint8_t>& body) {
  const uint8_t* b = body.data();
  const size_t n = body.size();
  std::lock_guard<std::mutex> g(lock_);
  if ((line_ && line && line != line_) || main != 73 || n < 10) return;
  std::map<uint32_t, Item>& items = Active();
  // Changes the cell in the item and, outside battle, in its record. Battle items have no record
  // to change.
  auto setCell = [&](Item& item, uint32_t serial, uint16_t cell) {
    item.cell = cell;
    if (auto r = s_.records.find(serial); !s_.inBattle && r != s_.records.end() && r->second.size() >= kItemRecordSize)
      PutU16(r->second.data() + 31, cell);
  };
  if (sub == 46) {
    // A bag item in another cell: moved there by the player (the
    // destination place is the bag), or put there because its own cell was
    // taken (the destination is -1).
    const uint32_t serial = GetU32(b);
    // Signed, so that the four bytes FF FF FF FF compare equal to -1.
    const int32_t to = static_cast<int32_t>(GetU32(b + 5));
    auto it = items.find(serial);
    if (it == items.end() || b[4] != kBagPlace || it->second.place != kBagPlace || (to != -1 && to != kBagPlace)) return;
    // The new cell is the single byte at offset 9, behind the serial, the place and the four-byte
    // destination.
    setCell(it->second, serial, b[9]);
  } else if (sub == 54) {
    // Two bag items exchanged their cells.
    auto first = items.find(GetU32(b)), second = items.find(GetU32(b + 5));
    // Both must lie in the bag, in the request as well as in the book, and must be two different
    // items; otherwise nothing is exchanged.
    if (first == items.end() || second == items.end() || first == second || b[4] != kBagPlace ||
        b[9] != kBagPlace || first->second.place != kBagPlace || second->second.place != kBagPlace)
      return;
    // Kept aside because the next line overwrites it: with cells 3 and 7, the first item gets 7
    // and the second gets this 3.
    const uint16_t cell = first->second.cell;
    setCell(first->second, first->first, second->second.cell);
    setCell(second->second, second->first, cell);
  }
}

// This and the following accessors return copies made under the lock. A caller may therefore send
// messages while going through a result, though Observe changes the book meanwhile.
uint32_t HeroBook::heroId() const {
  std::lock_guard<std::mutex> g(lock_);
  return heroId_;
}
int32_t HeroBook::money() const {
  std::lock_guard<std::mutex> g(lock_);
  return s_.money;
}
HeroBook::Ingots HeroBook::ingots() const {
  std::lock_guard<std::mutex> g(lock_);
  return s_.ingots;
}
HeroBook::Vitals HeroBook::vitals() const {
  std::lock_guard<std::mutex> g(lock_);
  return s_.vitals;
}
std::map<uint32_t, HeroBook::Item> HeroBook::items() const {
  std::lock_guard<std::mutex> g(lock_);
  return s_.items;
}
// Adds up the stacks in the bag; worn and stalled items do not count, nor does the battle bag.
int HeroBook::CountOf(uint32_t templateId) const {
  std::lock_guard<std::mutex> g(lock_);
  int count = 0;
  for (const auto& [serial, item] : s_.items)
    if (item.templateId == templateId && item.place == kBagPlace) count += item.count;
  return count;
}
// With several stacks the lowest serial wins, as the map is ordered by serial. 0 means that the
// bag has none.
uint32_t HeroBook::FindItem(uint32_t templateId) const {
  std::lock_guard<std::mutex> g(lock_);
  for (const auto& [serial, item] : s_.items)
    if (item.templateId == templateId && item.place == kBagPlace) return serial;
  return 0;
}
bool HeroBook::HasItem(uint32_t serial, Item* out) const {
  std::lock_guard<std::mutex> g(lock_);
  auto it = s_.items.find(serial);
  if (it == s_.items.end()) return false;
  if (out) *out = it->second;
  return true;
}
// Takes no lock itself: HasItem does, and locking twice on one thread would hang. *out is left
// alone when the item is held elsewhere than in the bag.
bool HeroBook::InBag(uint32_t serial, Item* out) const {
  Item item;
  if (!HasItem(serial, &item) || item.place != kBagPlace) return false;
  if (out) *out = item;
  return true;
}
// Gives the raw record only while the item is still in the book and the record has its full
// length. out must not be null.
bool HeroBook::Record(uint32_t serial, std::vector<uint8_t>* out) const {
  std::lock_guard<std::mutex> g(lock_);
  auto it = s_.records.find(serial);
  if (!s_.items.count(serial) || it == s_.records.end() || it->second.size() < kItemRecordSize) return false;
  *out = it->second;
  return true;
}
bool HeroBook::WarehouseRecord(uint32_t serial, std::vector<uint8_t>* out) const {
  std::lock_guard<std::mutex> g(lock_);
  auto it = s_.warehouse.find(serial);
  if (it == s_.warehouse.end()) return false;
  *out = it->second;
  return true;
}
std::map<uint32_t, std::vector<uint8_t>> HeroBook::warehouse() const {
  std::lock_guard<std::mutex> g(lock_);
  return s_.warehouse;
}
int32_t HeroBook::warehouseMoney() const {
  std::lock_guard<std::mutex> g(lock_);
  // A negative balance stands for one not told yet, and callers see it as 0. Resend reads the
  // sheet itself and can still tell the two apart.
  return std::max(s_.warehouseMoney, 0);
}
std::set<uint32_t> HeroBook::pets() const {
  std::lock_guard<std::mutex> g(lock_);
  return s_.pets;
}
std::set<uint32_t> HeroBook::banked() const {
  std::lock_guard<std::mutex> g(lock_);
  return s_.banked;
}
int HeroBook::petCapacity() const {
  std::lock_guard<std::mutex> g(lock_);
  return s_.petCapacity;
}
int HeroBook::bankCapacity() const {
  std::lock_guard<std::mutex> g(lock_);
  return s_.bankCapacity;
}
// Collects the ids alone; Skill gives the entry behind one of them.
std::set<uint16_t> HeroBook::skills() const {
  std::lock_guard<std::mutex> g(lock_);
  std::set<uint16_t> ids;
  for (const auto& [id, entry] : s_.skills) ids.insert(id);
  return ids;
}
bool HeroBook::Skill(uint16_t skillId, std::vector<uint8_t>* out) const {
  std::lock_guard<std::mutex> g(lock_);
  auto it = s_.skills.find(skillId);
  if (it == s_.skills.end()) return false;
  if (out) *out = it->second;
  return true;
}
int32_t HeroBook::skillPoints() const {
  std::lock_guard<std::mutex> g(lock_);
  return s_.skillPoints;
}
std::map<uint32_t, HeroBook::Item> HeroBook::battleBag() const {
  std::lock_guard<std::mutex> g(lock_);
  return s_.battleBag;
}
uint32_t HeroBook::offlineSeconds() const {
  std::lock_guard<std::mutex> g(lock_);
  return s_.offline;
}
uint32_t HeroBook::offlineObtainable() const {
  std::lock_guard<std::mutex> g(lock_);
  return s_.obtainable;
}

namespace {
// The message carries five values together, so a caller that changes some of them has to read the
// others from the book first.
void SendIngots(GamePeer* peer, const HeroBook::Ingots& v) {
  std::vector<uint8_t> b;
  for (int32_t x : {v.gold, v.silver, v.paid, v.target, v.firstCharge}) body::I32(&b, x);
  peer->Send(64, 31, b);
}
// Item records as a list of the item messages (73/1 the carried items,
// 73/14 the warehouse's), at most 255 records a message.
void SendRecords(GamePeer* peer, uint8_t sub, const std::map<uint32_t, std::vector<uint8_t>>& records) {
  // The first byte is the running count of records, raised as each one is appended.
  std::vector<uint8_t> b(1, 0);
  for (const auto& [serial, record] : records) {
    b.insert(b.end(), record.begin(), record.end());
    // The count is one byte, so a full message goes out and a new one begins: 300 records become
    // one message of 255 and one of 45.
    if (++b[0] == 255) peer->Send(73, sub, b), b.assign(1, 0);
  }
  // An empty map, or one that ended exactly on a full message, sends nothing here.
  if (b[0]) peer->Send(73, sub, b);
}
}  // namespace

// Tells the client a saved sheet again. Call it after Enter, with the sheet that Enter copied out:
// the hero's id comes from the current book, and each message sent also fills the new, empty sheet
// through Observe. Negative amounts and capacities were not told before and are left out.
void HeroBook::Resend(GamePeer* peer, const Sheet& sheet) {
  // A battle the hero left is over: back to the bag before its items come.
  if (sheet.inBattle) peer->Send(73, 45, {0});
  // The bars with their maxima, never above them.
  Vitals v = sheet.vitals;
  // A maximum of 0 is unknown and sets no limit; clamping to it would tell the client an HP of 0.
  if (v.maxHp > 0) v.hp = std::min(v.hp, v.maxHp);
  if (v.maxMp > 0) v.mp = std::min(v.mp, v.maxMp);
  std::vector<uint8_t> b;
  for (int32_t x : {static_cast<int32_t>(peer->book().heroId()), v.hp, v.maxHp, v.mp, v.maxMp}) body::I32(&b, x);
  peer->Send(64, 12, b);
  SendRecords(peer, 1, sheet.records);
  if (sheet.money >= 0) {
    b.clear();
    body::I32(&b, sheet.money);
    peer->Send(73, 5, b);
  }
  SendIngots(peer, sheet.ingots);
  // The warehouse, as the first entry tells it: another character's entry
  // has emptied the client's.
  SendRecords(peer, 14, sheet.warehouse);
  if (sheet.warehouseMoney >= 0) {
    b.clear();
    body::I32(&b, sheet.warehouseMoney);
    peer->Send(73, 15, b);
  }
  SetOffline(peer, sheet.offline, sheet.obtainable);
  if (sheet.petCapacity >= 0) peer->Send(78, 48, {0, static_cast<uint8_t>(sheet.petCapacity)});
  if (sheet.bankCapacity >= 0) peer->Send(78, 48, {1, static_cast<uint8_t>(sheet.bankCapacity)});
  // Covers carried and banked pets alike, since the first byte of each kept arrival says which it
  // is.
  for (const auto& [id, arrival] : sheet.arrivals) peer->Send(78, 23, arrival);
}

// Repeats the skill points and the learned skills of a saved sheet. Points that were not told
// (negative) are skipped, and larger ones are cut to 65535 to fit their two bytes.
void HeroBook::ResendSkills(GamePeer* peer, const Sheet& sheet) {
  if (sheet.skillPoints >= 0) {
    std::vector<uint8_t> points;
    body::U16(&points, static_cast<uint16_t>(std::min<int32_t>(sheet.skillPoints, 0xFFFF)));
    peer->Send(64, 73, points);
  }
  if (sheet.skills.empty()) return;
  std::vector<uint8_t> b(1, 0);
  for (const auto& [id, entry] : sheet.skills) {
    // The count byte ends at 255, and the skills go in a single message, lowest ids first.
    if (b[0] == 255) break;
    b.insert(b.end(), entry.begin(), entry.end());
    ++b[0];
  }
  peer->Send(77, 0, b);
}

// Sends the new balance, not the difference. An untold balance of -1 counts as 0, so adding 500
// gives 500. The sum is made in 64 bits and held between 0 and INT32_MAX: 100 with a delta of -250
// becomes 0, so a caller who charges a price must check the balance first.
void HeroBook::AddMoney(GamePeer* peer, int64_t delta) {
  const int64_t now = std::max<int32_t>(peer->book().money(), 0) + delta;
  std::vector<uint8_t> b;
  body::I32(&b, static_cast<int32_t>(std::clamp<int64_t>(now, 0, INT32_MAX)));
  peer->Send(73, 5, b);
}

void HeroBook::SetIngots(GamePeer* peer, int32_t gold, int32_t silver) {
  // The three payment values are read back and sent unchanged, because 64/31 overwrites them too.
  Ingots v = peer->book().ingots();
  v.gold = gold, v.silver = silver;
  SendIngots(peer, v);
}

void HeroBook::SetPayment(GamePeer* peer, int32_t paid, int32_t target, int32_t firstCharge) {
  Ingots v = peer->book().ingots();
  v.paid = paid, v.target = target, v.firstCharge = firstCharge;
  SendIngots(peer, v);
}

// Takes n of one item, wherever the book has it. From a stack of 5, taking 2 sends the remaining
// count 3 (73/26); taking 5 or more removes the item (73/3). An unknown serial or an n of 0 or
// less sends nothing.
void HeroBook::TakeItem(GamePeer* peer, uint32_t serial, int n) {
  Item item;
  if (!peer->book().HasItem(serial, &item) || n <= 0) return;
  std::vector<uint8_t> b;
  body::U32(&b, serial);
  if (item.count > n) {
    body::U16(&b, static_cast<uint16_t>(item.count - n));
    peer->Send(73, 26, b);
  } else {
    peer->Send(73, 3, b);
  }
}

bool HeroBook::TakeTemplate(GamePeer* peer, uint32_t templateId, int n) {
  // Checked before anything is sent, so a shortage takes nothing at all.
  if (peer->book().CountOf(templateId) < n) return false;
  // Walks a copy, because TakeItem changes the book's own map through Observe. To take 4 from
  // stacks of 3 and 5, the first is removed and the second falls to 4.
  for (const auto& [serial, item] : peer->book().items()) {
    if (n <= 0) break;
    if (item.templateId != templateId || item.place != kBagPlace || item.count == 0) continue;
    const int here = std::min<int>(n, item.count);
    TakeItem(peer, serial, here);
    n -= here;
  }
  return true;
}

// Adds to a stack already in the bag, up to 65535, or else makes a new item. newSerial is used
// only in the second case and must not be held yet, since the book ignores a record whose serial
// it knows.
void HeroBook::GiveTemplate(GamePeer* peer, uint32_t templateId, int n, uint32_t newSerial) {
  if (n <= 0) return;
  Item stack;
  // FindItem gives 0 when there is no stack, and InBag then fails unless an item with serial 0
  // lies in the bag.
  if (const uint32_t serial = peer->book().FindItem(templateId); peer->book().InBag(serial, &stack)) {
    std::vector<uint8_t> b;
    body::U32(&b, serial);
    body::U16(&b, static_cast<uint16_t>(std::min(stack.count + n, 0xFFFF)));
    peer->Send(73, 26, b);
    return;
  }
  WireItem w;
  w.serial = newSerial, w.templateId = templateId;
  w.count = static_cast<uint16_t>(std::min(n, 0xFFFF));
  GiveItem(peer, w);
}

// Puts the item in the lowest free bag cell, whatever place and cell the caller filled in: with
// cells 0, 1 and 3 taken it gets 2.
void HeroBook::GiveItem(GamePeer* peer, WireItem item) {
  std::set<uint16_t> taken;
  for (const auto& [serial, held] : peer->book().items())
    if (held.place == kBagPlace) taken.insert(held.cell);
  item.place = kBagPlace, item.cell = 0;
  while (taken.count(item.cell)) ++item.cell;
  peer->Send(73, 4, WireItemBytes(item));
}

// Raises HP and MP in separate messages, and an amount of 0 or less sends none. With 90 of 100 HP,
// adding 30 sends 100.
void HeroBook::Restore(GamePeer* peer, int32_t hp, int32_t mp) {
  const Vitals v = peer->book().vitals();
  const uint32_t hero = peer->book().heroId();
  auto send = [&](uint8_t sub, int32_t now, int32_t add, int32_t max) {
    if (add <= 0) return;
    std::vector<uint8_t> b;
    body::U32(&b, hero);
    // Added in 64 bits so that a large amount cannot overflow before the limit applies. An unknown
    // maximum (0) leaves INT32_MAX as the limit.
    const int64_t raised = int64_t{now} + add;
    body::I32(&b, static_cast<int32_t>(max > 0 ? std::min<int64_t>(raised, max) : std::min<int64_t>(raised, INT32_MAX)));
    peer->Send(64, sub, b);
  };
  send(13, v.hp, hp, v.maxHp);
  send(14, v.mp, mp, v.maxMp);
}

// Pays a mana cost in full or not at all: with 40 MP, a cost of 15 sends 25, while a cost of 50
// returns false and sends nothing. A cost of 0 or less succeeds without a message.
bool HeroBook::SpendMp(GamePeer* peer, int32_t mp) {
  const Vitals v = peer->book().vitals();
  if (mp <= 0) return true;
  if (v.mp < mp) return false;
  std::vector<uint8_t> b;
  body::U32(&b, peer->book().heroId());
  body::I32(&b, v.mp - mp);
  peer->Send(64, 14, b);
  return true;
}

// Both values travel together in 64/122, so a caller changing one has to pass the other as well.
void HeroBook::SetOffline(GamePeer* peer, uint32_t seconds, uint32_t obtainable) {
  std::vector<uint8_t> b;
  body::U32(&b, seconds);
  body::U32(&b, obtainable);
  peer->Send(64, 122, b);
}

}  // namespace gamepeer
