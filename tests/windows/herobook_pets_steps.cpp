// The book check's pet steps: another character's pets, a release, the
// pet bank both ways.
#include "tests/windows/HeroBookRun.h"
#include "tools/gamepeer/PetMessages.h"

namespace herobook {

namespace gp = gamepeer;

namespace {
std::vector<uint8_t> U32Body(uint32_t v) {
  std::vector<uint8_t> b(4);
  PutU32(b.data(), v);
  return b;
}
std::string Expect(bool ok, const std::string& what) { return ok ? std::string() : what; }
// The first pet the hero carries; 0 when none.
uint32_t FirstPet(WorldStage& w) {
  const std::set<uint32_t> pets = w.book().pets();
  return pets.empty() ? 0 : *pets.begin();
}
int BagOf(const Held& h, uint32_t templateId) {
  auto it = h.bag.find(templateId);
  return it == h.bag.end() ? 0 : it->second;
}
// The money and the bag's counts by template move by exactly these
// amounts (nothing else in the bag moves); empty when they do.
std::string Moved(const Held& before, const Held& after, int64_t money, std::map<uint32_t, int> bag) {
  std::string wrong;
  if (after.money - before.money != money)
    wrong += "money moved by " + std::to_string(after.money - before.money) + ", not " + std::to_string(money) + "; ";
  std::set<uint32_t> templates;
  for (const auto& [t, n] : before.bag) templates.insert(t);
  for (const auto& [t, n] : after.bag) templates.insert(t);
  for (uint32_t t : templates)
    if (BagOf(after, t) - BagOf(before, t) != (bag.count(t) ? bag.at(t) : 0))
      wrong += "template " + std::to_string(t) + " moved by " + std::to_string(BagOf(after, t) - BagOf(before, t)) + "; ";
  return wrong;
}
}  // namespace

std::vector<Step> PetSteps() {
  std::vector<Step> steps;
  // The tamer's pets are his: 勇者 enters without them.
  steps.push_back({"the tamer's pets stay with the tamer",
                   [](WorldStage& w) {
                     return w.BackToCharacters() && w.Enter(10) && w.Say("演示 宠物强化") && !w.book().pets().empty() &&
                            w.BackToCharacters() && w.Enter(7);
                   },
                   [](const Held&, const Held& after) { return Expect(after.pets.empty(), "勇者 carries pets"); }});
  steps.push_back({"the tamer enters again and asks for his pets",
                   [](WorldStage& w) { return w.BackToCharacters() && w.Enter(10) && w.Say("演示 宠物仓库"); },
                   [](const Held&, const Held& after) { return Expect(after.pets.size() == 5, "not five pets"); }});
  // A pet into the bank and back (78/45 both ways): the carried list follows.
  steps.push_back({"a pet goes into the bank",
                   [](WorldStage& w) {
                     const uint32_t id = FirstPet(w);
                     std::vector<uint8_t> b = U32Body(id);
                     b.insert(b.end(), {0, 1, 0, 0, 0, 0});
                     return id && w.Request(78, 45, b) && !w.book().pets().count(id) && w.book().banked().count(id);
                   },
                   [](const Held& before, const Held& after) {
                     return Expect(after.pets.size() + 1 == before.pets.size(), "the carried pets did not lose one");
                   }});
  steps.push_back({"a pet comes out of the bank",
                   [](WorldStage& w) {
                     const std::set<uint32_t> bank = w.book().banked();
                     if (bank.empty()) return false;
                     std::vector<uint8_t> b = U32Body(*bank.begin());
                     b.insert(b.end(), {1, 0, 0, 0, 0, 0});
                     return w.Request(78, 45, b);
                   },
                   [](const Held& before, const Held& after) {
                     return Expect(after.pets.size() == before.pets.size() + 1, "no pet came out");
                   }});
  // "演示 宠物" gives the hero the pet window's three pets; one is released.
  steps.push_back({"the pet demonstration's pets", [](WorldStage& w) { return w.Say("演示 宠物"); },
                   [](const Held& before, const Held& after) {
                     return Expect(after.pets.size() > before.pets.size(), "no pets given");
                   }});
  // The collar goes on a pet, a star stone into its slot: each leaves the bag.
  steps.push_back({"a collar is put on a pet",
                   [](WorldStage& w) {
                     std::vector<uint8_t> b = U32Body(gp::PetScene::SamplePets(10)[2].id);
                     const std::vector<uint8_t> item = U32Body(gp::kWorldPetCollarSerial);
                     b.insert(b.end(), item.begin(), item.end());
                     return w.Request(78, 73, b);
                   },
                   [](const Held& before, const Held& after) {
                     return Expect(after.bag.count(55301) == 0 && before.bag.count(55301), "the collar stayed in the bag");
                   }});
  steps.push_back({"a star stone raises a slot",
                   [](WorldStage& w) {
                     std::vector<uint8_t> b = U32Body(gp::PetScene::SamplePets(10)[2].id);
                     b.push_back(0);
                     const std::vector<uint8_t> item = U32Body(gp::kWorldStarStoneSerial);
                     b.insert(b.end(), item.begin(), item.end());
                     return w.Request(78, 74, b);
                   },
                   [](const Held& before, const Held& after) {
                     return Expect(after.bag.at(55205) + 1 == before.bag.at(55205), "no star stone was taken");
                   }});
  // Strengthening takes one of each material put in.
  steps.push_back({"a pet is strengthened with two materials",
                   [](WorldStage& w) {
                     const uint32_t pet = (10 & 0x0FFFFFFF) | 0x20000000 | 3;  // the phoenix of the improvement scene
                     std::vector<uint8_t> b = U32Body(pet);
                     for (uint32_t serial : {9611u, 9612u, 0u, 0u}) {
                       const std::vector<uint8_t> m = U32Body(serial);
                       b.insert(b.end(), m.begin(), m.end());
                     }
                     b.push_back(0);
                     return w.Request(78, 53, b);
                   },
                   [](const Held& before, const Held& after) {
                     return Expect(after.bag.at(35111) + 1 == before.bag.at(35111) &&
                                       after.bag.at(35112) + 1 == before.bag.at(35112) &&
                                       after.bag.at(35113) == before.bag.at(35113),
                                   "the materials were not taken one each");
                   }});
  // The improvement scene given again fills up what the hero still carries.
  steps.push_back({"the rebirth medicines are dropped", [](WorldStage& w) { return w.Request(73, 10, U32Body(9603)); },
                   [](const Held& before, const Held& after) { return Moved(before, after, 0, {{35026, -3}}); }});
  steps.push_back({"the improvement scene gives again", [](WorldStage& w) { return w.Say("演示 宠物强化"); },
                   [](const Held&, const Held& after) {
                     return Expect(after.money == 5000000 && BagOf(after, 35026) == 3 && BagOf(after, 35111) == 5,
                                   "not 5000000, three medicines and five materials");
                   }});
  steps.push_back({"a pet is released",
                   [](WorldStage& w) {
                     const uint32_t id = *w.book().pets().rbegin();
                     return w.Request(78, 25, U32Body(id)) && !w.book().pets().count(id);
                   },
                   [](const Held& before, const Held& after) {
                     return Expect(after.pets.size() + 1 == before.pets.size(), "no pet left");
                   }});
  // Back to 勇者 for the steps that follow.
  steps.push_back({"勇者 enters again", [](WorldStage& w) { return w.BackToCharacters() && w.Enter(7); },
                   [](const Held&, const Held& after) { return Expect(after.pets.empty(), "勇者 carries pets"); }});
  // The team's own row carries the hero's own bars.
  steps.push_back({"the team demonstration", [](WorldStage& w) { return w.Say("演示 组队"); },
                   [](const Held& before, const Held& after) {
                     return Expect(after.hp == before.hp && after.mp == before.mp, "the team changed the hero's bars");
                   }});
  return steps;
}

}  // namespace herobook
