// The NPC shop and the repair window against the scripted server: goods
// arriving (75/2, 75/4), buying by double click and right click (75/6),
// selling with the confirmation of a precious item (75/5), the prices and
// what is affordable; the repair list, its costs and the repair of one item
// or all of them (79/1).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/src/app/GameApp.h"
#include "client/src/core/FileSystem.h"
#include "client/src/map/map.h"
#include "client/src/player/ClientItemBase.h"
#include "client/src/player/ItemList.h"
#include "client/src/player/ItemTemplate.h"
#include "client/src/player/bagMenu.h"
#include "client/src/windows/hud/MsgBox.h"
#include "client/src/windows/npc/NpcMenuHolder.h"
#include "client/src/windows/npc/repairMenu.h"
#include "client/src/windows/npc/sellbuyMenu.h"
#include "tests/support/GameHarness.h"
#include "tools/gamepeer/ItemMessages.h"
#include "tools/gamepeer/PlayerMessages.h"
#include "tools/gamepeer/ShopMessages.h"

namespace {

namespace gp = gamepeer;

gp::WireItem Worn(uint32_t serial, uint32_t templateId, uint16_t cell, uint16_t dura, uint16_t maxDura,
                  uint8_t demon = 0) {
  gp::WireItem w;
  w.serial = serial, w.templateId = templateId, w.cell = cell, w.durability = dura, w.maxDurability = maxDura;
  w.demonLevel = demon;
  return w;
}

class ShopStage : public testsupport::GameHarness {
 protected:
  void SetUp() override {
    GameHarness::SetUp();
    if (HasFatalFailure()) return;
    AddGameSearchPaths();
    g_itemTemplates = ItemTemplateTable::Load("data\\ItemClient.txt");
    ASSERT_NE(g_itemTemplates, nullptr);
    EnterMapOne();
    ASSERT_NE(Map::CreatePlayer(GameStage::CurrentMap(), kHeroId, 1), nullptr);
    ASSERT_TRUE(FrameUntil([] { return g_character->hero != nullptr; }));
    ASSERT_TRUE(Deliver(73, 5, gp::Money(100000)));
  }
  void TearDown() override {
    GameHarness::TearDown();
    ItemTemplateTable::Free(g_itemTemplates);
    g_itemTemplates = nullptr;
  }
  SellBuyMenu* Shop() { return static_cast<SellBuyMenu*>(g_character->npcMenus[NpcMenuHolder::kShopSlot]); }
  RepairMenu* Repair() { return static_cast<RepairMenu*>(g_character->npcMenus[NpcMenuHolder::kRepairSlot]); }
  void Point(const char* form, const char* name, int* x, int* y) {
    Form* f = ui_->GetForm(form);
    ASSERT_NE(f, nullptr);
    f->alpha = 255;
    Component* c = f->GetComponent(name);
    ASSERT_NE(c, nullptr) << name;
    // Near the left edge: a button's sprite may be narrower than the component.
    *x = f->x + c->x + (c->width < 20 ? c->width / 2 : 8), *y = f->y + c->y + c->height / 2;
  }
  void ClickOn(const char* form, const char* name) {
    int x = 0, y = 0;
    Point(form, name, &x, &y);
    desk_.Click(x, y);
    Frame();
  }
  void RightReleaseOn(const char* form, const char* name) {
    int x = 0, y = 0;
    Point(form, name, &x, &y);
    desk_.Move(x, y);
    Frame();
    desk_.Button(x, y, true, SDL_BUTTON_RIGHT);
    Frame();
    desk_.Button(x, y, false, SDL_BUTTON_RIGHT);
    Frame();
  }
  void OpenShop(const std::vector<gp::ShopGoodsEntry>& goods) {
    ASSERT_TRUE(Deliver(75, 0, gp::ShopOpenBody(0, "杂货店")));
    ASSERT_NE(Shop(), nullptr);
    ASSERT_TRUE(ui_->GetForm("shop1")->open);
    ASSERT_TRUE(Deliver(75, 2, gp::ShopGoodsBody(goods)));
  }
  std::vector<gp::ShopBuy> Buys() {
    std::vector<gp::ShopBuy> out;
    for (const gp::Frame& f : Sent(75, 6)) {
      gp::ShopBuy b;
      if (gp::ReadShopBuy(f, &b)) out.push_back(b);
    }
    return out;
  }
  std::vector<uint32_t> Serials(uint8_t main, uint8_t sub) {
    std::vector<uint32_t> out;
    for (const gp::Frame& f : Sent(main, sub)) {
      uint32_t s = 0;
      if (gp::ReadSerialRequest(f, &s)) out.push_back(s);
    }
    return out;
  }
};

// Category 255 is the first tab's.
const std::vector<gp::ShopGoodsEntry> kGoods = {
    {1100, -1, 255}, {1101, 3, 255}, {1103, -1, 255}, {60145, 5, 255}, {1102, -1, 255}, {1001, -1, 0}};

TEST_F(ShopStage, GoodsArriveOnceAndTheMarkedGoodsAreBoughtByTheirViewPosition) {
  OpenShop(kGoods);
  EXPECT_EQ(Shop()->goods.size(), 6u);
  EXPECT_EQ(Shop()->view.size(), 5u);
  EXPECT_STREQ(ui_->GetForm("shop1")->GetComponent("shoppage")->caption, "1/1");
  // A repeated list adds nothing; a count beyond the records is held to them.
  ASSERT_TRUE(Deliver(75, 2, gp::ShopGoodsBody({{1100, -1, 255}})));
  ASSERT_TRUE(Deliver(75, 2, gp::ShopGoodsBody({{1101, -1, 255}}, 200)));
  EXPECT_EQ(Shop()->goods.size(), 6u);

  // A double click on the goods 60145 in view position 3 asks the count; 2 buys {60148, 2}.
  ClickOn("shop1", "s4");
  ClickOn("shop1", "s4");
  ASSERT_TRUE(FrameUntil([] { return InputDialog::Current() != nullptr; }));
  InputDialog* d = InputDialog::Current();
  EXPECT_STREQ(d->title(), "每件神秘礼盒价值500，\n1件一共500， 你要购买吗?");
  d->SetText("9");  // more than the stock of 5: lowered
  Frame();
  EXPECT_STREQ(InputDialog::GetText(d), "5");
  d->SetText("2");
  d->SetResult(1);
  ASSERT_TRUE(AwaitFrame(75, 6, 3000));
  ASSERT_EQ(Buys().size(), 1u);
  EXPECT_EQ(Buys()[0].goodsId, 60148);
  EXPECT_EQ(Buys()[0].count, 2);

  // A stock of 0 for the goods whose count box is open closes the box.
  ClickOn("shop1", "s2");
  ClickOn("shop1", "s2");
  ASSERT_TRUE(FrameUntil([&] { return Shop()->countDialog != nullptr; }));
  ASSERT_TRUE(Deliver(75, 4, gp::ShopStockBody(1101, 0)));
  EXPECT_EQ(Shop()->countDialog, nullptr);
  EXPECT_EQ(Shop()->chosen, -1);

  // A right release within 500 ms of a click buys one piece at once.
  clock_.Advance(600);
  ClickOn("shop1", "s1");
  RightReleaseOn("shop1", "s1");
  ASSERT_TRUE(FrameUntil([&] { return Buys().size() == 2; }));
  EXPECT_EQ(Buys()[1].goodsId, 1100);
  EXPECT_EQ(Buys()[1].count, 1);
  EXPECT_EQ(InputDialog::Current(), nullptr);
}

TEST_F(ShopStage, APreciousItemAsksBeforeItIsSold) {
  ASSERT_TRUE(Deliver(73, 1, gp::ItemRecords({Worn(50, 1001, 0, 5000, 5000), Worn(51, 1100, 1, 0, 0),
                                               Worn(52, 60145, 2, 0, 0)})));
  OpenShop(kGoods);
  // An ordinary item sells at once.
  ClickOn("shop1", "2");
  ClickOn("shop1", "2");
  ASSERT_TRUE(FrameUntil([&] { return Serials(75, 5).size() == 1; }));
  EXPECT_EQ(Serials(75, 5)[0], 51u);
  // ItemColor 3: a box first; OK sells.
  ClickOn("shop1", "1");
  ClickOn("shop1", "1");
  ASSERT_TRUE(FrameUntil([] { return MsgBox::Current() != nullptr; }));
  EXPECT_STREQ(MsgBox::Current()->title(), "出售");
  EXPECT_STREQ(MsgBox::Current()->text(), "你要出售的长剑为贵重物品，确认要出售吗？");
  EXPECT_EQ(Serials(75, 5).size(), 1u);
  ClickBox("queding");
  ASSERT_TRUE(FrameUntil([&] { return Serials(75, 5).size() == 2; }));
  EXPECT_EQ(Serials(75, 5)[1], 50u);
  // ItemColor 2 asks too.
  ClickOn("shop1", "3");
  ClickOn("shop1", "3");
  ASSERT_TRUE(FrameUntil([] { return MsgBox::Current() != nullptr; }));
  EXPECT_STREQ(MsgBox::Current()->text(), "你要出售的神秘礼盒为贵重物品，确认要出售吗？");
  EXPECT_EQ(Serials(75, 5).size(), 2u);
  ClickBox("queding");
  ASSERT_TRUE(FrameUntil([&] { return Serials(75, 5).size() == 3; }));
  EXPECT_EQ(Serials(75, 5)[2], 52u);
}

TEST_F(ShopStage, PricesAndTheAffordableCount) {
  OpenShop(kGoods);
  SellBuyMenu* s = Shop();
  const ItemTemplate* boots = FindItemTemplate(1103);  // Price 1200
  ASSERT_NE(boots, nullptr);
  struct Case {
    int32_t rate, money, merit;
    uint8_t kind, rank;
    int price, affordable;
  } cases[] = {
      {100, 100000, 0, 0, 0, 1200, 83},  // money / rate * 100 / price
      {150, 100000, 0, 0, 0, 1800, 55},
      {0, 100000, 0, 0, 0, 0, 0},        // a rate of 0: nothing, not a division by zero
      {100, 0, 5000, 1, 1, 960, 5},      // merit rank 1: 0.8
      {100, 0, 5000, 1, 3, 1248, 4},     // rank 3: 0.84 + 0.2
  };
  for (const Case& c : cases) {
    g_character->serverFactors[0] = c.rate;
    g_character->bag->m_money = c.money;
    g_character->merit = c.merit;
    g_character->meritRank = c.rank;
    s->kind = c.kind;
    EXPECT_EQ(s->UnitPrice(boots), c.price) << c.rate << "/" << int(c.kind);
    EXPECT_EQ(s->MaxAffordable(boots), c.affordable) << c.rate << "/" << int(c.kind);
  }
  // A merit price of 0 (a template without a price) is never affordable.
  ItemTemplate free = *boots;
  free.Price = 0;
  EXPECT_EQ(s->MaxAffordable(&free), 0);
}

TEST_F(ShopStage, RepairCostsAndRepairingAll) {
  ASSERT_TRUE(Deliver(73, 1, gp::ItemRecords({Worn(60, 1001, 0, 1000, 5000), Worn(61, 1101, 1, 2000, 3000),
                                               Worn(62, 1103, 2, 1500, 2000, 5), Worn(63, 1001, 3, 5000, 5000)})));
  ASSERT_TRUE(Deliver(79, 0, gp::RepairOpenBody(0)));
  RepairMenu* r = Repair();
  ASSERT_NE(r, nullptr);
  ASSERT_TRUE(ui_->GetForm("repair")->open);
  EXPECT_EQ(r->list, (std::vector<uint32_t>{60, 61, 62}));  // the whole one is not listed

  ItemList* bag = g_character->bag;
  Item* sword = bag->FindBySerial(60);
  // 4000 x 200 / 5000 = 160; the dear repair 2.5 times; the demon level 5 adds 20 %.
  EXPECT_EQ(RepairMenu::RepairCost(sword, false, false), 160);
  EXPECT_EQ(RepairMenu::RepairCost(sword, true, false), 400);
  EXPECT_EQ(RepairMenu::RepairCost(bag->FindBySerial(62), false, false), 360);
  // 4025 x 200 / 5000 = 161; dear, 402.5 truncated.
  sword->m_dura = 975;
  EXPECT_EQ(RepairMenu::RepairCost(sword, false, false), 161);
  EXPECT_EQ(RepairMenu::RepairCost(sword, true, false), 402);
  // A scratch costing 0 costs 1 (2 when dear).
  sword->m_dura = 4999;
  EXPECT_EQ(RepairMenu::RepairCost(sword, false, false), 1);
  EXPECT_EQ(RepairMenu::RepairCost(sword, true, false), 2);
  EXPECT_EQ(RepairMenu::Estimate(sword), 0);
  sword->m_dura = 1000;

  ClickOn("repair", "1");
  EXPECT_EQ(r->selected, 60u);
  EXPECT_STREQ(ui_->GetForm("repair")->GetComponent("gold")->caption, "160");
  ClickOn("repair", "Apmend");
  ASSERT_NE(MsgBox::Current(), nullptr);
  EXPECT_STREQ(MsgBox::Current()->title(), "确定修理");
  ClickBox("queding");
  ASSERT_TRUE(FrameUntil([&] { return Serials(79, 1).size() == 3; }));
  EXPECT_EQ(Serials(79, 1), (std::vector<uint32_t>{60, 61, 62}));
  ASSERT_TRUE(Deliver(79, 3, gp::RepairResultBody(0)));
  ASSERT_NE(MsgBox::Current(), nullptr);
  EXPECT_STREQ(MsgBox::Current()->text(), "修理完毕");
}

}  // namespace
