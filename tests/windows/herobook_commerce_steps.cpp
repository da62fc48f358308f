// The book check's commerce steps: the grocer, the smith, the mall, the
// stall keeper and the hero's own stall, a trade, the market, the auction
// house and the auction, crafting and mail. A separate test opens the
// market twice against the world and reads the client's lists.
#include <algorithm>
#include <cstring>

#include "client/src/app/GameApp.h"
#include "client/src/map/mapPlayer.h"
#include "client/src/player/bagMenu.h"
#include "client/src/windows/chat/ChatSystem.h"
#include "client/src/windows/hud/MainMenu.h"
#include "client/src/windows/hud/MsgBox.h"
#include "client/src/windows/npc/PlayerSellBuyMenu.h"
#include "client/src/windows/npc/StallageMenu.h"
#include "tests/windows/HeroBookRun.h"
#include "tools/gamepeer/ChatMessages.h"
#include "tools/gamepeer/ItemMessages.h"
#include "tools/gamepeer/TradeMessages.h"

namespace herobook {

namespace {

namespace gp = gamepeer;

// A request body built field by field, little-endian.
struct Fields {
  std::vector<uint8_t> b;
  Fields& U8(uint8_t v) { return b.push_back(v), *this; }
  Fields& U16(uint16_t v) { return U8(static_cast<uint8_t>(v)).U8(static_cast<uint8_t>(v >> 8)); }
  Fields& U32(uint32_t v) { return U16(static_cast<uint16_t>(v)).U16(static_cast<uint16_t>(v >> 16)); }
  Fields& Text(const std::string& s) {
    b.insert(b.end(), s.begin(), s.end());
    return U8(0);
  }
  Fields& Zeros(size_t n) { return b.resize(b.size() + n, 0), *this; }
};

constexpr uint32_t kHero = 7;
constexpr uint32_t kSecondPotionStack = 9009;  // the world bag's second stack of five potions


// The change a step makes: the money, the gold ingots and bag counts by
// template move by exactly these amounts, the pets gain these.
struct Moves {
  int64_t money = 0, gold = 0;
  std::map<uint32_t, int> bag;
  std::set<uint32_t> newPets;
};
std::string Check(const Held& before, const Held& after, const Moves& m) {
  std::string wrong;
  if (after.money - before.money != m.money)
    wrong += "money moved by " + std::to_string(after.money - before.money) + ", not " + std::to_string(m.money) + "; ";
  if (after.gold - before.gold != m.gold)
    wrong += "gold ingots moved by " + std::to_string(after.gold - before.gold) + ", not " + std::to_string(m.gold) + "; ";
  std::set<uint32_t> templates;
  for (const auto& [t, n] : before.bag) templates.insert(t);
  for (const auto& [t, n] : after.bag) templates.insert(t);
  for (uint32_t t : templates) {
    const int want = m.bag.count(t) ? m.bag.at(t) : 0;
    if (BagCount(after, t) - BagCount(before, t) != want)
      wrong += "template " + std::to_string(t) + " moved by " + std::to_string(BagCount(after, t) - BagCount(before, t)) +
               ", not " + std::to_string(want) + "; ";
  }
  for (uint32_t id : m.newPets)
    if (!after.pets.count(id) || before.pets.count(id)) wrong += "pet " + std::to_string(id) + " not gained; ";
  return wrong;
}

// The hero's serial of a bag stack of that template (0 when none).
uint32_t SerialOf(WorldStage& w, uint32_t templateId) { return w.book().FindItem(templateId); }

std::vector<uint8_t> MarketKey(uint32_t index) {
  gp::ConsignItem e;
  e.sellerId = 1002 + index, e.consignId = 9750 + index, e.keyByte = static_cast<uint8_t>(index);
  return gp::ConsignKeyBody(e);
}
std::vector<uint8_t> MailKeyOf(uint32_t mailId) {
  return Fields().U32(kHero).U32(gp::kChatPlayerId).U32(mailId).U8(0).b;
}

// The hero's own stall as the window runs it: the shout box answered, a bag
// item picked in the stall's bag panel and priced. The stall; null when it
// did not open.
StallageMenu* PriceOnOwnStall(WorldStage& w, uint32_t serial, const char* price) {
  if (!w.Request(98, 16, {}) || !InputDialog::Current()) return nullptr;
  InputDialog::Current()->SetResult(1);
  StallageMenu* stall = StallageMenu::Current();
  if (!stall || !w.Until([] { return g_character->hero && g_character->hero->m_state == 14; })) return nullptr;
  stall->bag->pendingSerial = serial;
  if (!w.Until([] { return InputDialog::Current() != nullptr; })) return nullptr;
  InputDialog::Current()->SetText(price);
  InputDialog::Current()->SetResult(1);
  return stall;
}

// The own stall with that item priced, then selling started.
bool PlayOwnStall(WorldStage& w, uint32_t serial, const char* price) {
  StallageMenu* stall = PriceOnOwnStall(w, serial, price);
  if (!stall) return false;
  if (!w.Until([&] { return !w.book().items().count(serial) || w.book().items().at(serial).place != 245; }))
    return false;
  return w.Request(98, 5, Fields().Text("快来买啊!").Zeros(24).b) &&
         w.Until([&] { return stall->idle && g_character->hero->m_state == 0; });
}

// Whether the client was told that text since the lines were cleared.
bool Told(const std::string& text) {
  const std::vector<SystemLine>& said = ChatSystem::SystemLines();
  return std::any_of(said.begin(), said.end(), [&](const SystemLine& l) { return l.text == text; });
}

// An item the own stall must refuse: picked and priced as any other, it
// comes back to the client's bag with the refusal; the stall is then
// closed as its close button does.
bool PlayRefusedStall(WorldStage& w, uint32_t serial) {
  ChatSystem::ClearSystemLines();
  StallageMenu* stall = PriceOnOwnStall(w, serial, "300");
  if (!stall) return false;
  // Back in the bag's list and in its cells, as many as the book holds.
  const bool back = w.Until([&] {
    ItemList* bag = g_character->bag;
    Item* item = bag ? bag->FindBySerial(serial) : nullptr;
    return item && item->m_place == 245 && bag->m_slots &&
           bag->m_slots->CountByTemplate(item->m_templateId) == w.book().CountOf(item->m_templateId) &&
           Told("该物品不允许摆摊出售");
  });
  StallageMenu::CloseStall();
  return back && w.Until([&] { return stall->idle && g_character->hero->m_state == 0; });
}

}  // namespace

std::vector<Step> CommerceSteps() {
  std::vector<Step> steps;
  auto add = [&](std::string name, std::function<bool(WorldStage&)> play, Moves m) {
    steps.push_back({std::move(name), std::move(play),
                     [m](const Held& before, const Held& after) { return Check(before, after, m); }});
  };
  auto set = [&](std::string name, std::function<bool(WorldStage&)> play,
                 std::function<std::string(const Held&, const Held&)> change) {
    steps.push_back({std::move(name), std::move(play), std::move(change)});
  };

  // The grocer: 100000 to shop with, two boxes of 金创药 at 30, then the
  // hero sells them back at half price.
  set("the grocer opens", [](WorldStage& w) { return w.Say("演示 商店"); },
      [](const Held&, const Held& after) { return after.money == 100000 ? "" : "not 100000 to shop with"; });
  add("the grocer sells two boxes", [](WorldStage& w) { return w.Request(75, 6, Fields().U16(1100).U16(2).b); },
      {-60, 0, {{1100, 2}}, {}});
  add("the grocer buys them back",
      [](WorldStage& w) { return SerialOf(w, 1100) && w.Request(75, 5, Fields().U32(SerialOf(w, 1100)).b); },
      {30, 0, {{1100, -2}}, {}});
  // The smith mends the worn 铁甲 (2000 of 3000, price 800).
  set("the smith's worn goods", [](WorldStage& w) { return w.Say("演示 修理"); },
      [](const Held& before, const Held& after) {
        Held b = before;
        b.money = 100000;
        return Check(b, after, {0, 0, {{1001, 1}, {1101, 1}, {1103, 1}}, {}});
      });
  add("the smith mends the armour", [](WorldStage& w) { return w.Request(79, 1, Fields().U32(7102).b); },
      {-266, 0, {}, {}});
  // The mall: two 铁甲 at 10 gold ingots.
  set("the mall's ingots", [](WorldStage& w) { return w.Say("演示 商城"); },
      [](const Held&, const Held& after) { return after.gold >= 500 ? "" : "fewer than 500 gold ingots"; });
  add("the mall sells two armours",
      [](WorldStage& w) {
        return w.Request(65, 55, Fields().U32(kHero).U32(1101).U8(1).U32(2).U32(20261215).Text("2").U8(0).b);
      },
      {0, -20, {{1101, 2}}, {}});
  // 王掌柜's stall: three 灵芝 at 15, then his pet 小花 for 800.
  add("the keeper stands by", [](WorldStage& w) { return w.Say("演示 摆摊") && w.Request(99, 12, Fields().U32(1005).b); },
      {});
  add("the keeper sells three herbs",
      [](WorldStage& w) { return w.Request(99, 8, Fields().U32(9712).U32(3).U32(1005).b); },
      {-45, 0, {{9702, 3}}, {}});
  add("the keeper sells his pet", [](WorldStage& w) { return w.Request(99, 24, Fields().U32(9713).U32(1).U32(1005).b); },
      {-800, 0, {}, {9713}});
  // The hero's own stall: ten 强化石 at 300 apiece sell at once.
  add("the hero's stall sells ten stones", [](WorldStage& w) { return PlayOwnStall(w, 9003, "300"); },
      {3000, 0, {{1002, -10}}, {}});
  // A 任务信 may not be traded: the stall refuses it and it stays in the bag.
  add("the hero's stall refuses a quest letter", [](WorldStage& w) { return PlayRefusedStall(w, 9004); }, {});
  // A trade with 李飞: the hero gives 100 and the three 强化石 of the other
  // stack; he gives 1200, five boxes of 金创药 and 小白.
  add("a trade with 李飞",
      [](WorldStage& w) {
        Fields lock;
        lock.U32(100).U32(0).U32(9010).Zeros(11 * 4 + 4 * 4);
        return w.Say("演示 交易") && w.Request(69, 20, lock.b) && w.Request(69, 23, {});
      },
      {1100, 0, {{1002, -3}, {1100, 5}}, {9703}});
  // The market: 20000 and 1000 more gold ingots; the sword for 500 coins,
  // the gems for 700 gold ingots, both taken from the purchases; an item
  // consigned (50 coins' fee).
  set("the market's money", [](WorldStage& w) { return w.Say("演示 寄售"); },
      [](const Held& before, const Held& after) {
        return after.money == 20000 && after.gold == before.gold + 1000 ? "" : "not 20000 and 1000 more ingots";
      });
  add("the market sells the sword for coins",
      [](WorldStage& w) { return w.Request(120, 0, Fields().U32(kHero).U16(0).b) && w.Request(120, 6, MarketKey(0)); },
      {-500, 0, {}, {}});
  add("the market sells the gems for ingots", [](WorldStage& w) { return w.Request(120, 6, MarketKey(2)); },
      {0, -700, {}, {}});
  add("the sword is taken from the purchases", [](WorldStage& w) { return w.Request(120, 7, MarketKey(0)); },
      {0, 0, {{9701, 1}}, {}});
  add("the gems are taken from the purchases", [](WorldStage& w) { return w.Request(120, 7, MarketKey(2)); },
      {0, 0, {{9703, 10}}, {}});
  add("an item is consigned",
      [](WorldStage& w) { return w.Request(120, 4, Fields().U32(kHero).U32(9008).U32(999).U8(1).b); },
      {-50, 0, {{1009, -1}}, {}});
  // The auction house: a bid of 95 on the first listing, then its buy-out
  // (100: the 95 paid count towards it).
  set("the auction house's card", [](WorldStage& w) { return w.Say("演示 拍卖行"); },
      [](const Held& before, const Held& after) {
        Held b = before;
        b.money = 20000;
        return Check(b, after, {0, 0, {{38153, 5}}, {}});
      });
  add("a bid in the auction house",
      [](WorldStage& w) { return w.Request(144, 2, Fields().Zeros(8).U8(0).U8(0).U8(0).U8(0).b) &&
                                 w.Request(144, 1, Fields().U32(9760).U32(95).b); },
      {-95, 0, {}, {}});
  add("a buy-out in the auction house", [](WorldStage& w) { return w.Request(144, 1, Fields().U32(9760).U32(100).b); },
      {-5, 0, {{9701, 1}}, {}});
  // The auction: the jade put up, a bid of 300 on the amulet on show.
  add("the auction's jade", [](WorldStage& w) { return w.Say("演示 拍卖"); }, {0, 0, {{4213, 1}}, {}});
  // Its fee is a twentieth of the start price: a start the hero cannot pay
  // the fee of is refused ("金钱不足"), 10000 costs 500.
  add("a sale whose fee the hero cannot pay is refused",
      [](WorldStage& w) {
        ChatSystem::ClearSystemLines();
        return w.Request(73, 79, Fields().U32(9303).U8(1).U32(2000000000).U32(2000000000).b) && Told("金钱不足");
      },
      {});
  add("the jade is put up",
      [](WorldStage& w) { return w.Request(73, 79, Fields().U32(9303).U8(1).U32(10000).U32(20000).b); },
      {-500, 0, {{4213, -1}}, {}});
  add("a bid on the auction",
      [](WorldStage& w) {
        return w.Request(129, 0, Fields().U32(77).b) && w.Request(129, 3, Fields().U32(1007).U32(8801).U32(300).b);
      },
      {-300, 0, {}, {}});
  // Crafting: materials for three amulets, one made.
  add("the crafting materials", [](WorldStage& w) { return w.Say("演示 合成"); }, {0, 0, {{4201, 6}, {4202, 3}}, {}});
  add("an amulet is made", [](WorldStage& w) { return w.Request(80, 2, Fields().U16(1).U16(4211).U8(0).b); },
      {0, 0, {{4201, -2}, {4202, -1}, {4211, 1}}, {}});
  // Mail: the gift's sword and money taken; a mail sent by the pigeon with
  // the second potion stack (5) and 100 coins attached: the pigeon is spent.
  add("the gift mail's sword is taken",
      [](WorldStage& w) { return w.Request(106, 2, MailKeyOf(902)) && w.Request(106, 15, MailKeyOf(902)); },
      {0, 0, {{1001, 1}}, {}});
  add("the gift mail's money is taken", [](WorldStage& w) { return w.Request(106, 16, MailKeyOf(902)); },
      {500, 0, {}, {}});
  add("a mail goes by the pigeon",
      [](WorldStage& w) {
        Fields m;
        m.U32(0).U32(kHero).U32(0).U32(100).U32(1).U32(kSecondPotionStack).Zeros(5 * 4).U32(0).U32(0).U32(9120).U8(0).U8(0).U8(0);
        m.Text("Ann").Text("勇者").Text("hello").Text("potions for you");
        return w.Request(106, 0, m.b);
      },
      {-100, 0, {{1120, -1}, {1007, -5}}, {}});
  return steps;
}

namespace {

class CommerceWorld : public WorldStage {};

// The market keeps its goods: opened again, it lists each once, and what
// the hero bought stands among the purchases, not on sale.
TEST_F(CommerceWorld, TheMarketOpenedAgainListsEachEntryOnce) {
  StartWorld();
  ASSERT_TRUE(Enter(7));
  ASSERT_TRUE(Say("演示 寄售"));
  PlayerSellBuyMenu* market = g_mainMenu->playerSellBuyMenu;
  const std::vector<uint8_t> open = Fields().U32(kHero).U16(0).b;
  ASSERT_TRUE(Request(120, 0, open));
  ASSERT_EQ(market->market[1][0].size(), 2u) << "the coin market: the sword and the herbs";
  ASSERT_EQ(market->market[0][0].size(), 1u) << "the ingot market: the gems";
  ASSERT_TRUE(Request(120, 6, MarketKey(0)));
  ASSERT_EQ(market->bought.size(), 1u);
  for (int again = 0; again < 2; ++again) {
    ASSERT_TRUE(Request(120, 0, open));
    EXPECT_EQ(market->market[1][0].size(), 1u) << "opening " << again + 2 << ": the herbs alone, once";
    EXPECT_EQ(market->market[0][0].size(), 1u) << "opening " << again + 2;
    EXPECT_EQ(market->bought.size(), 1u) << "opening " << again + 2 << ": the sword among the purchases, once";
  }
}

}  // namespace
}  // namespace herobook
