// The sample world's one book of the hero in the world: money, ingots, the
// items carried (bag and worn) with their counts and cells, the pets and
// the pet capacities, HP and MP, the learned skills, the offline time and
// the warehouse.
// Every frame the peer sends passes through Observe, and the client's own
// moves of its items through ObserveRequest, so the book holds exactly
// what the client holds; a scene that changes the hero does it by the
// calls below, each of which sends the message the game's server sends for
// that change. A scene reads prices, counts and pets from here, never from
// a copy of its own. The lines of one world share one book (GamePeer::
// ShareBook): the hero's sheet is the same on every line.
#pragma once
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <vector>

namespace gamepeer {

class GamePeer;
struct WireItem;

class HeroBook {
 public:
  struct Item {
    uint32_t templateId = 0;
    uint16_t count = 0;
    uint8_t place = 0;  // 1..14 worn, 245 bag
    uint16_t cell = 0;
  };
  // The five values of 64/31: gold and silver ingots, then the payment's
  // accumulated amount, its target index and the first charge's state.
  struct Ingots {
    int32_t gold = 0, silver = 0, paid = 0, target = 0, firstCharge = 0;
  };
  struct Vitals {
    int32_t hp = 0, maxHp = 0, mp = 0, maxMp = 0;
  };

  // What the book holds of one character, with what it takes to tell a
  // client again: each item's last record and each pet's last arrival.
  struct Sheet {
    int32_t money = -1;
    Ingots ingots;
    Vitals vitals;
    std::map<uint32_t, Item> items;
    std::map<uint32_t, std::vector<uint8_t>> records;   // serial -> 43-byte record
    std::set<uint32_t> pets, banked;
    std::map<uint32_t, std::vector<uint8_t>> arrivals;  // pet id -> 78/23 body
    int petCapacity = -1, bankCapacity = -1;            // 78/48; -1 untold
    std::map<uint16_t, std::vector<uint8_t>> skills;    // skill id -> 17-byte learned entry
    int32_t skillPoints = -1;                           // 64/73; -1 untold
    uint32_t offline = 0, obtainable = 0;
    // While a battle runs (73/45 {1}) the hero carries the battle bag
    // instead of the bag: its items are not the bag's, and go with the
    // battle.
    bool inBattle = false;
    std::map<uint32_t, Item> battleBag;
    // The warehouse as told (73/14 and 73/17 add records, 73/16 takes one
    // out, 73/15 its money; -1 untold).
    std::map<uint32_t, std::vector<uint8_t>> warehouse;  // serial -> 43-byte record
    int32_t warehouseMoney = -1;
  };

  // A character enters on a line: the book keeps the last character's
  // sheet and starts this one's empty (what the entry sends fills it). From
  // then on the book files only what that line tells the client: the line
  // the hero left no longer speaks for it. Returns the sheet this character
  // left with, on this line or another; false on its first entry.
  bool Enter(uint32_t heroId, Sheet* left, const GamePeer* line = nullptr);
  // Tells the client a character's sheet again, as an entry does: its
  // items with their cells, money, ingots, bars, offline time, the
  // warehouse, the pet capacities and pets; a battle it left ends.
  static void Resend(GamePeer* peer, const Sheet& sheet);
  // The learned skills of the sheet as one list (77/0) and its free skill
  // points (64/73): sent after every other skill list of the entry, which
  // would otherwise rebuild the skill window without them.
  static void ResendSkills(GamePeer* peer, const Sheet& sheet);
  // Files what the frame that line sends tells the client about the hero.
  void Observe(const GamePeer* line, uint8_t main, uint8_t sub, const std::vector<uint8_t>& body);
  // Files what the client did itself and only reports: an item moved to
  // another cell of the bag (73/46) or two items exchanged (73/54).
  void ObserveRequest(const GamePeer* line, uint8_t main, uint8_t sub, const std::vector<uint8_t>& body);

  uint32_t heroId() const;
  // -1 before the first 73/5.
  int32_t money() const;
  Ingots ingots() const;
  Vitals vitals() const;
  std::map<uint32_t, Item> items() const;  // by serial
  // How many of that template the hero carries in the bag (stacks added up).
  int CountOf(uint32_t templateId) const;
  // The serial of the first bag stack of that template; 0 when none.
  uint32_t FindItem(uint32_t templateId) const;
  // Whether the hero carries (bag or worn) the item with that serial; its
  // entry into out when it does.
  bool HasItem(uint32_t serial, Item* out = nullptr) const;
  // Whether that item lies in the bag; its entry into out when it does.
  bool InBag(uint32_t serial, Item* out = nullptr) const;
  // The 43-byte record of a bag or worn item as the client holds it (its
  // cell as last placed); false when the hero carries none with that serial.
  bool Record(uint32_t serial, std::vector<uint8_t>* out) const;
  // The warehouse: the record of an item in it (false when it holds none
  // with that serial), all its records by serial, its money (0 untold).
  bool WarehouseRecord(uint32_t serial, std::vector<uint8_t>* out) const;
  std::map<uint32_t, std::vector<uint8_t>> warehouse() const;
  int32_t warehouseMoney() const;
  std::set<uint32_t> pets() const;     // carried
  std::set<uint32_t> banked() const;   // in the pet bank
  int petCapacity() const;             // -1 untold
  int bankCapacity() const;            // -1 untold
  std::set<uint16_t> skills() const;   // learned skill ids
  // The learned entry of that skill (17 bytes) into out; false when the
  // hero has not learned it.
  bool Skill(uint16_t skillId, std::vector<uint8_t>* out = nullptr) const;
  int32_t skillPoints() const;         // free skill points; -1 untold
  std::map<uint32_t, Item> battleBag() const;
  uint32_t offlineSeconds() const;
  uint32_t offlineObtainable() const;

  // The changes, each sent as the server sends it (through peer->Send, so
  // the book files them on the way out).
  // 73/5: the money by that amount (negative: a charge).
  static void AddMoney(GamePeer* peer, int64_t delta);
  // 64/31 with the other three values as they stand.
  static void SetIngots(GamePeer* peer, int32_t gold, int32_t silver);
  static void SetPayment(GamePeer* peer, int32_t paid, int32_t target, int32_t firstCharge);
  // Takes n of a bag stack: 73/26 with what is left, or 73/3 when none is.
  static void TakeItem(GamePeer* peer, uint32_t serial, int n = 0x7FFF);
  // Takes n of a template from the bag's stacks, first stack first; false
  // (and nothing taken) when the bag holds fewer.
  static bool TakeTemplate(GamePeer* peer, uint32_t templateId, int n);
  // 73/4: a new item record in the bag's first free cell (its place and
  // cell are set here).
  static void GiveItem(GamePeer* peer, WireItem item);
  // 73/26 or 73/4: n more of a template in the bag (a new stack with that
  // serial in the bag's first free cell when the bag holds none).
  static void GiveTemplate(GamePeer* peer, uint32_t templateId, int n, uint32_t newSerial);
  // 64/13 and 64/14: the hero's HP and MP raised by these amounts, never
  // above their maxima (nothing is sent for an amount of 0).
  static void Restore(GamePeer* peer, int32_t hp, int32_t mp);
  // 64/14: the hero's MP lowered by that amount; false (and nothing sent)
  // when the hero has less.
  static bool SpendMp(GamePeer* peer, int32_t mp);
  // 64/122.
  static void SetOffline(GamePeer* peer, uint32_t seconds, uint32_t obtainable);

 private:
  mutable std::mutex lock_;
  uint32_t heroId_ = 0;
  const GamePeer* line_ = nullptr;   // the line the hero is on; null: any
  Sheet s_;                          // the character in the world
  std::map<uint32_t, Sheet> left_;   // the characters that left, by id
  // Under lock_: the items the client's item messages reach now (the bag
  // and worn items, or the battle bag).
  std::map<uint32_t, Item>& Active() { return s_.inBattle ? s_.battleBag : s_.items; }
  void FileRecord(const uint8_t* record);
  void Forget(uint32_t serial);
};

}  // namespace gamepeer
