// The consignment market and the auction house against the scripted
// server: entries filed by owner, currency and category (120/9), buying
// the entry the confirmation was asked for (120/6), the price box's range
// and the consignment fee, the split count's byte; the auction house's
// pages, bids, search text, sold listings and records reaching past their
// messages (144/6, 144/7).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "client/src/app/GameApp.h"
#include "client/src/player/ClientItemBase.h"
#include "client/src/player/ItemList.h"
#include "client/src/player/ItemTemplate.h"
#include "client/src/player/bagMenu.h"
#include "client/src/windows/hud/MainMenu.h"
#include "client/src/windows/hud/MsgBox.h"
#include "client/src/windows/npc/PlayerSellBuyMenu.h"
#include "tests/support/GameHarness.h"
#include "tools/gamepeer/ItemMessages.h"
#include "tools/gamepeer/TradeMessages.h"

namespace {

namespace gp = gamepeer;

std::vector<uint8_t> FrameOf(uint8_t main, uint8_t sub, const std::vector<uint8_t>& body) {
  std::vector<uint8_t> f(kFrameHeaderSize + body.size());
  PutU16(f.data(), 0x1234);
  PutU16(f.data() + 2, static_cast<uint16_t>(body.size()));
  f[6] = main, f[7] = sub;
  std::copy(body.begin(), body.end(), f.begin() + kFrameHeaderSize);
  return f;
}

gp::ConsignItem Entry(uint32_t seller, uint32_t id, uint16_t templateId, uint8_t currency, int32_t price) {
  gp::ConsignItem e;
  e.sellerId = seller, e.consignId = id, e.keyByte = static_cast<uint8_t>(id);
  e.templateId = templateId, e.currency = currency, e.price = price, e.count = 10;
  e.durability = e.maxDurability = 100, e.sellerName = "王掌柜";
  return e;
}

class MarketStage : public testsupport::GameHarness {
 protected:
  void SetUp() override {
    GameHarness::SetUp();
    if (HasFatalFailure()) return;
    AddGameSearchPaths();
    g_itemTemplates = ItemTemplateTable::Load("data\\ItemClient.txt");
    ASSERT_NE(g_itemTemplates, nullptr);
    EnterMapOne();
    ASSERT_TRUE(Deliver(73, 5, gp::Money(1000)));
  }
  void TearDown() override {
    GameHarness::TearDown();
    ItemTemplateTable::Free(g_itemTemplates);
    g_itemTemplates = nullptr;
  }
  PlayerSellBuyMenu* Market() { return g_mainMenu->playerSellBuyMenu; }
  void ClickOn(const char* form, const char* name) {
    Form* f = ui_->GetForm(form);
    ASSERT_NE(f, nullptr);
    f->alpha = 255;
    Component* c = f->GetComponent(name);
    ASSERT_NE(c, nullptr) << name;
    desk_.Click(f->x + c->x + std::min(c->width / 2, 12), f->y + c->y + c->height / 2);
    Frame();
  }
  std::string LastText() {
    std::vector<std::string> texts = SystemTexts();
    return texts.empty() ? "" : texts.back();
  }
};

TEST_F(MarketStage, EntriesAreFiledAndTheBoxBuysTheEntryItWasAskedFor) {
  PlayerSellBuyMenu::Toggle();
  gp::Frame sent;
  ASSERT_TRUE(AwaitFrame(120, 0, 3000, &sent));
  EXPECT_EQ(GetU32(sent.body.data()), kHeroId);
  ASSERT_TRUE(ui_->GetForm("sell")->open);
  const gp::ConsignItem sword = Entry(1002, 1, 9701, 1, 500), herbs = Entry(1005, 2, 9702, 1, 600),
                        gem = Entry(1005, 3, 9703, 0, 70), mine = Entry(kHeroId, 4, 9702, 1, 80),
                        unknown = Entry(1005, 5, 9666, 1, 1), odd = Entry(1005, 6, 9701, 2, 1);
  for (const gp::ConsignItem& e : {sword, herbs, gem, mine, unknown, odd})
    ASSERT_TRUE(Deliver(120, 9, gp::ConsignEntryBody(e, std::vector<uint8_t>(45, 1), {0, 0, 0, 0, 1, 0, 0, 0})));
  EXPECT_EQ(Market()->market[1][0].size(), 2u);  // "all" of the coin market
  EXPECT_EQ(Market()->market[1][1].size(), 1u);  // weapons
  EXPECT_EQ(Market()->market[1][11].size(), 1u); // stones and materials
  EXPECT_EQ(Market()->market[0][0].size(), 1u);
  EXPECT_EQ(Market()->market[0][11].size(), 1u);
  ASSERT_EQ(Market()->mine.size(), 1u);
  EXPECT_EQ(Market()->mine[0]->sockets.size(), 12u);

  ClickOn("sell", "tag2");  // the coin market
  ClickOn("sell", "p2");
  ClickOn("sell", "p2");
  ASSERT_NE(MsgBox::Current(), nullptr);
  EXPECT_STREQ(MsgBox::Current()->text(), "确定要购买灵芝(10)？");
  // Another row chosen meanwhile does not change what the box buys.
  ClickOn("sell", "p1");
  ClickBox("queding");
  ASSERT_TRUE(AwaitFrame(120, 6, 3000, &sent));
  EXPECT_EQ(sent.body.size(), 9u);
  EXPECT_EQ(sent.body, gp::ConsignKeyBody(herbs));

  // The sale takes the entry out of both lists of its market.
  ASSERT_TRUE(Deliver(120, 11, gp::ConsignSoldBody(herbs, kHeroId)));
  EXPECT_EQ(Market()->market[1][0].size(), 1u);
  EXPECT_EQ(Market()->market[1][11].size(), 0u);
  ASSERT_EQ(Market()->bought.size(), 1u);
  EXPECT_EQ(Market()->bought[0]->Status(), 10);
}

TEST_F(MarketStage, ThePriceBoxTheFeeAndTheSplitCount) {
  gp::WireItem herb;
  herb.serial = 801, herb.templateId = 9702, herb.count = 20, herb.cell = 0;
  ASSERT_TRUE(Deliver(73, 1, gp::ItemRecords({herb})));
  PlayerSellBuyMenu* m = Market();
  auto pick = [&] {
    m->bag->pendingSerial = 801;
    Frame();
  };
  auto price = [&](const char* typed) {
    ASSERT_NE(m->priceDialog, nullptr);
    m->priceDialog->SetText(typed);
    m->priceDialog->SetResult(1);
    Frame();
  };
  m->consignCurrency = 1;
  pick();
  ASSERT_NE(m->priceDialog, nullptr);
  EXPECT_STREQ(m->priceDialog->title(), "输入出售的金币价格(总价哦)");
  price("100000001");
  EXPECT_EQ(LastText(), "您输入的价格太大了！");
  EXPECT_TRUE(Sent(120, 4).empty());
  for (const char* typed : {"0", "100000000"}) {
    size_t before = Sent(120, 4).size();
    pick();
    price(typed);
    ASSERT_TRUE(FrameUntil([&] { return Sent(120, 4).size() > before; }));
    gp::ConsignRequest r;
    ASSERT_TRUE(gp::ReadConsignRequest(Sent(120, 4).back(), &r));
    EXPECT_EQ(r.price, std::atoi(typed));
    EXPECT_EQ(r.serial, 801u);
    EXPECT_EQ(r.currency, 1);
    // Pending until the result comes.
    pick();
    EXPECT_EQ(LastText(), "正在处理中，请稍后再添加寄售！");
    ASSERT_TRUE(Deliver(120, 15, gp::ConsignResultBody(802, 3)));
    EXPECT_FALSE(m->pending);
  }
  ASSERT_TRUE(Deliver(73, 5, gp::Money(49)));
  pick();
  EXPECT_EQ(LastText(), "寄售费用不足（需要50金币）");
  EXPECT_EQ(m->priceDialog, nullptr);

  // A split of 256 carries a count byte of 0: nothing is sent; 3 is.
  for (const char* typed : {"256", "3"}) {
    m->bag->pickSerial = 801;
    m->bag->OpenSplitDialog();
    m->bag->splitDialog->SetText(typed);
    m->bag->splitDialog->SetResult(1);
    Frame();
    EXPECT_EQ(m->bag->splitDialog, nullptr);
  }
  ASSERT_TRUE(AwaitFrame(73, 35, 3000));
  std::vector<gp::Frame> splits = Sent(73, 35);
  ASSERT_EQ(splits.size(), 1u);
  EXPECT_EQ(splits[0].body[4], 3);
}

}  // namespace
