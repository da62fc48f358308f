// The NPC-service holder against the scripted server: which slot a message
// fills and what the holder answers, the order of its calls, the NPC dialog
// it keeps in slot 0 (74/0, 74/2, 74/3) and the colour chooser's answer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "client/src/map/map.h"
#include "client/src/map/mapPlayer.h"
#include "client/src/player/ClientItemBase.h"
#include "client/src/player/ItemList.h"
#include "client/src/windows/hud/MsgBox.h"
#include "client/src/windows/hud/systemMenu.h"
#include "client/src/windows/npc/HolderWindow.h"
#include "client/src/windows/npc/HyperTextBox.h"
#include "client/src/windows/npc/LotteryMenus.h"
#include "client/src/windows/npc/NpcMenuHolder.h"
#include "client/src/windows/npc/QuestDialog.h"
#include "client/src/data/MakeItemBase.h"
#include "tests/support/GameHarness.h"
#include "tools/gamepeer/NpcMessages.h"
#include "tools/gamepeer/PlayerMessages.h"

namespace {

std::vector<uint8_t> HolderFrameOf(uint8_t main, uint8_t sub, const std::vector<uint8_t>& body) {
  std::vector<uint8_t> f(kFrameHeaderSize + body.size());
  PutU16(f.data(), 0x1234);
  PutU16(f.data() + 2, static_cast<uint16_t>(body.size()));
  f[6] = main, f[7] = sub;
  std::copy(body.begin(), body.end(), f.begin() + kFrameHeaderSize);
  return f;
}

class HolderStage : public testsupport::GameHarness {
 protected:
  void SetUp() override {
    GameHarness::SetUp();
    if (HasFatalFailure()) return;
    EnterMapOne();
    // 74/2 closes the windows of a hero in the world.
    ASSERT_NE(Map::CreatePlayer(GameStage::CurrentMap(), kHeroId, 0), nullptr);
    ASSERT_TRUE(FrameUntil([] { return g_character->hero != nullptr; }));
  }
  void TearDown() override {
    HolderWindow::log = nullptr;
    GameHarness::TearDown();
  }
  void** Slots() { return g_character->npcMenus; }
  bool Offer(uint8_t main, uint8_t sub, const std::vector<uint8_t>& body) {
    std::vector<uint8_t> f = HolderFrameOf(main, sub, body);
    return NpcMenuHolder::OnPacket(Slots(), f.data(), f.size());
  }
  QuestDialog* Dialog() { return static_cast<QuestDialog*>(Slots()[NpcMenuHolder::kDialogSlot]); }
  std::vector<std::vector<uint8_t>> Bodies(uint8_t main, uint8_t sub) {
    std::vector<std::vector<uint8_t>> out;
    for (const gamepeer::Frame& f : Sent(main, sub)) out.push_back(f.body);
    return out;
  }
};

TEST_F(HolderStage, EachOpeningMessageFillsItsSlotAndAnswersAsItsRowSays) {
  // The crafting window needs its recipe group ("compose1").
  ASSERT_TRUE(MakeItemBase::Load("data\\Item\\MakeItem.txt"));
  struct Row {
    uint8_t main, sub;
    std::vector<uint8_t> body;
    int slot;
    bool answer;
  } rows[] = {
      {79, 0, {1}, NpcMenuHolder::kRepairSlot, true},
      {79, 0, {2}, NpcMenuHolder::kReviveSlot, true},
      {80, 0, {1, 0, 2, 0}, NpcMenuHolder::kMakeSlot, true},
      {81, 0, {}, NpcMenuHolder::kGambleSlot, true},
      {86, 1, {}, NpcMenuHolder::kArenaSlot, true},
      {69, 7, {}, NpcMenuHolder::kTradeSlot, true},
      {75, 0, {}, NpcMenuHolder::kShopSlot, true},
      {99, 0, {}, NpcMenuHolder::kStallSlot, true},
      {147, 0, {}, NpcMenuHolder::kCropSlot, true},
      {125, 23, {}, NpcMenuHolder::kCountrySlot, true},
      {126, 0, {}, NpcMenuHolder::kXingyunSlot, false},
      {126, 4, {}, NpcMenuHolder::kJiangliSlot, false},
      {92, 0, {}, NpcMenuHolder::kInputSlot, true},
      {92, 6, {100, 0, 0, 0, 'A', 'n', 'n', 0}, NpcMenuHolder::kBoxSlot, true},
      {74, 3, {'T', 0, 1, 'Y', 'e', 's', 0}, NpcMenuHolder::kInputSlot, false},
  };
  for (const Row& r : rows) {
    NpcMenuHolder::CloseAll(Slots());
    EXPECT_EQ(Offer(r.main, r.sub, r.body), r.answer) << int(r.main) << "/" << int(r.sub);
    EXPECT_NE(Slots()[r.slot], nullptr) << int(r.main) << "/" << int(r.sub);
  }
  // Mains outside the table, and messages for windows that are not open, go on down the chain.
  NpcMenuHolder::CloseAll(Slots());
  for (uint8_t main : {70, 83, 100, 130, 200}) EXPECT_FALSE(Offer(main, 0, {})) << int(main);
  EXPECT_FALSE(Offer(80, 3, {}));
  EXPECT_FALSE(Offer(86, 2, {}));
  EXPECT_TRUE(Offer(85, 0, {}));
  EXPECT_FALSE(Offer(74, 1, {}));
  // The bail box carries the name and the money.
  Offer(92, 6, {100, 0, 0, 0, 'A', 'n', 'n', 0});
  auto* box = static_cast<MsgBox*>(Slots()[NpcMenuHolder::kBoxSlot]);
  ASSERT_NE(box, nullptr);
  EXPECT_STREQ(box->title(), "确认保释");
  EXPECT_STREQ(box->text(), "你保释Ann需要花费100金钱，是否要保释？");
  NpcMenuHolder::CloseAll(Slots());
  MakeItemBase::Free();
}

TEST_F(HolderStage, RepairAndReviveShareTheirOpeningAndClosing) {
  Offer(79, 0, {1});
  void* repair = Slots()[NpcMenuHolder::kRepairSlot];
  ASSERT_NE(repair, nullptr);
  // A second opening replaces the window instead of leaking it.
  Offer(79, 0, {2});
  EXPECT_EQ(Slots()[NpcMenuHolder::kRepairSlot], nullptr);
  ASSERT_NE(Slots()[NpcMenuHolder::kReviveSlot], nullptr);
  Offer(79, 0, {1});
  ASSERT_NE(Slots()[NpcMenuHolder::kRepairSlot], nullptr);
  EXPECT_TRUE(Offer(79, 4, {}));
  EXPECT_EQ(Slots()[NpcMenuHolder::kRepairSlot], nullptr);
  EXPECT_EQ(Slots()[NpcMenuHolder::kReviveSlot], nullptr);
}

TEST_F(HolderStage, ThePreChainAndCloseAllKeepTheirOrders) {
  std::vector<std::string> log;
  HolderWindow::log = &log;
  Offer(75, 0, {});      // shop, slot 1
  Offer(99, 0, {});      // stall, 19
  Offer(147, 0, {});     // crop, 36
  Offer(125, 23, {});    // country, 38
  Offer(126, 4, {});     // wheel, 32
  // The wheel takes every 126 (so would the dice): the dice are put in their slot, 37.
  Slots()[NpcMenuHolder::kXingyunSlot] = XingyunMenu::Create(nullptr, 0);
  Offer(124, 0, {});     // stone, 31
  log.clear();
  EXPECT_FALSE(Offer(200, 0, {}));
  std::vector<std::string> chain = {"SellBuyMenu::OnPacket", "StallageSellBuyMenu::OnPacket", "XingyunMenu::OnPacket",
                                    "JiangliMenu::OnPacket", "StoneMenu::OnPacket", "CropMenu::OnPacket",
                                    "CountryDecreeMenu::OnPacket"};
  EXPECT_EQ(log, chain);
  log.clear();
  NpcMenuHolder::CloseAll(Slots());
  std::vector<std::string> order = {"SellBuyMenu::Destroy", "StallageSellBuyMenu::Destroy", "CropMenu::Destroy",
                                    "StoneMenu::Destroy",   "JiangliMenu::Destroy",         "XingyunMenu::Destroy",
                                    "CountryDecreeMenu::Destroy"};
  EXPECT_EQ(log, order);
}

// The service windows live while the hero is at the service (the states 9,
// 10, 11 and 13, which the server sets with 65/11) and every one closes in
// the frame the hero is found in any other state.
TEST_F(HolderStage, ServiceWindowsLiveInTheNpcStatesAndCloseWhenTheHeroLeavesThem) {
  struct Case {
    uint8_t state;
    bool kept;
  } cases[] = {{9, true}, {10, true}, {11, true}, {13, true}, {0, false}, {3, false}};
  gamepeer::PlayerAction at;
  at.id = kHeroId;
  for (const Case& c : cases) {
    at.actionState = 9;
    ASSERT_TRUE(Deliver(65, 11, gamepeer::PlayerActionBody(at)));
    ASSERT_TRUE(Deliver(74, 0, gamepeer::NpcDialogBody(0x21, 0, "NPC", "Hello")));
    ASSERT_TRUE(Deliver(75, 0, {}));
    ASSERT_TRUE(Deliver(76, 0, {}));
    ASSERT_NE(Dialog(), nullptr);
    ASSERT_NE(Slots()[NpcMenuHolder::kShopSlot], nullptr);
    ASSERT_NE(Slots()[NpcMenuHolder::kBankSlot], nullptr);
    at.actionState = c.state;
    ASSERT_TRUE(Deliver(65, 11, gamepeer::PlayerActionBody(at)));
    Frame();
    ASSERT_EQ(g_character->hero->m_state, c.state);
    EXPECT_EQ(Dialog() != nullptr, c.kept) << int(c.state);
    EXPECT_EQ(Slots()[NpcMenuHolder::kShopSlot] != nullptr, c.kept) << int(c.state);
    EXPECT_EQ(Slots()[NpcMenuHolder::kBankSlot] != nullptr, c.kept) << int(c.state);
    EXPECT_EQ(ui_->GetForm("shop1")->open, c.kept) << int(c.state);
    EXPECT_EQ(ui_->GetForm("bagbank")->open, c.kept) << int(c.state);
    NpcMenuHolder::CloseAll(Slots());
  }
}

// The scripted server keeps the hero's stance as a server does: the hero is
// put at the NPC before a window opens and stands again with the dialog's
// close (74/2).
TEST_F(HolderStage, TheServerPutsTheHeroAtTheNpcBeforeAWindowAndStandsItAtTheClose) {
  ASSERT_EQ(g_character->hero->m_state, 0);
  ASSERT_TRUE(Deliver(75, 0, {}));
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_EQ(g_character->hero->m_state, 9);
  EXPECT_NE(Slots()[NpcMenuHolder::kShopSlot], nullptr);
  ASSERT_TRUE(Deliver(74, 2, {}));
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_EQ(g_character->hero->m_state, 0);
  EXPECT_EQ(Slots()[NpcMenuHolder::kShopSlot], nullptr);
  EXPECT_FALSE(ui_->GetForm("shop1")->open);
}

TEST_F(HolderStage, TheNpcDialogIsUnmaskedWithinTheBytesReceived) {
  std::string text = "Hello/*12_Gate<1_10_10>*//*2_Yes*//*2_No*/";
  ASSERT_TRUE(Deliver(74, 0, gamepeer::NpcDialogBody(0x5A, 0, "Elder", text)));
  QuestDialog* d = Dialog();
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(d->box->segments().size(), 4u);
  EXPECT_STREQ(d->box->segments()[0]->text, "Hello");
  EXPECT_STREQ(d->box->segments()[2]->text, "Yes");
  EXPECT_TRUE(ui_->GetForm("dialog")->open);

  // Another 74/0 refreshes the same dialog; a length past the message is cut to it.
  std::vector<uint8_t> body = gamepeer::NpcDialogBody(0, 0, "Elder", "Again");
  PutU32(body.data() + 34, 100000);
  ASSERT_TRUE(Deliver(74, 0, body));
  EXPECT_EQ(Dialog(), d);
  ASSERT_EQ(d->box->segments().size(), 1u);
  EXPECT_STREQ(d->box->segments()[0]->text, "Again");

  // 74/2 closes every window.
  ASSERT_TRUE(Deliver(74, 2, {}));
  EXPECT_EQ(Dialog(), nullptr);
  EXPECT_FALSE(ui_->GetForm("dialog")->open);
}

TEST_F(HolderStage, TheQuestionBoxTakesAtMostTwoOptions) {
  struct Case {
    int8_t count;
    std::vector<std::string> options;
  } cases[] = {{-3, {"a", "b"}}, {0, {}}, {3, {"Yes", "No", "Maybe"}}, {1, {"Yes"}}};
  for (const Case& c : cases) {
    EXPECT_FALSE(Offer(74, 3, gamepeer::NpcQuestionBody("Pick", c.count, c.options))) << int(c.count);
    EXPECT_NE(Slots()[NpcMenuHolder::kInputSlot], nullptr) << int(c.count);
  }
}

TEST_F(HolderStage, TheColourChooserAnswersWithTheNotice) {
  ASSERT_NE(g_colorMenu, nullptr);
  // Colour 1 (and an empty position 2): only the notice.
  for (int colour : {1, 5}) {
    size_t notices = Sent(74, 1).size();
    ASSERT_TRUE(Deliver(90, 0, {}));
    ASSERT_TRUE(g_colorMenu->IsOpen()) << colour;
    g_colorMenu->result = 1;
    g_colorMenu->chosen = static_cast<uint8_t>(colour);
    NpcMenuHolder::Update(Slots());
    ASSERT_TRUE(FrameUntil([&] { return Sent(74, 1).size() == notices + 1; })) << colour;
    EXPECT_FALSE(g_colorMenu->IsOpen());
  }
  EXPECT_TRUE(Sent(90, 1).empty()) << "nothing worn in position 2: nothing to colour";

  // With an item in position 2 the colour goes first, then the notice.
  ItemList* list = g_character->activeList;
  ASSERT_NE(list, nullptr);
  Item* worn = Item::Create();
  worn->m_serial = 4242;
  worn->m_slot = 2;
  list->AddToList(worn);
  list->m_slots->Add(worn);
  ASSERT_EQ(list->m_slots->GetAtSlot(2), worn);
  ASSERT_TRUE(Deliver(90, 0, {}));
  g_colorMenu->result = 1;
  g_colorMenu->chosen = 5;
  NpcMenuHolder::Update(Slots());
  ASSERT_TRUE(FrameUntil([&] { return Sent(90, 1).size() == 1 && Sent(74, 1).size() == 3; }));
  EXPECT_EQ(Bodies(90, 1)[0], (std::vector<uint8_t>{4, 0}));
  EXPECT_EQ(worn->m_count, 4);
  // The order on the wire: 90/1 before the last notice.
  const auto& all = peer_.Received();
  int colourAt = -1, lastNotice = -1;
  for (size_t i = 0; i < all.size(); ++i) {
    if (all[i].main == 90 && all[i].sub == 1) colourAt = static_cast<int>(i);
    if (all[i].main == 74 && all[i].sub == 1) lastNotice = static_cast<int>(i);
  }
  EXPECT_LT(colourAt, lastNotice);
  for (const auto& b : Bodies(74, 1)) EXPECT_EQ(b, (std::vector<uint8_t>{0}));
}

}  // namespace
