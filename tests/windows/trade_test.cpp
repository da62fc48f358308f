// The trade window against the scripted server: filling my offer from the
// bag, the money box, the 72-byte lock (69/20), the lock results, the
// partner's locked offer (69/22) and the confirmation; the partner's
// records cut short or lying about their lengths.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "client/src/app/GameApp.h"
#include "client/src/map/map.h"
#include "client/src/player/ClientItemBase.h"
#include "client/src/player/ItemList.h"
#include "client/src/player/ItemTemplate.h"
#include "client/src/windows/npc/NpcMenuHolder.h"
#include "client/src/windows/npc/tradeMenu.h"
#include "client/src/windows/pets/SlaveRecord.h"
#include "tests/support/GameHarness.h"
#include "tools/gamepeer/ItemMessages.h"
#include "tools/gamepeer/TradeMessages.h"

namespace {

namespace gp = gamepeer;

// Plays both sides of a trade: the builders make the bag records and the partner's offer as server
// data, and the fixture delivers them, clicks on the "Trade" form and reads the client's replies.
// The fixture needs the item templates, the map, a hero and 1000 money before 69/7 opens a trade.
// The menu then lives in a slot of g_character->npcMenus and is gone once the trade ends, so it is
// looked up through Trade(). One test follows a trade to its completion, one the refusals and the
// way back to the bag, and the last feeds damaged offers straight to the menu.
gp::WireItem BagItem(uint32_t serial, uint32_t templateId, uint16_t cell, uint16_t count = 1) {
  gp::WireItem w;
  w.serial = serial, w.templateId = templateId, w.cell = cell, w.count = count;
  w.durability = 100, w.maxDurability = 100;
  return w;
}

// One offer that fills each kind of block. The later blocks name their item by serial, 9701 or
// 9702, so the tests can tell which item received what. The offset worked out in the cut-offer
// test depends on this makeup and must change with it.
gp::TradeOffer FullOffer() {
  gp::TradeOffer o;
  o.money = 1200;
  gp::PartnerItem a, b;
  a.serial = 9701, a.templateId = 9701, a.durability = 4000, a.maxDurability = 5000;
  b.serial = 9702, b.templateId = 9702, b.count = 7;
  o.items = {a, b};
  o.attributes = {{9701, std::vector<uint8_t>(45, 3)}};
  o.pets = {gp::PetRecordBytes(9703, 1, "小白"), gp::PetRecordBytes(9704, 1, "小黑")};
  o.spirits = {{9701, 2, 100}};
  o.sockets = {{9701, {0, 0, 0, 0, 1, 0, 0, 0}}};
  o.records69 = {{9701, std::vector<uint8_t>(69, 5)}};
  o.treasures = {{9702, std::vector<uint8_t>(33, 0)}};
  o.records44 = {{9702, std::vector<uint8_t>(44, 6)}};
  return o;
}

class TradeStage : public testsupport::GameHarness {
 protected:
  void SetUp() override {
    GameHarness::SetUp();
    if (HasFatalFailure()) return;
    AddGameSearchPaths();
    g_itemTemplates = ItemTemplateTable::Load("data\\ItemClient.txt");
    ASSERT_NE(g_itemTemplates, nullptr);
    EnterMapOne();
    ASSERT_NE(Map::CreatePlayer(GameStage::CurrentMap(), kHeroId, 1), nullptr);
    // The hero is not relied on right after CreatePlayer; frames run until it is set.
    ASSERT_TRUE(FrameUntil([] { return g_character->hero != nullptr; }));
    // This sum is the ceiling that the money box is tested against.
    ASSERT_TRUE(Deliver(73, 5, gp::Money(1000)));
  }
  // The templates are freed only after the harness is down, so they outlast whatever it still
  // holds.
  void TearDown() override {
    GameHarness::TearDown();
    ItemTemplateTable::Free(g_itemTemplates);
    g_itemTemplates = nullptr;
  }
  // Gives null once the slot is empty, which the tests use as the sign that the trade has ended.
  // Look it up again after a closing message instead of keeping the pointer.
  TradeMenu* Trade() { return static_cast<TradeMenu*>(g_character->npcMenus[NpcMenuHolder::kTradeSlot]); }
  Component* Part(const char* name) {
    Form* f = ui_->GetForm("Trade");
    return f ? f->GetComponent(name) : nullptr;
  }
  void ClickOn(const char* name) {
    Form* f = ui_->GetForm("Trade");
    ASSERT_NE(f, nullptr);
    f->alpha = 255;
    Component* c = f->GetComponent(name);
    ASSERT_NE(c, nullptr) << name;
    desk_.Click(f->x + c->x + c->width / 2, f->y + c->y + c->height / 2);
    Frame();
  }
  // Each ClickOn steps a frame, so the two clicks fall in successive frames and still count as a
  // double click.
  void DoubleClickBagCell(int cell) {
    std::string name = std::to_string(cell);
    ClickOn(name.c_str());
    ClickOn(name.c_str());
    Frame();
  }
  void OpenWithTwoBagItems() {
    ASSERT_TRUE(Deliver(73, 1, gp::ItemRecords({BagItem(501, 1001, 0), BagItem(502, 1100, 1, 20)})));
    ASSERT_TRUE(Deliver(69, 7, {}));
    ASSERT_NE(Trade(), nullptr);
    ASSERT_TRUE(ui_->GetForm("Trade")->open);
  }
};

TEST_F(TradeStage, TheLockedOfferIsSentWholeAndTheTradeCompletesAfterBothLocks) {
  OpenWithTwoBagItems();
  DoubleClickBagCell(1);
  DoubleClickBagCell(2);
  ASSERT_EQ(Trade()->myItems.size(), 2u);
  EXPECT_STREQ(Part("shu1")->caption, "2");
  // More money than the player has shows the player's money; a negative sum 0.
  Component* fig1 = Part("fig1");
  for (auto [typed, kept] : {std::pair<const char*, int>{"5000", 1000}, {"-3", 0}, {"500", 500}}) {
    fig1->SetCaption(typed, 2);
    // Setting the caption does not commit the amount; the menu takes it on the ENTER event and
    // writes the kept value back into the box, so 5000 turns into 1000 in both places.
    fig1->SendEvent(COMPONENT_EVENT_TYPE_ENTER, 0, 0);
    EXPECT_EQ(Trade()->myMoney, kept) << typed;
    EXPECT_EQ(std::string(fig1->caption), std::to_string(kept));
  }
  // Typed into the focused box and confirmed with Enter.
  fig1->SetCaption("0", 2);
  ClickOn("fig1");
  for (const char* digit : {"5", "0", "0"}) {
    desk_.Type(digit);
    Frame();
  }
  desk_.Key(SDLK_RETURN, true);
  Frame();
  desk_.Key(SDLK_RETURN, false);
  Frame();
  EXPECT_EQ(Trade()->myMoney, 500);
  // The component named "cancel" is the lock button here: clicking it sends 69/20 and does not end
  // the trade.
  ClickOn("cancel");
  gp::Frame sent;
  ASSERT_TRUE(AwaitFrame(69, 20, 3000, &sent));
  gp::TradeLock lock;
  ASSERT_TRUE(gp::ReadTradeLock(sent, &lock));
  EXPECT_EQ(lock.bodySize, 72u);
  EXPECT_EQ(lock.money, 500);
  EXPECT_EQ(lock.serials[0], 501u);
  EXPECT_EQ(lock.serials[1], 502u);
  // The lock has twelve places for item serials; the two offered items take the first two, and the
  // unused ones must be zero.
  for (int i = 2; i < 12; ++i) EXPECT_EQ(lock.serials[i], 0u);
  for (uint32_t pet : lock.pets) EXPECT_EQ(pet, 0u);
  // The OR is zero only if each of the four bytes is zero.
  EXPECT_EQ(sent.body[4] | sent.body[5] | sent.body[6] | sent.body[7], 0);

  // "btrade" waits for both the lock result and the partner's offer.
  EXPECT_FALSE(Part("btrade")->enabled);
  ASSERT_TRUE(Deliver(69, 21, gp::TradeLockResultBody(0, 0)));
  EXPECT_TRUE(Trade()->locked);
  // My own lock alone is not enough; the button comes on with the partner's offer below.
  EXPECT_FALSE(Part("btrade")->enabled);
  ASSERT_TRUE(Deliver(69, 22, gp::TradeOfferBody(FullOffer())));
  EXPECT_TRUE(Part("btrade")->enabled);
  EXPECT_TRUE(Part("mask1")->visible && Part("mask2")->visible);
  EXPECT_STREQ(Part("fig2")->caption, "1200");
  EXPECT_STREQ(Part("shu3")->caption, "2");
  EXPECT_STREQ(Part("shu4")->caption, "2");
  ASSERT_EQ(Trade()->partnerItems.size(), 2u);
  ASSERT_EQ(Trade()->partnerPets.size(), 2u);
  EXPECT_EQ(Trade()->partnerPets[1]->Name(), "小黑");
  // Serial 9701 ties the separate blocks to this item. Its m_identified can only come from the
  // 69-byte record, the one block after the sockets that names 9701.
  Item* sword = Trade()->partnerItems[0];
  EXPECT_EQ(sword->m_maxDura, 5000);
  EXPECT_NE(sword->m_attributes, nullptr);
  EXPECT_EQ(sword->GetSocketCount(), 1);
  EXPECT_NE(sword->m_identified, nullptr);
  EXPECT_EQ(Trade()->partnerItems[1]->m_count, 7);
  EXPECT_NE(Trade()->partnerItems[1]->m_engraving, nullptr);

  // A double click on the bag while locked adds nothing and drops the pick.
  ASSERT_TRUE(Deliver(73, 1, gp::ItemRecords({BagItem(503, 1101, 2)})));
  DoubleClickBagCell(1);
  EXPECT_EQ(Trade()->myItems.size(), 2u);

  ClickOn("btrade");
  ASSERT_TRUE(AwaitFrame(69, 23, 3000));
  EXPECT_FALSE(Part("btrade")->enabled);
  ASSERT_TRUE(Deliver(69, 5, {}));
  // The menu is removed in the course of later frames, so the test polls for it. The client then
  // sends a 69/4 of its own.
  ASSERT_TRUE(FrameUntil([&] { return Trade() == nullptr; }));
  ASSERT_TRUE(AwaitFrame(69, 4, 3000));
  std::vector<std::string> texts = SystemTexts();
  // Searched for anywhere in the list, as other system lines may follow it.
  EXPECT_NE(std::find(texts.begin(), texts.end(), "交易成功"), texts.end());
}

TEST_F(TradeStage, RefusalsLockResultsAndCancellingGiveEverythingBack) {
  ASSERT_TRUE(Deliver(73, 1, gp::ItemRecords({BagItem(600, 60145, 0)})));
  std::vector<gp::WireItem> many;
  // Serials 610 to 622 in cells 1 to 13: one item more than an offer can hold.
  for (uint16_t i = 0; i < 13; ++i) many.push_back(BagItem(610 + i, 1100, static_cast<uint16_t>(1 + i)));
  ASSERT_TRUE(Deliver(73, 1, gp::ItemRecords(many)));
  ASSERT_TRUE(Deliver(69, 7, {}));
  ASSERT_NE(Trade(), nullptr);
  ItemList* bag = g_character->activeList;
  // Counted before anything is offered, so it can be compared after twelve items have left and
  // again after they return.
  int inSlots = bag->m_slots->GetCount();
  // The marked template is passed over silently; the thirteenth item is refused.
  EXPECT_FALSE(Trade()->AddMyItem(bag->FindBySerial(600)));
  for (uint32_t s = 610; s < 622; ++s) EXPECT_TRUE(Trade()->AddMyItem(bag->FindBySerial(s))) << s;
  EXPECT_FALSE(Trade()->AddMyItem(bag->FindBySerial(622)));
  Frame();
  std::vector<std::string> texts = SystemTexts();
  EXPECT_EQ(texts.back(), "交易列表已满");
  EXPECT_EQ(bag->m_slots->GetCount(), inSlots - 12);

  // A refused lock re-enables only the lock button; code 7 keeps the mask.
  ClickOn("cancel");
  ASSERT_TRUE(AwaitFrame(69, 20, 3000));
  EXPECT_FALSE(Part("fig1")->enabled);
  // The results are played in order on one trade: 0 locks it, 7 leaves it locked, and 1 releases
  // it.
  ASSERT_TRUE(Deliver(69, 21, gp::TradeLockResultBody(0, 0)));
  ASSERT_TRUE(Deliver(69, 21, gp::TradeLockResultBody(7, 0)));
  EXPECT_TRUE(Trade()->locked);
  EXPECT_TRUE(Part("mask2")->visible);
  ASSERT_TRUE(Deliver(69, 21, gp::TradeLockResultBody(1, 0)));
  EXPECT_FALSE(Trade()->locked);
  EXPECT_FALSE(Part("mask2")->visible);
  EXPECT_TRUE(Part("cancel")->enabled);
  EXPECT_FALSE(Part("btrade")->enabled);
  // The money box went off with the lock click and stays off after the refusal.
  EXPECT_FALSE(Part("fig1")->enabled);

  // Cancelling puts every offered item back into the bag's cells.
  ASSERT_TRUE(Deliver(69, 4, {}));
  ASSERT_TRUE(FrameUntil([&] { return Trade() == nullptr; }));
  // The full count is back, so none of the twelve offered items was lost or doubled.
  EXPECT_EQ(bag->m_slots->GetCount(), inSlots);
  texts = SystemTexts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), "交易取消"), texts.end());
}

TEST_F(TradeStage, APartnerOfferCutAnywhereIsReadUpToItsEnd) {
  ASSERT_TRUE(Deliver(69, 7, {}));
  ASSERT_NE(Trade(), nullptr);
  const std::vector<uint8_t> whole = gp::TradeOfferBody(FullOffer());
  // Every length from empty to whole, in a buffer of exactly that size.
  for (size_t n = 0; n <= whole.size(); ++n) {
    // The allocation is only as long as the cut offer, so a read past its end leaves the block
    // instead of hitting the rest of the message. An empty offer gets one byte but is still passed
    // with length 0.
    std::unique_ptr<uint8_t[]> cut(new uint8_t[n ? n : 1]);
    std::copy(whole.begin(), whole.begin() + static_cast<long>(n), cut.get());
    TradeMenu* t = Trade();
    size_t before = t->partnerItems.size();
    t->OnPartnerLocked(cut.get(), n);
    // The same menu takes each cut in turn and its list may grow by two at most. The subtraction
    // is unsigned, so a list that shrank would give a huge number and fail as well.
    EXPECT_LE(t->partnerItems.size() - before, 2u) << n;
  }
  // A socket length past its block ends the block; the blocks after it still read.
  gp::TradeOffer o = FullOffer();
  o.sockets = {{9701, {0, 0, 0, 0, 1, 0, 0, 0}}};
  std::vector<uint8_t> lying = gp::TradeOfferBody(o);
  // Steps over what precedes the sockets: 16 bytes, two items of 43, 50 for the attributes, two
  // pets of 376 and 11 for the spirit, so 16 + 86 + 50 + 752 + 11 = 915. The length lies 5 bytes
  // further on, at 920.
  size_t socketAt = 16 + 2 * 43 + 50 + 2 * 376 + 11;
  // Claims 1000 bytes where the socket data has 8.
  PutU32(lying.data() + socketAt + 5, 1000);
  // A fresh trade, because the loop above left its items in the old menu and exactly two are
  // expected now.
  ASSERT_TRUE(Deliver(69, 7, {}));
  Trade()->OnPartnerLocked(lying.data(), lying.size());
  ASSERT_EQ(Trade()->partnerItems.size(), 2u);
  EXPECT_EQ(Trade()->partnerItems[0]->GetSocketCount(), 0);
  EXPECT_NE(Trade()->partnerItems[0]->m_identified, nullptr);
  EXPECT_NE(Trade()->partnerItems[1]->m_engraving, nullptr);
  // The partner's name is read within the message.
  ASSERT_TRUE(Deliver(69, 14, {'A', 'n', 'n'}));
  EXPECT_STREQ(Part("pname2")->caption, "Ann");
}

}  // namespace
