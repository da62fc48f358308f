// The book check's steps of the sheet itself: the player moves bag items
// to other cells (the client moves them at once and only reports it), 演示
// 战斗 teaches a skill, auto-play raises the maximum HP, a battle hands out
// its battle bag; then 勇者 leaves for the tamer (his pets, his capacity)
// and comes back to find all of it as he left it.
#include <memory>

#include "client/src/net/TCPClient.h"
#include "client/src/player/ClientItemBase.h"
#include "client/src/player/ItemList.h"
#include "tests/windows/HeroBookRun.h"
#include "tools/gamepeer/AutoplayMessages.h"
#include "tools/gamepeer/FightMessages.h"

namespace herobook {

namespace {
namespace gp = gamepeer;
constexpr uint8_t kBag = 245;
constexpr uint32_t kWarFlagSerial = 47711;  // 破军旗, the battle bag's

// The client's bag cells: the first occupied ones, the first free one.
std::vector<int> Occupied(int n) {
  std::vector<int> cells;
  ItemSlots* s = g_character->bag->m_slots;
  for (int c = 0; c < s->m_capacity && static_cast<int>(cells.size()) < n; ++c)
    if (s->GetAtSlot(c)) cells.push_back(c);
  return cells;
}
int FreeCell() {
  ItemSlots* s = g_character->bag->m_slots;
  for (int c = 0; c < s->m_capacity; ++c)
    if (!s->GetAtSlot(c)) return c;
  return -1;
}

// A bag item dragged to another cell, as the bag window does it: the
// client moves it at once and tells the world, which answers nothing.
bool MoveInBag(WorldStage& w, int from, int to) {
  gp::GamePeer& line = w.linePeer();
  const size_t before = line.Received().size();
  g_character->MoveItem(kBag, from, kBag, to);
  if (!g_tcpClient->flush()) return false;
  return w.Until([&] {
    const size_t got = line.Received().size();
    return got > before && w.lineWorld().handled() >= got;
  });
}

// What 勇者 held, in the client and in the book, when he left.
struct Left {
  Held client, book;
};
}  // namespace

std::vector<Step> SheetSteps() {
  std::vector<Step> steps;
  auto moved = std::make_shared<std::pair<uint32_t, int>>();  // serial, cell
  steps.push_back({"a bag item dragged to a free cell",
                   [moved](WorldStage& w) {
                     const std::vector<int> cells = Occupied(1);
                     const int to = FreeCell();
                     if (cells.empty() || to < 0) return false;
                     *moved = {g_character->bag->m_slots->GetAtSlot(cells[0])->m_serial, to};
                     return MoveInBag(w, cells[0], to);
                   },
                   [moved](const Held&, const Held& after) {
                     auto it = after.cells.find(moved->first);
                     return Expect(it != after.cells.end() && it->second == moved->second, "the item is not in its new cell");
                   }});
  auto swapped = std::make_shared<std::vector<uint32_t>>();
  steps.push_back({"two bag items exchange their cells",
                   [swapped](WorldStage& w) {
                     const std::vector<int> cells = Occupied(2);
                     if (cells.size() < 2) return false;
                     *swapped = {g_character->bag->m_slots->GetAtSlot(cells[0])->m_serial,
                                 g_character->bag->m_slots->GetAtSlot(cells[1])->m_serial};
                     return MoveInBag(w, cells[0], cells[1]);
                   },
                   [swapped](const Held& before, const Held& after) {
                     const uint32_t a = (*swapped)[0], b = (*swapped)[1];
                     return Expect(after.cells.count(a) && after.cells.count(b) && before.cells.count(a) &&
                                       before.cells.count(b) && after.cells.at(a) == before.cells.at(b) &&
                                       after.cells.at(b) == before.cells.at(a),
                                   "the two items did not exchange their cells");
                   }});
  steps.push_back({"演示 战斗 teaches 治疗术", [](WorldStage& w) { return w.Say("演示 战斗"); },
                   [](const Held& before, const Held& after) {
                     return Expect(!before.skills.count(gp::FightScene::kLearnedInDemo) &&
                                       after.skills.count(gp::FightScene::kLearnedInDemo),
                                   "治疗术 not learned");
                   }});
  // Auto-play's scarecrow strikes back: the bars come with a maximum of
  // 1000; the hero's own details then carry that maximum too.
  steps.push_back({"auto-play raises the maximum HP",
                   [](WorldStage& w) {
                     std::vector<uint8_t> hit(4), details(4);
                     PutU32(hit.data(), gp::AutoplayScene::kFirstMonster);
                     PutU32(details.data(), w.book().heroId());
                     return w.Say("演示 挂机") && w.Request(65, 15, hit) &&
                            w.Until([&] { return w.book().vitals().maxHp == gp::AutoplayScene::kHeroMaxHp; }) &&
                            w.Request(65, 2, details);
                   },
                   [](const Held&, const Held& after) {
                     return Expect(after.maxHp == gp::AutoplayScene::kHeroMaxHp && after.hp <= after.maxHp,
                                   "HP " + std::to_string(after.hp) + "/" + std::to_string(after.maxHp));
                   }});
  // The battle bag takes the bag's place with a war flag in it: the flag
  // is not the bag's.
  steps.push_back({"a battle hands out the battle bag",
                   [](WorldStage& w) {
                     std::vector<uint8_t> signUp(9, 0);
                     PutU32(signUp.data(), w.book().heroId());
                     PutU16(signUp.data() + 4, 1);
                     PutU16(signUp.data() + 6, 2);
                     signUp[8] = 7;
                     return w.Say("演示 战场") && w.Request(108, 6, signUp) && g_character->activeSet == 1 &&
                            g_character->activeList->FindBySerial(kWarFlagSerial) != nullptr;
                   },
                   [](const Held& before, const Held& after) {
                     return Expect(after.bag == before.bag, "the battle bag's flag went into the bag");
                   }});
  // 勇者 leaves (in the battle) for the tamer, whose pets come with a
  // capacity of eight.
  auto left = std::make_shared<Left>();
  steps.push_back({"勇者 leaves for the tamer and his pets",
                   [left](WorldStage& w) {
                     left->client = w.ClientHeld(), left->book = w.BookHeld();
                     return w.BackToCharacters() && w.Enter(10) && w.Say("演示 宠物强化");
                   },
                   [](const Held&, const Held& after) {
                     return Expect(after.petCapacity == 8 && !after.pets.empty(), "the tamer's capacity is not 8");
                   }});
  // He finds what he left with: the cells, the skill, HP with its
  // maximum, the bag without the battle's flag (the battle he left is
  // over), his own pet capacity.
  steps.push_back({"勇者 comes back",
                   [left](WorldStage& w) {
                     if (!w.BackToCharacters() || !w.Enter(7)) return false;
                     const std::string wrong = Difference(w.ClientHeld(), left->client);
                     EXPECT_EQ(wrong, "") << "the client shows 勇者 otherwise than he left";
                     return g_character->activeSet == 0;
                   },
                   [left](const Held&, const Held& after) {
                     return Expect(DescribeAll(after) == DescribeAll(left->book),
                                   "the book holds 勇者 otherwise than he left: " + DescribeAll(left->book));
                   }});
  return steps;
}

}  // namespace herobook
