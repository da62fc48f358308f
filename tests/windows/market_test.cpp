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
#include "client/src/player/ItemTip.h"
#include "client/src/player/ItemTemplate.h"
#include "client/src/player/bagMenu.h"
#include "client/src/ui/ListBox.h"
#include "client/src/windows/hud/MainMenu.h"
#include "client/src/windows/hud/MsgBox.h"
#include "client/src/windows/npc/PaimaihangMenu.h"
#include "client/src/windows/npc/PlayerSellBuyMenu.h"
#include "tests/support/GameHarness.h"
#include "tools/gamepeer/ItemMessages.h"
#include "tools/gamepeer/TradeMessages.h"

namespace {

namespace gp = gamepeer;

// Builds a raw frame for tests that call OnPacket without the peer. The size field holds the
// length of the body given here, so a shortened body still has a truthful header; bytes 4 and 5
// stay 0. The size has 16 bits, so a body must stay below 65536 bytes.
std::vector<uint8_t> FrameOf(uint8_t main, uint8_t sub, const std::vector<uint8_t>& body) {
  std::vector<uint8_t> f(kFrameHeaderSize + body.size());
  PutU16(f.data(), 0x1234);
  PutU16(f.data() + 2, static_cast<uint16_t>(body.size()));
  f[6] = main, f[7] = sub;
  std::copy(body.begin(), body.end(), f.begin() + kFrameHeaderSize);
  return f;
}

// The seller's name is the same for each entry, so ownership in these tests rests on sellerId
// alone. The count of 10 is what the purchase question later shows in brackets.
gp::ConsignItem Entry(uint32_t seller, uint32_t id, uint16_t templateId, uint8_t currency, int32_t price) {
  gp::ConsignItem e;
  e.sellerId = seller, e.consignId = id, e.keyByte = static_cast<uint8_t>(id);
  e.templateId = templateId, e.currency = currency, e.price = price, e.count = 10;
  e.durability = e.maxDurability = 100, e.sellerName = "王掌柜";
  return e;
}

// Fixture that starts each test with the item templates loaded, the hero on map one and 1000
// coins, enough for the consignment fee of 50 that one test checks.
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
  // The client's frames reach the peer on its own thread: waits until it
  // has n of them (or more), then answers how many it has.
  size_t SentOnceArrived(uint8_t main, uint8_t sub, size_t n) {
    peer_.WaitUntilReceived(
        [&](const std::vector<gp::Frame>& all) {
          size_t count = 0;
          for (const gp::Frame& f : all) count += f.main == main && f.sub == sub;
          return count >= n;
        },
        3000);
    // Read again after the wait, so a timeout returns the smaller real count and the caller's
    // comparison shows it. Frames beyond n are counted too if they have arrived by now.
    return Sent(main, sub).size();
  }
  // The base class takes the stage down while the template table still exists; the global is then
  // cleared so that no later test meets a freed table.
  void TearDown() override {
    GameHarness::TearDown();
    ItemTemplateTable::Free(g_itemTemplates);
    g_itemTemplates = nullptr;
  }
  PlayerSellBuyMenu* Market() { return g_mainMenu->playerSellBuyMenu; }
  PaimaihangMenu* House() { return g_mainMenu->paimaihangMenu; }
  void ClickOn(const char* form, const char* name) {
    Form* f = ui_->GetForm(form);
    ASSERT_NE(f, nullptr);
    f->alpha = 255;
    Component* c = f->GetComponent(name);
    ASSERT_NE(c, nullptr) << name;
    // The press lands at most 12 pixels in from the left edge, or in the middle of a component
    // narrower than 24, and halfway down.
    desk_.Click(f->x + c->x + std::min(c->width / 2, 12), f->y + c->y + c->height / 2);
    Frame();
  }
  // An empty string stands for "no message yet", because back() on an empty vector is undefined.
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
  // One entry for each way of filing: two coin entries by other sellers, one in currency 0, one of
  // the hero's own, one with template 9666 and one with currency 2.
  const gp::ConsignItem sword = Entry(1002, 1, 9701, 1, 500), herbs = Entry(1005, 2, 9702, 1, 600),
                        gem = Entry(1005, 3, 9703, 0, 70), mine = Entry(kHeroId, 4, 9702, 1, 80),
                        unknown = Entry(1005, 5, 9666, 1, 1), odd = Entry(1005, 6, 9701, 2, 1);
  for (const gp::ConsignItem& e : {sword, herbs, gem, mine, unknown, odd})
    ASSERT_TRUE(Deliver(120, 9, gp::ConsignEntryBody(e, std::vector<uint8_t>(45, 1), {0, 0, 0, 0, 1, 0, 0, 0})));
  // The first index is the currency, the second the category. Only the sword and the herbs count
  // here: the hero's entry goes to "mine", and template 9666 and currency 2 add to no list
  // checked.
  EXPECT_EQ(Market()->market[1][0].size(), 2u);  // "all" of the coin market
  EXPECT_EQ(Market()->market[1][1].size(), 1u);  // weapons
  EXPECT_EQ(Market()->market[1][11].size(), 1u); // stones and materials
  EXPECT_EQ(Market()->market[0][0].size(), 1u);
  EXPECT_EQ(Market()->market[0][11].size(), 1u);
  ASSERT_EQ(Market()->mine.size(), 1u);
  EXPECT_EQ(Market()->mine[0]->sockets.size(), 12u);

  ClickOn("sell", "tag2");  // the coin market
  // Row 2 is the herbs entry, delivered second. The question appears after two presses on the row.
  ClickOn("sell", "p2");
  ClickOn("sell", "p2");
  ASSERT_NE(MsgBox::Current(), nullptr);
  EXPECT_STREQ(MsgBox::Current()->text(), "确定要购买灵芝(10)？");
  // Another row chosen meanwhile does not change what the box buys.
  ClickOn("sell", "p1");
  ClickBox("queding");
  ASSERT_TRUE(AwaitFrame(120, 6, 3000, &sent));
  EXPECT_EQ(sent.body.size(), 9u);
  // The key must be that of the herbs, although the sword's row was pressed after the question
  // appeared.
  EXPECT_EQ(sent.body, gp::ConsignKeyBody(herbs));

  // The sale takes the entry out of both lists of its market.
  ASSERT_TRUE(Deliver(120, 11, gp::ConsignSoldBody(herbs, kHeroId)));
  EXPECT_EQ(Market()->market[1][0].size(), 1u);
  EXPECT_EQ(Market()->market[1][11].size(), 0u);
  // The sale names the hero as buyer, so the entry moves to the purchases.
  ASSERT_EQ(Market()->bought.size(), 1u);
  EXPECT_EQ(Market()->bought[0]->Status(), 10);
}

TEST_F(MarketStage, TheHudButtonTogglesTheMarketAndReopensTheFormItWasClosedOn) {
  ClickOn("Main1", "jishou");
  ASSERT_TRUE(AwaitFrame(120, 0, 3000));
  ASSERT_TRUE(ui_->GetForm("sell")->open);
  ASSERT_TRUE(Deliver(120, 9, gp::ConsignEntryBody(Entry(kHeroId, 4, 9702, 1, 80), {}, {})));
  ASSERT_EQ(Market()->mine.size(), 1u);

  // Closed on "我的寄售", the button opens "我的寄售" again, with its row.
  ClickOn("sell", "tag3");
  ASSERT_TRUE(ui_->GetForm("mysell")->open);
  ClickOn("mysell", "close");
  EXPECT_FALSE(ui_->GetForm("mysell")->open);
  ClickOn("Main1", "jishou");
  ASSERT_TRUE(Settle());
  // The count runs over the whole test: one request from the first opening and one from this one,
  // so switching to "tag3" and closing added none.
  EXPECT_EQ(SentOnceArrived(120, 0, 2), 2u);
  EXPECT_TRUE(ui_->GetForm("mysell")->open);
  EXPECT_FALSE(ui_->GetForm("sell")->open);
  EXPECT_EQ(Market()->current, ui_->GetForm("mysell"));
  EXPECT_EQ(Market()->ActiveList().size(), 1u);

  // Pressed again it closes the window and tells the server.
  ClickOn("Main1", "jishou");
  ASSERT_TRUE(AwaitFrame(120, 1, 3000));
  EXPECT_FALSE(ui_->GetForm("mysell")->open);

  // Closed on "我的购买", "sell" opened by an interface script shows the
  // market's rows, not the empty purchases.
  ASSERT_TRUE(Deliver(120, 9, gp::ConsignEntryBody(Entry(1005, 2, 9702, 0, 600), {}, {})));
  ClickOn("Main1", "jishou");
  ClickOn("mysell", "tag4");
  ASSERT_TRUE(ui_->GetForm("mybuy")->open);
  ClickOn("mybuy", "close");
  // Opening the form directly bypasses the button and its memory of the last form, so the menu has
  // to set its current form and view by itself.
  ui_->GetForm("sell")->Open(false);
  Frame();
  EXPECT_EQ(Market()->current, ui_->GetForm("sell"));
  EXPECT_EQ(Market()->view, 0);
  // The one row is the currency 0 entry delivered above; the purchases are empty, so a list left
  // on them would give 0.
  EXPECT_EQ(Market()->ActiveList().size(), 1u);
  ASSERT_TRUE(Settle());
  // The four requests are the three openings with the button and the direct one; the press that
  // closed the window sent 120/1 instead.
  EXPECT_EQ(SentOnceArrived(120, 0, 4), 4u);
}

TEST_F(MarketStage, ThePriceBoxTheFeeAndTheSplitCount) {
  gp::WireItem herb;
  herb.serial = 801, herb.templateId = 9702, herb.count = 20, herb.cell = 0;
  ASSERT_TRUE(Deliver(73, 1, gp::ItemRecords({herb})));
  PlayerSellBuyMenu* m = Market();
  // Hands the herb's serial to the menu as a choice in the bag would leave it; the frame lets the
  // menu take it up and either open the price box or refuse.
  auto pick = [&] {
    m->bag->pendingSerial = 801;
    Frame();
  };
  // Fills in the box and sets its result to 1, which confirms it; the menu acts on that in the
  // next frame.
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
  // One above the highest accepted price, so it must be refused and nothing sent.
  price("100000001");
  EXPECT_EQ(LastText(), "您输入的价格太大了！");
  EXPECT_TRUE(Sent(120, 4).empty());
  // Both ends of the accepted range, 0 and 100000000, are sent as typed.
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
    // The result carries 802 and not the 801 that was sent, and still ends the pending state.
    ASSERT_TRUE(Deliver(120, 15, gp::ConsignResultBody(802, 3)));
    EXPECT_FALSE(m->pending);
  }
  // One coin short of the fee of 50. The check comes before the price, so the box does not open at
  // all.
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
  // The split of 3 was confirmed last, so once its frame is here a frame for 256 would have
  // arrived before it. Exactly one frame therefore shows that 256 sent nothing.
  ASSERT_TRUE(AwaitFrame(73, 35, 3000));
  std::vector<gp::Frame> splits = Sent(73, 35);
  ASSERT_EQ(splits.size(), 1u);
  EXPECT_EQ(splits[0].body[4], 3);
}

// Makes n listings that differ only in their ids, counted up from 9760, so a test can tell from an
// id which row was meant.
std::vector<gp::AuctionListing> Lots(int n) {
  std::vector<gp::AuctionListing> out;
  for (int i = 0; i < n; ++i) {
    gp::AuctionListing l;
    l.seller = "王掌柜", l.price = 95, l.buyOut = 100, l.id = 9760 + i, l.secondsLeft = 7200;
    l.templateId = 9701, l.status = 2;
    out.push_back(l);
  }
  return out;
}

TEST_F(MarketStage, AuctionPagesWrapAndBidsAreHeldToTheBuyOut) {
  PaimaihangMenu::Open();
  ASSERT_TRUE(ui_->GetForm("paimaihang")->open);
  ASSERT_TRUE(AwaitFrame(144, 2, 3000));
  // At ten rows a page, 21 listings fill two pages and leave one row for a third, hence "1/3".
  std::vector<gp::AuctionListing> lots = Lots(21);
  lots[1].price = 5;
  ASSERT_TRUE(Deliver(144, 6, gp::AuctionListBody(lots)));
  Component* caption = ui_->GetForm("paimaihang")->GetComponent("dangqianyeshu");
  EXPECT_STREQ(caption->caption, "1/3");
  ASSERT_TRUE(AwaitFrame(144, 3, 3000));
  std::vector<uint32_t> ids;
  ASSERT_TRUE(gp::ReadAuctionDetailsRequest(Sent(144, 3).back(), &ids));
  // Details are asked for the ten rows of the visible page, not for all 21.
  EXPECT_EQ(ids.size(), 10u);
  // Going left from the first page wraps to the last, and going right from there wraps back.
  ClickOn("paimaihang", "left");
  EXPECT_STREQ(caption->caption, "3/3");
  ClickOn("paimaihang", "right");
  EXPECT_STREQ(caption->caption, "1/3");

  // 95 + 9 is above the buy-out of 100: 100 is bid; 5 + 0 bids 5.
  for (auto [row, amount] : {std::pair<int, int>{0, 100}, {1, 5}}) {
    size_t before = Sent(144, 1).size();
    House()->list->Select(row);
    ClickOn("paimaihang", "jingjia");
    ASSERT_TRUE(FrameUntil([&] { return Sent(144, 1).size() > before; }));
    gp::HouseBid bid;
    ASSERT_TRUE(gp::ReadHouseBid(Sent(144, 1).back(), &bid));
    EXPECT_EQ(bid.id, lots[row].id);
    // The raise fits a tenth of the price in whole numbers: 95 / 10 = 9 makes 104, which is cut to
    // the buy-out of 100, and 5 / 10 = 0 leaves 5.
    EXPECT_EQ(bid.amount, amount);
  }

  // Sold on tab 0: the row stays, marked.
  ASSERT_TRUE(Deliver(144, 9, gp::AuctionSoldBody(lots[0].id)));
  EXPECT_EQ(House()->list->RowCount(), 21);
  EXPECT_STREQ(House()->list->GetRowIcon(0), "BT_PMH_YIPAIMAI.spr");
  // Sold on tab 2: my listing's row goes.
  House()->tabs->Select(2, true);
  ASSERT_TRUE(AwaitFrame(144, 4, 3000));
  std::vector<gp::AuctionListing> mine = Lots(2);
  // The hero sells the first listing and bids on the second. The new ids let the sale below name
  // the first one alone.
  mine[0].seller = "勇者", mine[1].bidder = "勇者", mine[0].id = 9901, mine[1].id = 9902;
  ASSERT_TRUE(Deliver(144, 6, gp::AuctionListBody(mine)));
  ASSERT_EQ(House()->list->RowCount(), 2);
  ASSERT_TRUE(Deliver(144, 9, gp::AuctionSoldBody(9901)));
  EXPECT_EQ(House()->list->RowCount(), 1);
  EXPECT_EQ(House()->mine.size(), 1u);
}

TEST_F(MarketStage, TheSearchTextAndRecordsPastTheirMessages) {
  PaimaihangMenu::Open();
  ASSERT_TRUE(AwaitFrame(144, 2, 3000));
  Form* f = ui_->GetForm("paimaihang");
  // The text is sent between asterisks, and a profession other than 0 adds its own "#*n*#" part. A
  // text of 24 characters is left out whole, not cut, while the profession part is still sent.
  struct Case {
    const char* typed;
    int profession;
    const char* sent;
  } cases[] = {
      {"abc", 0, "*abc*"},
      {"abc", 2, "*abc*#*2*#"},
      {"123456789012345678901234", 0, ""},
      {"123456789012345678901234", 3, "#*3*#"},
  };
  for (const Case& c : cases) {
    size_t before = Sent(144, 2).size();
    f->GetComponent("sousuoshuru")->SetCaption(c.typed, 0);
    House()->professionBox->Select(c.profession);
    ClickOn("paimaihang", "sousuo");
    ASSERT_TRUE(FrameUntil([&] { return Sent(144, 2).size() > before; }));
    gp::AuctionSearch s;
    ASSERT_TRUE(gp::ReadAuctionSearch(Sent(144, 2).back(), &s));
    EXPECT_EQ(s.text, c.sent) << c.typed << " " << c.profession;
    // The body keeps its size whatever the text, even when that is empty.
    EXPECT_EQ(s.bodySize, 47u);
  }
  // Counts and lengths that reach past the message end at it.
  std::vector<uint8_t> list = gp::AuctionListBody(Lots(3), 500);
  std::vector<uint8_t> details = gp::AuctionDetailsBody({{9760, 100, 100, 4, std::vector<uint8_t>(45, 2)},
                                                         {9761, 100, 100, 5, {}}});
  // The list has to come first, because the details are attached to the records it creates.
  for (const std::vector<uint8_t>* whole : {&list, &details}) {
    uint8_t sub = whole == &list ? 6 : 7;
    // Feeds each possible cut of the message, from an empty body to the complete one.
    for (size_t n = 0; n <= whole->size(); ++n) {
      std::vector<uint8_t> frame = FrameOf(144, sub, std::vector<uint8_t>(whole->begin(), whole->begin() + n));
      // A heap block of exactly the frame's size, so reading even one byte too many leaves the
      // allocation, where a memory checker can notice it.
      std::unique_ptr<uint8_t[]> exact(new uint8_t[frame.size()]);
      std::copy(frame.begin(), frame.end(), exact.get());
      EXPECT_TRUE(House()->OnPacket(exact.get(), frame.size()));
    }
  }
  // Only the three records really in the message count, although the list body was built with 500.
  ASSERT_EQ(House()->results.size(), 3u);
  ASSERT_NE(House()->results[0]->detail, nullptr);
  EXPECT_EQ(House()->results[0]->detail->CountWord(), 4);
  ASSERT_NE(House()->results[1]->detail, nullptr);
  // No details were sent for the third listing, 9762, so it must stay without any.
  EXPECT_EQ(House()->results[2]->detail, nullptr);
  // A total length that claims more than the message holds.
  std::vector<uint8_t> lying = details;
  // Two length fields inside the body now claim 60000 bytes, while the frame header still gives
  // the real size.
  PutU32(lying.data(), 60000);
  PutU32(lying.data() + 8, 60000);
  std::vector<uint8_t> frame = FrameOf(144, 7, lying);
  EXPECT_TRUE(House()->OnPacket(frame.data(), frame.size()));
}

// The icon's tooltip is the whole item as its details tell it. The sample
// world's auction answers the client's search and details requests; its
// leased armour carries the time it has left, which the tooltip shows; a
// listing without a time shows none.
TEST_F(MarketStage, TheAuctionIconTooltipShowsTheTimeLeftOfTheSampleWorldsLeasedArmour) {
  gp::TradeScene world;
  PaimaihangMenu::Open();
  gp::Frame asked;
  ASSERT_TRUE(AwaitFrame(144, 2, 3000, &asked));
  // The scene plays the server here: each request the client sent is passed to it and it answers
  // through the peer. The details request only follows once the search has been answered.
  ASSERT_TRUE(world.Handle(&peer_, asked, kHeroId));
  ASSERT_TRUE(AwaitFrame(144, 3, 3000, &asked));
  ASSERT_TRUE(world.Handle(&peer_, asked, kHeroId));
  ASSERT_TRUE(Settle());
  // The watcher is a lambda without captures, so the text has to live in a static variable.
  static std::string shown;
  SetItemTipWatcher([](int, int, const std::string& text, bool) { shown = text; });
  // Removes the watcher even when a failed ASSERT leaves the test early; otherwise it would stay
  // set for the tests that follow.
  struct Unwatch {
    ~Unwatch() { SetItemTipWatcher(nullptr); }
  } unwatch;
  Form* f = ui_->GetForm("paimaihang");
  // Lines are numbered from 1, so 0 can mean that none was found.
  int leased = 0, plain = 0;
  for (int line = 1; line <= 10; ++line) {
    AuctionRecord* r = House()->RecordOfRow(House()->list->RowAt(line - 1));
    if (!r) continue;
    ASSERT_NE(r->detail, nullptr) << "line " << line << " has no details";
    // The reference picks which of the two to fill, and only the first line of each kind is kept.
    int& which = r->TemplateId() == gp::kAuctionLeasedTemplate ? leased : plain;
    if (!which) which = line;
  }
  ASSERT_NE(leased, 0) << "no leased armour on the first page";
  ASSERT_NE(plain, 0);
  // Runs the icon's callback directly instead of hovering with the mouse. The old text is cleared
  // first, so an icon without a callback gives an empty string. EXPECT is used because ASSERT
  // cannot stand in a function that returns a value.
  auto tipOf = [&](int line) {
    shown.clear();
    Component* icon = f->GetComponent(("ic" + std::to_string(line)).c_str());
    EXPECT_NE(icon, nullptr);
    if (icon && icon->tipCallback) icon->tipCallback(icon, 100, 100, 255, icon->tipUser);
    return shown;
  };
  const std::string armour = tipOf(leased);
  EXPECT_NE(armour.find("租赁战甲"), std::string::npos) << armour;
  EXPECT_NE(armour.find("还有29天5小时2分钟过期"), std::string::npos) << armour;
  const std::string other = tipOf(plain);
  EXPECT_FALSE(other.empty());
  // This is the word that ends the time text checked above, so its absence shows that no time is
  // given.
  EXPECT_EQ(other.find("过期"), std::string::npos) << other;
}

}  // namespace
