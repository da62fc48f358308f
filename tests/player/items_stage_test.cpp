// The character's items in the running game stage: the scripted game
// server sends the item messages over loopback and reads back what the
// client asks of it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/src/data/ItemConfig.h"
#include "client/src/map/map.h"
#include "client/src/map/mapPlayer.h"
#include "client/src/player/CacheMessage.h"
#include "client/src/player/ItemList.h"
#include "client/src/player/ItemTemplate.h"
#include "client/src/player/ItemTimers.h"
#include "client/src/player/ItemTip.h"
#include "tests/support/ItemStageHarness.h"
#include "tools/gamepeer/CharacterMessages.h"
#include "tools/gamepeer/ItemMessages.h"

namespace {

namespace gp = gamepeer;

struct DrawnTip {
  int x;
  bool comparison;
};
std::vector<DrawnTip> g_drawn;

class ItemsStage : public testsupport::ItemStageHarness {
 protected:
  void TearDown() override {
    SetItemTipWatcher(nullptr);
    testsupport::ItemStageHarness::TearDown();
  }
  bool Printed(const std::string& text) {
    for (const std::string& s : SystemTexts())
      if (s == text) return true;
    return false;
  }
};

TEST_F(ItemsStage, ThePotionRuleDrinksBelowItsThresholdOncePerInterval) {
  ItemList* bag = g_character->bag;
  EXPECT_EQ(bag->Count(), 13);
  AutoUseRule* hp = bag->m_rules[2];
  hp->AddTemplate(1007);  // as the auto-play settings give it
  ASSERT_TRUE(Deliver(64, 13, gp::IdValue(kHeroId, 40)));
  clock_.Advance(600);  // the rules run every half second
  gp::Frame f;
  ASSERT_TRUE(AwaitFrame(73, 2, 20000, &f));
  gp::UseItemRequest use;
  ASSERT_TRUE(gp::ReadUseItem(f, &use));
  EXPECT_EQ(use.serial, gp::kWorldPotionSerial);
  EXPECT_EQ(use.flag, 1);
  ASSERT_TRUE(Deliver(73, 97, {}));  // the next item may be used
  clock_.Advance(4000);
  ASSERT_TRUE(Settle());
  for (int i = 0; i < 5; ++i) Frame();
  ASSERT_TRUE(FlushSent());
  EXPECT_EQ(Sent(73, 2).size(), 1u) << "within 5 s";
  clock_.Advance(1001);
  ASSERT_TRUE(FrameUntil([&] { return Sent(73, 2).size() == 2; }, 20000));

  // The item whose time is up is reported with its place.
  ASSERT_TRUE(AwaitFrame(73, 55, 20000, &f));
  gp::ItemExpiredReport expired;
  ASSERT_TRUE(gp::ReadItemExpired(f, &expired));
  EXPECT_EQ(expired.serial, gp::kWorldExpiredSerial);
  EXPECT_EQ(expired.place, 245);
}

TEST_F(ItemsStage, LimitsReportAtTheFirstCheckAndEverySixtyFirstAfter) {
  ItemTimers* timers = g_character->itemTimers;
  // Line the ticks up with a check, then count checks ourselves.
  Item* item = g_character->bag->FindBySerial(gp::kWorldExpiredSerial);
  ASSERT_NE(item, nullptr);
  timers->m_tick = 24;
  timers->Tick();  // a check
  ASSERT_TRUE(AwaitFrame(73, 55, 20000));
  size_t first = Sent(73, 55).size();
  for (int check = 1; check <= 60; ++check)
    for (int i = 0; i < 25; ++i) timers->Tick();
  ASSERT_TRUE(FlushSent());
  EXPECT_EQ(Sent(73, 55).size(), first) << "60 checks after: not yet";
  for (int i = 0; i < 25; ++i) timers->Tick();
  ASSERT_TRUE(FrameUntil([&] { return Sent(73, 55).size() == first + 1; }, 20000));
  EXPECT_EQ(item->Limit1Left(), -1);  // reported: no time shown
}

// The sample server answers the report by marking the item expired (73/48):
// the client reports it once, not again every 61 checks.
TEST_F(ItemsStage, TheSampleServersMarkEndsTheRepeatedReports) {
  ItemTimers* timers = g_character->itemTimers;
  Item* item = g_character->bag->FindBySerial(gp::kWorldExpiredSerial);
  ASSERT_NE(item, nullptr);
  timers->m_tick = 24;
  timers->Tick();  // a check
  gp::Frame f;
  ASSERT_TRUE(AwaitFrame(73, 55, 20000, &f));
  ASSERT_TRUE(gp::AnswerItemExpired(&peer_, f));
  ASSERT_TRUE(Settle());
  EXPECT_EQ(item->m_expired, 1);
  const size_t reports = Sent(73, 55).size();
  for (int check = 1; check <= 130; ++check)
    for (int i = 0; i < 25; ++i) timers->Tick();
  ASSERT_TRUE(FlushSent());
  EXPECT_EQ(Sent(73, 55).size(), reports) << "reported again after the mark";
}

TEST_F(ItemsStage, CellsReportTheirMovesUnlessQuiet) {
  // Two records for one cell: the second goes to the next free cell.
  gp::WireItem a, b;
  a.serial = 501, a.templateId = 1008, a.cell = 251;
  b.serial = 502, b.templateId = 1008, b.cell = 251;
  ASSERT_TRUE(Deliver(73, 1, gp::ItemRecords({a, b})));
  gp::Frame f;
  ASSERT_TRUE(AwaitFrame(73, 46, 20000, &f));
  gp::ItemMoveReport move;
  ASSERT_TRUE(gp::ReadItemMove(f, &move));
  EXPECT_EQ(move.serial, 502u);
  EXPECT_EQ(move.place, 245);
  EXPECT_EQ(move.toPlace, -1);
  EXPECT_EQ(move.toCell, 12);  // wrapped past 251: 0..11 are taken
  // A quiet container moves the item but tells no one.
  ASSERT_TRUE(FlushSent());
  size_t told = Sent(73, 46).size();
  ItemSlots* quiet = ItemSlots::Create(252, true);
  Item* x = g_character->bag->FindBySerial(501);
  uint16_t cell = x->m_slot;
  quiet->Add(g_character->bag->FindBySerial(gp::kWorldPotionSerial));
  x->m_slot = 0;
  quiet->Add(x);
  EXPECT_EQ(x->m_slot, 1);
  ItemSlots::Free(quiet);
  ASSERT_TRUE(FlushSent());
  EXPECT_EQ(Sent(73, 46).size(), told);
  x->m_slot = cell;
  // Sorting twice: the second sort finds the bag in order.
  g_character->bag->SortSlots();
  ASSERT_TRUE(FlushSent());
  size_t sorted = Sent(73, 46).size();
  g_character->bag->SortSlots();
  ASSERT_TRUE(FlushSent());
  EXPECT_EQ(Sent(73, 46).size(), sorted);
}

TEST_F(ItemsStage, ItemMessages) {
  Character* c = g_character;
  ItemList* bag = c->bag;
  CacheMessage* cache = c->cache;
  // 73/1 counts what the payload holds: a claimed 5 with 1 record adds 1.
  gp::WireItem extra;
  extra.serial = 600, extra.templateId = 1008, extra.cell = 20;
  int before = bag->Count();
  ASSERT_TRUE(Deliver(73, 1, gp::ItemRecords({extra}, 5)));
  EXPECT_EQ(bag->Count(), before + 1);
  // Money: no change line for the first value, a change after it.
  ASSERT_TRUE(Deliver(73, 5, gp::Money(500)));
  EXPECT_EQ(cache->moneyDelta, 0);
  EXPECT_EQ(bag->m_money, 500);
  ASSERT_TRUE(Deliver(73, 5, gp::Money(530)));
  EXPECT_EQ(cache->moneyDelta, 30);
  // Use results: 0 prints its text, 16 nothing.
  ChatSystem::ClearSystemLines();
  ASSERT_TRUE(Deliver(73, 37, gp::UseResult(0)));
  ASSERT_TRUE(Deliver(73, 37, gp::UseResult(16)));
  EXPECT_EQ(SystemTexts(), std::vector<std::string>{"物品使用正常"});
  // The ride byte: without a mount worn the message goes on to the map.
  c->rideByte = 0;
  ASSERT_TRUE(Deliver(73, 23, gp::RideByte(1)));
  EXPECT_EQ(c->rideByte, 0);
  // Durability: 20 of 100 warns, 21 of 100 and 101 of 1000 do not.
  struct {
    uint16_t dura, max;
    bool warns;
  } cases[] = {{21, 100, false}, {101, 1000, false}, {20, 100, true}};
  for (const auto& k : cases) {
    ChatSystem::ClearSystemLines();
    ASSERT_TRUE(Deliver(73, 8, gp::Durability(9002, k.dura, k.max)));
    EXPECT_EQ(Printed("你的长剑即将损坏。"), k.warns) << k.dura << "/" << k.max;
  }
  // Equipment sets: the current set changes nothing; set 1 shares the worn items.
  ASSERT_TRUE(Deliver(73, 45, gp::EquipmentSet(0)));
  EXPECT_EQ(c->activeList, bag);
  ASSERT_TRUE(Deliver(73, 45, gp::EquipmentSet(1)));
  EXPECT_EQ(c->activeList, c->alternateList);
  Item* sword = bag->m_equip[1];
  ASSERT_NE(sword, nullptr);
  EXPECT_EQ(c->alternateList->m_equip[1], sword);
  ASSERT_TRUE(Deliver(73, 45, gp::EquipmentSet(1)));
  EXPECT_EQ(c->alternateList->m_equip[1], sword);
  // Back on the first set, removing the worn sword leaves no entry in the second.
  ASSERT_TRUE(Deliver(73, 45, gp::EquipmentSet(0)));
  EXPECT_EQ(c->activeList, bag);
  ASSERT_TRUE(Deliver(73, 3, gp::ItemSerial(9002)));
  EXPECT_EQ(c->alternateList->m_equip[1], nullptr);
  EXPECT_EQ(bag->m_equip[1], nullptr);
  EXPECT_EQ(bag->FindBySerial(9002), nullptr);
  // Sockets and binding reach the named item.
  ASSERT_TRUE(Deliver(73, 63, gp::SocketRecord(245, 9009, 3, {{0, 1009}, {5, 1009}})));
  Item* potions = bag->FindBySerial(9009);
  ASSERT_NE(potions->m_sockets, nullptr);
  EXPECT_EQ(potions->GetSocketCount(), 3);
  EXPECT_EQ(potions->m_sockets->slots.m_filled, 1);
  ASSERT_TRUE(Deliver(73, 52, gp::BindRecord(9009, 245, 3, 150)));
  EXPECT_TRUE(potions->IsBound());
  // Decomposition names the templates it knows.
  ASSERT_TRUE(Deliver(73, 103, gp::Decomposed({1007, 4444, 1008})));
  EXPECT_STREQ(MainMenu::SystemTip(), "分解得到以下物品: \n    回春丹\n    铁矿");
}

// 73/109 fills an artifact's five pairs, which its tooltip prints; an item
// the artifact table does not list keeps none.
TEST_F(ItemsStage, ArtifactValuesReachTheTooltip) {
  ShenQiConfig* artifacts = ShenQiConfig::Instance();
  ASSERT_NE(artifacts, nullptr);
  const auto saved = artifacts->records;
  artifacts->records[1001] = ShenQiRecord{};  // the worn sword 长剑
  Item* sword = g_character->bag->FindBySerial(9002);
  Item* potion = g_character->bag->FindBySerial(gp::kWorldPotionSerial);
  ASSERT_NE(sword, nullptr);
  ASSERT_NE(potion, nullptr);
  const std::vector<gp::ArtifactPair> pairs = {{0, 12}, {3, 7}, {7, 15}, {10, 4}, {13, 9}};
  ASSERT_TRUE(Deliver(73, 109, gp::ArtifactValues(9002, 1, pairs)));
  ASSERT_TRUE(Deliver(73, 109, gp::ArtifactValues(gp::kWorldPotionSerial, 245, pairs)));
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(sword->m_shenQi[2 * k], pairs[k].attribute) << k;
    EXPECT_EQ(sword->m_shenQi[2 * k + 1], pairs[k].percent) << k;
    EXPECT_EQ(potion->m_shenQi[2 * k], 0) << "not an artifact";
  }
  static std::string shown;
  shown.clear();
  SetItemTipWatcher([](int, int, const std::string& text, bool comparison) {
    if (!comparison) shown = text;
  });
  sword->DrawTip(400, 100, 0);
  const std::string text = shown;
  for (const char* value : {"命中 +12%", "物攻 +7%", "护甲 +15%", "生命 +4%", "致命 +9%"})
    EXPECT_NE(text.find(value), std::string::npos) << value;
  EXPECT_EQ(text.find("命中 +0%"), std::string::npos);
  artifacts->records = saved;
}

TEST_F(ItemsStage, AWornItemIsShownBesideTheHoveredOne) {
  gp::WireItem second;
  second.serial = 700, second.templateId = 1001, second.cell = 30, second.maxDurability = 5000;
  ASSERT_TRUE(Deliver(73, 4, gp::WireItemBytes(second)));
  Item* hovered = g_character->bag->FindBySerial(700);
  ASSERT_NE(hovered, nullptr);
  g_drawn.clear();
  SetItemTipWatcher([](int x, int, const std::string&, bool comparison) { g_drawn.push_back({x, comparison}); });
  hovered->DrawTip(650, 100, 0);
  ASSERT_EQ(g_drawn.size(), 2u);
  EXPECT_EQ(g_drawn[0].x, 450);
  EXPECT_TRUE(g_drawn[0].comparison);
  EXPECT_EQ(g_drawn[1].x, 650);
  EXPECT_FALSE(g_drawn[1].comparison);
  g_drawn.clear();
  hovered->DrawTip(100, 100, 0);
  ASSERT_EQ(g_drawn.size(), 2u);
  EXPECT_EQ(g_drawn[0].x, 500);
}

}  // namespace

namespace {

TEST_F(ItemsStage, ASuitCountsTheWornPiecesOfItsGroup) {
  if (!g_itemTemplates->suits.Find(1)) g_itemTemplates->suits.Load("data\\SuitClient.txt");
  const Suit* suit = g_itemTemplates->suits.Find(1);  // 新手套装: the sword 1001 and 1002
  ASSERT_NE(suit, nullptr);
  ASSERT_EQ(Suit::CountEquipped(suit), 1) << "the world's worn sword";
  ASSERT_TRUE(Deliver(73, 3, gp::ItemSerial(9002)));
  EXPECT_EQ(Suit::CountEquipped(suit), 0);
  gp::WireItem sword, spare;
  sword.serial = 601, sword.templateId = 1001, sword.place = 1;  // worn
  spare.serial = 602, spare.templateId = 1001, spare.cell = 20;  // in the bag only
  ASSERT_TRUE(Deliver(73, 1, gp::ItemRecords({sword, spare})));
  EXPECT_EQ(Suit::CountEquipped(suit), 1);
}

}  // namespace
