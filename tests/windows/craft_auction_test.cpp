// The crafting window (main 80, opened through the NPC-service holder) and
// the auction's sell and bid pages (main 129 and 73/79, owned by the HUD)
// against the scripted server, driven by clicks on the sample forms.
#include <gtest/gtest.h>

#include "client/src/net/ServerList.h"
#include "client/src/net/login/LineChangeMenu.h"
#include "client/src/windows/hud/MsgBox.h"

#include <algorithm>

#include "client/src/app/GameApp.h"
#include "client/src/app/GameStage.h"
#include <string>
#include <vector>

#include "client/src/core/PtrArray.h"
#include "client/src/data/MakeItemBase.h"
#include "client/src/data/skillList.h"
#include "client/src/map/DragItem.h"
#include "client/src/player/ClientItemBase.h"
#include "client/src/player/ItemList.h"
#include "client/src/ui/ScrollBar.h"
#include "client/src/ui/Widgets.h"
#include "client/src/windows/activities/PaimaiMenu.h"
#include "client/src/windows/activities/makeMenu.h"
#include "client/src/windows/chat/ChatSystem.h"
#include "client/src/windows/hud/MainMenu.h"
#include "client/src/windows/hud/MsgBox.h"
#include "client/src/windows/npc/NpcMenuHolder.h"
#include "tests/support/ItemStageHarness.h"
#include "tools/gamepeer/CraftAuctionMessages.h"

namespace {

// Item serials, not template ids. The amulet below is a template id and is compared with the
// product numbers in recipes and make requests.
constexpr uint32_t kOre = 9301, kHerb = 9302, kJade = 9303, kCharm = 9304;
constexpr uint16_t kAmulet = 4211;

// Shared ground for the crafting and auction tests: the bag comes from Items(), the recipes and
// 100 vigor from SetUp(). The helpers either deliver a server message or click the centre of a
// named component, and then run a frame so that the effect can be checked at once.
class CraftAuction : public testsupport::ItemStageHarness {
 protected:
  // Adds to the harness's world items instead of replacing them. The tests count on the exact
  // stacks: an amulet takes 2 ore and 1 herb, so 6 and 3 run out together after three makes.
  std::vector<gamepeer::WireItem> Items() override {
    std::vector<gamepeer::WireItem> items = gamepeer::WorldItems();
    auto add = [&](uint32_t serial, uint32_t id, uint16_t cell, uint16_t count) {
      gamepeer::WireItem w;
      w.serial = serial, w.templateId = id, w.cell = cell, w.count = count;
      items.push_back(w);
    };
    add(kOre, 4201, 20, 6);   // ore for three amulets
    add(kHerb, 4202, 21, 3);  // and their herbs
    add(kJade, 4213, 22, 1);
    add(kCharm, 1102, 23, 1);  // sold in the mall for ingots (an "RMB" price)
    return items;
  }
  void SetUp() override {
    ItemStageHarness::SetUp();
    // A failed ASSERT in the base SetUp only returns from that function, so without this check the
    // set-up would go on with a half-built stage.
    if (HasFatalFailure()) return;
    ASSERT_TRUE(MakeItemBase::Load("data\\Item\\MakeItem.txt"));
    SetVigor(100);
  }
  void TearDown() override {
    MakeItemBase::Free();
    ItemStageHarness::TearDown();
  }
  // Sends a 96-byte character sheet with the vigor in its last four bytes. The other 92 bytes go
  // out as zero, so a test should set further character values after this call, as the sell-page
  // test does with the level.
  void SetVigor(int32_t vigor) {
    std::vector<uint8_t> sheet(96, 0);
    PutU32(sheet.data() + 92, static_cast<uint32_t>(vigor));
    ASSERT_TRUE(Deliver(64, 19, sheet));
  }
  Form* F(const char* name) { return ui_->GetForm(name); }
  // The form must exist, since the result of F() is used directly. Visible() and Caption() need
  // the component to exist as well.
  Component* C(const char* form, const char* name) { return F(form)->GetComponent(name); }
  bool Visible(const char* form, const char* name) { return C(form, name)->visible != 0; }
  std::string Caption(const char* form, const char* name) { return C(form, name)->Caption(); }
  // Clicks through the desk's mouse, so the form's position and the component's offset both count.
  // The asserts leave only this helper: the calling test runs on after a failed lookup.
  void Click(const char* form, const char* name) {
    Form* f = F(form);
    ASSERT_NE(f, nullptr) << form;
    Component* c = f->GetComponent(name);
    ASSERT_NE(c, nullptr) << name;
    desk_.Click(f->x + c->x + c->width / 2, f->y + c->y + c->height / 2);
    Frame();
  }
  // Looks at the newest line only. A test that repeats a refusal must first put another line in
  // between, or an old text would satisfy the check.
  bool SaidLast(const std::string& text) {
    std::vector<std::string> t = SystemTexts();
    return !t.empty() && t.back() == text;
  }
  // Searches all the lines, for messages that other lines may already have followed.
  bool Said(const std::string& text) {
    std::vector<std::string> t = SystemTexts();
    return std::find(t.begin(), t.end(), text) != t.end();
  }

  // ---- crafting
  MakeMenu* Craft() { return static_cast<MakeMenu*>(g_character->npcMenus[NpcMenuHolder::kMakeSlot]); }
  // The second value of the message is the life skill the window starts from. With 0 the crafting
  // tests leave the skill chain out of play.
  void OpenCraft(uint16_t group = 1) { ASSERT_TRUE(Deliver(80, 0, gamepeer::MakeOpenBody(group, 0))); }
  // Lets the bar run out and returns the make request sent.
  gamepeer::MakeRequest FinishMake(size_t sentBefore) {
    // 2800 ms is the bar length of the amulet, so this helper suits recipes with a bar no longer
    // than that. The frame after the clock's step lets the window notice that the bar has ended.
    clock_.Advance(2800);
    Frame();
    gamepeer::MakeRequest r;
    // The caller passes the number of 80/2 frames already sent, so an earlier request is not taken
    // for the new one. On a timeout the default-constructed request comes back without an
    // assertion, and the caller has to check its fields.
    if (!FrameUntil([&] { return Sent(80, 2).size() > sentBefore; })) return r;
    gamepeer::ReadMakeRequest(Sent(80, 2).back(), &r);
    return r;
  }

  // ---- auction
  PaimaiMenu* Auction() { return g_mainMenu->paimaiMenu; }
  // Searches the character's item list, which is a different lookup from the bag's grid: an item
  // placed in the auction leaves the grid, and the tests count it there through m_slots.
  Item* BagItem(uint32_t serial) { return g_character->activeList->FindBySerial(serial); }
  void SetPrices(const char* start, const char* buyout) {
    C("paimai", "msg1")->SetCaption(start, 1);
    C("paimai", "msg3")->SetCaption(buyout, 1);
  }
};

// ---------------------------------------------------------------- crafting

TEST_F(CraftAuction, AMakeWaitsForItsBarThenAsksAndCloseTellsTheServer) {
  // An unknown group makes no window.
  OpenCraft(9);
  EXPECT_EQ(Craft(), nullptr);
  OpenCraft();
  MakeMenu* w = Craft();
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(F("compound2")->open);
  ASSERT_NE(w->selected, nullptr);
  EXPECT_EQ(w->selected->productId, kAmulet);
  // The amulet is of Type 11: the bound-materials box shows, ticked.
  EXPECT_TRUE(Visible("compound2", "gouxuan"));
  // The scarcest material decides: 6 ore at 2 each and 3 herbs at 1 each both allow three.
  EXPECT_EQ(w->MakesAllowed(w->selected), 3);
  Frame();
  // The captions are filled in by the frame above. The 100 is the vigor sent by SetUp(); the 20 is
  // what one amulet needs, which is why 19 is refused in a later test.
  EXPECT_EQ(Caption("compound2", "sxhl"), "20");
  EXPECT_EQ(Caption("compound2", "xyhl"), "100");

  Click("compound2", "button");
  ASSERT_TRUE(w->busy);
  EXPECT_EQ(w->duration, 2800u);  // NeedLvl 60
  // One millisecond short of the end, the make must still be running and no request may have left.
  clock_.Advance(2799);
  Frame();
  EXPECT_TRUE(w->busy);
  EXPECT_TRUE(Sent(80, 2).empty());
  gamepeer::MakeRequest r = FinishMake(0);
  EXPECT_EQ(r.group, 1);
  EXPECT_EQ(r.product, kAmulet);
  // The flag is the reverse of the box: ticked keeps bound materials out and sends 0, unticked
  // sends 1.
  EXPECT_EQ(r.usesBound, 0);
  EXPECT_EQ(Sent(80, 2).back().body.size(), 5u);
  ASSERT_TRUE(Deliver(80, 1, gamepeer::MakeResultBody(kAmulet, 0)));
  EXPECT_STREQ(MainMenu::SystemTip(), "合成成功,得到:  玄铁护符 × 1");
  ClickBox("queding");  // the tip's box goes first
  Frame();

  Click("compound2", "close");
  // Closing sends two messages, 80/4 and 74/1. Afterwards the holder's slot is empty, so w must
  // not be used any more.
  ASSERT_TRUE(AwaitFrame(80, 4, 3000));
  ASSERT_TRUE(AwaitFrame(74, 1, 3000));
  EXPECT_EQ(Sent(74, 1).back().body, std::vector<uint8_t>{0});
  EXPECT_EQ(Craft(), nullptr);
}

TEST_F(CraftAuction, ABatchRunsWhileTheMaterialsLastAndReportsOnce) {
  OpenCraft();
  MakeMenu* w = Craft();
  ASSERT_NE(w, nullptr);
  Click("compound2", "allbutton");
  ASSERT_TRUE(w->busy);
  EXPECT_TRUE(Visible("compound2", "stopbutton"));
  EXPECT_FALSE(Visible("compound2", "allbutton"));
  // The stacks left are 4 ore and 2 herbs after the first make, 2 and 1 after the second, 0 and 0
  // after the third. They have to be delivered before the result, because the result is the point
  // where the window either starts the next make or ends the batch.
  for (int make = 1; make <= 3; ++make) {
    // Before make number n the batch has sent n - 1 requests, which is the count FinishMake() has
    // to see exceeded.
    gamepeer::MakeRequest r = FinishMake(make - 1);
    ASSERT_EQ(r.product, kAmulet) << make;
    // The server takes the materials, then answers.
    ASSERT_TRUE(Deliver(73, 26, gamepeer::StackCount(kOre, static_cast<uint16_t>(6 - 2 * make))));
    ASSERT_TRUE(Deliver(73, 26, gamepeer::StackCount(kHerb, static_cast<uint16_t>(3 - make))));
    ASSERT_TRUE(Deliver(80, 1, gamepeer::MakeResultBody(kAmulet, 0)));
    if (make < 3) { EXPECT_TRUE(w->busy) << make; }
  }
  EXPECT_FALSE(w->busy);
  EXPECT_EQ(Sent(80, 2).size(), 3u);
  // One tip with the total of the batch, not three tips of one amulet each.
  EXPECT_STREQ(MainMenu::SystemTip(), "合成成功,得到:  玄铁护符 × 3");
  EXPECT_TRUE(Visible("compound2", "allbutton"));
  EXPECT_FALSE(Visible("compound2", "stopbutton"));
  EXPECT_FALSE(w->batch);
}

TEST_F(CraftAuction, AFailureKeepsTheBatchAndOddResultsAreTakenQuietly) {
  OpenCraft();
  MakeMenu* w = Craft();
  ASSERT_NE(w, nullptr);
  Click("compound2", "allbutton");
  FinishMake(0);
  // Emptied so that a tip from any of the following results would show up in the check after the
  // loop.
  MainMenu::ShowSystemTip("");
  // A failure naming two missing materials, one cut short, an unknown product, a short message.
  for (const std::vector<uint8_t>& body :
       {gamepeer::MakeResultBody(kAmulet, 2, {4201, 4202}), std::vector<uint8_t>{0x93, 0x10, 2, 0x69},
        gamepeer::MakeResultBody(60000, 0), std::vector<uint8_t>{0x93}}) {
    ASSERT_TRUE(Deliver(80, 1, body));
  }
  EXPECT_STREQ(MainMenu::SystemTip(), "");
  EXPECT_TRUE(w->batch);
  EXPECT_TRUE(Visible("compound2", "stopbutton"));
  // 80/3 goes on down the chain.
  std::vector<uint8_t> f(kFrameOverhead, 0);
  // A frame with a header and no body, given straight to the holder so that its own return value
  // can be seen: false means it did not take the message.
  WriteFrameHeader(f.data(), 0, 80, 3);
  EXPECT_FALSE(NpcMenuHolder::OnPacket(g_character->npcMenus, f.data(), f.size()));
}

TEST_F(CraftAuction, MakesAreRefusedWithoutVigorOrMaterials) {
  OpenCraft();
  MakeMenu* w = Craft();
  ASSERT_NE(w, nullptr);
  // Only bound herbs: with the box ticked the amulet cannot be made ...
  ASSERT_TRUE(Deliver(73, 52, gamepeer::BindRecord(kHerb, 245, 1, 0)));
  ASSERT_TRUE(BagItem(kHerb)->IsBound());
  // Three herbs are in the bag, but all of them are bound, so with the box ticked they count as
  // none.
  EXPECT_EQ(w->MakesAllowed(w->selected), 0);
  EXPECT_FALSE(w->StartMake());
  EXPECT_TRUE(SaidLast("材料不足"));
  // ... unticked it may use them and says so.
  w->check->checked = 0;
  EXPECT_EQ(w->MakesAllowed(w->selected), 3);
  ASSERT_TRUE(w->StartMake());
  // Letting the bar run out matters for the rest of the test too: the next StartMake() calls are
  // to be refused for vigor and materials, not because a make is under way.
  EXPECT_EQ(FinishMake(0).usesBound, 1);

  // One below the 20 an amulet needs, while the materials would still do.
  SetVigor(19);
  EXPECT_FALSE(w->StartMake());
  EXPECT_TRUE(SaidLast("活力不足"));
  SetVigor(100);
  // Takes the ore away altogether. The herbs that remain do not help, since every material has to
  // be there.
  ASSERT_TRUE(Deliver(73, 3, gamepeer::ItemSerial(kOre)));
  EXPECT_FALSE(w->StartMake());
  EXPECT_TRUE(SaidLast("材料不足"));
  EXPECT_EQ(w->MakesAllowed(w->selected), 0);
  // A recipe without materials allows 999.
  Recipe bare{};
  bare.productId = kAmulet;
  EXPECT_EQ(w->MakesAllowed(&bare), 999);
}

TEST_F(CraftAuction, TenRecipesMakeTwoPagesAndAnEmptyGroupOne) {
  OpenCraft();
  MakeMenu* w = Craft();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->PageCount(), 2);
  EXPECT_EQ(Caption("compound2", "page"), "1/2");
  EXPECT_FALSE(Visible("compound2", "left"));
  EXPECT_TRUE(Visible("compound2", "right"));
  Click("compound2", "right");
  // The page is counted from 0 and its caption from 1, so page 1 reads "2/2".
  EXPECT_EQ(w->page, 1);
  EXPECT_EQ(Caption("compound2", "page"), "2/2");
  EXPECT_TRUE(Visible("compound2", "left"));
  EXPECT_FALSE(Visible("compound2", "right"));
  // Turning the page drops the selection, so no recipe from the page left behind stays chosen.
  EXPECT_EQ(w->selected, nullptr);
  // The last row of the second page holds the tenth recipe.
  ASSERT_NE(w->scroll, nullptr);
  EXPECT_EQ(w->scroll->position, 2);
  GameStage::Draw();
  // The third tab's group has no recipes: one page, both arrows hidden.
  w->ChangeTab(2);
  // Tabs count from 0 and follow the group the window was opened with: tab 2 of a window opened on
  // group 1 shows group 3.
  EXPECT_EQ(w->groupNumber, 3);
  // Without recipes the count is still 1, which keeps the caption from reading "1/0".
  EXPECT_EQ(w->PageCount(), 1);
  EXPECT_EQ(Caption("compound2", "page"), "1/1");
  EXPECT_FALSE(Visible("compound2", "left"));
  EXPECT_FALSE(Visible("compound2", "right"));
  GameStage::Draw();
}

TEST_F(CraftAuction, CategoryButtonsAskForTheirWindowAndTheRulesShowThemAll) {
  OpenCraft();
  ASSERT_NE(Craft(), nullptr);
  // Group type 1: the tabs show and "zhizuo2" is hidden.
  EXPECT_FALSE(Visible("compound2", "zhizuo2"));
  EXPECT_TRUE(Visible("compound2", "baoshi2"));
  EXPECT_TRUE(Visible("compound2", "tab2b"));
  Click("compound2", "taozhuang2");
  gamepeer::Frame sent;
  // The click only asks the server, with the category's number as the single byte.
  ASSERT_TRUE(AwaitFrame(65, 77, 3000, &sent));
  EXPECT_EQ(sent.body, std::vector<uint8_t>{5});
  // The rules page hides its own button and brings back the category button the group had hidden.
  // The tabs and the bound-materials box go, although the selected amulet would otherwise show the
  // box.
  Click("compound2", "guize2");
  EXPECT_FALSE(Visible("compound2", "guize2"));
  EXPECT_TRUE(Visible("compound2", "hechengguize"));
  EXPECT_TRUE(Visible("compound2", "zhizuo2"));
  EXPECT_FALSE(Visible("compound2", "tab2b"));
  EXPECT_FALSE(Visible("compound2", "gouxuan"));
}

TEST_F(CraftAuction, RowsAndTabsWaitWhileAMakeCountsDown) {
  OpenCraft();
  MakeMenu* w = Craft();
  ASSERT_NE(w, nullptr);
  const Recipe* first = w->selected;
  Click("compound2", "p2");
  ASSERT_NE(w->selected, first);
  EXPECT_FALSE(Visible("compound2", "gouxuan"));  // not a Type 11 or 13 product
  Click("compound2", "p1");
  ASSERT_EQ(w->selected, first);
  Click("compound2", "button");
  ASSERT_TRUE(w->busy);
  Click("compound2", "p2");
  // The selection must hold during the countdown, since the request sent at its end has to name
  // the recipe it was started for.
  EXPECT_EQ(w->selected, first);
  Click("compound2", "tab2b");
  EXPECT_EQ(w->groupNumber, 1);
  // The tab control must stay as well as the group, or the highlighted tab would no longer match
  // the recipes shown.
  EXPECT_EQ(w->tabs->current, 0);
  // No result is delivered here: the end of the bar alone unlocks the rows and tabs, without the
  // server's answer.
  FinishMake(0);
  Click("compound2", "tab2b");
  EXPECT_EQ(w->groupNumber, 2);
}

TEST_F(CraftAuction, TheLifeSkillChainOpensTheTabsAndALevelGainedIsAnnounced) {
  // Three levels of a life skill.
  PtrArray* saved = g_skillTable;
  g_skillTable = PtrArray::Create();
  // Each row is the id, the level and the next skill's id; a next id of 0 ends the chain.
  const uint32_t chain[3][3] = {{9101, 0, 9102}, {9102, 1, 9103}, {9103, 2, 0}};
  for (const auto& c : chain) {
    auto* r = new SkillRecord();
    r->id = c[0], r->level = static_cast<uint8_t>(c[1]), r->nextLevelSkill = c[2];
    PtrArray::Add(g_skillTable, r);
  }
  PtrArray* learnedBefore = g_character->learnedSkills;
  g_character->learnedSkills = NewLearnedSkillList();
  auto learn = [](uint8_t slot, uint16_t id) {
    LearnedSkill e{};
    e.slot = slot, e.skillId = id, e.owner = -1;
    AddLearnedSkill(g_character->learnedSkills, &e);
  };
  learn(1, 9101);
  learn(2, 9102);
  ASSERT_TRUE(Deliver(80, 0, gamepeer::MakeOpenBody(1, 9101)));
  MakeMenu* w = Craft();
  ASSERT_NE(w, nullptr);
  Frame();
  // The window was opened with 9101. From there the walk follows the learned skills: 9102 is
  // learned, 9103 is not, so 9102 is the current skill and 9103 the next one.
  EXPECT_EQ(w->lifeSkill, 9102);
  EXPECT_EQ(w->nextLifeSkill, 9103);
  // A skill of level n opens the first n + 1 tabs: level 1 opens two, level 2 three.
  const bool enabled[4][4] = {{true, true, false, false}, {true, true, true, false}};
  for (int t = 0; t < 4; ++t) EXPECT_EQ(w->tabs->normalTabs[t]->enabled != 0, enabled[0][t]) << t;
  // The level already held when the window opens is no gain; only a rise seen while it is open is
  // announced.
  EXPECT_FALSE(Said("恭喜! 你的生活技能水平提高了"));
  learn(3, 9103);
  Frame();
  EXPECT_TRUE(Said("恭喜! 你的生活技能水平提高了"));
  for (int t = 0; t < 4; ++t) EXPECT_EQ(w->tabs->normalTabs[t]->enabled != 0, enabled[1][t]) << t;
  // A table whose chain leads back to its start: the walk stops by itself.
  static_cast<SkillRecord*>(g_skillTable->items[2])->nextLevelSkill = 9101;
  // With 9103 now leading to 9101 and all three learned, no unlearned skill or 0 ends the walk.
  // The test passes if this frame returns.
  Frame();
  // The window goes first, because it reads both the learned skills and the skill table. Only then
  // are the test's own lists freed and the saved ones put back for the harness to tear down.
  NpcMenuHolder::CloseAll(g_character->npcMenus);
  FreeLearnedSkillList(g_character->learnedSkills);
  g_character->learnedSkills = learnedBefore;
  FreeSkillTable(g_skillTable);
  g_skillTable = saved;
}

// ---------------------------------------------------------------- auction

TEST_F(CraftAuction, TheSellPageChecksLevelsPricesAndTheFeeBeforeSelling) {
  ASSERT_TRUE(Deliver(129, 7, {}));
  PaimaiMenu* a = Auction();
  ASSERT_TRUE(F("paimai")->open);
  EXPECT_TRUE(Visible("paimai", "page2b"));
  g_character->level = 25;
  // The cases go through the checks in turn, each one getting past those before it. At level 25
  // both a sale for ingots and the mall's charm, even for coins, are refused, while the jade may
  // go for coins. The last two rows mark the edge of the fee: 499 coins are too few, 500 are
  // enough.
  const struct {
    uint32_t serial;
    int money;  // 0 ingots, 1 coins
    const char* start;
    const char* buyout;
    int32_t carried;
    const char* refusal;  // empty: sent
  } cases[] = {
      {kJade, 0, "10000", "20000", 5000, "您未到30级,不能拍卖金元宝物品"},
      {kCharm, 1, "10000", "20000", 5000, "您未到30级,不能拍卖金元宝物品"},
      {kJade, 1, "9999", "20000", 5000, "起拍价不能低于10000金币"},
      {kJade, 1, "10000", "0", 5000, "一口价不可低于起始价"},
      {kJade, 1, "10000", "20000", 499, "手续费不够"},
      {kJade, 1, "10000", "20000", 500, ""},
  };
  for (const auto& c : cases) {
    a->PlaceItem(BagItem(c.serial));
    a->priceMoney->selected = c.money;
    g_character->activeList->m_money = c.carried;
    SetPrices(c.start, c.buyout);
    // A marker line. A refusal left from the case before cannot pass for a new one, and in the
    // accepted case the marker must still be the newest line.
    ChatSystem::ShowSystemMessage("-", 5, 0);
    Click("paimai", "yes");
    if (*c.refusal)
      EXPECT_TRUE(SaidLast(c.refusal)) << c.start << " " << c.refusal;
    else
      EXPECT_TRUE(SaidLast("-"));
  }
  gamepeer::Frame sent;
  ASSERT_TRUE(AwaitFrame(73, 79, 3000, &sent));
  // Six clicks on "yes" but one message: the five refused cases sent nothing.
  EXPECT_EQ(Sent(73, 79).size(), 1u);
  gamepeer::AuctionSale sale;
  ASSERT_TRUE(gamepeer::ReadAuctionSale(sent, &sale));
  EXPECT_EQ(sent.body.size(), 13u);
  EXPECT_EQ(sale.serial, kJade);
  EXPECT_EQ(sale.kind, 1);
  EXPECT_EQ(sale.start, 10000);
  EXPECT_EQ(sale.buyout, 20000);
  // The held item is out of the bag's grid; choosing to sell ingots returns it.
  EXPECT_EQ(a->heldSerial, static_cast<int32_t>(kJade));
  EXPECT_EQ(g_character->bag->m_slots->CountByTemplate(4213), 0);
  a->saleKind->selected = 0;
  Frame();
  // -1 stands for no item held. The change of sale kind is noticed in the frame, which also
  // disables the item slot.
  EXPECT_EQ(a->heldSerial, -1);
  EXPECT_EQ(g_character->bag->m_slots->CountByTemplate(4213), 1);
  EXPECT_FALSE(C("paimai", "goods")->enabled);
}

TEST_F(CraftAuction, AnItemDraggedFromTheBagIsPlacedUnlessItMayNotBeSold) {
  ASSERT_TRUE(Deliver(129, 7, {}));
  PaimaiMenu* a = Auction();
  ASSERT_TRUE(Deliver(73, 52, gamepeer::BindRecord(kHerb, 245, 1, 0)));
  BagItem(kOre)->m_expired = 1;
  // Serial 9004 comes from the world items. The herbs were bound and the ore marked expired just
  // above, so each of the first three rows meets a different refusal.
  const struct {
    uint32_t serial;
    const char* refusal;  // empty: placed
  } cases[] = {{9004, "此物品不可拍卖"}, {kHerb, "已绑定物品不可拍卖"}, {kOre, "已过期物品不可拍卖"}, {kJade, ""}};
  for (const auto& c : cases) {
    ChatSystem::ShowSystemMessage("-", 5, 0);
    DragItemStart d;
    d.sourceId = static_cast<int32_t>(c.serial), d.kind = 1, d.source = 1;
    ASSERT_TRUE(DragItem::Begin(d));
    Click("paimai", "goods");
    // The drag ends in either case, so a refused item does not stay on the cursor.
    EXPECT_FALSE(g_dragItem.dragging) << c.serial;
    EXPECT_TRUE(SaidLast(*c.refusal ? c.refusal : "-")) << c.serial;
    EXPECT_EQ(a->heldSerial, *c.refusal ? -1 : static_cast<int32_t>(c.serial)) << c.serial;
  }
  // Dropped back onto the bag, the held item returns to its grid.
  DragItemStart back;
  // The drag source tells this drop apart from one that starts in the bag, which uses source 1.
  back.sourceId = static_cast<int32_t>(kJade), back.kind = 1, back.source = PaimaiMenu::kDragSource;
  ASSERT_TRUE(DragItem::Begin(back));
  Click("paimai", "1");
  EXPECT_EQ(a->heldSerial, -1);
  EXPECT_EQ(g_character->bag->m_slots->CountByTemplate(4213), 1);
}

TEST_F(CraftAuction, SellResultsShowTheirTextAndASaleClosesThePages) {
  ASSERT_TRUE(Deliver(129, 7, {}));
  PaimaiMenu* a = Auction();
  a->PlaceItem(BagItem(kJade));
  ASSERT_TRUE(Deliver(129, 5, gamepeer::AuctionResultBody(0, 9)));
  EXPECT_TRUE(SaidLast("该物品不可拍卖"));
  // The next three messages must add no line: a result of another kind, a code without a text and
  // a body too short to hold a code.
  const size_t lines = SystemTexts().size();
  ASSERT_TRUE(Deliver(129, 5, gamepeer::AuctionResultBody(2, 9)));  // nothing for a bid
  ASSERT_TRUE(Deliver(129, 5, gamepeer::AuctionResultBody(0, 13)));
  ASSERT_TRUE(Deliver(129, 5, {0}));
  EXPECT_EQ(SystemTexts().size(), lines);
  ASSERT_TRUE(Deliver(129, 5, gamepeer::AuctionResultBody(0, 0)));
  EXPECT_TRUE(SaidLast("此物品成功加入拍卖"));
  EXPECT_EQ(a->heldSerial, -1);
  EXPECT_FALSE(F("paimai")->open);
  // After the success the client sends 129/1 by itself; nothing is clicked here.
  EXPECT_TRUE(AwaitFrame(129, 1, 3000));
}

TEST_F(CraftAuction, ABidOpensTheBoxAtTheSuggestedPriceAndSendsWhatWasTyped) {
  ASSERT_TRUE(Deliver(129, 7, {}));
  Click("paimai", "page2b");
  ASSERT_TRUE(F("jingpai")->open);
  EXPECT_FALSE(F("paimai")->open);
  // Starts at 1 so that the 0 expected below can only come from the message read.
  uint32_t asked = 1;
  ASSERT_TRUE(FrameUntil([&] { return !Sent(129, 0).empty(); }));
  ASSERT_TRUE(gamepeer::ReadAuctionAsk(Sent(129, 0).back(), &asked));
  EXPECT_EQ(asked, 0u);

  gamepeer::AuctionShown shown;
  shown.bid = 200, shown.start = 95, shown.remainingMs = 10500, shown.bidder = "李飞", shown.owner = "王芳";
  shown.id = 77, shown.ownerId = 5001, shown.money = 1;
  shown.item.serial = 0x12345, shown.item.templateId = kAmulet, shown.item.limit1 = 3600;
  shown.attributes = true;
  ASSERT_TRUE(Deliver(129, 4, gamepeer::AuctionShownBody(shown)));
  PaimaiMenu* a = Auction();
  ASSERT_NE(a->shownItem, nullptr);
  EXPECT_EQ(a->shownId, 77u);
  // The next bid lies 10 above the standing bid of 200, not above the start price of 95.
  EXPECT_EQ(a->SuggestedBid(), 210);
  // The captions are written while drawing, so they can only be compared after this call.
  GameStage::Draw();
  EXPECT_EQ(Caption("jingpai", "msg1"), "王芳");
  EXPECT_EQ(Caption("jingpai", "msg2"), "李飞");
  EXPECT_EQ(Caption("jingpai", "msg3"), "95(金币)");
  EXPECT_EQ(Caption("jingpai", "msg4"), "200(金币)");
  // 10500 ms shows as 10 seconds: the remainder is cut off, not rounded up.
  EXPECT_EQ(Caption("jingpai", "msg5"), "剩余时间:10秒");
  EXPECT_EQ(Caption("jingpai", "msg6"), "");
  EXPECT_FALSE(C("jingpai", "once")->enabled);

  // Below 30 a bid in coins is still allowed, although the sell page refuses ingot items at this
  // level.
  g_character->level = 25;
  Click("jingpai", "yes");
  ASSERT_NE(InputDialog::Current(), nullptr);
  EXPECT_STREQ(InputDialog::Current()->GetText(), "210");
  InputDialog::Current()->SetResult(1);
  gamepeer::Frame sent;
  ASSERT_TRUE(AwaitFrame(129, 3, 3000, &sent));
  gamepeer::AuctionBid bid;
  ASSERT_TRUE(gamepeer::ReadAuctionBid(sent, &bid));
  EXPECT_EQ(bid.owner, 5001u);
  EXPECT_EQ(bid.serial, 0x2345u);  // the low 16 bits
  EXPECT_EQ(bid.price, 210);

  // A buy-out below the next bid caps it; without a bidder the start is offered.
  const struct {
    const char* bidder;
    int32_t buyout, suggested;
  } cases[] = {{"李飞", 205, 205}, {"", 0, 95}, {"李飞", 0, 210}};
  // A buy-out of 0 means there is none and must not cap the bid at 0, as the last row shows with
  // 210.
  for (const auto& c : cases) {
    shown.bidder = c.bidder, shown.buyout = c.buyout;
    ASSERT_TRUE(Deliver(129, 4, gamepeer::AuctionShownBody(shown)));
    EXPECT_EQ(a->SuggestedBid(), c.suggested) << c.bidder << c.buyout;
  }
  // The owner may not bid on his own item.
  shown.ownerId = kHeroId;
  ASSERT_TRUE(Deliver(129, 4, gamepeer::AuctionShownBody(shown)));
  // The item now carries the hero's own id as its owner, so the click ends in the refusal.
  Click("jingpai", "yes");
  EXPECT_TRUE(SaidLast("物主本人不可参加竞拍"));
}

TEST_F(CraftAuction, AShortOrUnknownAuctionKeepsThePreviousOne) {
  gamepeer::AuctionShown shown;
  shown.start = 95, shown.owner = "王芳", shown.ownerId = 5001;
  shown.item.templateId = kAmulet;
  shown.attributes = true;
  std::vector<uint8_t> body = gamepeer::AuctionShownBody(shown);
  ASSERT_TRUE(Deliver(129, 4, body));
  PaimaiMenu* a = Auction();
  ASSERT_NE(a->shownItem, nullptr);
  // Presence bytes whose blocks the message does not hold: the item comes without them.
  std::vector<uint8_t> cut(body.begin(), body.begin() + 130);
  // Bytes 120 to 126 say which blocks follow. All seven are set, but the body ends at 130 and
  // leaves only three bytes for them.
  for (size_t i = 120; i < 127; ++i) cut[i] = 1;
  ASSERT_TRUE(Deliver(129, 4, cut));
  ASSERT_NE(a->shownItem, nullptr);
  EXPECT_FALSE(a->shownItem->m_attributes);
  EXPECT_EQ(a->owner, "王芳");
  // Cut inside the item record, or of an unknown template: nothing new is shown.
  shown.owner = "李飞";
  std::vector<uint8_t> shorter = gamepeer::AuctionShownBody(shown);
  // 100 bytes end before the presence bytes at 120. The owner sent here is a new name, so the old
  // one still standing shows that nothing was taken over from the cut message.
  shorter.resize(100);
  ASSERT_TRUE(Deliver(129, 4, shorter));
  EXPECT_EQ(a->owner, "王芳");
  shown.item.templateId = 60000;
  ASSERT_TRUE(Deliver(129, 4, gamepeer::AuctionShownBody(shown)));
  EXPECT_EQ(a->owner, "王芳");
  // With an unknown template the owner's name stays as it was, but no item is shown, so code that
  // uses shownItem has to expect null.
  EXPECT_EQ(a->shownItem, nullptr);
  ASSERT_TRUE(Deliver(129, 6, {}));
  EXPECT_EQ(a->templateId, 0);
  EXPECT_EQ(a->owner, "");
}

}  // namespace

namespace {
// The map frame's "pai" blinks (frames 0 and 1 of its sprite, sixteen draws
// each) while the auction has news (129/8); pressing it opens the bid page
// and the blinking stops. "paimaihang" opens the auction house instead.
TEST_F(CraftAuction, TheMapFramesAuctionButtonBlinksWithNewsAndOpensTheBidPage) {
  Form* map = F("map");
  ASSERT_NE(map, nullptr);
  // The button's sprite lies with the interface's: opened again, the frame finds it.
  AddGameSearchPaths();
  map->Close(true);
  map->Open(true);
  Component* pai = map->GetComponent("pai");
  ASSERT_NE(pai, nullptr);
  ASSERT_NE(pai->sprite, nullptr);
  const int x = map->x + pai->x + pai->width / 2, y = map->y + pai->y + pai->height / 2;
  // Collects the colour at the button's centre over 40 draws. A full blink takes 32 (two frames of
  // sixteen), so both frames come up wherever the blink stands at the start. More than one
  // distinct colour means it blinks.
  auto lit = [&] {
    std::vector<uint16_t> seen;
    for (int i = 0; i < 40; ++i) {
      GameStage::Draw();
      seen.push_back(screen_.At(x, y));
    }
    std::sort(seen.begin(), seen.end());
    return std::unique(seen.begin(), seen.end()) - seen.begin() > 1;
  };
  EXPECT_FALSE(lit()) << "no news, no blink";
  ASSERT_TRUE(Deliver(129, 8, {1}));
  EXPECT_TRUE(lit()) << "news makes it blink";
  Click("map", "pai");
  EXPECT_TRUE(F("jingpai")->open);
  // Opening the bid page clears the flag that 129/8 had set, which is what ends the blinking.
  EXPECT_EQ(Auction()->serverFlag, 0);
  EXPECT_FALSE(lit()) << "seen news stops the blink";
  Click("map", "paimaihang");
  EXPECT_TRUE(F("paimaihang")->open) << "the auction house";
}
}  // namespace

namespace {

// A line change waits while the hero keeps a stall or the auction is open,
// and says why; the change by id (an instance's call) names the battlefield.
TEST_F(CraftAuction, AStallOrAnOpenAuctionHoldsTheLineChange) {
  LineChangeMenu* lines = g_lineChangeMenu;
  ASSERT_NE(lines, nullptr);
  ASSERT_NE(g_serverList, nullptr);
  ServerArea* area = g_serverList->currentArea();
  ASSERT_NE(area, nullptr);
  // Refused means the box shows exactly this text and the menu is still idle, so no change has
  // begun behind the message.
  auto refused = [&](const char* text) {
    return lines->box() && std::string(lines->box()->text()) == text && lines->idle();
  };
  hero_->m_state = 13;
  lines->BeginChange(1, false, 0);
  EXPECT_TRUE(refused("换线之前请撤消摆摊状态!"));
  // With true as the second argument the number is an id. The same stall holds it back, only with
  // the battlefield text.
  lines->BeginChange(99, true, 0);
  EXPECT_TRUE(refused("请撤消摆摊状态后再报名战场!"));
  // The stall has to be over first, or its text would come up in place of the auction's.
  hero_->m_state = 0;
  Auction()->ShowPage(1, false);
  ASSERT_TRUE(Auction()->sellForm && Auction()->sellForm->open);
  lines->BeginChange(1, false, 0);
  EXPECT_TRUE(refused("换线之前请先关闭拍卖和竞拍界面"));
}

}  // namespace
