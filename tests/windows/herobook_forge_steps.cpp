// The book check's forging steps: every service of the two forging
// demonstrations takes its materials, charms and money and gives what it
// makes; then the bag's own requests (split, merge, tidy, drop, decompose).
#include <initializer_list>

#include "tests/windows/HeroBookRun.h"
#include "tools/gamepeer/ForgeMessages.h"
#include "tools/gamepeer/ForgeTwoMessages.h"

namespace herobook {

namespace {
namespace gp = gamepeer;

std::vector<uint8_t> Words(std::initializer_list<uint32_t> values) {
  std::vector<uint8_t> b(4 * values.size());
  size_t at = 0;
  for (uint32_t v : values) PutU32(b.data() + at, v), at += 4;
  return b;
}
// A step that sends one request and expects those changes.
Step Service(const std::string& name, uint8_t main, uint8_t sub, const std::vector<uint8_t>& body,
             std::initializer_list<std::pair<uint32_t, int>> bag, int64_t money = 0) {
  const std::vector<std::pair<uint32_t, int>> changes(bag);
  return {name, [=](WorldStage& w) { return w.Request(main, sub, body); },
          [=](const Held& before, const Held& after) {
            std::map<uint32_t, int> want = before.bag;
            for (const auto& [t, d] : changes) want[t] += d;
            std::string wrong;
            for (const auto& [t, n] : want)
              if (BagCount(after, t) != n) wrong += " " + std::to_string(t) + " " + std::to_string(BagCount(after, t)) + " not " + std::to_string(n) + ";";
            for (const auto& [t, n] : after.bag)
              if (!want.count(t)) wrong += " " + std::to_string(t) + " appeared;";
            if (after.money != before.money + money)
              wrong += " money " + std::to_string(after.money) + " not " + std::to_string(before.money + money) + ";";
            return wrong;
          }};
}
// The words, then the bytes.
std::vector<uint8_t> Body(std::initializer_list<uint32_t> words, std::initializer_list<uint8_t> bytes) {
  std::vector<uint8_t> b = Words(words);
  b.insert(b.end(), bytes);
  return b;
}
// The upgrade request: the equipment, the count and the materials' serials, four zero bytes.
std::vector<uint8_t> UpgradeBody(uint32_t equipment, std::initializer_list<uint32_t> materials) {
  std::vector<uint8_t> b = Body({equipment}, {static_cast<uint8_t>(materials.size())});
  const std::vector<uint8_t> m = Words(materials);
  b.insert(b.end(), m.begin(), m.end());
  b.insert(b.end(), 4, 0);
  return b;
}
// The bag's stacks of a template, by serial.
std::map<uint32_t, int> Stacks(WorldStage& w, uint32_t templateId) {
  std::map<uint32_t, int> out;
  for (const auto& [serial, item] : w.book().items())
    if (item.templateId == templateId && item.place == 245) out[serial] = item.count;
  return out;
}
}  // namespace

std::vector<Step> ForgeSteps() {
  constexpr uint32_t kBlade = gp::kWorldForgeBladeSerial, kNone = 0xFFFFFFFFu;
  std::vector<Step> steps;
  // "演示 锻造": the blade, ropes, quality stones, star and sun gems, the
  // gem windows' materials and the money of the forge.
  steps.push_back({"the forging demonstration's equipment", [](WorldStage& w) { return w.Say("演示 锻造"); },
                   [](const Held&, const Held& after) {
                     return BagCount(after, 1161) == 1 && BagCount(after, 35048) == 20 && BagCount(after, 43160) == 30 &&
                                    after.money == 1000000
                                ? ""
                                : "the forging equipment did not come";
                   }});
  // The soul binding for a day takes two ropes.
  steps.push_back(Service("a soul binding for a day", gp::kBindMain, 1, Body({kBlade}, {1}), {{35048, -2}}));
  // The unbinding takes a pair of scissors: the demonstration gives none,
  // so it is refused and nothing changes.
  steps.push_back(Service("an unbinding without scissors", gp::kFreeBindMain, 1, Words({kBlade}), {}));
  // A star: three star gems (one stack in all three slots) and the lucky
  // stone, and the blade's cost (colour 2, grade 2: 800).
  {
    const std::vector<uint8_t> star = UpgradeBody(kBlade, {gp::kWorldStarGemSerial, gp::kWorldStarGemSerial,
                                                           gp::kWorldStarGemSerial, gp::kWorldLuckyStoneSerial});
    steps.push_back(Service("a star", 107, 1, star, {{43160, -3}, {43200, -1}}, -800));
    // The lucky stone is gone: the same request is refused whole.
    steps.push_back(Service("a star with a lucky stone no longer carried", 107, 1, star, {}));
  }
  steps.push_back(Service("a sun", 151, 1,
                          UpgradeBody(kBlade, {gp::kWorldSunGemSerial, gp::kWorldSunGemSerial, gp::kWorldSunGemSerial}),
                          {{43176, -3}}));
  // The gem windows on the blade: a socket (the punch gem), a red gem in
  // it, the stronger red gem in its place (the gem and a token), and its
  // removal with the pliers, which keep the gem.
  steps.push_back(
      Service("a socket punched", 73, 74, Words({kBlade, gp::kWorldPunchGemSerial, kNone}), {{43100, -1}}));
  steps.push_back(Service("a gem inlaid", 73, 73, Words({kBlade, gp::kWorldRedGemSerial, kNone}), {{42904, -1}}));
  steps.push_back(Service("a gem replaced", 73, 107, Words({kBlade, gp::kWorldRedTwoSerial, 0}),
                          {{47400, -1}, {43010, -1}}));
  steps.push_back(Service("a gem removed with the pliers", 73, 82, Words({kBlade, gp::kWorldPliersSerial, 0}),
                          {{43006, -1}, {47400, 1}}));
  // The quality upgrade: a quality stone and the cost (grade 2 x 50 x 4),
  // the blade becomes its better kind.
  steps.push_back(
      Service("a quality upgrade", 128, 1, Words({kBlade}), {{43170, -1}, {1161, -1}, {1162, 1}}, -400));

  // "演示 魔化": the second set's items and its money.
  steps.push_back({"the second forging demonstration's items", [](WorldStage& w) { return w.Say("演示 魔化"); },
                   [](const Held&, const Held& after) {
                     return BagCount(after, 43161) == 60 && BagCount(after, 9860) == 10 && after.money == 5000000
                                ? ""
                                : "the second set's items did not come";
                   }});
  // Demonizing to 5 takes five demon stones and 1625 (colour 3, grade 2);
  // to 6 with the protection stone and the advanced stones, six of those.
  steps.push_back(
      Service("demonize to 5", 127, 1, Body({gp::kWorldDemonSwordSerial, 0}, {0}), {{43161, -5}}, -1625));
  steps.push_back(Service("demonize to 6 with a protection stone", 127, 1,
                          Body({gp::kWorldDemonSwordSerial, 9708}, {1}), {{43162, -6}, {43163, -1}}, -1625));
  steps.push_back(Service("three stones for time", 124, 1, {3}, {{37028, -3}}));
  // One growth tool of the stack of five per pass.
  steps.push_back(Service("a growth pass", 155, 0, Words({gp::kWorldGrowSwordSerial, 9709}), {{9840, -1}}));
  // Each identification uses up its charm.
  steps.push_back(Service("an identification", 73, 72, Words({gp::kWorldIdentifySwordSerial, 9710}), {{9860, -1}}));
  steps.push_back(Service("a second identification with the re-identify charm", 73, 72,
                          Words({gp::kWorldIdentifySwordSerial, gp::kWorldSecondIdentifyCharmSerial}),
                          {{37235, -1}}));
  steps.push_back({"the engraving demonstration", [](WorldStage& w) { return w.Say("演示 刻铭"); },
                   [](const Held& before, const Held& after) {
                     return before.bag == after.bag ? "" : "the bag changed";
                   }});
  steps.push_back(Service("an engraving", 73, 99, Words({gp::kWorldIdentifySwordSerial, 9721}), {{35248, -1}}));
  // The treasure's refining: the refining essence and the crystal.
  steps.push_back(
      Service("a treasure refined", 73, 90, Words({gp::kWorldTreasureSerial, 9712, 9713}), {{43166, -1}, {43164, -1}}));
  // The treasure services, one material each.
  for (const auto& [sub, material] : std::initializer_list<std::pair<uint8_t, uint32_t>>{
           {89, 43165}, {91, 43167}, {92, 43168}, {93, 43169}})
    steps.push_back(Service("the treasure service 73/" + std::to_string(sub), 73, sub,
                            Words({gp::kWorldTreasureSerial}), {{material, -1}}));
  // The first recast takes one molten crystal; the transfer between two
  // swords of level 60 at nine stars takes nine qiankun stones and no money.
  steps.push_back(Service("a recast", 114, 1, Words({gp::kWorldRecastSwordSerial}), {{35050, -1}}));
  steps.push_back(Service("an attribute transfer", 115, 1,
                          Words({gp::kWorldRecastSwordSerial, gp::kWorldDemonSwordSerial}), {{35051, -9}}));
  // Three books and the moonlight box make a new book.
  steps.push_back(Service("the books transformed", 122, 1, Words({9715, 9716, 9717}),
                          {{50001, -1}, {50622, -1}, {35077, -1}}));
  steps.push_back(Service("an equipment exchanged", 121, 1, Words({9720}), {{9802, -1}, {9813, 1}}));
  steps.push_back(Service("the ring upgraded", 65, 114, {}, {{55217, -1}, {55216, 1}}));

  // The bag: five of the star gems split off into a stack of their own,
  // merged back, split again and merged whole as the tidy does; a stack
  // dropped, an equipment decomposed.
  steps.push_back({"a stack split",
                   [](WorldStage& w) {
                     return w.Request(73, 35, Body({gp::kWorldStarGemSerial}, {5})) && Stacks(w, 43160).size() == 2 &&
                            Stacks(w, 43160)[gp::kWorldStarGemSerial] == 22;
                   },
                   [](const Held& before, const Held& after) {
                     return before.bag == after.bag ? "" : "the bag's counts changed";
                   }});
  steps.push_back({"the stack merged back",
                   [](WorldStage& w) {
                     const std::map<uint32_t, int> stacks = Stacks(w, 43160);
                     return stacks.size() == 2 &&
                            w.Request(73, 36, Words({stacks.rbegin()->first, gp::kWorldStarGemSerial})) &&
                            Stacks(w, 43160).size() == 1;
                   },
                   [](const Held& before, const Held& after) {
                     return before.bag == after.bag ? "" : "the bag's counts changed";
                   }});
  steps.push_back({"the tidy merges a stack whole",
                   [](WorldStage& w) {
                     if (!w.Request(73, 35, Body({gp::kWorldStarGemSerial}, {7})) || Stacks(w, 43160).size() != 2)
                       return false;
                     const uint32_t part = Stacks(w, 43160).rbegin()->first;
                     return w.Request(73, 43, Body({part, gp::kWorldStarGemSerial}, {27, 0})) &&
                            Stacks(w, 43160).size() == 1;
                   },
                   [](const Held& before, const Held& after) {
                     return before.bag == after.bag ? "" : "the bag's counts changed";
                   }});
  steps.push_back(Service("a stack dropped", 73, 10, Words({gp::kWorldRopeSerial}), {{35048, -18}}));
  steps.push_back(Service("an equipment decomposed", 73, 39, Words({kBlade}), {{1162, -1}}));
  return steps;
}

}  // namespace herobook
