// The book check's service steps: the pet binding windows (the ropes and
// scissors they use), a pet on the hero's own stall and withdrawn, and the
// auction house's own listings, their withdrawal and hawking (the card it
// uses).
#include <algorithm>

#include "client/src/map/mapPlayer.h"
#include "client/src/windows/chat/ChatSystem.h"
#include "client/src/windows/hud/MsgBox.h"
#include "client/src/windows/npc/PaimaihangMenu.h"
#include "client/src/windows/npc/StallageMenu.h"
#include "client/src/windows/pets/SlaveCommon.h"
#include "client/src/windows/pets/SlaveRecord.h"
#include "tests/windows/HeroBookRun.h"

namespace herobook {

namespace servicesteps {

// The auction house's hawking card.
constexpr uint32_t kHawkingCard = 38153;

// Little-endian u32 fields back to back.
std::vector<uint8_t> Words(std::initializer_list<uint32_t> values) {
  std::vector<uint8_t> b;
  for (uint32_t v : values) {
    b.resize(b.size() + 4);
    PutU32(b.data() + b.size() - 4, v);
  }
  return b;
}
// The tamer's improvement pets: the foxes 灵狐甲 (1) and 灵狐乙 (2), the
// phoenix 火凤 (3).
uint32_t TamerPet(uint32_t n) { return ((10 & 0x0FFFFFFF) | 0x20000000) + n; }
// The bind kind of the client's record of that pet; -1 when it holds none.
int ClientBindKind(uint32_t id) {
  for (int i = 0; i < SlaveCount(); ++i)
    if (const SlaveRecord* s = SlaveAt(i); s && s->Id() == id) return static_cast<int>(s->BindKind());
  return -1;
}
// A request the world must refuse with that text (a kind-5 system line).
bool RefusedWith(WorldStage& w, uint8_t main, uint8_t sub, const std::vector<uint8_t>& body, const std::string& text) {
  ChatSystem::ClearSystemLines();
  if (!w.Request(main, sub, body)) return false;
  const std::vector<SystemLine>& said = ChatSystem::SystemLines();
  return std::any_of(said.begin(), said.end(), [&](const SystemLine& l) { return l.text == text && l.kind == 5; });
}
// Nothing of the hero's moved.
std::string Unchanged(const Held& before, const Held& after) {
  return Moved(before, after, 0, {}) + Expect(before.pets == after.pets, "the carried pets changed");
}
// The hero's own listing in the auction house's "my listings" that found no
// buyer (status 0); 0 when the client holds none.
uint32_t UnsoldListing() {
  PaimaihangMenu* house = PaimaihangMenu::Current();
  if (!house) return 0;
  for (const auto& r : house->mine)
    if (r->Seller() == "勇者" && r->Status() == 0) return r->Id();
  return 0;
}
constexpr char kHawking[] = "甩了，甩了。[草药]大甩卖了，要的快去拍卖行看看了。";
std::vector<uint8_t> HawkingBody() {
  std::vector<uint8_t> b(kHawking, kHawking + sizeof kHawking - 1);
  b.push_back(0);
  return b;
}

}  // namespace servicesteps

std::vector<Step> ServiceSteps() {
  namespace ss = servicesteps;
  std::vector<Step> steps;
  // The binding windows: the tamer carries six ropes (35048), four golden
  // ropes (35245) and two pairs of scissors (35049).
  steps.push_back({"the tamer takes his binding materials",
                   [](WorldStage& w) {
                     return w.BackToCharacters() && w.Enter(10) && w.Say("演示 宠物强化") && w.Say("演示 宠物绑定");
                   },
                   [](const Held&, const Held& after) {
                     return Expect(BagCount(after, 35048) == 6 && BagCount(after, 35245) == 4 && BagCount(after, 35049) == 2,
                                   "not six ropes, four golden ropes and two scissors");
                   }});
  // Seven days' safety needs eight ropes: the six ropes, then two golden.
  steps.push_back({"a pet bound for seven days takes eight ropes",
                   [](WorldStage& w) {
                     return w.Request(78, 63, ss::Words({ss::TamerPet(1), 3})) && ss::ClientBindKind(ss::TamerPet(1)) == 1;
                   },
                   [](const Held& before, const Held& after) {
                     return Moved(before, after, 0, {{35048, -6}, {35245, -2}});
                   }});
  steps.push_back({"a bound pet is not bound again",
                   [](WorldStage& w) {
                     return ss::RefusedWith(w, 78, 63, ss::Words({ss::TamerPet(1), 0}), "该宠物已绑定");
                   },
                   ss::Unchanged});
  steps.push_back({"a bind the ropes do not cover is refused",
                   [](WorldStage& w) {
                     return ss::RefusedWith(w, 78, 63, ss::Words({ss::TamerPet(2), 2}), "你没有足够多的缚龙索，无法绑定") &&
                            ss::ClientBindKind(ss::TamerPet(2)) == 0;
                   },
                   ss::Unchanged});
  steps.push_back({"a pet bound for six hours takes one rope",
                   [](WorldStage& w) { return w.Request(78, 63, ss::Words({ss::TamerPet(2), 0})); },
                   [](const Held& before, const Held& after) { return Moved(before, after, 0, {{35245, -1}}); }});
  steps.push_back({"an unbinding takes a pair of scissors",
                   [](WorldStage& w) {
                     return w.Request(78, 64, ss::Words({ss::TamerPet(1)})) && ss::ClientBindKind(ss::TamerPet(1)) == 2;
                   },
                   [](const Held& before, const Held& after) { return Moved(before, after, 0, {{35049, -1}}); }});
  steps.push_back({"an unbinding is cancelled",
                   [](WorldStage& w) {
                     return w.Request(78, 65, ss::Words({ss::TamerPet(1)})) && ss::ClientBindKind(ss::TamerPet(1)) == 1;
                   },
                   ss::Unchanged});
  steps.push_back({"a cancel of a pet not unbinding is refused",
                   [](WorldStage& w) {
                     return ss::RefusedWith(w, 78, 65, ss::Words({ss::TamerPet(1)}), "该宠物未在解绑，无法取消");
                   },
                   ss::Unchanged});
  steps.push_back({"the last scissors unbind the other pet",
                   [](WorldStage& w) { return w.Request(78, 64, ss::Words({ss::TamerPet(2)})); },
                   [](const Held& before, const Held& after) { return Moved(before, after, 0, {{35049, -1}}); }});
  steps.push_back({"an unbinding without scissors is refused",
                   [](WorldStage& w) {
                     return ss::RefusedWith(w, 78, 64, ss::Words({ss::TamerPet(1)}), "你没有足够多的天工剪，无法解绑") &&
                            ss::ClientBindKind(ss::TamerPet(1)) == 1;
                   },
                   ss::Unchanged});
  // A pet on the tamer's own stall leaves the carried pets; withdrawn
  // (98/23) it comes back.
  steps.push_back({"a pet goes on the own stall",
                   [](WorldStage& w) {
                     if (!w.Request(98, 16, {}) || !InputDialog::Current()) return false;
                     InputDialog::Current()->SetResult(1);
                     if (!w.Until([] { return g_character->hero && g_character->hero->m_state == 14; })) return false;
                     return w.Request(98, 3, ss::Words({ss::TamerPet(3), 1, 5000})) &&
                            ss::ClientBindKind(ss::TamerPet(3)) == -1;
                   },
                   [](const Held& before, const Held& after) {
                     return Moved(before, after, 0, {}) +
                            Expect(!after.pets.count(ss::TamerPet(3)) && after.pets.size() + 1 == before.pets.size(),
                                   "the stalled pet is still carried");
                   }});
  steps.push_back({"the stall pet is withdrawn",
                   [](WorldStage& w) {
                     const bool back = w.Request(98, 23, ss::Words({ss::TamerPet(3)})) &&
                                       ss::ClientBindKind(ss::TamerPet(3)) == 0;
                     StallageMenu::CloseStall();
                     StallageMenu* stall = StallageMenu::Current();
                     return back && w.Until([&] { return (!stall || stall->idle) && g_character->hero->m_state == 0; });
                   },
                   [](const Held& before, const Held& after) {
                     return Moved(before, after, 0, {}) +
                            Expect(after.pets.count(ss::TamerPet(3)) && after.pets.size() == before.pets.size() + 1,
                                   "the withdrawn pet is not carried");
                   }});
  // The auction house: 勇者's herbs that found no buyer are among his
  // listings; withdrawn they come into the bag. Hawking takes a card.
  steps.push_back({"勇者 asks for his listings",
                   [](WorldStage& w) {
                     return w.BackToCharacters() && w.Enter(7) && w.Say("演示 拍卖行") && w.Request(144, 4, {0}) &&
                            ss::UnsoldListing() != 0;
                   },
                   [](const Held&, const Held& after) {
                     return Expect(BagCount(after, ss::kHawkingCard) > 0, "no hawking card");
                   }});
  steps.push_back({"an unsold listing is withdrawn into the bag",
                   [](WorldStage& w) {
                     const uint32_t id = ss::UnsoldListing();
                     return id && w.Request(144, 5, ss::Words({id})) && ss::UnsoldListing() == 0;
                   },
                   [](const Held& before, const Held& after) { return Moved(before, after, 0, {{9702, 1}}); }});
  steps.push_back({"hawking takes a hawking card", [](WorldStage& w) { return w.Request(144, 12, ss::HawkingBody()); },
                   [](const Held& before, const Held& after) {
                     return Moved(before, after, 0, {{ss::kHawkingCard, -1}});
                   }});
  steps.push_back({"hawking without a card is refused",
                   [](WorldStage& w) {
                     const uint32_t card = w.book().FindItem(ss::kHawkingCard);
                     return card && w.Request(73, 10, ss::Words({card})) &&
                            ss::RefusedWith(w, 144, 12, ss::HawkingBody(), "缺少道具--叫卖卡");
                   },
                   [](const Held& before, const Held& after) {
                     return Moved(before, after, 0, {{ss::kHawkingCard, -BagCount(before, ss::kHawkingCard)}});
                   }});
  return steps;
}

}  // namespace herobook
