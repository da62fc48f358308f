// The book check's steps for requests that no demonstration plays: what the
// hero moves between the bag and the warehouse (first, while the warehouse
// still holds what the first entry put in it) and what he picks up from the
// ground.
#include <set>

#include "client/src/player/Character.h"
#include "client/src/player/ItemList.h"
#include "tests/windows/HeroBookRun.h"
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
  const bool world = w.peer().warehouse().Record(serial, &record);
  const bool client = g_character->warehouse->FindBySerial(serial) != nullptr;
  if (world != client) wrong += std::string("item ") + std::to_string(serial) + (client ? " only in the client; " : " only in the world; ");
  if (g_character->warehouse->m_money != w.peer().warehouse().money())
    wrong += "warehouse money " + std::to_string(g_character->warehouse->m_money) + " in the client, " +
             std::to_string(w.peer().warehouse().money()) + " in the world; ";
  return wrong;
}


// The money and the bag counts by template move by exactly these amounts.

}  // namespace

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
  // A fresh field: the sword lies beside the entry point, within reach;
  // SPACE takes it (with the loot's money), a second SPACE finds nothing.
  steps.push_back({"the sword beside the entry is picked up with SPACE",
                   [](WorldStage& w) {
                     return w.BackToCharacters() && w.Enter(7) && w.Request(73, 38, {}) && w.Request(73, 38, {});
                   },
                   moved(gp::FightScene::kLootMoney, {{gp::CreatureScene::kGroundItemTemplate, 1}})});
  return steps;
}

}  // namespace herobook
