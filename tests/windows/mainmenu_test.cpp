// The main HUD in the running game stage: its windows made and freed in
// order, its message chain, its dialogs answered through real clicks, and
// what entering the world does at each level.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "client/src/core/DateTime.h"
#include "client/src/ui/InertWindow.h"
#include "client/src/windows/hud/MainMenu.h"
#include "client/src/windows/hud/SystemConfig.h"
#include "tests/support/GameHarness.h"

namespace {

class HudStage : public testsupport::GameHarness {
 protected:
  void TearDown() override {
    g_recordInertPackets = false;
    GameHarness::TearDown();
  }
  // The recorded calls that end with the suffix, in order, suffix removed.
  static std::vector<std::string> Calls(const std::string& suffix) {
    std::vector<std::string> out;
    for (const std::string& s : ServiceCalls())
      if (s.size() > suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0)
        out.push_back(s.substr(0, s.size() - suffix.size()));
    return out;
  }
  static bool Called(const std::string& line) {
    const auto& c = ServiceCalls();
    return std::find(c.begin(), c.end(), line) != c.end();
  }
  // The HUD made again, as the game stage makes it, for a hero of a level.
  void Reenter(int level) {
    MainMenu::Destroy(g_mainMenu);
    g_mainMenu = nullptr;
    g_character->level = level;
    ClearServiceCalls();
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
  const std::vector<std::string> made = {
      "InformationMenu", "SlaveTabs", "SlaveMenu", "CwbangdingMenu", "CwjiebangMenu", "CwqubangMenu",
      "SlaveCompose", "SystemMenu", "NewQuestListMenu", "RankMenu", "Order2Menu", "WarjiangliMenu", "SkillsMenu",
      "PaimaiMenu", "ChatGroupList", "WarbagMenu", "ShortCutMenu", "TeamMenu", "HelpMenu", "ViewEquipMenu",
      "XinshoujiangliMenu", "TeamPanel", "StallageMenu", "ActivateMenu", "ShangchengMenu",
      "FabaoMenu", "FangchenmiMenu", "FamilyMenu", "FriendForm", "PrivateChatWindow",
      "TakeGoodsMenu", "LootRollMenu", "WarMenu", "TopUpMenu", "ShouChongJiangLiMenu", "PlayerSellBuyMenu",
      "QuestHelp", "CheckNPCMenu", "CheckmonsterMenu", "CwbankMenu", "TipPopupList", "TitleListMenu",
      "CwskillMenu", "SlaveShowMenu", "SlaveExtendMenu", "SlavePhaseUpMenu", "SlaveNewRevive",
      "ExitMenu", "DuiyousouxunMenu", "WarphMenu", "FamilyJoinListMenu", "JoinfamilyMenu", "LoveMenu", "ActionMode",
      "PaimaihangMenu", "BLChatInput", "ZhuangbeipaihangMenu", "LixianjingyanMenu", "BOSSshuaxinMenu",
      "ZhaohuiMenu", "MailMenu", "GetfaceMenu", "MasterMenu", "ActivityMenu", "AutoFightMenu", "WangzhiMenu",
      "JiaoyichakanMenu", "CharTransferQuery", "GaijianMenu", "DengjifengdingMenu", "RenqibangMenu"};
  EXPECT_EQ(Calls("::Create"), made);

  ClearServiceCalls();
  g_mainMenu->OpenRevive();  // a window that comes and goes is freed with the rest
  MainMenu::Destroy(g_mainMenu);
  g_mainMenu = nullptr;
  const std::vector<std::string> freed = {
      "TeamMenu", "ShortCutMenu", "PaimaiMenu", "ChatGroupList", "WarbagMenu", "SystemMenu",
      "TeamPanel", "SlaveMenu", "SlaveTabs", "CwbangdingMenu", "CwjiebangMenu", "CwqubangMenu", "BOSSshuaxinMenu",
      "WarjiangliMenu", "ZhaohuiMenu", "SlaveCompose", "CwskillMenu", "GetfaceMenu", "HelpMenu", "InformationMenu",
      "ReviveMenu", "ViewEquipMenu", "StallageMenu", "RankMenu", "Order2Menu", "SkillsMenu", "XinshoujiangliMenu",
      "FamilyMenu", "FriendForm", "PrivateChatWindow", "AutoFightMenu", "ShouChongJiangLiMenu", "TopUpMenu",
      "LootRollMenu", "TipPopupList", "WarphMenu", "MailMenu", "NewQuestListMenu", "WarMenu",
      "PlayerSellBuyMenu", "ShangchengMenu", "TakeGoodsMenu", "FangchenmiMenu",
      "FabaoMenu", "MasterMenu", "ActivityMenu", "QuestHelp", "ActivateMenu", "CheckNPCMenu", "CheckmonsterMenu",
      "CwbankMenu", "TitleListMenu", "SlaveShowMenu", "SlaveExtendMenu", "SlavePhaseUpMenu", "SlaveNewRevive",
      "ExitMenu", "DuiyousouxunMenu", "FamilyJoinListMenu", "JoinfamilyMenu", "LoveMenu", "ActionMode",
      "PaimaihangMenu", "ZhuangbeipaihangMenu", "BLChatInput", "LixianjingyanMenu", "WangzhiMenu",
      "JiaoyichakanMenu", "CharTransferQuery", "GaijianMenu", "DengjifengdingMenu", "RenqibangMenu"};
  EXPECT_EQ(Calls("::Destroy"), freed);
  EXPECT_TRUE(Called("HelpSetting::Free"));
  // Without a HUD the chain takes nothing.
  uint8_t frame[kFrameOverhead] = {};
  WriteFrameHeader(frame, 0, 78, 56);
  EXPECT_FALSE(MainMenu::OnPacket(frame, kFrameHeaderSize));
}

TEST_F(HudStage, AMessageNoWindowTakesGoesOnPastTheChainInItsOrder) {
  g_recordInertPackets = true;
  ClearServiceCalls();
  ASSERT_TRUE(Deliver(78, 56, {1, 2, 3, 4}));
  std::vector<std::string> offered;
  for (const std::string& s : Calls(" 78/56")) offered.push_back(s);
  const std::vector<std::string> chain = {
      "ShangchengMenu::OnPacket", "TakeGoodsMenu::OnPacket", "TeamMenu::OnPacket", "StallageMenu::OnPacket",
      "WarbagMenu::OnPacket", "WarMenu::OnPacket", "SlaveMenu::OnPacket", "SlaveCompose::OnPacket",
      "SlaveExtendMenu::OnPacket", "ZhuangbeipaihangMenu::OnPacket", "PaimaihangMenu::OnPacket",
      "SlavePhaseUpMenu::OnPacket", "SlaveNewRevive::OnPacket", "PlayerSellBuyMenu::OnPacket",
      "MasterMenu::OnPacket", "LootRollMenu::OnPacket", "CwrongxueMenu::OnPacket", "JiaoyichakanMenu::OnPacket",
      "CharTransferQuery::OnPacket", "Map::OnPacket"};
  EXPECT_EQ(offered, chain);
}

TEST_F(HudStage, AgreeingToARideWithTheInviterOutOfViewOnlyTellsThePlayer) {
  MainMenu::OpenDoubleMountBox("邀请同乘", "同乘?", 4242);
  ASSERT_NE(g_mainMenu->rideBox, nullptr);
  ClickBox("queding");
  ASSERT_TRUE(FrameUntil([&] { return g_mainMenu->rideBox == nullptr; }));
  std::vector<std::string> texts = SystemTexts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), "对方已不在视野范围内！"), texts.end());
  ASSERT_TRUE(Settle());
  EXPECT_TRUE(Sent(65, 94).empty());

  // The second button sends nothing and tells nothing.
  ChatSystem::ClearSystemLines();
  MainMenu::OpenDoubleMountBox("邀请同乘", "同乘?", 4242);
  ClickBox("quxiao");
  ASSERT_TRUE(FrameUntil([&] { return g_mainMenu->rideBox == nullptr; }));
  EXPECT_TRUE(SystemTexts().empty());
}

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
  EXPECT_EQ(g_mainMenu->numberCallback, nullptr);

  MainMenu::AskNumber("数量", callback);
  g_mainMenu->numberEntry->SetResult(1);
  ASSERT_TRUE(FrameUntil([&] { return g_mainMenu->numberEntry == nullptr; }));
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
  struct Case {
    int level;
    bool welcome, activities;
  } cases[] = {{1, true, false}, {2, false, false}, {29, false, false}, {30, false, true}, {60, false, true}};
  size_t asked = 1;  // the game stage's own start asked once
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    Reenter(c.level);
    ++asked;
    ASSERT_TRUE(FrameUntil([&] { return Sent(64, 97).size() == asked; }, 20000));
    bool welcomed = !g_mainMenu->questLog->lines().empty() &&
                    g_mainMenu->questLog->lines()[0].text.rfind("欢迎进入游戏\n", 0) == 0;
    EXPECT_EQ(welcomed, c.welcome);
    EXPECT_EQ(Called("ExitMenu::Open 3,0"), c.activities);
  }
}

TEST_F(HudStage, TheAdvertMarkMovesOnlyOnANewDay) {
  clock_.SetLocal(2026, 5, 10, 9, 0, 0);
  SystemConfig::Instance()->adTime = 0;
  Reenter(12);
  int32_t first = SystemConfig::Instance()->adTime;
  EXPECT_NE(first, 0);
  EXPECT_EQ(DateTime(first).Fields().day, 10);

  clock_.SetLocal(2026, 5, 10, 22, 0, 0);
  Reenter(12);
  EXPECT_EQ(SystemConfig::Instance()->adTime, first);

  clock_.SetLocal(2026, 5, 11, 8, 0, 0);
  Reenter(12);
  EXPECT_EQ(DateTime(SystemConfig::Instance()->adTime).Fields().day, 11);
}

}  // namespace
