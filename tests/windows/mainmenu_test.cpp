// The main HUD in the running game stage: its windows made and freed in
// order, its message chain, its dialogs answered through real clicks, and
// what entering the world does at each level.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "client/src/core/DateTime.h"
#include "client/src/net/protocol.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/hud/ExitMenu.h"
#include "client/src/windows/hud/MainMenu.h"
#include "client/src/windows/hud/SystemConfig.h"
#include "client/src/windows/hud/helpsetting.h"
#include "tests/support/GameHarness.h"

namespace {

// Runs the live HUD inside the game stage the harness has started and checks what it leaves behind
// in memory, on the wire and in the chat. The tests share the global g_mainMenu, which the harness
// has already filled when a test body begins. A typical test opens a box through a static MainMenu
// call, answers it, pumps frames until the HUD has dropped its pointer to the box, and only then
// reads the results. Tests about entering the world replace the HUD through Reenter, since
// building a new one is what sets off the work done on entry.
class HudStage : public testsupport::GameHarness {
 protected:
  // The HUD made again, as the game stage makes it, for a hero of a level.
  void Reenter(int level) {
    MainMenu::Destroy(g_mainMenu);
    g_mainMenu = nullptr;
    // The level goes in after the old HUD is gone and before the new one is made, so what Create
    // does on entry already sees it.
    g_character->level = level;
    g_mainMenu = MainMenu::Create();
  }
  void ClickOn(Form* f, const char* button) {
    ASSERT_NE(f, nullptr);
    Component* c = f->GetComponent(button);
    ASSERT_NE(c, nullptr);
    desk_.Click(f->x + c->x + 3, f->y + c->y + 3);
  }
};

TEST_F(HudStage, CreateAndDestroyMakeAndFreeTheWindowsInOrder) {
  ASSERT_NE(g_mainMenu, nullptr);
  // The HUD holds every window built so far ...
  const std::pair<const char*, const void*> held[] = {
      {"InformationMenu", g_mainMenu->informationMenu}, {"SystemMenu", g_mainMenu->systemMenu},
      {"SkillsMenu", g_mainMenu->skillsMenu},           {"ChatGroupList", g_mainMenu->chatGroupList},
      {"ShortCutMenu", g_mainMenu->shortCutMenu},       {"TeamMenu", g_mainMenu->teamMenu},
      {"HelpMenu", g_mainMenu->helpMenu},               {"ViewEquipMenu", g_mainMenu->viewEquipMenu},
      {"TeamPanel", g_mainMenu->teamPanel},             {"FangchenmiMenu", g_mainMenu->fangchenmiMenu},
      {"FamilyMenu", g_mainMenu->familyMenu},           {"FriendForm", g_mainMenu->friendForm},
      {"PrivateChatWindow", g_mainMenu->privateChatWindow}, {"TakeGoodsMenu", g_mainMenu->takeGoodsMenu},
      {"LootRollMenu", g_mainMenu->lootRollMenu},       {"QuestHelp", g_mainMenu->questHelp},
      {"TipPopupList", g_mainMenu->tipPopupList},       {"TitleListMenu", g_mainMenu->titleListMenu},
      {"DuiyousouxunMenu", g_mainMenu->duiyousouxunMenu}, {"FamilyJoinListMenu", g_mainMenu->joinfamilylistMenu},
      {"JoinfamilyMenu", g_mainMenu->joinfamilyMenu},   {"LoveMenu", g_mainMenu->loveMenu},
      {"BLChatInput", g_mainMenu->blChatInput},         {"MailMenu", g_mainMenu->mailMenu},
      {"GetfaceMenu", g_mainMenu->getfaceMenu},         {"MasterMenu", g_mainMenu->masterMenu},
      {"JiaoyichakanMenu", g_mainMenu->jiaoyichakanMenu}, {"GaijianMenu", g_mainMenu->gaijianMenu},
      {"DengjifengdingMenu", g_mainMenu->dengjifengdingMenu}, {"SlaveTabs", g_mainMenu->slaveTabs},
      {"SlaveMenu", g_mainMenu->slaveMenu},             {"CwskillMenu", g_mainMenu->cwskillMenu},
      {"SlaveShowMenu", g_mainMenu->slaveShowMenu},
      {"CwbangdingMenu", g_mainMenu->cwbangdingMenu}, {"CwjiebangMenu", g_mainMenu->cwjiebangMenu},
      {"CwqubangMenu", g_mainMenu->cwqubangMenu},     {"SlaveCompose", g_mainMenu->slaveCompose},
      {"CwbankMenu", g_mainMenu->cwbankMenu},         {"SlaveExtendMenu", g_mainMenu->slaveExtendMenu},
      {"SlavePhaseUpMenu", g_mainMenu->slavePhaseUpMenu}, {"SlaveNewRevive", g_mainMenu->slaveNewRevive},
      {"RankMenu", g_mainMenu->rankMenu}, {"Order2Menu", g_mainMenu->order2Menu},
      {"ZhuangbeipaihangMenu", g_mainMenu->zhuangbeipaihangMenu}, {"RenqibangMenu", g_mainMenu->renqibangMenu},
      {"XinshoujiangliMenu", g_mainMenu->xinshoujiangliMenu}, {"LixianjingyanMenu", g_mainMenu->lixianjingyanMenu},
      {"ZhaohuiMenu", g_mainMenu->zhaohuiMenu},         {"CharTransferQuery", g_mainMenu->charTransferQuery},
      {"WarMenu", g_mainMenu->warMenu},                 {"WarbagMenu", g_mainMenu->warbagMenu},
      {"WarjiangliMenu", g_mainMenu->warjiangliMenu},   {"WarphMenu", g_mainMenu->warphMenu},
      {"NewQuestListMenu", g_mainMenu->newQuestListMenu}, {"AutoFightMenu", g_mainMenu->autoFightMenu},
      {"ActivateMenu", g_mainMenu->activateMenu},       {"ActionMode", g_mainMenu->actionMode},
      {"ShangchengMenu", g_mainMenu->shangchengMenu},   {"WangzhiMenu", g_mainMenu->wangzhiMenu},
      {"TopUpMenu", g_mainMenu->topUpMenu},             {"ShouChongJiangLiMenu", g_mainMenu->shouChongJiangLiMenu},
      {"PaimaiMenu", g_mainMenu->paimaiMenu},           {"StallageMenu", g_mainMenu->stallageMenu},
      {"PlayerSellBuyMenu", g_mainMenu->playerSellBuyMenu}, {"PaimaihangMenu", g_mainMenu->paimaihangMenu},
      {"ActivityMenu", g_mainMenu->activityMenu},       {"CheckNPCMenu", g_mainMenu->checkNPCMenu},
      {"CheckmonsterMenu", g_mainMenu->checkmonsterMenu}, {"BOSSshuaxinMenu", g_mainMenu->bossShuaxinMenu}};
  // EXPECT rather than ASSERT, so one run names every window that is missing instead of stopping
  // at the first.
  for (const auto& [name, window] : held) EXPECT_NE(window, nullptr) << name;

  // Freeing closes the built windows' open forms.
  const char* const forms[] = {"information", "Skills", "master", "friendList"};
  for (const char* name : forms) {
    Form* f = ui_->GetForm(name);
    ASSERT_NE(f, nullptr) << name;
    f->Open(false);
  }
  g_mainMenu->OpenRevive();  // a window that comes and goes is freed with the rest
  // The forms belong to the interface and not to the HUD: they are looked up again by name after
  // this call and must still be there, only closed.
  MainMenu::Destroy(g_mainMenu);
  g_mainMenu = nullptr;
  for (const char* name : forms) EXPECT_FALSE(ui_->GetForm(name)->open) << name;
  EXPECT_EQ(g_helpSetting, nullptr);
  // Without a HUD the chain takes nothing.
  uint8_t frame[kFrameOverhead] = {};
  // A bare header with no body. 78/56 is a message that a window of a living HUD would claim, so a
  // false result here comes from the HUD being gone and not from an unknown number.
  WriteFrameHeader(frame, 0, 78, 56);
  EXPECT_FALSE(MainMenu::OnPacket(frame, kFrameHeaderSize));
}

TEST_F(HudStage, AMessageNoWindowTakesGoesOnPastTheChainToTheMap) {
  // 78/99: a sub no pet window takes (78/56 is the advancement page's); what
  // the map leaves too is told on the debug output.
  setenv("PLAT_DEBUG_OUTPUT", "1", 1);
  testing::internal::CaptureStderr();
  // The result is only kept here and asserted after the capture has ended and the variable is
  // unset. A failing ASSERT returns from the test at once and would otherwise leave both switched
  // on for the tests that follow.
  const bool delivered = Deliver(78, 99, {1, 2, 3, 4});
  const std::string told = testing::internal::GetCapturedStderr();
  unsetenv("PLAT_DEBUG_OUTPUT");
  ASSERT_TRUE(delivered);
  EXPECT_NE(told.find("no handler took 78/99\n"), std::string::npos) << told;
}

TEST_F(HudStage, AgreeingToARideWithTheInviterOutOfViewOnlyTellsThePlayer) {
  MainMenu::OpenDoubleMountBox("邀请同乘", "同乘?", 4242);
  ASSERT_NE(g_mainMenu->rideBox, nullptr);
  ClickBox("queding");
  // The click does not free the box on the spot; the answer is taken up in a later frame, so the
  // texts are read only once the pointer is null.
  ASSERT_TRUE(FrameUntil([&] { return g_mainMenu->rideBox == nullptr; }));
  std::vector<std::string> texts = SystemTexts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), "对方已不在视野范围内！"), texts.end());
  ASSERT_TRUE(Settle());
  // Read after Settle, because an empty list seen too early would prove nothing.
  EXPECT_TRUE(Sent(65, 94).empty());

  // The second button sends nothing and tells nothing.
  ChatSystem::ClearSystemLines();
  MainMenu::OpenDoubleMountBox("邀请同乘", "同乘?", 4242);
  ClickBox("quxiao");
  ASSERT_TRUE(FrameUntil([&] { return g_mainMenu->rideBox == nullptr; }));
  EXPECT_TRUE(SystemTexts().empty());
}

// The callback captures nothing, so it reports through these two variables at file scope. They
// outlive a test, which is why the count is set back to 0 at its start.
int g_numberCalls = 0;
std::string g_numberText;

TEST_F(HudStage, ANumberEntryCallsBackOnlyWhenConfirmed) {
  g_numberCalls = 0;
  auto callback = [](const char* text) {
    ++g_numberCalls;
    g_numberText = text;
  };
  MainMenu::AskNumber("数量", callback);
  ASSERT_NE(g_mainMenu->numberEntry, nullptr);
  // The answers as the input box gives them: 0 cancelled, 1 confirmed.
  g_mainMenu->numberEntry->SetResult(0);
  ASSERT_TRUE(FrameUntil([&] { return g_mainMenu->numberEntry == nullptr; }));
  EXPECT_EQ(g_numberCalls, 0);
  // A cancelled entry must also drop its callback, so that it cannot be called by a later one.
  EXPECT_EQ(g_mainMenu->numberCallback, nullptr);

  MainMenu::AskNumber("数量", callback);
  g_mainMenu->numberEntry->SetResult(1);
  ASSERT_TRUE(FrameUntil([&] { return g_mainMenu->numberEntry == nullptr; }));
  // The count runs over both rounds: the cancelled one left it at 0, so 1 means the confirmed one
  // called back exactly once.
  EXPECT_EQ(g_numberCalls, 1);
}

TEST_F(HudStage, TwoSystemTipsLeaveOneBoxWithTheSecondText) {
  MainMenu::ShowSystemTip("一");
  MainMenu::ShowSystemTip("二");
  ASSERT_NE(g_mainMenu->systemTipBox, nullptr);
  EXPECT_STREQ(g_mainMenu->systemTipBox->text(), "二");
  EXPECT_STREQ(g_mainMenu->systemTipBox->title(), "系统提示");
}

TEST_F(HudStage, EnteringTheWorldAsksForTheDayAtEveryLevel) {
  // The levels sit on both sides of each limit: the welcome shows at 1 and no longer at 2, the
  // activities are absent at 29 and there at 30.
  struct Case {
    int level;
    bool welcome, activities;
  } cases[] = {{1, true, false}, {2, false, false}, {29, false, false}, {30, false, true}, {60, false, true}};
  size_t asked = 1;  // the game stage's own start asked once
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    Reenter(c.level);
    ++asked;
    // The count grows over the whole loop: 2 requests after level 1, 6 after level 60. The test is
    // for equality, so a HUD that asked twice at once would run into the time limit.
    ASSERT_TRUE(FrameUntil([&] { return Sent(64, 97).size() == asked; }, 20000));
    // The empty check comes first because lines()[0] needs a line to exist. Searching backwards
    // from position 0 matches only at the very start, so this is a prefix test.
    bool welcomed = !g_mainMenu->questLog->lines().empty() &&
                    g_mainMenu->questLog->lines()[0].text.rfind("欢迎进入游戏\n", 0) == 0;
    EXPECT_EQ(welcomed, c.welcome);
    // The day's activities: the exit window opened in its schedule mode.
    ASSERT_NE(ExitMenu::Current(), nullptr);
    // The window has to exist at all five levels; only its mode tells whether the activities were
    // shown.
    EXPECT_EQ(ExitMenu::Current()->mode == 3, c.activities);
  }
}

TEST_F(HudStage, TheAdvertMarkMovesOnlyOnANewDay) {
  clock_.SetLocal(2026, 5, 10, 9, 0, 0);
  // Clears the mark, so the first entry finds no earlier day and has to set it.
  SystemConfig::Instance()->adTime = 0;
  Reenter(12);
  int32_t first = SystemConfig::Instance()->adTime;
  EXPECT_NE(first, 0);
  EXPECT_EQ(DateTime(first).Fields().day, 10);

  clock_.SetLocal(2026, 5, 10, 22, 0, 0);
  Reenter(12);
  // Thirteen hours later on the same date the mark is still exactly the 9:00 value, not merely one
  // from the same day.
  EXPECT_EQ(SystemConfig::Instance()->adTime, first);

  clock_.SetLocal(2026, 5, 11, 8, 0, 0);
  Reenter(12);
  // 8:00 on the 11th is only 23 hours after the mark, so it is the change of date that moves it
  // and not a full day gone by.
  EXPECT_EQ(DateTime(SystemConfig::Instance()->adTime).Fields().day, 11);
}

}  // namespace
