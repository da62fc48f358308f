// The book check's pet steps: another character's pets, a release, the
// pet bank both ways, and what the improvement pages cost.
#include <algorithm>

#include "client/src/windows/chat/ChatSystem.h"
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
// The first pet the hero carries; 0 when none.
uint32_t FirstPet(WorldStage& w) {
  const std::set<uint32_t> pets = w.book().pets();
  return pets.empty() ? 0 : *pets.begin();
}
// The improvement scene's pets of the tamer: the foxes 灵狐甲 (1), 灵狐乙
// (2) and 灵狐丙 (7), the phoenix 火凤 (3) and the dead phoenix 亡凤 (4).
uint32_t TamerPet(uint32_t n) { return ((10 & 0x0FFFFFFF) | 0x20000000) + n; }
// The money and the bag's counts by template move by exactly these
// amounts (nothing else in the bag moves); empty when they do.
// A request the world must refuse with that text, as the client shows it.
bool Refused(WorldStage& w, uint8_t main, uint8_t sub, const std::vector<uint8_t>& body, const std::string& text) {
  ChatSystem::ClearSystemLines();
  if (!w.Request(main, sub, body)) return false;
  const std::vector<SystemLine>& said = ChatSystem::SystemLines();
  return std::any_of(said.begin(), said.end(), [&](const SystemLine& l) { return l.text == text; });
}
std::vector<uint8_t> Strengthening(uint32_t pet, uint8_t attribute) {
  std::vector<uint8_t> b = U32Body(pet);
  for (uint32_t serial : {9611u, 9612u, 0u, 0u}) {
    const std::vector<uint8_t> m = U32Body(serial);
    b.insert(b.end(), m.begin(), m.end());
  }
  b.push_back(attribute);
  return b;
}
// {pet, 0} of an advancement, {pet, item} of a third evolution.
std::vector<uint8_t> Two(uint32_t first, uint32_t second) {
  std::vector<uint8_t> b(8);
  PutU32(b.data(), first), PutU32(b.data() + 4, second);
  return b;
}
// A fusion's {main, second, item}.
std::vector<uint8_t> Three(uint32_t first, uint32_t second, uint32_t third) {
  std::vector<uint8_t> b = Two(first, second);
  b.resize(12);
  PutU32(b.data() + 8, third);
  return b;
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
  // Strengthening takes one of each material put in and its price: 30000
  // for the first level.
  steps.push_back({"a pet is strengthened with two materials",
                   [](WorldStage& w) { return w.Request(78, 53, Strengthening(TamerPet(3), 0)); },
                   [](const Held& before, const Held& after) {
                     return Moved(before, after, -30000, {{35111, -1}, {35112, -1}});
                   }});
  // The other pages' prices and materials: a fusion of the first generation
  // (mode 2) 20000 and the second pet; the phoenix's second advancement
  // 500000 and a jade; the dead phoenix's rebirth two medicines.
  steps.push_back({"a fusion takes its charge and the second pet",
                   [](WorldStage& w) { return w.Request(135, 3, Three(TamerPet(1), TamerPet(7), 0)); },
                   [](const Held& before, const Held& after) {
                     return Moved(before, after, -20000, {}) +
                            Expect(after.pets.size() + 1 == before.pets.size() && !after.pets.count(TamerPet(7)),
                                   "the second pet stayed");
                   }});
  steps.push_back({"an advancement takes a jade and its price",
                   [](WorldStage& w) { return w.Request(78, 54, Two(TamerPet(3), 0)); },
                   [](const Held& before, const Held& after) { return Moved(before, after, -500000, {{34901, -1}}); }});
  // Without medicines the rebirth is refused; the scene given again fills
  // up what the hero still carries.
  steps.push_back({"the rebirth medicines are dropped", [](WorldStage& w) { return w.Request(73, 10, U32Body(9603)); },
                   [](const Held& before, const Held& after) { return Moved(before, after, 0, {{35026, -3}}); }});
  steps.push_back({"a rebirth without medicines is refused",
                   [](WorldStage& w) { return Refused(w, 78, 60, U32Body(TamerPet(4)), "所需重生药品不够"); },
                   [](const Held& before, const Held& after) { return Moved(before, after, 0, {}); }});
  steps.push_back({"the improvement scene gives again", [](WorldStage& w) { return w.Say("演示 宠物强化"); },
                   [](const Held&, const Held& after) {
                     return Expect(after.money == 5000000 && BagCount(after, 35026) == 3 && BagCount(after, 35111) == 5,
                                   "not 5000000, three medicines and five materials");
                   }});
  steps.push_back({"a rebirth takes two medicines", [](WorldStage& w) { return w.Request(78, 60, U32Body(TamerPet(4))); },
                   [](const Held& before, const Held& after) { return Moved(before, after, 0, {{35026, -2}}); }});
  // The phoenix's third evolution: 500000 and the stone its rule names.
  steps.push_back({"a third evolution takes its charge and its stone",
                   [](WorldStage& w) { return w.Request(150, 6, Two(TamerPet(3), 9607)); },
                   [](const Held& before, const Held& after) { return Moved(before, after, -500000, {{35201, -1}}); }});
  // Short of money (the market's 20000), each page refuses and takes nothing.
  steps.push_back({"the market's money leaves the tamer short", [](WorldStage& w) { return w.Say("演示 寄售"); },
                   [](const Held&, const Held& after) { return Expect(after.money == 20000, "not 20000"); }});
  steps.push_back({"a strengthening the tamer cannot pay is refused",
                   [](WorldStage& w) { return Refused(w, 78, 53, Strengthening(TamerPet(3), 0), "你的钱不够"); },
                   [](const Held& before, const Held& after) { return Moved(before, after, 0, {}); }});
  steps.push_back({"an advancement the tamer cannot pay is refused",
                   [](WorldStage& w) { return Refused(w, 78, 54, Two(TamerPet(3), 0), "你的钱不够"); },
                   [](const Held& before, const Held& after) { return Moved(before, after, 0, {}); }});
  steps.push_back({"an evolution fusion the tamer cannot pay is refused",
                   [](WorldStage& w) { return Refused(w, 135, 2, Three(TamerPet(1), TamerPet(2), 0), "金钱不足"); },
                   [](const Held& before, const Held& after) {
                     return Moved(before, after, 0, {}) + Expect(after.pets == before.pets, "the pets changed");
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
