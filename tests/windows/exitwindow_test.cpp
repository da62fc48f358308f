// The exit window in the running game stage on the sample interface and the
// sample "data\ActTrack.ini" (nine activities): opened by the window's close
// request, browsed and answered through real clicks, its messages read back
// by the scripted server.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "client/src/core/Stage.h"
#include "client/src/app/FrameScheduler.h"
#include "client/src/map/map.h"
#include "client/src/map/mapPlayer.h"
#include "client/src/net/GameMenu.h"
#include "client/src/ui/Widgets.h"
#include "client/src/windows/hud/ActivityTrack.h"
#include "client/src/windows/hud/ExitMenu.h"
#include "tests/support/GameHarness.h"

namespace {

class ExitWindow : public testsupport::GameHarness {
 protected:
  void SetUp() override {
    GameHarness::SetUp();
    if (HasFatalFailure()) return;
    EnterMapOne();
    w_ = ExitMenu::Current();
    ASSERT_NE(w_, nullptr);
    ASSERT_NE(w_->scheduleForm, nullptr);
    ASSERT_NE(w_->activityForm, nullptr);
    g_stageSwitch = StageSwitch{};
    ExitMenu::lastLeaveNotice = 0;  // this run's clock starts afresh
  }
  void TearDown() override {
    g_stageSwitch = StageSwitch{};
    g_disconnectOnLeave = 1;
    GameHarness::TearDown();
  }
  Form* F(const char* name) { return ui_->GetForm(name); }
  Component* C(const char* form, const char* name) { return F(form) ? F(form)->GetComponent(name) : nullptr; }
  void Click(const char* form, const char* name) {
    Component* c = C(form, name);
    ASSERT_NE(c, nullptr) << form << " " << name;
    ASSERT_TRUE(F(form)->open) << form;
    desk_.Click(F(form)->x + c->x + 3, F(form)->y + c->y + 3);
    Frame();
  }
  // The game menu's way out ("quit", "returnland", "returnchoose").
  void Choose(const char* button) {
    GameMenu::Toggle();
    Frame();
    Click("syetem", button);
  }
  const char* Caption(const char* form, const char* name) { return C(form, name) ? C(form, name)->Caption() : ""; }
  std::set<std::string> Running() {
    std::set<std::string> out;
    for (const TrackedActivity* a : w_->runningList) out.insert(a->name);
    return out;
  }
  // The countdown runs out a second at a time.
  void RunCountdown() {
    for (int i = 0; i < 7; ++i) {
      clock_.Advance(1001);
      Frame();
    }
  }
  ExitMenu* w_ = nullptr;
};

const std::string kEscort = "押运镖车", kFishing = "湖边垂钓", kNight = "夜战";

TEST_F(ExitWindow, TheActivitiesFollowTheWeekdayAndTheClock) {
  // Saturday 23:59: all nine take place today; the default span and the
  // spans ending at 23:59 still run, the one without spans never does.
  clock_.SetLocal(2026, 12, 19, 23, 59, 0);
  Choose("quit");
  ASSERT_TRUE(F("dangqianhuodong")->open);
  EXPECT_FALSE(F("exit")->open);
  EXPECT_EQ(Running(), (std::set<std::string>{kEscort, kFishing, kNight}));
  EXPECT_STREQ(Caption("dangqianhuodong", "page"), "1/3");
  Click("dangqianhuodong", "xy");
  Click("dangqianhuodong", "xy");
  Click("dangqianhuodong", "xy");
  EXPECT_STREQ(Caption("dangqianhuodong", "page"), "3/3") << "the last page stays";
  EXPECT_EQ(Caption("dangqianhuodong", "a2"), std::string(w_->runningList[2]->name));
  EXPECT_STREQ(Caption("dangqianhuodong", "a1"), w_->runningList[2]->name == kNight ? "22:00~23:59" : "00:00~23:59");

  // Today's grid: nine activities make two pages, the second empty.
  Click("dangqianhuodong", "page2b");
  ASSERT_TRUE(F("exit")->open);
  EXPECT_FALSE(F("dangqianhuodong")->open);
  EXPECT_EQ(w_->dayList.size(), 9u);
  EXPECT_STREQ(Caption("exit", "page"), "1/2");
  Click("exit", "right");
  Click("exit", "right");
  EXPECT_STREQ(Caption("exit", "page"), "2/2");
  Click("exit", "ico1");
  EXPECT_EQ(w_->selected, 0) << "an empty cell selects nothing";
  Click("exit", "left");
  Click("exit", "ico3");
  EXPECT_EQ(w_->selected, 2);

  // Tomorrow, Sunday: the Saturday siege is left out; the running list stays.
  Click("exit", "page3b");
  EXPECT_EQ(w_->dayList.size(), 8u);
  EXPECT_STREQ(Caption("exit", "page"), "1/1");
  EXPECT_EQ(Running().size(), 3u);
  Click("exit", "page1b");
  EXPECT_TRUE(F("dangqianhuodong")->open);
  Click("dangqianhuodong", "close");
  EXPECT_FALSE(ExitMenu::IsOpen());

  // Monday 12:10 by the HUD clock: of two spans the one begun last counts.
  clock_.SetLocal(2026, 12, 21, 8, 0, 0);
  C("map", "time")->SetCaption("12:10:00", -1);
  ExitMenu::Open(3, 0);
  Frame();
  EXPECT_EQ(Running().size(), 4u);
  EXPECT_EQ(w_->dayList.size(), 7u);
  for (int page = 1; page <= 4; ++page) {
    if (Caption("dangqianhuodong", "a2") == std::string("采集")) {
      EXPECT_STREQ(Caption("dangqianhuodong", "a1"), "12:00~12:30");
    }
    Click("dangqianhuodong", "xy");
  }
  // Browsing only: no way out but "close".
  for (const char* form : {"exit", "dangqianhuodong"}) {
    EXPECT_FALSE(C(form, "exit")->visible) << form;
    EXPECT_FALSE(C(form, "back")->visible) << form;
    EXPECT_TRUE(C(form, "close")->visible) << form;
  }
}

TEST_F(ExitWindow, TheTableReadsSpansAndWeekdays) {
  const ActivityTrack& t = ActivityTrack::Instance();
  ASSERT_EQ(t.Count(), 9u);
  const TrackedActivity* noSpans = t.FindById(3);
  ASSERT_NE(noSpans, nullptr);
  EXPECT_TRUE(noSpans->spans.empty());
  EXPECT_EQ(ActivityTrack::FindCurrentSpan(noSpans, 12, 0, nullptr), nullptr);
  const TrackedActivity* byDefault = t.FindById(5);
  ASSERT_NE(byDefault, nullptr);
  EXPECT_STREQ(byDefault->week, "1234560");
  int elapsed = -1;
  ASSERT_NE(ActivityTrack::FindCurrentSpan(byDefault, 23, 59, &elapsed), nullptr);
  EXPECT_EQ(elapsed, 23 * 60 + 59);
  const TrackedActivity* twoSpans = t.FindById(8);
  ASSERT_NE(twoSpans, nullptr);
  const ActivityTimeSpan* s = ActivityTrack::FindCurrentSpan(twoSpans, 12, 30, &elapsed);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->startHour, 12);
  EXPECT_EQ(elapsed, 30);
  EXPECT_EQ(ActivityTrack::FindCurrentSpan(twoSpans, 13, 1, &elapsed), nullptr);
  EXPECT_EQ(elapsed, 0);
  std::vector<const TrackedActivity*> sunday;
  EXPECT_EQ(t.FilterByWeekday(0, &sunday), 8);
}

TEST_F(ExitWindow, ExitCountsDownAndTellsTheServerAtMostEveryFiveSeconds) {
  Choose("quit");
  // The schedule's "exit" starts the quitting countdown and closes the window.
  Click("dangqianhuodong", "page2b");
  Click("exit", "exit");
  EXPECT_FALSE(F("exit")->open);
  ASSERT_TRUE(F("jingdubar")->open);
  EXPECT_STREQ(Caption("jingdubar", "time"), "你将在以下时间内退出游戏");
  ASSERT_TRUE(AwaitFrame(64, 143, 5000));
  // Cancelled on the bar, asked again within five seconds: no second notice;
  // "exit" while a countdown exists starts it again from five seconds.
  Click("jingdubar", "exit");
  EXPECT_FALSE(ExitMenu::IsOpen());
  clock_.Advance(2000);
  Choose("quit");
  Click("exit", "exit");
  for (int i = 0; i < 2; ++i) {
    clock_.Advance(1001);
    Frame();
  }
  ASSERT_NE(w_->countdown, nullptr);
  EXPECT_EQ(w_->countdown->seconds, 3);
  // The game window's close request, answered yes, starts it at once.
  RequestQuit();
  Frame();
  EXPECT_FALSE(F("exit")->open);
  ASSERT_NE(w_->countdown, nullptr);
  EXPECT_EQ(w_->countdown->seconds, 5);
  ASSERT_TRUE(Settle());
  EXPECT_EQ(Sent(64, 143).size(), 1u);
  for (int i = 0; i < 4; ++i) {
    clock_.Advance(1001);
    Frame();
  }
  EXPECT_FALSE(g_stageSwitch.pending);
  RunCountdown();
  EXPECT_TRUE(g_stageSwitch.pending);
  EXPECT_EQ(g_stageSwitch.next, &g_logoStage);
  EXPECT_EQ(g_stageSwitch.nextParameter, 2);
  EXPECT_FALSE(ExitMenu::IsOpen());
  // Over five seconds later the notice goes again.
  Choose("returnland");
  Click("exit", "exit");
  EXPECT_TRUE(FrameUntil([&] { return Sent(64, 143).size() == 2; }, 20000));
}

TEST_F(ExitWindow, BackToTheCharactersKeepsTheConnection) {
  // A hero in action state 9 tells the server the window closed.
  ASSERT_NE(Map::CreatePlayer(GameStage::CurrentMap(), kHeroId, 1), nullptr);
  ASSERT_TRUE(Settle());
  ASSERT_NE(g_character->hero, nullptr);
  g_character->hero->m_state = 9;
  Choose("returnchoose");
  Click("dangqianhuodong", "back");
  EXPECT_FALSE(F("dangqianhuodong")->open);
  gamepeer::Frame f;
  ASSERT_TRUE(AwaitFrame(74, 1, 5000, &f));
  EXPECT_EQ(f.body, std::vector<uint8_t>{0});
  Choose("returnchoose");
  Click("dangqianhuodong", "exit");
  EXPECT_STREQ(Caption("jingdubar", "time"), "你将在以下时间内返回角色选择");
  RunCountdown();
  ASSERT_TRUE(AwaitFrame(64, 64, 5000, &f));
  EXPECT_TRUE(f.body.empty());
  EXPECT_EQ(g_disconnectOnLeave, 0);
  EXPECT_EQ(g_stageSwitch.next, &g_loginStage);
  EXPECT_EQ(g_stageSwitch.nextParameter, 1);
  EXPECT_EQ(Sent(74, 1).size(), 2u);
}

}  // namespace
