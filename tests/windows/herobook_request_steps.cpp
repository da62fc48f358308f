// The book check's steps for requests that no demonstration plays: what the
// hero moves between the bag and the warehouse (first, while the warehouse
// still holds what the first entry put in it), the warehouse he finds again
// after another character's entry, and what he picks up from the ground
// and auto-play picks up for him.
#include <algorithm>
#include <memory>
#include <set>

#include "client/src/map/map.h"
#include "client/src/player/Character.h"
#include "client/src/player/ItemList.h"
#include "tests/windows/HeroBookRun.h"
#include "tools/gamepeer/AutoplayMessages.h"
#include "tools/gamepeer/CreatureMessages.h"
#include "tools/gamepeer/FightMessages.h"

namespace herobook {

namespace {

namespace gp = gamepeer;

std::vector<uint8_t> Word(uint32_t v) {
  return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
          static_cast<uint8_t>(v >> 24)};
}

constexpr uint32_t kStoredOre = 9013;  // the first entry's warehouse: 30 铁矿 and 800 coins
constexpr uint32_t kOreTemplate = 1008;

// The client's warehouse against the world's: the same money, and the item
// there on both sides or on neither.
std::string WarehouseDifference(WorldStage& w, uint32_t serial) {
  std::string wrong;
  std::vector<uint8_t> record;
  const bool world = w.book().WarehouseRecord(serial, &record);
  const bool client = g_character->warehouse->FindBySerial(serial) != nullptr;
  if (world != client) wrong += std::string("item ") + std::to_string(serial) + (client ? " only in the client; " : " only in the world; ");
  if (g_character->warehouse->m_money != w.book().warehouseMoney())
    wrong += "warehouse money " + std::to_string(g_character->warehouse->m_money) + " in the client, " +
             std::to_string(w.book().warehouseMoney()) + " in the world; ";
  return wrong;
}

}  // namespace

namespace storesteps {

// A warehouse as one side holds it: its items' serials and its money.
struct Stored {
  std::set<uint32_t> serials;
  int32_t money = 0;
  bool operator==(const Stored& o) const { return serials == o.serials && money == o.money; }
};
std::string Describe(const Stored& s) {
  std::string d = "money " + std::to_string(s.money) + ", items {";
  for (uint32_t serial : s.serials) d += " " + std::to_string(serial);
  return d + " }";
}
Stored ClientWarehouse() {
  Stored s;
  ItemList* list = g_character->warehouse;
  for (Item* i = list->First(); i; i = list->Next()) s.serials.insert(i->m_serial);
  s.money = list->m_money;
  return s;
}
Stored WorldWarehouse(WorldStage& w) {
  Stored s;
  for (const auto& [serial, record] : w.book().warehouse()) s.serials.insert(serial);
  s.money = w.book().warehouseMoney();
  return s;
}

// The first free cells of the bag as the book holds it.
std::vector<int> FreeCells(WorldStage& w, size_t n) {
  std::set<int> taken;
  for (const auto& [serial, item] : w.book().items())
    if (item.place == 245) taken.insert(item.cell);
  std::vector<int> free;
  for (int cell = 0; free.size() < n; ++cell)
    if (!taken.count(cell)) free.push_back(cell);
  return free;
}

}  // namespace storesteps

std::vector<Step> RequestSteps() {
  std::vector<Step> steps;
  // Warehouse requests one after the other, then the client's warehouse
  // against the world's. A refused request changes nothing, so each step's
  // change is its accepted request's.
  using Ask = std::pair<uint8_t, std::function<uint32_t(WorldStage&)>>;
  auto warehouse = [](std::vector<Ask> asks) {
    return [asks](WorldStage& w) {
      for (const auto& [sub, value] : asks)
        if (!w.Request(76, sub, Word(value(w)))) return false;
      const std::string wrong = WarehouseDifference(w, kStoredOre);
      if (!wrong.empty()) ADD_FAILURE() << wrong;
      return true;
    };
  };
  auto moved = [](int64_t money, std::map<uint32_t, int> bag) {
    return [money, bag](const Held& before, const Held& after) { return Moved(before, after, money, bag); };
  };
  auto fixed = [](uint32_t v) { return [v](WorldStage&) { return v; }; };
  steps.push_back({"the warehouse's ore is fetched, once", warehouse({{1, fixed(kStoredOre)}, {1, fixed(kStoredOre)}}),
                   moved(0, {{kOreTemplate, 30}})});
  steps.push_back({"300 coins are deposited, not more than are carried",
                   warehouse({{4, fixed(300)},
                              {4, [](WorldStage& w) { return static_cast<uint32_t>(w.book().money()) + 1; }}}),
                   moved(-300, {})});
  steps.push_back({"the warehouse's 1100 coins are fetched, not one more",
                   warehouse({{3, fixed(1100)}, {3, fixed(1)}}), moved(1100, {})});
  // The ore goes back: it leaves the bag for the warehouse, once.
  steps.push_back({"the fetched ore is stored in the warehouse again",
                   [warehouse, fixed](WorldStage& w) {
                     if (!warehouse({{2, fixed(kStoredOre)}, {2, fixed(kStoredOre)}})(w)) return false;
                     EXPECT_NE(g_character->warehouse->FindBySerial(kStoredOre), nullptr) << "the ore is not in the warehouse";
                     return true;
                   },
                   moved(0, {{kOreTemplate, -30}})});
  // Another character's entry empties the client's warehouse: 勇者 finds
  // his again when he comes back, as it was.
  steps.push_back({"勇者 finds his warehouse again after 药师",
                   [](WorldStage& w) {
                     const storesteps::Stored left = storesteps::ClientWarehouse();
                     if (!w.BackToCharacters() || !w.Enter(8) || !w.BackToCharacters() || !w.Enter(7)) return false;
                     const storesteps::Stored client = storesteps::ClientWarehouse(), world = storesteps::WorldWarehouse(w);
                     EXPECT_TRUE(client == left) << "client: " << storesteps::Describe(client)
                                                 << "; he left with: " << storesteps::Describe(left);
                     EXPECT_TRUE(world == left) << "world: " << storesteps::Describe(world)
                                                << "; he left with: " << storesteps::Describe(left);
                     return true;
                   },
                   moved(0, {})});
  // A fresh field: the sword lies beside the entry point, within reach;
  // SPACE takes it (with the loot's money), a second SPACE finds nothing.
  steps.push_back({"the sword beside the entry is picked up with SPACE",
                   [](WorldStage& w) {
                     return w.BackToCharacters() && w.Enter(7) && w.Request(73, 38, {}) && w.Request(73, 38, {});
                   },
                   moved(gp::FightScene::kLootMoney, {{gp::CreatureScene::kGroundItemTemplate, 1}})});
  return steps;
}

// Auto-play's pick-up: a wolf of the advanced field falls and leaves two
// coats, which go into the bag's first two free cells. Last of all: the
// wolf's blow raises the maximum HP, which the potion steps do not expect.
std::vector<Step> PickupSteps() {
  std::vector<Step> steps;
  struct Cells {
    std::vector<int> free, coats;  // the bag's first free cells before, the coats' cells after
  };
  auto cells = std::make_shared<Cells>();
  steps.push_back({"auto-play picks up the wolf's coats into the first free cells",
                   [cells](WorldStage& w) {
                     constexpr uint32_t wolf = gp::AutoplayScene::kFirstAdvancedMonster;
                     constexpr uint32_t first = gp::AutoplayScene::kFirstGroundItem;
                     if (!w.Say("演示 高级挂机")) return false;
                     for (int k = 0; k < 3; ++k)
                       if (!w.Request(65, 15, Word(wolf))) return false;
                     const bool dropped = w.Until([] {
                       const Map* map = GameStage::CurrentMap();
                       return map && map->FindObject(17, first) && map->FindObject(17, first + 1);
                     });
                     if (!dropped) return false;
                     cells->free = storesteps::FreeCells(w, 2);
                     const std::map<uint32_t, gp::HeroBook::Item> held = w.book().items();
                     std::vector<uint8_t> pick{2};
                     for (uint32_t id : {first, first + 1})
                       for (uint8_t byte : Word(id)) pick.push_back(byte);
                     pick.resize(pick.size() + 4, 0);
                     if (!w.Request(64, 113, pick)) return false;
                     cells->coats.clear();
                     for (const auto& [serial, item] : w.book().items())
                       if (!held.count(serial) && item.place == 245) cells->coats.push_back(item.cell);
                     std::sort(cells->coats.begin(), cells->coats.end());
                     return true;
                   },
                   [cells](const Held& before, const Held& after) {
                     std::string wrong;
                     for (uint32_t coat : {gp::AutoplayScene::kBlueCoat, gp::AutoplayScene::kWhiteCoat})
                       if (BagCount(after, coat) - BagCount(before, coat) != 1)
                         wrong += "coat " + std::to_string(coat) + " not picked up; ";
                     return wrong + Expect(cells->coats == cells->free, "the coats are not in the bag's first free cells");
                   }});
  return steps;
}

}  // namespace herobook
