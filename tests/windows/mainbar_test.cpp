// The main bar's buttons and notices in the running game stage against the
// scripted server: the tip, make and social buttons, the friend application,
// the friend, advert and point indicators, the reward countdown, the newbie
// gift and the quick-potion boxes, through the server's messages and clicks.
#include <gtest/gtest.h>

#include "tools/gamepeer/CharacterWindowMessages.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "client/src/app/GameApp.h"
#include "client/src/map/DragItem.h"
#include "client/src/player/FriendNoticeQueue.h"
#include "client/src/player/ItemList.h"
#include "client/src/player/TakeGoodsMenu.h"
#include "client/src/player/bagMenu.h"
#include "client/src/windows/activities/ActivityMenus.h"
#include "client/src/windows/autoplay/AutoFight.h"
#include "client/src/windows/autoplay/AutoplayWindows.h"
#include "client/src/windows/hud/MainMenu.h"
#include "client/src/windows/hud/NewbieGiftButton.h"
#include "client/src/windows/hud/SysxiaoxiMenu.h"
#include "client/src/windows/hud/SystemConfig.h"
#include "tests/support/ItemStageHarness.h"
#include "tools/gamepeer/BagMessages.h"
#include "tools/gamepeer/HudMessages.h"
#include "tools/gamepeer/ItemMessages.h"

namespace {

namespace gp = gamepeer;

// Drives the main bar from both ends: Deliver hands the stage a server message, and Click, Press
// or StageStep play the mouse. Frames or a direct draw then let the bar catch up before a test
// looks at visible parts, open windows, captions and the state in g_mainMenu and g_character.
// Requests going the other way are read back through Arrived, which flushes them to the scripted
// server first. Time passes on the fake clock, so waits and countdowns can be checked to the
// millisecond.
class MainBar : public testsupport::ItemStageHarness {
 protected:
  void SetUp() override {
    ItemStageHarness::SetUp();
    // A fatal failure in the base SetUp returns from that function only, so it has to be checked
    // here before the interface is used.
    if (HasFatalFailure()) return;
    main1_ = ui_->GetForm("main1");
    ASSERT_NE(main1_, nullptr);
  }
  // Looks on the main bar unless a form is given. ASSERT cannot be used in a function that returns
  // a value, so a missing part is recorded as a failure and comes back as null.
  Component* Part(const char* name, Form* f = nullptr) {
    Component* c = (f ? f : main1_)->GetComponent(name);
    EXPECT_NE(c, nullptr) << name;
    return c;
  }
  // Gives the centre of a part in screen coordinates: a form at x 100 with a part at 20 that is 30
  // wide gives 100 + 20 + 15 = 135. The result goes through pointers because ASSERT needs a void
  // function.
  void Point(Form* f, const char* name, int* x, int* y) {
    Component* c = f->GetComponent(name);
    ASSERT_NE(c, nullptr) << name;
    *x = f->x + c->x + c->width / 2, *y = f->y + c->y + c->height / 2;
  }
  void Click(const char* name, Form* f = nullptr) {
    int x, y;
    Point(f ? f : main1_, name, &x, &y);
    desk_.Click(x, y);
    Frame();
  }
  // Move, press and release each get a frame of their own, so the part is already under the mouse
  // when the button goes down.
  void Press(const char* name, int button) {
    int x, y;
    Point(main1_, name, &x, &y);
    desk_.Move(x, y);
    desk_.Frame();
    desk_.Button(x, y, true, button);
    desk_.Frame();
    desk_.Button(x, y, false, button);
    Frame();
  }
  // A missing part counts as hidden, but Part also records it as a failure.
  bool Shown(const char* name, Form* f = nullptr) { return Part(name, f) && Part(name, f)->visible; }
  // Every frame the server has of this kind, once all sent so far arrived.
  std::vector<gp::Frame> Arrived(uint8_t main, uint8_t sub) {
    EXPECT_TRUE(FlushSent());
    return Sent(main, sub);
  }
  Form* main1_ = nullptr;
};

TEST_F(MainBar, TipButtonsToggleTheirWindowsOrRunTheirActions) {
  Component* hero = Part("static");
  ASSERT_NE(hero->tipCallback, nullptr) << "the hint of the interface data became the button's tip";
  EXPECT_EQ(hero->hint, nullptr);
  // Returns a check that looks the form up when it is called, not when the table is built, and
  // takes a form that does not exist as closed.
  auto open = [&](const char* form) { return [this, form] { return ui_->GetForm(form) && ui_->GetForm(form)->open; }; };
  struct Case {
    const char* button;
    std::function<bool()> done;
  } cases[] = {{"static", open("information")},
               {"skill", open("Skills")},
               {"help", open("readme")},
               {"cw", open("suicong")},
               {"bang", [&] { return open("family")() || open("master")() || open("friendList")(); }},
               {"fabao", open("fabao")}};
  // The "bang" button may open any one of three windows, and its case accepts each of them.
  for (const Case& c : cases) {
    Click(c.button);
    EXPECT_TRUE(c.done()) << c.button;
  }
  // The make button asks for the material window, or ends a making under way.
  Click("make");
  // With a making under way the second click sends the bare 80/4 instead of another 65/77, so just
  // one window request may arrive.
  g_character->makeState = 1;
  Click("make");
  std::vector<gp::Frame> asked = Arrived(65, 77);
  ASSERT_EQ(asked.size(), 1u);
  uint8_t category = 0;
  ASSERT_TRUE(gp::ReadMakeRequest(asked[0], &category));
  EXPECT_EQ(category, 2);
  // Arrived has already flushed everything sent, so Sent can be read directly here.
  ASSERT_EQ(Sent(80, 4).size(), 1u);
  EXPECT_TRUE(gp::IsBareRequest(Sent(80, 4)[0], 80, 4));
}

TEST_F(MainBar, MakeAndSocialButtonsHideThemselvesOnceUsed) {
  for (const char* b : {"gem", "cailiao", "zhizuo", "fabao1", "family", "master", "friend"}) EXPECT_FALSE(Shown(b)) << b;
  MainMenu::ToggleMakeButtons();
  EXPECT_TRUE(Shown("zhizuo"));
  // One click hides the whole group, "gem" as well as the button used, and asks for category 3
  // where the "make" button asks for 2.
  Click("zhizuo");
  EXPECT_FALSE(Shown("gem"));
  EXPECT_FALSE(Shown("zhizuo"));
  std::vector<gp::Frame> asked = Arrived(65, 77);
  ASSERT_EQ(asked.size(), 1u);
  uint8_t category = 0;
  ASSERT_TRUE(gp::ReadMakeRequest(asked[0], &category));
  EXPECT_EQ(category, 3);

  struct Case {
    const char* button;
    std::function<bool()> done;
  } cases[] = {{"family", [&] { return ui_->GetForm("joinfamily") && ui_->GetForm("joinfamily")->open; }},
               {"master", [&] { return ui_->GetForm("master") && ui_->GetForm("master")->open; }},
               {"friend", [&] { return ui_->GetForm("friendList") && ui_->GetForm("friendList")->open; }}};
  for (const Case& c : cases) {
    // Each click puts the three buttons away again, so they have to be shown anew for every case.
    MainMenu::ShowSocialButtons();
    EXPECT_TRUE(g_mainMenu->socialButtons);
    Click(c.button);
    EXPECT_TRUE(c.done()) << c.button;
    EXPECT_FALSE(g_mainMenu->socialButtons);
    for (const char* b : {"family", "master", "friend"}) EXPECT_FALSE(Shown(b)) << b;
  }
}

TEST_F(MainBar, TheApplicationGoesOutOnceAMinute) {
  MainMenu::SendApplication();
  // Sent at the same clock time as the first, this one is refused with a system text and no frame.
  MainMenu::SendApplication();
  ASSERT_FALSE(SystemTexts().empty());
  EXPECT_EQ(SystemTexts().back(), "您的申请过于频繁，请稍后再试");
  clock_.Advance(60000);
  MainMenu::SendApplication();
  EXPECT_EQ(Arrived(65, 73).size(), 1u) << "60 s later is still too soon";
  // The wait must be longer than 60000 ms: refused at 60000, sent at 60001. The refused tries do
  // not start the wait again, or this one would fail too.
  clock_.Advance(1);
  MainMenu::SendApplication();
  std::vector<gp::Frame> sent = Arrived(65, 73);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_TRUE(gp::IsBareRequest(sent[1], 65, 73));
}

TEST_F(MainBar, AFriendWhoAddedTheHeroLightsTheIconThatOpensTheFriendPage) {
  EXPECT_FALSE(Shown("haoyou"));
  ASSERT_TRUE(Deliver(64, 117, gp::FriendAdded("Ann")));
  ASSERT_TRUE(Shown("haoyou"));
  Form* messages = ui_->GetForm("sysxiaoxi");
  ASSERT_NE(messages, nullptr);
  EXPECT_FALSE(messages->open);
  Click("haoyou");
  EXPECT_TRUE(messages->open);
  EXPECT_EQ(g_mainMenu->sysxiaoxiMenu->shownList(), 3);
  EXPECT_FALSE(Shown("haoyou"));

  // A friend's level-up waits behind "frindup"; its box asks to congratulate.
  ASSERT_TRUE(Deliver(64, 102, gp::FriendLevel(31, "Bob", 20)));
  // The notice may take some frames to light its icon, so the test runs the stage until it shows.
  ASSERT_TRUE(FrameUntil([&] { return Shown("frindup"); }));
  Click("frindup");
  ASSERT_NE(g_character->friendNotices->box(), nullptr);
  EXPECT_STREQ(g_character->friendNotices->box()->title(), "好友信息");
}

TEST_F(MainBar, TheOfflineAdvertQueuesItsIconAndTheRowClosesUp) {
  g_character->level = 30;
  ASSERT_TRUE(Deliver(64, 122, gp::OnlineSecondsBody(18000, 0)));
  ASSERT_TRUE(FrameUntil([&] { return Shown("guanggao"); }));
  EXPECT_TRUE(Shown("chongwu")) << "the pet advert shows with the queue";
  MainMenu::BlinkFriendIcon(true);
  Frame();
  // Right to left, 34 pixels apart: the friend icon, the advert, the pet advert.
  const int friendX = Part("haoyou")->x;
  EXPECT_EQ(Part("guanggao")->x, friendX - 34);
  EXPECT_EQ(Part("chongwu")->x, friendX - 68);
  MainMenu::BlinkFriendIcon(false);
  Frame();
  EXPECT_EQ(Part("guanggao")->x, friendX) << "the icons close up once the friend icon goes";

  Click("guanggao");
  EXPECT_TRUE(ui_->GetForm("lixianjingyan")->open) << "the advert's first notice opens the offline window";
  Frame();
  EXPECT_FALSE(Shown("guanggao")) << "the queue is empty";
  Form* pets = ui_->GetForm("cwguanggao");
  ASSERT_NE(pets, nullptr);
  // The pet advert does not depend on the queue, which is empty by now. Click works out its
  // position afresh, which matters because the icons move when the row closes up.
  Click("chongwu");
  EXPECT_TRUE(pets->open);
  EXPECT_FALSE(Shown("chongwu"));
  Click("close", pets);
  EXPECT_FALSE(pets->open);
}

TEST_F(MainBar, TheIndicatorsFollowPointsAndGoods) {
  // From level 50 on "add" stands for attribute points, so three of them light it and the click
  // leads to the attribute window.
  g_character->level = 50;
  ASSERT_TRUE(Deliver(64, 26, gp::Int16(3)));
  ASSERT_TRUE(FrameUntil([&] { return Shown("add"); }));
  Click("add");
  EXPECT_TRUE(ui_->GetForm("information") && ui_->GetForm("information")->open)
      << "unspent attribute points open the attribute window";
  ASSERT_TRUE(Deliver(64, 26, gp::Int16(0)));
  EXPECT_FALSE(Shown("add"));
  g_character->level = 49;  // below 50 attribute points do not count
  ASSERT_TRUE(Deliver(64, 26, gp::Int16(3)));
  EXPECT_FALSE(Shown("add"));
  // Below 50 free skill points count, and "add" opens the skill window.
  ASSERT_TRUE(Deliver(64, 73, gamepeer::SkillPointsBody(2)));
  ASSERT_TRUE(FrameUntil([&] { return Shown("add"); })) << "free skill points light the indicator";
  Click("add");
  EXPECT_TRUE(ui_->GetForm("Skills") && ui_->GetForm("Skills")->open) << "the skill window opens";
  ASSERT_TRUE(Deliver(64, 73, gamepeer::SkillPointsBody(0)));
  EXPECT_TRUE(FrameUntil([&] { return !Shown("add"); }));

  EXPECT_FALSE(Shown("takegoods"));
  ASSERT_TRUE(Deliver(73, 59, gp::GoodHeld(1, 1002, 1)));
  ASSERT_TRUE(FrameUntil([&] { return Shown("takegoods"); }));
  Click("takegoods");
  EXPECT_TRUE(g_mainMenu->takeGoodsMenu->open);
}

TEST_F(MainBar, TheRewardCountdownRunsOutToNoReward) {
  Form* reward = ui_->GetForm("takegoosTime");
  ASSERT_NE(reward, nullptr);
  Component* time = Part("time", reward);
  // The caption is renewed by drawing, so a draw comes before each reading of it.
  GameStage::Draw();
  EXPECT_STREQ(time->Caption(), "无奖励信息");
  // 3723000 ms is 01:02:03; less the 2 s it shows as 01:02:01, which leaves 3721 s.
  ASSERT_TRUE(Deliver(64, 100, gp::RewardCountdownBody(3723000)));  // 2 s of it are counted gone
  GameStage::Draw();
  EXPECT_STREQ(time->Caption(), "01:02:01");
  // Exactly the 3721 s left, so the countdown stands at zero and the text for no reward must be
  // back.
  clock_.Advance(3721000);
  GameStage::Draw();
  EXPECT_STREQ(time->Caption(), "无奖励信息");
  Click("close", reward);
  EXPECT_FALSE(reward->open);
}

TEST_F(MainBar, TheNewbieGiftCountsDownAndStopsAtZero) {
  Form* gift = ui_->GetForm("xinshoujiangdb");
  ASSERT_NE(gift, nullptr);
  EXPECT_FALSE(gift->open);
  // The last number is the time left in seconds: 3725 = 3600 + 2 * 60 + 5, shown as 01:02:05.
  ASSERT_TRUE(Deliver(64, 135, gp::NewbieGiftBody({1, 1080, 3725})));
  ASSERT_TRUE(gift->open);
  // The window fades in, and the test goes on once it is opaque. The caption read next still has
  // the full time, so these frames take nothing off the countdown.
  ASSERT_TRUE(FrameUntil([&] { return gift->alpha >= 255; }));
  Component* info = Part("xinshoujianginfo", gift);
  GameStage::Draw();
  EXPECT_STREQ(info->Caption(), "01:02:05您将获得礼物:新手礼包");
  // At the end the reward window is marked ready.
  clock_.Advance(3725000);
  GameStage::Draw();
  EXPECT_STREQ(info->Caption(), "点击宝箱, 可领取礼物:新手礼包");
  EXPECT_TRUE(XinshoujiangliMenu::ready);
  // Past the end the time left is none, not the wrapped difference.
  clock_.Advance(5000);
  EXPECT_EQ(NewbieGiftButton::Remaining(plat::TimeGetTime()), 0u);
  Form* reward = ui_->GetForm("xinshoujiangli");
  ASSERT_NE(reward, nullptr);
  // Being ready does not open the reward window by itself; that takes the click on the chest.
  EXPECT_FALSE(reward->open);
  Click("xinshoujiang", gift);
  EXPECT_TRUE(reward->open) << "the chest opens the reward window";
}

TEST_F(MainBar, APotionDroppedOnItsBoxStaysThereAndARightPressUsesIt) {
  AddGameSearchPaths();
  BagMenu::OpenMain();
  Form* bag = ui_->GetForm("bag");
  ASSERT_NE(bag, nullptr);
  // Makes the bag opaque at once instead of running frames until it has faded in.
  bag->alpha = 255;
  AutoFightMenu* menu = g_mainMenu->autoFightMenu;
  // Both points are worked out before the mouse moves. Each step has its own frame, so the drag
  // starts on the cell and ends on the box.
  auto dragCellTo = [&](const char* cell, const char* box) {
    int x0, y0, x1, y1;
    Point(bag, cell, &x0, &y0);
    Point(main1_, box, &x1, &y1);
    desk_.Move(x0, y0);
    Frame();
    desk_.Button(x0, y0, true);
    Frame();
    desk_.Move(x1, y1);
    Frame();
    desk_.Button(x1, y1, false);
    Frame();
  };
  // 强化石 fits neither of the mana box's rules: nothing changes, the drag ends.
  dragCellTo("2", "boxautoblue");  // cells count from 1
  // -1 stands for an empty box, here and in the settings.
  EXPECT_EQ(menu->mpPotionTemplate, -1);
  EXPECT_EQ(g_dragItem.dragging, 0);
  // The healing potion (a potion box of the HP kind) is kept by its serial.
  dragCellTo("1", "boxautored");
  EXPECT_EQ(menu->hpPotionTemplate, 1007);
  EXPECT_EQ(menu->hpPotionSerial, static_cast<int>(gp::kWorldPotionSerial));
  EXPECT_EQ(SystemConfig::Instance()->autoRedId, 1007);
  // A reference, not a copy: the check at the end of the drag off the box sees the same list after
  // the potion has been taken out.
  const std::vector<uint16_t>& rule = AutoFight::Instance()->potionRules[2];
  EXPECT_EQ(rule, std::vector<uint16_t>{1007}) << "rule 18 uses it";
  EXPECT_EQ(g_dragItem.dragging, 0);

  ASSERT_TRUE(Deliver(64, 12, gp::Vitals(kHeroId, 500, 1000, 100, 100)));  // a full hero drinks nothing
  Press("boxautoblue", 3);  // an empty box does nothing
  Press("boxautored", 3);
  std::vector<gp::Frame> used = Arrived(73, 2);
  // Two boxes were pressed but one request arrived, so the empty box sent nothing. The request
  // names the potion by its serial, not its template.
  ASSERT_EQ(used.size(), 1u);
  gp::UseItemRequest use;
  ASSERT_TRUE(gp::ReadUseItem(used[0], &use));
  EXPECT_EQ(use.serial, gp::kWorldPotionSerial);

  // Dragged off the box and let go over the world, the potion leaves the box
  // and the settings.
  int x, y;
  Point(main1_, "boxautored", &x, &y);
  // The last argument is the button: 1 presses it, 0 lets it go and -1 only moves the mouse.
  StageStep(x, y, -1);
  StageStep(x, y, 1);
  ASSERT_EQ(g_dragItem.dragging, 1);
  StageStep(300, 250, -1);
  StageStep(300, 250, 0);
  // The drop counts as over the world only if no form lies under the mouse. The message reads the
  // form's name only when the check fails, and then there is a form.
  ASSERT_EQ(ui_->formUnderMouse, nullptr) << "the drop point is under " << ui_->formUnderMouse->name;
  EXPECT_EQ(g_dragItem.dragging, 0);
  EXPECT_EQ(menu->hpPotionTemplate, -1);
  EXPECT_EQ(menu->hpPotionSerial, -1);
  EXPECT_EQ(SystemConfig::Instance()->autoRedId, -1);
  EXPECT_TRUE(rule.empty());

  // A skill from the skill window let go over the world goes nowhere.
  DragItemStart skill;
  skill.sourceId = 1001, skill.kind = 2, skill.source = 3;
  // Begins the drag directly, without opening the skill window, so only the release over the world
  // is tested.
  ASSERT_TRUE(DragItem::Begin(skill));
  StageStep(300, 250, 1);
  StageStep(300, 250, 0);
  EXPECT_EQ(g_dragItem.dragging, 0);
}

TEST_F(MainBar, VitalTextsAndFills) {
  struct Case {
    uint16_t current, maximum;
    const char* hint;
    // The fill is 50 * current / maximum rounded down: 50 of 200 gives 12.5, so 12. A maximum of 0
    // gives an empty bar instead of a division by zero.
    int fill;  // of the 50-pixel bar
  } cases[] = {{50, 200, "血量:050/200", 12}, {7, 7, "血量:007/007", 50}, {3, 0, "血量:003/000", 0}};
  for (const Case& c : cases) {
    MainMenu::SetHpText(c.current, c.maximum);
    EXPECT_STREQ(Part("hp")->hint, c.hint);
    EXPECT_EQ(g_mainMenu->hpFill, c.fill) << c.hint;
  }
  // Numbers are padded to at least three digits, and longer ones are kept whole. The fill is 50 *
  // 1000 / 1200 = 41.67, cut to 41.
  MainMenu::SetMpText(1000, 1200);
  EXPECT_STREQ(Part("mp")->hint, "内力:1000/1200");
  EXPECT_EQ(g_mainMenu->mpFill, 41);
  MainMenu::SetStaminaText(0, 5);
  EXPECT_STREQ(Part("tili")->hint, "体力:000/005");
  EXPECT_EQ(g_mainMenu->staminaFill, 0);
}

}  // namespace
