// The book check's steps for requests that no demonstration plays: what the
// hero picks up from the ground.
#include <set>

#include "tests/windows/HeroBookRun.h"
#include "tools/gamepeer/CreatureMessages.h"
#include "tools/gamepeer/FightMessages.h"

namespace herobook {

namespace {

namespace gp = gamepeer;

int CountIn(const Held& h, uint32_t templateId) {
  auto it = h.bag.find(templateId);
  return it == h.bag.end() ? 0 : it->second;
}

// The money and the bag counts by template move by exactly these amounts.
std::string Moved(const Held& before, const Held& after, int64_t money, const std::map<uint32_t, int>& bag) {
  std::string wrong;
  if (after.money - before.money != money)
    wrong += "money moved by " + std::to_string(after.money - before.money) + ", not " + std::to_string(money) + "; ";
  std::set<uint32_t> templates;
  for (const auto& [t, n] : before.bag) templates.insert(t);
  for (const auto& [t, n] : after.bag) templates.insert(t);
  for (uint32_t t : templates) {
    const int want = bag.count(t) ? bag.at(t) : 0;
    if (CountIn(after, t) - CountIn(before, t) != want)
      wrong += "template " + std::to_string(t) + " moved by " + std::to_string(CountIn(after, t) - CountIn(before, t)) +
               ", not " + std::to_string(want) + "; ";
  }
  return wrong;
}

}  // namespace

std::vector<Step> RequestSteps() {
  std::vector<Step> steps;
  auto moved = [](int64_t money, std::map<uint32_t, int> bag) {
    return [money, bag](const Held& before, const Held& after) { return Moved(before, after, money, bag); };
  };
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
