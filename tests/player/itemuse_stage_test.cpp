// What a used item becomes in the running game stage: the engraving mode, the
// forging windows and their tabs. The scripted server gives the items and
// reads back the requests; the forging forms are clicked like a player would.
#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "client/src/player/ForgeTabs.h"
#include "client/src/player/ItemList.h"
#include "client/src/player/ItemUseMode.h"
#include "client/src/player/bagMenu.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/forge/ForgeWindows.h"
#include "tests/support/ItemStageHarness.h"
#include "tools/gamepeer/ForgeRequests.h"
#include "tools/gamepeer/ItemMessages.h"
#include "tools/gamepeer/PlayerMessages.h"

namespace {

namespace gp = gamepeer;

constexpr uint32_t kTool = 9101;      // the engraving tool (template 1)
constexpr uint32_t kToken = 9102;     // the support token (template 35415)
constexpr uint32_t kStone = 9003;     // a bag item of no particular kind
constexpr uint32_t kGem = 9008;       // a gem (Type 31): the inlay window
constexpr uint8_t kWorkStance = 11;

class ItemUse : public testsupport::ItemStageHarness {
 protected:
  std::vector<gp::WireItem> Items() override {
    std::vector<gp::WireItem> items = gp::WorldItems();
    gp::WireItem tool, token;
    tool.serial = kTool, tool.templateId = 1, tool.cell = 20;
    token.serial = kToken, token.templateId = 35415, token.cell = 21;
    items.push_back(tool);
    items.push_back(token);
    return items;
  }
  void SetUp() override {
    testsupport::ItemStageHarness::SetUp();
    if (!HasFatalFailure()) hero_->m_state = 0;
  }
  void TearDown() override {
    ItemUseMode::GetInstance()->Reset();
    testsupport::ItemStageHarness::TearDown();
  }
  // Uses a bag item as the bag's double click does, then waits until the
  // server has everything the client sent.
  void Use(uint32_t serial) {
    g_character->itemUseLock = 0;  // the server's answer to an earlier use
    ASSERT_TRUE(g_character->UseItem(serial, 0));
    ASSERT_TRUE(FlushSent());
  }
  std::vector<uint32_t> UsedSerials() {
    std::vector<uint32_t> out;
    for (const gp::Frame& f : Sent(73, 2)) {
      gp::UseItemRequest use;
      if (gp::ReadUseItem(f, &use)) out.push_back(use.serial);
    }
    return out;
  }
  std::vector<int> RenewalRequests() {
    std::vector<int> subs;
    for (const gp::Frame& f : peer_.Received()) {
      gp::RenewalRequest r;
      if (gp::ReadRenewalRequest(f, &r)) subs.push_back(r.sub);
    }
    return subs;
  }
  // The server sets the hero's state (65/11): 11 at work, 9 at the NPC.
  void Stance(uint8_t state) {
    gp::PlayerAction a;
    a.id = kHeroId, a.actionState = state;
    ASSERT_TRUE(Deliver(65, 11, gp::PlayerActionBody(a)));
    ASSERT_EQ(hero_->m_state, state);
  }
  // The server's message that opens a tab's window.
  bool ServerOpens(int tab) {
    uint8_t main = 0, sub = 0;
    return gp::ForgeOpenMessage(tab, &main, &sub) && Deliver(main, sub, {});
  }
  std::vector<int> OpenRequests() {
    std::vector<int> tabs;
    for (const gp::Frame& f : peer_.Received()) {
      gp::ForgeOpenRequest open;
      if (gp::ReadForgeOpenRequest(f, &open)) tabs.push_back(open.tab);
    }
    return tabs;
  }
  // A click the game stage sees as the player made it (the interface first,
  // then the map for what the interface does not take).
  void StageClick(int x, int y, int button = SDL_BUTTON_LEFT) {
    desk_.Move(x, y);
    for (bool down : {true, false}) {
      desk_.Button(x, y, down, button);
      desk_.Pump();
      PollInput();
      GameStage::Update();
    }
  }
  Form* FormOf(int tab) { return ui_->GetForm(ForgeTabOf(tab)->form); }
  // Clicks a component of an open form.
  void ClickOn(Form* f, const char* component) {
    ASSERT_NE(f, nullptr);
    Component* c = f->GetComponent(component);
    ASSERT_NE(c, nullptr) << component;
    ASSERT_TRUE(c->visible) << component;
    desk_.Click(f->x + c->x + 4, f->y + c->y + 4);
  }
};

TEST_F(ItemUse, TheEngravingToolThenADoubleClickEngravesAndEndsTheMode) {
  Use(kTool);
  EXPECT_EQ(ItemUseMode::GetInstance()->GetMode(), ItemUseMode::kEngrave);
  EXPECT_EQ(ItemUseMode::GetInstance()->GetChosenItem(), kTool);
  Use(kStone);
  std::vector<gp::Frame> engraved = Sent(73, 99);
  ASSERT_EQ(engraved.size(), 1u);
  gp::EngraveRequest request;
  ASSERT_TRUE(gp::ReadEngraveRequest(engraved[0], &request));
  EXPECT_EQ(request.item, kStone);
  EXPECT_EQ(request.tool, kTool);
  EXPECT_EQ(ItemUseMode::GetInstance()->GetMode(), ItemUseMode::kNormal);
  EXPECT_TRUE(UsedSerials().empty()) << "neither the tool nor the engraved item is used";

  Use(kTool);
  ASSERT_EQ(ItemUseMode::GetInstance()->GetMode(), ItemUseMode::kEngrave);
  Form* bar = ui_->GetForm("Main1");
  ASSERT_TRUE(bar && bar->open);
  Component* label = bar->GetComponent("bp");
  ASSERT_NE(label, nullptr);
  StageClick(bar->x + label->x + 5, bar->y + label->y + 5, SDL_BUTTON_RIGHT);
  EXPECT_EQ(ItemUseMode::GetInstance()->GetMode(), ItemUseMode::kNormal) << "the right button on a form ends it";
}

TEST_F(ItemUse, AToolThatLeftTheBagKeepsTheModeUntilTheMapIsClicked) {
  Use(kTool);
  ASSERT_TRUE(Deliver(73, 3, gp::ItemSerial(kTool)));  // used up elsewhere
  ASSERT_EQ(g_character->bag->FindBySerial(kTool), nullptr);
  Use(kStone);
  EXPECT_TRUE(Sent(73, 99).empty());
  EXPECT_TRUE(UsedSerials().empty()) << "the double click is taken all the same";
  EXPECT_EQ(ItemUseMode::GetInstance()->GetMode(), ItemUseMode::kEngrave);
  Form* bar = ui_->GetForm("Main1");
  ASSERT_TRUE(bar && bar->open);
  Component* label = bar->GetComponent("bp");
  ASSERT_NE(label, nullptr);
  StageClick(bar->x + label->x + 5, bar->y + label->y + 5);
  EXPECT_EQ(ItemUseMode::GetInstance()->GetMode(), ItemUseMode::kEngrave) << "a left click on a form keeps it";
  StageClick(400, 300);
  EXPECT_EQ(ItemUseMode::GetInstance()->GetMode(), ItemUseMode::kNormal) << "a click on the map ends it";
}

TEST_F(ItemUse, TheSupportTokenAsksForSupportAndIsUsed) {
  Use(kToken);
  // Without a military rank the player is told so.
  std::vector<std::string> said = SystemTexts();
  EXPECT_NE(std::find(said.begin(), said.end(), "您的官衔没有达到要求"), said.end());
  EXPECT_EQ(UsedSerials(), std::vector<uint32_t>{kToken});
}

TEST_F(ItemUse, AGemOpensTheInlayWindowInsteadOfBeingUsed) {
  Use(kGem);
  EXPECT_EQ(OpenRequests(), std::vector<int>{kForgeEnchase}) << "outside the work stance the server is asked";
  EXPECT_EQ(ForgeWindowAt(kForgeEnchase), nullptr);
  hero_->m_state = kWorkStance;
  Use(kGem);
  ForgeWindow* inlay = ForgeWindowAt(kForgeEnchase);
  ASSERT_NE(inlay, nullptr);
  EXPECT_TRUE(FormOf(kForgeEnchase)->open);
  Use(kGem);
  EXPECT_EQ(ForgeWindowAt(kForgeEnchase), inlay) << "an open window is not made again";
  EXPECT_EQ(OpenRequests().size(), 1u);
  EXPECT_TRUE(UsedSerials().empty());
}

TEST_F(ItemUse, TheSocketWindowOpensWhereTheIdentificationWindowStoodAndFreesIt) {
  hero_->m_state = kWorkStance;
  OpenJudgeMenu();
  ASSERT_NE(ForgeWindowAt(kForgeJudge), nullptr);
  Form* judge = FormOf(kForgeJudge);
  ASSERT_TRUE(judge->open);
  EXPECT_FALSE(judge->GetComponent("page7b")->visible) << "its own tab is the highlight";
  EXPECT_TRUE(judge->GetComponent("page7a")->visible);
  EXPECT_TRUE(judge->GetComponent("page8b")->visible);
  EXPECT_FALSE(judge->GetComponent("page8a")->visible);
  judge->SetPosition(210, 140);
  ClickOn(judge, "page8b");
  ASSERT_NE(ForgeWindowAt(kForgeBurrow), nullptr);
  Form* burrow = FormOf(kForgeBurrow);
  EXPECT_TRUE(burrow->open);
  EXPECT_EQ(burrow->x, 210);
  EXPECT_EQ(burrow->y, 140);
  EXPECT_EQ(ForgeWindowAt(kForgeJudge), nullptr);
  EXPECT_FALSE(judge->open);
  EXPECT_EQ(ForgeOperationMode(), kForgeBurrow);
  EXPECT_TRUE(OpenRequests().empty());
}

TEST_F(ItemUse, OutsideTheWorkStanceATabAsksTheServer) {
  hero_->m_state = kWorkStance;
  OpenUpgradeMenu();
  Form* upgrade = FormOf(kForgeUpgrade);
  ASSERT_TRUE(upgrade->open);
  Stance(9);  // at the NPC, out of the work stance
  ClickOn(upgrade, "page8b");
  ClickOn(upgrade, "page15b");
  ASSERT_TRUE(FlushSent());
  EXPECT_EQ(OpenRequests(), (std::vector<int>{kForgeBurrow, kForgeZbtilian}));
  EXPECT_EQ(ForgeWindowAt(kForgeBurrow), nullptr);
  Stance(kWorkStance);
  ClickOn(upgrade, "page15b");
  ASSERT_TRUE(FlushSent());
  EXPECT_EQ(OpenRequests().size(), 3u) << "the refining window is always asked for";
  EXPECT_EQ(ForgeWindowAt(kForgeZbtilian), nullptr);
  EXPECT_NE(ForgeWindowAt(kForgeUpgrade), nullptr);
}

TEST_F(ItemUse, AForgingWindowCarriesTheBagAndItsCloseEndsItAsTheHolderSays) {
  hero_->m_state = kWorkStance;
  Form* bag = ui_->GetForm("bag");
  BagMenu::OpenMain();
  ASSERT_TRUE(bag->open);
  OpenUpgradeMenu();
  ForgeWindow* upgrade = ForgeWindowAt(kForgeUpgrade);
  ASSERT_NE(upgrade, nullptr);
  ASSERT_NE(upgrade->bag, nullptr);
  EXPECT_EQ(upgrade->bag->owner, reinterpret_cast<uintptr_t>(upgrade));
  EXPECT_EQ(upgrade->bag->form, FormOf(kForgeUpgrade));
  EXPECT_NE(upgrade->bag->cells[0], nullptr) << "the panel's cells are the form's";
  EXPECT_FALSE(bag->open) << "the main bag gives way to the panel";
  // The panel's close ends a window the holder watches: the hero ends its work.
  size_t actions = Sent(65, 12).size();
  ClickOn(FormOf(kForgeUpgrade), "Close");
  ASSERT_TRUE(FrameUntil([&] { return ForgeWindowAt(kForgeUpgrade) == nullptr; }));
  EXPECT_FALSE(FormOf(kForgeUpgrade)->open);
  ASSERT_TRUE(FlushSent());
  EXPECT_EQ(Sent(65, 12).size(), actions + 1);
  EXPECT_TRUE(Sent(74, 1).empty());
  // The identification window only closes its form and stays in its slot.
  OpenJudgeMenu();
  ForgeWindow* judge = ForgeWindowAt(kForgeJudge);
  ASSERT_NE(judge, nullptr);
  ClickOn(FormOf(kForgeJudge), "Close");
  Frame();
  Frame();
  EXPECT_EQ(ForgeWindowAt(kForgeJudge), judge);
  EXPECT_FALSE(FormOf(kForgeJudge)->open);
  // At the NPC outside the work stance a closed window tells the server with 74/1.
  Stance(9);
  ASSERT_TRUE(ServerOpens(kForgeDemonPow));
  ASSERT_NE(ForgeWindowAt(kForgeDemonPow), nullptr);
  EXPECT_EQ(ForgeWindowAt(kForgeJudge), nullptr) << "the last mode's window gave way";
  ClickOn(FormOf(kForgeDemonPow), "Close");
  ASSERT_TRUE(AwaitFrame(74, 1, 5000));
  EXPECT_EQ(ForgeWindowAt(kForgeDemonPow), nullptr);
  // The soul-bind window tells the server itself (117/4) and stays in its
  // slot until the next forging window or the holder's close-all.
  ASSERT_TRUE(ServerOpens(kForgeBind));
  ForgeWindow* bind = ForgeWindowAt(kForgeBind);
  ASSERT_NE(bind, nullptr);
  ClickOn(FormOf(kForgeBind), "Close");
  ASSERT_TRUE(AwaitFrame(117, 4, 5000));
  EXPECT_EQ(ForgeWindowAt(kForgeBind), bind);
  EXPECT_FALSE(FormOf(kForgeBind)->open);
}

TEST_F(ItemUse, TheServerOpensForgingWindowsDirectlyOrThroughTheirOpeners) {
  ASSERT_TRUE(ServerOpens(kForgeUpgrade));
  ForgeWindow* upgrade = ForgeWindowAt(kForgeUpgrade);
  ASSERT_NE(upgrade, nullptr);
  EXPECT_TRUE(FormOf(kForgeUpgrade)->open);
  ASSERT_TRUE(ServerOpens(kForgeUpgrade));
  EXPECT_EQ(ForgeWindowAt(kForgeUpgrade), upgrade) << "an open window is kept";
  // The socket window's message runs its opener: at the NPC outside the
  // work stance it asks again.
  Stance(9);
  ASSERT_TRUE(ServerOpens(kForgeBurrow));
  ASSERT_TRUE(FlushSent());
  EXPECT_EQ(ForgeWindowAt(kForgeBurrow), nullptr);
  EXPECT_EQ(OpenRequests(), std::vector<int>{kForgeBurrow});
  Stance(kWorkStance);
  ASSERT_TRUE(ServerOpens(kForgeBurrow));
  EXPECT_NE(ForgeWindowAt(kForgeBurrow), nullptr);
  EXPECT_EQ(ForgeWindowAt(kForgeUpgrade), nullptr);
  EXPECT_EQ(ForgeOperationMode(), kForgeBurrow);
}

TEST_F(ItemUse, TheBagsEquipmentAndRenewalButtonsAskForTheirWindows) {
  Form* bag = ui_->GetForm("bag");
  BagMenu::OpenMain();
  ASSERT_TRUE(bag->open);
  Frame();
  EXPECT_FALSE(bag->GetComponent("equipment")->visible) << "below level 50";
  g_character->level = 50;
  Frame();
  ClickOn(bag, "equipment");
  ClickOn(bag, "daojuyanshi");
  ASSERT_TRUE(FlushSent());
  EXPECT_EQ(OpenRequests(), std::vector<int>{kForgeUpgrade});
  EXPECT_EQ(RenewalRequests(), std::vector<int>{0});
  // In the work stance the upgrade window opens at once; the renewal window is not asked for.
  hero_->m_state = kWorkStance;
  ClickOn(bag, "daojuyanshi");
  ClickOn(bag, "equipment");
  ASSERT_NE(ForgeWindowAt(kForgeUpgrade), nullptr);
  ASSERT_TRUE(FlushSent());
  EXPECT_EQ(OpenRequests().size(), 1u);
  EXPECT_EQ(RenewalRequests().size(), 1u);
}

}  // namespace
