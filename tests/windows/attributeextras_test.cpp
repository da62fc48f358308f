// The attribute window's VIP time and its glow in the running game stage:
// the VIP state and the worn items' extra-attribute records come from the
// scripted server, the window is opened by the server (64/28) and drawn.
#include <gtest/gtest.h>

#include "client/src/app/GameApp.h"
#include "client/src/map/EffectStateTables.h"
#include "client/src/map/map.h"
#include "client/src/player/ItemTemplate.h"
#include "client/src/render/PixelOps.h"
#include "client/src/windows/hud/InformationMenu.h"
#include "tests/support/GameHarness.h"
#include "tools/gamepeer/AccountMessages.h"
#include "tools/gamepeer/CreatureMessages.h"
#include "tools/gamepeer/ExitWindowMessages.h"
#include "tools/gamepeer/HudShowMessages.h"
#include "tools/gamepeer/ItemMessages.h"

namespace {

// Runs the attribute window against a real game stage and checks what a player would see. SetUp
// loads the item and state tables, enters the first map, creates the hero and has the window
// opened by a server message. Each test then delivers more messages, runs a frame so the window
// takes them in, and reads back captions, icon visibility, screen pixels or the requests sent. The
// tests share info_, which is valid only after SetUp has passed.
class AttributeExtras : public testsupport::GameHarness {
 protected:
  void SetUp() override {
    GameHarness::SetUp();
    // A fatal assertion in the base SetUp only returns from that function, so without this check
    // the rest would run on a half-built stage.
    if (HasFatalFailure()) return;
    g_itemTemplates = ItemTemplateTable::Load("data\\ItemClient.txt");
    ASSERT_NE(g_itemTemplates, nullptr);
    g_stateClientTable = new StateClientTable();
    ASSERT_TRUE(g_stateClientTable->Load("data\\Effect\\StateClient.txt"));
    EnterMapOne();
    ASSERT_NE(Map::CreatePlayer(GameStage::CurrentMap(), kHeroId, 1), nullptr);
    info_ = g_mainMenu->informationMenu;
    ASSERT_NE(info_, nullptr);
    ASSERT_NE(info_->form, nullptr);
    ASSERT_TRUE(Deliver(64, 28, {1}));
    ASSERT_TRUE(info_->form->open);
    // Full opacity, because GlowPixels compares exact colours and a blended pixel would not match.
    info_->form->alpha = 255;
  }
  // The game's folders are searched before the stage makes its windows,
  // which load their glows as they are made.
  void MakeScriptStates() override {
    AddGameSearchPaths();
    GameHarness::MakeScriptStates();
  }
  // The base teardown runs first, while both tables still exist; the globals are then nulled so
  // that no later test sees a freed table.
  void TearDown() override {
    GameHarness::TearDown();
    StateClientTable::Free(g_stateClientTable);
    g_stateClientTable = nullptr;
    ItemTemplateTable::Free(g_itemTemplates);
    g_itemTemplates = nullptr;
  }
  // A window without a time component reads as an empty caption.
  const char* TimeText() { return info_->time ? info_->time->Caption() : ""; }
  // Pixels of the second glow's colour where the form's "infor" stands.
  int GlowPixels() {
    // Draws afresh, then counts exact 16-bit colour matches in a 24 by 24 square, so the result
    // lies between 0 and 576.
    ui_->Draw();
    Component* infor = info_->form->GetComponent("infor");
    const uint16_t glow = MakeColor(255, 0, 200);
    int n = 0;
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 24; ++x)
        n += screen_.At(info_->form->x + infor->x + x, info_->form->y + infor->y + y) == glow;
    return n;
  }
  // Clicks two pixels inside the component's corner, adding the form's position to the component's
  // own. A failed lookup ends only this helper, not the calling test.
  void ClickOn(const char* name) {
    Component* c = info_->form->GetComponent(name);
    ASSERT_NE(c, nullptr) << name;
    desk_.Click(info_->form->x + c->x + 2, info_->form->y + c->y + 2);
  }
  InformationMenu* info_ = nullptr;
};

TEST_F(AttributeExtras, TheVipTimeCountsDownAndGoesWithTheState) {
  Frame();
  EXPECT_STREQ(TimeText(), "");
  // 90061 seconds are 1 day, 1 hour, 1 minute and 1 second; the caption drops the seconds. Two
  // seconds later 90059 remain, so the minutes fall to 0.
  ASSERT_TRUE(Deliver(101, 0, gamepeer::VipStateBody(kHeroId, 8573, 86400 + 3600 + 61)));
  Frame();
  EXPECT_STREQ(TimeText(), "剩余1天1小时1分钟");
  clock_.Advance(2000);
  Frame();
  EXPECT_STREQ(TimeText(), "剩余1天1小时0分钟");
  EXPECT_EQ(InformationMenu::VipState(), 8573);
  // The first VIP state found wins.
  ASSERT_TRUE(Deliver(101, 0, gamepeer::VipStateBody(kHeroId, 8571, 59)));
  Frame();
  EXPECT_STREQ(TimeText(), "剩余0天0小时0分钟");
  EXPECT_EQ(InformationMenu::VipState(), 8571);
  ASSERT_TRUE(Deliver(101, 1, gamepeer::StateRemove(8571, kHeroId, 1, 0)));
  ASSERT_TRUE(Deliver(101, 1, gamepeer::StateRemove(8573, kHeroId, 1, 0)));
  Frame();
  EXPECT_STREQ(TimeText(), "");
}

TEST_F(AttributeExtras, TheHeadGlowsFromAGlowSumOfEighty) {
  gamepeer::WireItem sword, hat;
  sword.serial = 501, sword.place = 5, sword.templateId = 1001;
  hat.serial = 502, hat.place = 1, hat.templateId = 1001;
  ASSERT_TRUE(Deliver(73, 1, gamepeer::ItemRecords({sword, hat})));
  ASSERT_TRUE(Deliver(73, 19, gamepeer::ItemAttributesBody(501, 5, 40)));
  ASSERT_TRUE(Deliver(73, 19, gamepeer::ItemAttributesBody(502, 1, 39)));
  Frame();
  EXPECT_EQ(InformationMenu::GlowSum(), 79);
  EXPECT_EQ(GlowPixels(), 0);
  // A second record for the same item replaces its value: 40 + 40 = 80, not 40 + 39 + 40 = 119.
  // One point more than the earlier 79 turns the glow on.
  ASSERT_TRUE(Deliver(73, 19, gamepeer::ItemAttributesBody(502, 1, 40)));
  Frame();
  EXPECT_EQ(InformationMenu::GlowSum(), 80);
  EXPECT_GT(GlowPixels(), 100);
}

TEST_F(AttributeExtras, TheHideTickTellsEachChangeAndTheLockIconFollowsTheBagLock) {
  Component* lockIcon = info_->form->GetComponent("dasuo");
  ASSERT_NE(lockIcon, nullptr);
  Frame();
  EXPECT_FALSE(lockIcon->visible);
  ASSERT_TRUE(Deliver(145, 2, gamepeer::SafeLockState(1, 0, 0, 0)));
  Frame();
  EXPECT_TRUE(lockIcon->visible);

  ClickOn("yincang");
  ClickOn("yincang");
  // Both clicks come before any frame, yet each change must be sent, in order: 1 for on, then 0
  // for off.
  ASSERT_TRUE(FrameUntil([&] { return Sent(65, 100).size() == 2; }, 20000));
  EXPECT_EQ(Sent(65, 100)[0].body, std::vector<uint8_t>{1});
  EXPECT_EQ(Sent(65, 100)[1].body, std::vector<uint8_t>{0});

  // The first value, the bag's lock, is now 0 while the other three are 1, so an icon that
  // followed any of those would stay visible.
  ASSERT_TRUE(Deliver(145, 2, gamepeer::SafeLockState(0, 1, 1, 1)));
  Frame();
  EXPECT_FALSE(lockIcon->visible) << "only the bag's lock shows here";
}

}  // namespace

// The sheet's relation captions: the strongest element, the noble rank of
// 64/50 by name, and "无" for no spouse, family or title.
TEST_F(AttributeExtras, TheRelationCaptionsReadByName) {
  ASSERT_TRUE(Deliver(64, 19, gamepeer::FullAttributeSheet()));
  ASSERT_TRUE(Deliver(64, 50, gamepeer::MeritBody(20000, 4)));
  Frame();
  info_->RefreshTexts();  // what drawing "zy" does
  // "(missing)" keeps an absent component or null caption apart from one that is merely empty.
  auto caption = [this](const char* name) -> std::string {
    Component* c = info_->form->GetComponent(name);
    return c && c->Caption() ? c->Caption() : "(missing)";
  };
  EXPECT_EQ(caption("jy"), "一等冠军侯");
  EXPECT_EQ(caption("po"), "无");
  EXPECT_EQ(caption("bp"), "无");
  EXPECT_EQ(caption("chenghao"), "无");
  EXPECT_EQ(caption("wuxing"), g_character->hero ? "木" : "");
  EXPECT_EQ(caption("mu"), "30");
}
