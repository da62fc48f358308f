// The book check's reward and activity steps: the reward windows (renewal,
// newbie gift, offline pills), the support token, the arena and the dice
// table, the country's treasury, the horn and the bounty board, the lent
// mount; the payment rewards, the lucky wheel and the dice.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "client/src/player/Character.h"
#include "client/src/windows/activities/XinshoujiangliMenu.h"
#include "tests/windows/HeroBookRun.h"
#include "tools/gamepeer/GuideMessages.h"
#include "tools/gamepeer/ItemMessages.h"
#include "tools/gamepeer/RewardMessages.h"

namespace herobook {

namespace {

namespace gp = gamepeer;

constexpr uint32_t kStone = gp::kTimeStone, kToken = gp::kSupportToken, kPill = gp::kFirstOfflinePill;
constexpr uint32_t kHorn = 1040, kFirstGift = 1080;
constexpr int32_t kPillPrice = 99;  // gold ingots of the first kind

// Little-endian bodies as the windows lay them out.
struct RewardBody {
  std::vector<uint8_t> b;
  RewardBody& u8(uint8_t v) {
    b.push_back(v);
    return *this;
  }
  RewardBody& u16(uint16_t v) { return u8(static_cast<uint8_t>(v)).u8(static_cast<uint8_t>(v >> 8)); }
  RewardBody& u32(uint32_t v) { return u16(static_cast<uint16_t>(v)).u16(static_cast<uint16_t>(v >> 16)); }
  RewardBody& text(const std::string& s) {
    b.insert(b.end(), s.begin(), s.end());
    return u8(0);
  }
};



// Only these change: the bag's counts by template, the money, the gold
// ingots and the offline seconds by the amounts given; everything else stays.
std::string Changed(const Held& before, const Held& after, std::map<uint32_t, int> bag, int64_t money = 0,
                    int64_t gold = 0, int64_t offline = 0) {
  Held want = before;
  for (const auto& [t, n] : bag) {
    want.bag[t] += n;
    if (want.bag[t] == 0) want.bag.erase(t);
  }
  want.money = static_cast<int32_t>(want.money + money);
  want.gold = static_cast<int32_t>(want.gold + gold);
  want.offline += offline;
  const std::string w = Describe(want), a = Describe(after);
  return w == a ? std::string() : "want " + w;
}
std::string Unchanged(const Held& before, const Held& after) { return Changed(before, after, {}); }

// The payment values besides the ingots (accumulated payment, target
// reached, first-charge state) as both sides hold them: "" when they agree
// and are these.
std::string PaymentIs(WorldStage& w, int32_t paid, int32_t target, int32_t firstCharge) {
  const gp::HeroBook::Ingots in = w.book().ingots();
  const int32_t* c = g_character->ingotValues;
  char text[160];
  std::snprintf(text, sizeof text, "book %d/%d/%d, client %d/%d/%d, want %d/%d/%d", in.paid, in.target,
                in.firstCharge, c[0], c[1], c[2], paid, target, firstCharge);
  const bool ok = in.paid == paid && in.target == target && in.firstCharge == firstCharge && c[0] == paid &&
                  c[1] == target && c[2] == firstCharge;
  return ok ? std::string() : text;
}

// The wheel's closed cells as the box sends them: bit i for cell i + 1.
std::vector<uint8_t> ClosedCellsBody(std::initializer_list<int> cells) {
  uint32_t mask = 0;
  for (int c : cells) mask |= 1u << (c - 1);
  return RewardBody().u32(mask).b;
}

std::vector<uint8_t> PillPurchaseBody(uint32_t heroId, uint32_t templateId, uint32_t count) {
  const std::string id = std::to_string(heroId);
  return RewardBody().u32(heroId).u32(templateId).u8(1).u32(count).u32(0).text(id).b;
}

}  // namespace

std::vector<Step> RewardSteps() {
  std::vector<Step> steps;
  // The reward windows' goods: three time stones, three pills, a support
  // token; ten hours offline.
  steps.push_back({"the reward demonstration's goods and offline time", [](WorldStage& w) { return w.Say("演示 奖励"); },
                   [](const Held&, const Held& after) {
                     return Expect(BagCount(after, kStone) == 3 && BagCount(after, kPill) == 3 &&
                                             BagCount(after, kToken) >= 1 && after.offline == 36000,
                                         "not three stones, three pills, a token and ten hours");
                   }});
  // Renewals: seven days for two stones; thirty days for seven is more
  // than the bag holds.
  steps.push_back({"a renewal takes its stones",
                   [](WorldStage& w) { return w.Request(146, 2, RewardBody().u32(7001).u32(7).u32(2).b); },
                   [](const Held& before, const Held& after) { return Changed(before, after, {{kStone, -2}}); }});
  steps.push_back({"a renewal for more stones than the bag holds",
                   [](WorldStage& w) { return w.Request(146, 2, RewardBody().u32(7001).u32(30).u32(7).b); },
                   Unchanged});
  // The demonstration again: the goods as it gives them, not added to what
  // is left.
  steps.push_back({"the reward demonstration again", [](WorldStage& w) { return w.Say("演示 奖励"); },
                   [](const Held&, const Held& after) {
                     return Expect(BagCount(after, kStone) == 3 && BagCount(after, kPill) == 3,
                                         "not three stones and three pills");
                   }});
  // The newbie gift: once ready, its claim brings the gift's item; a second
  // claim of the same gift brings nothing.
  steps.push_back({"the newbie gift is claimed",
                   [](WorldStage& w) {
                     return w.Until([] { return XinshoujiangliMenu::claimable; }, 8000) &&
                            w.Request(64, 136, RewardBody().u8(1).u32(kFirstGift).b);
                   },
                   [](const Held& before, const Held& after) { return Changed(before, after, {{kFirstGift, 1}}); }});
  steps.push_back({"the newbie gift claimed twice",
                   [](WorldStage& w) { return w.Request(64, 136, RewardBody().u8(1).u32(kFirstGift).b); }, Unchanged});
  // Offline pills: two used take two pills and ten hours; with no hours
  // left a use changes nothing.
  steps.push_back({"offline pills are used",
                   [](WorldStage& w) { return w.Request(73, 95, RewardBody().u16(kPill).u8(2).b); },
                   [](const Held& before, const Held& after) {
                     return Changed(before, after, {{kPill, -2}}, 0, 0, -36000);
                   }});
  steps.push_back({"an offline pill used without the hours",
                   [](WorldStage& w) { return w.Request(73, 95, RewardBody().u16(kPill).u8(1).b); }, Unchanged});
  // Buying pills with gold ingots (the mall's demonstration gives them).
  steps.push_back({"the mall demonstration's ingots",
                   [](WorldStage& w) { return w.Say("演示 商城") && w.book().ingots().gold >= 2 * kPillPrice; },
                   [](const Held&, const Held&) { return std::string(); }});
  steps.push_back({"offline pills are bought",
                   [](WorldStage& w) { return w.Request(65, 55, PillPurchaseBody(w.book().heroId(), kPill, 2)); },
                   [](const Held& before, const Held& after) {
                     return Changed(before, after, {{kPill, 2}}, 0, -2 * kPillPrice);
                   }});
  steps.push_back({"offline pills beyond the ingots",
                   [](WorldStage& w) {
                     const uint32_t n = static_cast<uint32_t>(w.book().ingots().gold / kPillPrice + 1);
                     return w.Request(65, 55, PillPurchaseBody(w.book().heroId(), kPill, n));
                   },
                   Unchanged});
  // A support token answers a kill notice once; with the last one spent a
  // call is not answered.
  steps.push_back({"the support demonstration", [](WorldStage& w) { return w.Say("演示 支援"); },
                   [](const Held&, const Held& after) { return Expect(BagCount(after, kToken) >= 1, "no token"); }});
  steps.push_back({"a support request spends a token",
                   [](WorldStage& w) { return w.Request(64, 129, RewardBody().u32(555).b); },
                   [](const Held& before, const Held& after) { return Changed(before, after, {{kToken, -1}}); }});
  steps.push_back({"support requests spend the last tokens",
                   [](WorldStage& w) {
                     for (int i = 0; i < 5 && w.book().CountOf(kToken) > 0; ++i)
                       if (!w.Request(64, 129, RewardBody().u32(555).b)) return false;
                     return true;
                   },
                   [](const Held&, const Held& after) { return Expect(BagCount(after, kToken) == 0, "tokens left"); }});
  steps.push_back({"a support request without a token",
                   [](WorldStage& w) { return w.Request(64, 129, RewardBody().u32(555).b); }, Unchanged});
  // The dream demonstration's stones for the recall window: three, as given.
  steps.push_back({"the dream demonstration's stones", [](WorldStage& w) { return w.Say("演示 梦境"); },
                   [](const Held&, const Held& after) { return Expect(BagCount(after, kStone) == 3, "not three stones"); }});
  // The arena: a stake leaves the money; one above it is refused.
  steps.push_back({"an arena stake",
                   [](WorldStage& w) { return w.Say("演示 擂台") && w.Request(86, 9, RewardBody().u8(0).u32(1000).b); },
                   [](const Held& before, const Held& after) { return Changed(before, after, {}, -1000); }});
  steps.push_back({"an arena stake above the money",
                   [](WorldStage& w) {
                     return w.Request(86, 9, RewardBody().u8(1).u32(static_cast<uint32_t>(w.book().money()) + 1).b);
                   },
                   Unchanged});
  // The dice table: the first round is small, the second big.
  steps.push_back({"a dice bet on big is lost",
                   [](WorldStage& w) { return w.Say("演示 赌桌") && w.Request(81, 9, RewardBody().u32(2000).u8(1).b); },
                   [](const Held& before, const Held& after) { return Changed(before, after, {}, -2000); }});
  steps.push_back({"a dice bet on big is won",
                   [](WorldStage& w) { return w.Request(81, 9, RewardBody().u32(3000).u8(1).b); },
                   [](const Held& before, const Held& after) { return Changed(before, after, {}, 3000); }});
  steps.push_back({"a dice bet above the money",
                   [](WorldStage& w) {
                     return w.Request(81, 9, RewardBody().u32(static_cast<uint32_t>(w.book().money()) + 1000).u8(0).b);
                   },
                   Unchanged});
  // The country: a donation moves money into the treasury; the king's tax
  // is the people's, not the hero's.
  steps.push_back({"a donation to the treasury",
                   [](WorldStage& w) {
                     return w.Say("演示 国家") && w.Request(125, 11, RewardBody().u32(0).u8(1).u32(500).b);
                   },
                   [](const Held& before, const Held& after) { return Changed(before, after, {}, -500); }});
  steps.push_back({"the king's tax", [](WorldStage& w) { return w.Request(125, 14, RewardBody().u32(0).u8(1).b); },
                   Unchanged});
  // The horn: a shout uses one.
  steps.push_back({"a shout uses a horn",
                   [](WorldStage& w) {
                     return w.Request(68, 11, RewardBody().u16(kHorn).u32(gp::kWorldHornSerial).u8(0).text("大家好").b);
                   },
                   [](const Held& before, const Held& after) { return Changed(before, after, {{kHorn, -1}}); }});
  // The bounty board: a bounty and its raise leave the money; more than
  // the hero carries is refused.
  steps.push_back({"a bounty is posted",
                   [](WorldStage& w) { return w.Request(84, 2, RewardBody().u32(10000).text("山贼王").b); },
                   [](const Held& before, const Held& after) { return Changed(before, after, {}, -10000); }});
  steps.push_back({"a bounty is raised",
                   [](WorldStage& w) { return w.Request(84, 4, RewardBody().u32(5002).u32(1500).b); },
                   [](const Held& before, const Held& after) { return Changed(before, after, {}, -1500); }});
  steps.push_back({"a raise above the money",
                   [](WorldStage& w) {
                     return w.Request(84, 4, RewardBody().u32(5002).u32(static_cast<uint32_t>(w.book().money()) + 1).b);
                   },
                   Unchanged});
  // The panels' pet row is the team's pet, not the hero's.
  steps.push_back({"the panels' demonstration", [](WorldStage& w) { return w.Say("演示 面板"); }, Unchanged});
  // The guided walk lends a mount, again after the hero has left the world
  // and come back (another character between, so the client starts anew too).
  // The lent mount stays with the hero over another character's entry, and
  // the guide lends no second one.
  steps.push_back({"the guided walk's mount after another entry",
                   [](WorldStage& w) {
                     return w.Say("演示 引路") && w.book().HasItem(gp::GuideScene::kMountSerial) && w.BackToCharacters() &&
                            w.Enter(10) && !w.book().HasItem(gp::GuideScene::kMountSerial) && w.BackToCharacters() &&
                            w.Enter(7) && w.book().HasItem(gp::GuideScene::kMountSerial) && w.Say("演示 引路") &&
                            w.book().HasItem(gp::GuideScene::kMountSerial);
                   },
                   [](const Held&, const Held&) { return std::string(); }});
  // The payment rewards: "演示 充值" has paid 1500 with the first charge
  // unclaimed. Its reward (row 0 of the gift table) comes once; the first
  // target (1000) is reached, so its row comes and the target moves on; the
  // next (5000) is not.
  steps.push_back({"the top-up demonstration",
                   [](WorldStage& w) {
                     if (!w.Say("演示 充值")) return false;
                     const std::string wrong = PaymentIs(w, 1500, 0, 1);
                     if (!wrong.empty()) ADD_FAILURE() << wrong;
                     return wrong.empty();
                   },
                   Unchanged});
  struct Claim {
    const char* name;
    uint8_t sub;  // 116 the first charge's, 115 the target's
    std::map<uint32_t, int> given;
    int32_t target, firstCharge;  // after the claim
  };
  for (const Claim& c : std::vector<Claim>{
           {"the first-charge reward is claimed", 116, {{1100, 20}, {1101, 1}, {36166, 5}}, 0, 2},
           {"the first-charge reward claimed twice", 116, {}, 0, 2},
           {"the first target's reward is claimed", 115, {{36167, 2}, {37169, 10}}, 1, 2},
           {"the next target's reward beyond the payment", 115, {}, 1, 2},
       })
    steps.push_back({c.name,
                     [c](WorldStage& w) {
                       if (!w.Request(65, c.sub, {})) return false;
                       const std::string wrong = PaymentIs(w, 1500, c.target, c.firstCharge);
                       if (!wrong.empty()) ADD_FAILURE() << c.name << ": " << wrong;
                       return wrong.empty();
                     },
                     [c](const Held& before, const Held& after) { return Changed(before, after, c.given); }});
  // The lucky wheel: its demonstration brings ingots to close cells with;
  // closing cells 3 and 5 costs 15 + 20; the stop names cell 7, whose
  // prize (a 疾风靴) is the hero's. Once drawn the spin gives no more.
  steps.push_back({"the wheel demonstration", [](WorldStage& w) { return w.Say("演示 转盘"); },
                   [](const Held& before, const Held& after) {
                     return Changed(before, after, {}, 0, std::max(before.gold, 500) - before.gold);
                   }});
  steps.push_back({"two wheel cells are closed",
                   [](WorldStage& w) { return w.Request(126, 8, ClosedCellsBody({3, 5})); },
                   [](const Held& before, const Held& after) { return Changed(before, after, {}, 0, -35); }});
  steps.push_back({"the wheel stops on cell 7 and gives its prize", [](WorldStage& w) { return w.Request(126, 5, {}); },
                   [](const Held& before, const Held& after) { return Changed(before, after, {{1103, 1}}); }});
  steps.push_back({"the wheel stopped twice", [](WorldStage& w) { return w.Request(126, 5, {}); }, Unchanged});
  steps.push_back({"cells closed after the draw", [](WorldStage& w) { return w.Request(126, 8, ClosedCellsBody({1})); },
                   Unchanged});
  // Again with cells 7 to 9 closed (15 + 20 + 25): the stop passes them to
  // cell 10, money 1000.
  steps.push_back({"three wheel cells are closed",
                   [](WorldStage& w) {
                     return w.Say("演示 转盘") && w.Request(126, 8, ClosedCellsBody({7, 8, 9}));
                   },
                   [](const Held& before, const Held& after) {
                     return Changed(before, after, {}, 0, std::max(before.gold, 500) - before.gold - 60);
                   }});
  steps.push_back({"the wheel passes the closed cells to cell 10", [](WorldStage& w) { return w.Request(126, 5, {}); },
                   [](const Held& before, const Held& after) { return Changed(before, after, {}, 1000); }});
  // More cells than the ingots pay for are refused.
  steps.push_back({"wheel cells closed beyond the ingots",
                   [](WorldStage& w) {
                     if (!w.Say("演示 转盘")) return false;
                     const int32_t gold = w.book().ingots().gold;
                     // The fewest cells that cost more than the ingots: 15 + 5k each.
                     int n = 0;
                     for (int64_t price = 0; price <= gold && n < 17; ++n) price += 15 + 5 * n;
                     return w.Request(126, 8, RewardBody().u32((1u << n) - 1).b);
                   },
                   [](const Held& before, const Held& after) {
                     // Only the demonstration's ingots, if any.
                     return Changed(before, after, {}, 0, std::max(before.gold, 500) - before.gold);
                   }});
  // The dice: the throw stops on runner B's place 24, the fourth cell,
  // money 400; one throw a window.
  steps.push_back({"the dice give the prize of their stop",
                   [](WorldStage& w) { return w.Say("演示 骰子") && w.Request(126, 1, {}); },
                   [](const Held& before, const Held& after) { return Changed(before, after, {}, 400); }});
  steps.push_back({"the dice thrown twice", [](WorldStage& w) { return w.Request(126, 1, {}); }, Unchanged});
  return steps;
}

}  // namespace herobook
