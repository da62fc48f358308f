// Advanced auto-play in the running game stage against the scripted
// server: the controller's range, start and settings message, the remaining
// time (64/118), the skill hold-back, the five-page window's upkeep and
// hooks, and the per-character settings file. Times come from the fake clock.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "client/src/app/GameApp.h"
#include "client/src/data/SmallTables.h"
#include "client/src/data/skillList.h"
#include "client/src/map/DragItem.h"
#include "client/src/map/MoveTarget.h"
#include "client/src/ui/ListBox.h"
#include "client/src/ui/Widgets.h"
#include "client/src/windows/autoplay/ActionMode.h"
#include "client/src/windows/autoplay/AutoFight.h"
#include "client/src/windows/chat/TeamMenu.h"
#include "client/src/windows/hud/MainMenu.h"
#include "platform/fs/path.h"
#include "platform/window/window.h"
#include "tests/support/ItemStageHarness.h"
#include "tools/gamepeer/SkillMessages.h"

namespace {

namespace gp = gamepeer;
namespace fs = std::filesystem;
using AM = ActionMode;

// Each test works on the live singletons of a started game stage: the settings controller, the
// fight object and the five page forms. Widgets are driven by calling their callbacks, and Frame()
// then lets the controller's per-frame upkeep react, so a state that the upkeep produces is
// checked only after a Frame().
class AdvancedAutoPlay : public testsupport::ItemStageHarness {
 protected:
  void SetUp() override {
    // The fight object outlives a single test and Run() writes straight into it, so it is dropped
    // here and again at the end of TearDown. Otherwise a running fight would carry over into the
    // next test.
    AutoFight::Free();
    ItemStageHarness::SetUp();
    // An ASSERT that fails inside the base SetUp returns only from that function, so the flag has
    // to be tested here before the stage is used.
    if (HasFatalFailure()) return;
    am_ = ActionMode::Instance();
    ASSERT_NE(am_, nullptr);
    for (int n = 1; n <= 5; ++n) {
      // The forms are named from 1 and the array counts from 0: pages_[1] is "auto2" and pages_[4]
      // is "auto5".
      pages_[n - 1] = ui_->GetForm(("auto" + std::to_string(n)).c_str());
      ASSERT_NE(pages_[n - 1], nullptr) << n;
    }
    fight_ = AutoFight::Instance();
    TeamMenu::Members().clear();
  }
  // Undoes what a test may have left pointing at its own locals. The attack target can be a
  // MouseTarget on the test's stack, and the message box policy can capture a local vector by
  // reference, so both are reset before the harness shuts the stage down.
  void TearDown() override {
    TeamMenu::Members().clear();
    if (g_character) g_character->attackTarget = nullptr;
    plat::SetMessageBoxPolicy(nullptr);
    ItemStageHarness::TearDown();
    AutoFight::Free();
  }
  // Flushes first, so that messages still on their way are counted. The result covers what has
  // been sent so far in the test, which is why tests call this before they index into Sent().
  size_t Count(uint8_t main, uint8_t sub) {
    EXPECT_TRUE(FlushSent());
    return Sent(main, sub).size();
  }
  // Calls the handler directly, without mouse position or hit testing, so it also reaches a button
  // that is disabled. A failed ASSERT leaves only this helper, and the calling test goes on.
  void Event(Form* f, const char* name, uint8_t type) {
    Component* c = f->GetComponent(name);
    ASSERT_NE(c, nullptr) << name;
    ASSERT_NE(c->eventCallback, nullptr) << name;
    ComponentEvent e;
    e.type = type, e.form = f, e.component = c;
    c->eventCallback(&e, c->eventUser);
  }
  void Click(Form* f, const char* name) { Event(f, name, COMPONENT_EVENT_TYPE_CLICK); }
  // x and y are tiles, as the team record holds them, not the map units used by startX and startY.
  // One tile is 64 units.
  void AddMember(uint32_t id, bool leader, int32_t map, int32_t x, int32_t y) {
    TeamMember m;
    m.id = id, m.isLeader = leader ? 1 : 0, m.mapId = map, m.x = x, m.y = y;
    TeamMenu::Members().push_back(m);
  }
  std::string ConfigFile() const { return "config/NEW/CFG_" + std::to_string(kHeroId) + ".ini"; }
  // Opened in binary so that the \r\n line ends survive for exact comparison. A missing file gives
  // an empty string.
  std::string ReadConfig() {
    std::ifstream in(plat::fs::ResolvePath("config\\NEW\\CFG_" + std::to_string(kHeroId) + ".ini"), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // An output stream does not create folders, so both levels are made first, parent before child.
  // The unnamed stream closes at the end of its statement, so the text is on disk before a
  // following LoadConfig reads it.
  void WriteConfig(const std::string& text) {
    plat::fs::MakeDirectory("config");
    plat::fs::MakeDirectory("config\\NEW");
    std::ofstream(plat::fs::ResolvePath("config\\NEW\\CFG_" + std::to_string(kHeroId) + ".ini"), std::ios::binary)
        << text;
  }
  // Sets the flags by hand instead of calling AutoFight::Start, which would also compare the
  // hero's position with the range and could move the centre or open the question.
  void Run() { fight_->running = true, fight_->advanced = 1; }

  AM* am_ = nullptr;
  AutoFight* fight_ = nullptr;
  Form* pages_[5] = {};
};

// The second argument picks the alternative range, which is 60 percent of the normal one: 2400
// gives 1440. While following, the alternative drops to a third, 1440 to 480, but the normal range
// has its own steps of 1000, 600 and 400.
TEST_F(AdvancedAutoPlay, TheRangeFollowsAutoRangeAndShrinksWhileFollowingALeader) {
  struct Case {
    int autoRange, normal, alternative, following, followingAlternative;
  };
  const Case cases[] = {{0, 2400, 1440, 1000, 480}, {1, 1200, 720, 600, 240}, {2, 600, 360, 400, 120}};
  for (const Case& c : cases) {
    // The previous round leaves two members and a ticked box behind, so both are reset before the
    // ranges without following are read.
    TeamMenu::Members().clear();
    am_->SetChecked(AM::kFollowTeam, false);
    am_->radios[AM::kAutoRange]->selected = c.autoRange;
    EXPECT_EQ(am_->GetRange(false), c.normal) << c.autoRange;
    EXPECT_EQ(am_->GetRange(true), c.alternative) << c.autoRange;
    // The hero is in the list as an ordinary member and 99 leads. With the hero as leader the
    // range would not be that of a follower.
    AddMember(kHeroId, false, 1, 0, 0);
    AddMember(99, true, 3, 10, 12);
    am_->SetChecked(AM::kFollowTeam, true);
    EXPECT_EQ(am_->GetRange(false), c.following) << c.autoRange;
    EXPECT_EQ(am_->GetRange(true), c.followingAlternative) << c.autoRange;
  }
}

TEST_F(AdvancedAutoPlay, FollowingTheTeamCentresOnTheLeaderUnlessThePlayerLeads) {
  // The own centre uses values that differ from the leader's record (map 3, tile 10,12), so each
  // answer shows which source it came from.
  am_->startMap = 5, am_->startX = 100, am_->startY = 200;
  am_->SetChecked(AM::kFollowTeam, true);
  AddMember(kHeroId, true, 1, 0, 0);
  AddMember(99, false, 3, 10, 12);
  int x = 0, y = 0;
  EXPECT_EQ(am_->GetStartMap(false), 5);
  am_->GetStartPoint(false, &x, &y);
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 200);
  // Another leader, not on this map: his map and the team record's tile.
  TeamMenu::Members()[0].isLeader = 0;
  TeamMenu::Members()[1].isLeader = 1;
  EXPECT_EQ(am_->GetStartMap(false), 3);
  am_->GetStartPoint(false, &x, &y);
  // The leader's tile is scaled to map units: 10 * 64 = 640 and 12 * 64 = 768.
  EXPECT_EQ(x, 10 * 64);
  EXPECT_EQ(y, 12 * 64);
  // A travel hold-off in the future gives the hero's own map.
  am_->travelHoldOff = plat::TimeGetTime() + 5000;
  EXPECT_EQ(am_->GetStartMap(false), g_character->mapIndex);
  // With true as the argument the hold-off is passed over, and the leader's map 3 comes back
  // although the hold-off still has 5000 ms to run.
  EXPECT_EQ(am_->GetStartMap(true), 3);
}

TEST_F(AdvancedAutoPlay, AStartOutsideTheRangeSetsTheCentreHereBelowLevel50AndAsksFrom50) {
  // Map 9 puts the hero outside the range whatever his coordinates are.
  am_->startMap = 9, am_->startX = 0, am_->startY = 0;
  g_character->level = 49;
  AutoFight::Start(1);
  EXPECT_TRUE(am_->Checked(AM::kAutoGoStart));
  EXPECT_EQ(am_->startMap, g_character->mapIndex);
  EXPECT_EQ(am_->startX, hero_->m_x);
  EXPECT_EQ(am_->rangeQuestion, nullptr);
  // Stopped again so that the second Start begins a new fight and repeats the range check.
  AutoFight::Stop();

  // The first half has moved the centre to the hero and ticked the box. Both are put back, so that
  // the checks at the end can only pass through the answered question.
  am_->SetChecked(AM::kAutoGoStart, false);
  am_->startMap = 9;
  g_character->level = 50;
  AutoFight::Start(1);
  ASSERT_NE(am_->rangeQuestion, nullptr);
  EXPECT_STREQ(am_->rangeQuestion->title(), "系统帮助");
  EXPECT_STREQ(am_->rangeQuestion->text(), "目前不在挂机设置范围内,\n是否设置当前位置为中心");
  EXPECT_EQ(am_->startMap, 9) << "nothing changes before the answer";
  // Result 0 is the consent. Setting it changes nothing by itself: the next frame picks it up,
  // closes the question, moves the centre and ticks the box.
  am_->rangeQuestion->SetResult(0);
  Frame();
  EXPECT_EQ(am_->rangeQuestion, nullptr);
  EXPECT_EQ(am_->startMap, g_character->mapIndex);
  EXPECT_TRUE(am_->Checked(AM::kAutoGoStart));
}

TEST_F(AdvancedAutoPlay, TheRemainingTimeEnablesAdvanceAndShowsHoursAndMinutes) {
  CheckButton* advance = am_->checks[AM::kAdvance];
  // The second value alone is enough to enable the box, so either time counts as time left.
  am_->SetRemainingTime(0, 1);
  advance->checked = 1;
  am_->SetRemainingTime(0, 0);
  EXPECT_EQ(advance->checked, 0);
  EXPECT_EQ(advance->enabled, 0);
  // New time enables the box again but does not restore the tick that was lost when the time ran
  // out. The player has to tick it himself.
  am_->SetRemainingTime(0, 1);
  EXPECT_EQ(advance->checked, 0);
  EXPECT_EQ(advance->enabled, 1);
  // From the server: {3600, 0} on page 5; a short message changes nothing.
  std::vector<uint8_t> body(8, 0);
  // The body is two 32-bit values. Only the first is filled, so 3600 seconds shows as 1 hour 0
  // minutes in "time1" and "time2" stays at zero.
  PutU32(body.data(), 3600);
  ASSERT_TRUE(Deliver(64, 118, body));
  EXPECT_STREQ(pages_[4]->GetComponent("time1")->caption, "1 小时0 分钟");
  EXPECT_STREQ(pages_[4]->GetComponent("time2")->caption, "0 小时0 分钟");
  // Four bytes hold only one of the two values. The message is dropped whole, so the 3600 from
  // before stays instead of becoming 0.
  ASSERT_TRUE(Deliver(64, 118, {0, 0, 0, 0}));
  EXPECT_EQ(am_->remainingTime1, 3600u);
  // With no time left, a click on "advance" says where to get more.
  am_->SetRemainingTime(0, 0);
  // The box is disabled at this point, but Click calls its handler all the same, and the handler
  // must both refuse the tick and show the tip.
  Click(pages_[4], "advance");
  EXPECT_EQ(advance->checked, 0);
  EXPECT_STREQ(MainMenu::SystemTip(), "高级挂机功能剩余时间为0,请到商城购买挂机丹");
}

TEST_F(AdvancedAutoPlay, FollowTeamSendsTheSettingsOnlyWhileRunningAndAlwaysClearsAtkPlayer) {
  am_->startMap = 4;
  am_->SetChecked(AM::kAtkPlayer, true);
  Click(pages_[1], "choose13");  // FollowTeam, stopped
  EXPECT_TRUE(am_->Checked(AM::kFollowTeam));
  EXPECT_FALSE(am_->Checked(AM::kAtkPlayer));
  EXPECT_EQ(Count(64, 121), 0u);
  // This click also comes while stopped, so the single message counted below belongs to the third
  // click alone.
  Click(pages_[1], "choose13");
  Run();
  Click(pages_[1], "choose13");
  ASSERT_EQ(Count(64, 121), 1u);
  // The 4 is the startMap set at the top of the test, followed by three zero bytes.
  EXPECT_EQ(Sent(64, 121)[0].body, (std::vector<uint8_t>{1, 4, 0, 0, 0}));
}

TEST_F(AdvancedAutoPlay, AnAdvancedPlayerFightStopsFollowingTheTeamNextFrame) {
  // Clicking FollowTeam clears AtkPlayer, so the two cannot be ticked together that way. Loading
  // them from a file gives the combination that the upkeep has to resolve.
  WriteConfig("[TEAM]\r\nFollowTeam = 1\r\nAtkPlayer = 1\r\n");
  am_->LoadConfig(kHeroId);
  ASSERT_TRUE(am_->Checked(AM::kFollowTeam));
  ASSERT_TRUE(am_->Checked(AM::kAtkPlayer));
  Frame();
  EXPECT_TRUE(am_->Checked(AM::kFollowTeam)) << "without advance nothing changes";
  EXPECT_TRUE(am_->Checked(AM::kAutoGoStart)) << "following keeps the travel back on";
  Run();
  am_->checks[AM::kAdvance]->checked = 1;
  Frame();
  EXPECT_FALSE(am_->Checked(AM::kFollowTeam));
  // The upkeep reports the change itself: dropping the follow during a running fight sends the
  // settings once, without any click.
  EXPECT_EQ(Count(64, 121), 1u);
}

TEST_F(AdvancedAutoPlay, ASlottedSkillIsHeldBackAgainstPlayersForTwiceItsCooldown) {
  SkillRecord skill;
  // Twice the cooldown is 2000 ms, so a use 1500 ms ago still holds the skill back and one 2500 ms
  // ago does not.
  skill.id = 1001, skill.cooldown = 1000;
  am_->slots[AM::kSkill1]->SetContent(1001, 2, -1);
  MouseTarget player;
  player.kind = 1;
  g_character->attackTarget = &player;
  Run();
  // Slot 0 is counted from kSkill1, the slot filled above. The time of use is set back instead of
  // moving the clock forward.
  am_->MarkSkillSlotUsed(0, plat::TimeGetTime() - 1500);
  EXPECT_FALSE(am_->CanUseSkill(&skill));
  am_->MarkSkillSlotUsed(0, plat::TimeGetTime() - 2500);
  EXPECT_TRUE(am_->CanUseSkill(&skill));
  // Back to a time that would hold the skill back, so the two checks that follow pass only because
  // of the target's kind and the stopped fight.
  am_->MarkSkillSlotUsed(0, plat::TimeGetTime() - 1500);
  player.kind = 2;
  EXPECT_TRUE(am_->CanUseSkill(&skill)) << "a monster target";
  player.kind = 1;
  fight_->running = false;
  EXPECT_TRUE(am_->CanUseSkill(&skill)) << "auto-play stopped";
}

TEST_F(AdvancedAutoPlay, TheUpkeepCapsTheReviveDelayAndLocksSkillSlotsPastTheCombinationLimit) {
  pages_[1]->GetComponent("fuhuotime")->SetCaption("200", 1);
  // The typed text is corrected by the frame, not by SetCaption: 200 becomes 180.
  Frame();
  EXPECT_STREQ(am_->Caption(pages_[1]->GetComponent("fuhuotime")), "180");
  ASSERT_EQ(fight_->comboLimit, 3);
  // With a limit of 3, slots 0 to 2 stay open and slot 3 is the first one locked.
  for (int k = 0; k < AM::kSkillSlots; ++k) EXPECT_EQ(am_->slots[AM::kSkill1 + k]->locked, k >= 3 ? 1 : 0) << k;
  EXPECT_TRUE(pages_[0]->GetComponent("start")->enabled);
  Run();
  Frame();
  // "start" depends on the running flag and is refreshed by the upkeep, so it goes grey only in
  // the frame after the fight begins.
  EXPECT_FALSE(pages_[0]->GetComponent("start")->enabled);
}

TEST_F(AdvancedAutoPlay, ASkillDroppedIntoTheFirstSlotAsksForItsIntervalFromLevel20) {
  AddGameSearchPaths();
  g_skillTable = LoadSkillTable("data\\effect\\SkillClient.txt");
  g_classSkillTables = ClassSkillTables::Load("skilllist.txt", "arrowlist.txt", "skillneedpoint.txt");
  ASSERT_NE(g_skillTable, nullptr);
  // The hero is made to know skill 1001 under number 1, the same pair that the drag below carries.
  std::vector<gp::LearnedSkillEntry> learned(1);
  learned[0].number = 1, learned[0].skillId = 1001;
  ASSERT_TRUE(Deliver(77, 0, gp::LearnedSkillsBody(learned)));
  auto drop = [&] {
    // A skill drag: the skill id, then its number.
    g_dragItem.dragging = 1, g_dragItem.kind = 2, g_dragItem.sourceId = 1001, g_dragItem.slot = 1;
    Event(pages_[1], "skill1", COMPONENT_EVENT_TYPE_LEFT_UP);
  };
  // One level below the limit the skill goes into the slot without a question, and at 20 the same
  // drop opens the number entry.
  g_character->level = 19;
  drop();
  EXPECT_EQ(am_->slots[AM::kSkill1]->contentId, 1001);
  EXPECT_EQ(g_mainMenu->numberEntry, nullptr);
  // A right click empties the slot, so the second drop starts from an empty one, as the first did.
  Event(pages_[1], "skill1", COMPONENT_EVENT_TYPE_RIGHT_DOWN);
  EXPECT_EQ(am_->slots[AM::kSkill1]->contentId, 0);
  g_character->level = 20;
  drop();
  ASSERT_NE(g_mainMenu->numberEntry, nullptr);
  EXPECT_STREQ(g_mainMenu->numberEntry->title(), "请设置技能使用间隔时间(秒)");
  FreeSkillTable(g_skillTable);
  // The global is cleared along with the table, so that no later code reaches freed memory through
  // it.
  g_skillTable = nullptr;
  FreeClassSkillTables();
}

TEST_F(AdvancedAutoPlay, ThePickupApplyButtonIsEnabledOnlyWhileTheBoxesDifferFromWhatWasSent) {
  Frame();
  EXPECT_TRUE(am_->applyButton->enabled) << "nothing sent yet";
  // "choose1" sends the boxes and remembers them as the sent state. The next frame compares the
  // two and greys the button.
  Click(pages_[3], "choose1");
  Frame();
  EXPECT_FALSE(am_->applyButton->enabled);
  Click(pages_[3], "choose12");  // AutoPickBlue
  Frame();
  EXPECT_TRUE(am_->applyButton->enabled);
  Click(pages_[3], "choose1");
  Frame();
  EXPECT_FALSE(am_->applyButton->enabled);
  ASSERT_EQ(Count(64, 72), 2u);
  // The second message is the one sent after the click on "choose12". With AutoPickBlue as the
  // only box ticked, its body is 8, then 0.
  EXPECT_EQ(Sent(64, 72)[1].body, (std::vector<uint8_t>{8, 0}));
}

TEST_F(AdvancedAutoPlay, PagingShowsOnePageAtATimeAndIgnoresPagesOutOfRange) {
  am_->TogglePage();
  EXPECT_TRUE(pages_[0]->open);
  // Button names count pages from 1 and currentPage counts from 0, so "page3b" leads to index 2.
  Click(pages_[0], "page3b");
  EXPECT_FALSE(pages_[0]->open);
  EXPECT_TRUE(pages_[2]->open);
  EXPECT_EQ(am_->currentPage, 2);
  // Valid pages are 0 to 4, so 5 is the first index past the end and leaves the current page
  // alone.
  am_->ShowPage(5);
  EXPECT_EQ(am_->currentPage, 2);
  Click(pages_[2], "close");
  EXPECT_FALSE(pages_[2]->open);
  // On page 3 its own "page3b" is hidden and "page3a" is visible instead, unlike on page 1, where
  // "page3b" was the button to click.
  EXPECT_FALSE(pages_[2]->GetComponent("page3b")->visible);
  EXPECT_TRUE(pages_[2]->GetComponent("page3a")->visible);
}

// ---- the settings file

std::string Crlf(const std::string& text) {
  // Expects text with bare \n. A line that already ends in \r\n would come out with two \r.
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

TEST_F(AdvancedAutoPlay, TheBuiltInSettingsAreWrittenAsTheGoldenFileIntoAnExistingConfigFolder) {
  // A "Config" folder already there is the one the file goes into.
  if (fs::exists("config")) fs::rename("config", "Config");
  fs::create_directories("Config");
  // The folder was renamed and created through std::filesystem, behind the resolver's back, so its
  // remembered paths have to be dropped before SaveConfig asks for one.
  plat::fs::ClearPathCache();
  am_->SaveConfig(kHeroId);
  EXPECT_FALSE(fs::exists("config")) << "the resolver finds \"Config\"";
  // The comparison is byte for byte, so key order and odd spellings such as "AutoRange= 1" and
  // "AtkTarger1" are part of the format. Changing one in the writer breaks this test.
  std::string golden =
      "[CURE]\n"
      "AutoHPID1 = 0\nAutoHPType1 = 0\nAutoHPIndex1 = -1\nAutoHPID2 = 0\nAutoHPType2 = 0\nAutoHPIndex2 = -1\n"
      "AutoMPID1 = 0\nAutoMPType1 = 0\nAutoMPIndex1 = -1\nAutoMPID2 = 0\nAutoMPType2 = 0\nAutoMPIndex2 = -1\n"
      "AutoHPPos1 = 50\nAutoHPPos2 = 50\nAutoMPPos1 = 50\nAutoMPPos2 = 50\nAutoBuyCure = 0\nAutoRestSlave = 0\n"
      "AutoSlaveHPID = 0\nAutoSlaveHPType = 0\nAutoSlaveHPIndex = -1\n"
      "AutoSlaveMPID = 0\nAutoSlaveMPType = 0\nAutoSlaveMPIndex = -1\n"
      "AutoEquipID = 0\nAutoEquipType = 0\nAutoSlaveHPPos = 50\nAutoSlaveMPPos = 50\nAutoEquipPos = 50\n"
      "AutoAddState = 0\nAutoLimitMap = 0\n"
      "AutoAddStateID1 = 0\nAutoAddStateType1 = 0\nAutoAddStateID2 = 0\nAutoAddStateType2 = 0\n"
      "AutoAddStateID3 = 0\nAutoAddStateType3 = 0\nAutoAddStateID4 = 0\nAutoAddStateType4 = 0\n"
      "AutoAddStateTime1 = 30\nAutoAddStateTime2 = 30\nAutoAddStateTime3 = 30\nAutoAddStateTime4 = 30\n"
      "[FIGHT]\n"
      "StartMapIndex = -1\nStartPosX = -1\nStartPosY = -1\nAutoRange= 1\nReliveWay = 0\nAutoGoStart = 0\n"
      "AutoCollect = 0\nMonSelect = 0\nAutoBurst = 0\nAutoBurstLvl = 0\nAutoReliveSlave = 0\nAutoCallSlave = 0\n"
      "AutoCallSlaveIndex = -1\nAutoSkill = 0\n";
  // Skill ids and types alternate for each slot, while the ten skill times follow as a block of
  // their own, after the AtkTarger lines.
  for (int n = 1; n <= 10; ++n)
    golden += "AutoSkillID" + std::to_string(n) + " = 0\nAutoSkillType" + std::to_string(n) + " = 0\n";
  golden += "AutoSlaveState = 0\nAtkTarger1 = 1\nAtkTarger2 = 1\nAtkTarger3 = 2\nAtkTarger4 = 3\n";
  for (int n = 1; n <= 10; ++n) golden += "AutoSkillTime" + std::to_string(n) + " = 0\n";
  golden +=
      "AutoAOESkill = 0\nAutoBurstSkill = 0\nrevivetm = 60\n"
      "[TEAM]\n"
      "AutoAcceptTeam = 0\nAutoInviteTeam = 1\nTeamPlayer = 0\nTeamPlayers = \nTeamHPID = 0\nTeamHPType = 0\n"
      "TeamHPPos = 50\nTeamDeadID = 0\nTeamDeadType = 0\nUseTeamItemGetWay = 0\nautosay = 0\nshutword = 0\n"
      "shuttime = 0\nexitwindow = 0\nautosaytxt = \nautoshutword = \nautoshuttime = \nFollowTeam = 0\n"
      "AtkPlayer = 0\nlineblock = 0\nTeamItemGetWay = 0\n"
      "[ITEM]\n"
      "AutoPickWhite = 0\nAutoPickBlue = 0\nAutoPickGreen = 0\nAutoPickYellow = 0\nAutoPickPurple = 0\n"
      "AutoPickMoney = 0\nAutoPickMateria = 0\nAutoPickStuff = 0\nAutoPickStone = 0\nAutoPickBook = 0\n"
      "AutoPickOther = 0\nAutoDrop = 0\nAutoCharPick = 0\nDropItems = \n";
  // Opened by its literal name and not through the resolver, so the test proves which folder on
  // disk received the file.
  std::ifstream in("Config/NEW/CFG_" + std::to_string(kHeroId) + ".ini", std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  EXPECT_EQ(s.str(), Crlf(golden));
}

TEST_F(AdvancedAutoPlay, SavedSettingsReadBackExceptTheFirstPriorityAndTheTimedExit) {
  // Every kind of control away from its built-in value.
  for (CheckButton* b : am_->checks) b->checked = 1;
  // Each slider gets its own value (10, 15, 20 and so on), so two positions swapped between saving
  // and loading would show up.
  for (int i = 0; i < AM::kSliderCount; ++i) am_->sliders[i]->SetValue(10 + 5 * i);
  am_->radios[AM::kAutoRange]->selected = 2;
  am_->radios[AM::kReliveWay]->selected = 1;
  am_->radios[AM::kMonSelect]->selected = 3;
  am_->radios[AM::kAutoBurstLvl]->selected = 4;
  am_->radios[AM::kTeamItemGetWay]->selected = 2;
  am_->slots[AM::kHp1]->SetContent(32001, 1, 9101);
  am_->slots[AM::kEquip]->SetContent(4001, 1, -1);
  am_->slots[AM::kSkill1 + 1]->SetContent(1002, 2, -1);
  am_->slots[AM::kTeamHp]->SetContent(32001, 1, -1);
  // Selects 4, 3, 2, 1, which moves the first priority to 4, away from the 1 it has in a new
  // window.
  for (int k = 0; k < 4; ++k) am_->priorities[k]->Select(4 - k);
  am_->petMode->Select(2);
  am_->startMap = 1, am_->startX = 640, am_->startY = 1280;
  am_->skillIntervals[2]->SetCaption("7", 1);
  am_->buffTimes[1]->SetCaption("12", 1);
  am_->reviveTime->SetCaption("90", 1);
  am_->replyText->SetCaption("有事留言", -1);
  am_->exitWord->SetCaption("再见", -1);
  am_->exitMinutes->SetCaption("45", -1);
  am_->AddTeamPlayer("甲");
  am_->AddTeamPlayer("乙");
  am_->AddDropItem("*药");
  am_->SaveConfig(kHeroId);
  const std::string first = ReadConfig();
  ASSERT_NE(first.find("AutoRange= 2\r\n"), std::string::npos);
  ASSERT_NE(first.find("TeamPlayers = 甲|乙\r\n"), std::string::npos);

  // Everything else, then the file again.
  for (CheckButton* b : am_->checks) b->checked = 0;
  for (SliderBar* s : am_->sliders) s->SetValue(0);
  for (RadioGroup* r : am_->radios) r->selected = 0;
  for (SlotBox* s : am_->slots) s->SetContent(0, 0, -1), s->itemSerial = -1;
  for (ComboBox* c : am_->priorities) c->Select(0);
  am_->priorities[0]->Select(1);  // a new window's first priority
  am_->petMode->Select(0);
  am_->startMap = am_->startX = am_->startY = -1;
  for (Component* c : am_->skillIntervals) c->SetCaption("0", 1);
  for (Component* c : am_->buffTimes) c->SetCaption("0", 1);
  for (Component* c : {am_->reviveTime, am_->replyText, am_->exitWord, am_->exitMinutes}) c->SetCaption("", -1);
  am_->teamList->Clear();
  am_->dropList->Clear();
  // The lists must come back from the file as well, having been cleared above.
  am_->LoadConfig(kHeroId);
  EXPECT_EQ(am_->teamList->RowCount(), 2);
  EXPECT_EQ(am_->priorities[0]->selected, 1) << "the first priority is not read";
  EXPECT_FALSE(am_->Checked(AM::kShutTime));
  EXPECT_FALSE(am_->Checked(AM::kExitWindow));
  // Comparing a second save with the first checks the remaining keys at once. Only the three lines
  // replaced below may differ.
  am_->SaveConfig(kHeroId);
  std::string expected = first;
  // Naming the pair type in the first element lets the compiler work out the list's type, which
  // the bare braces after it could not give. The line end in each pattern keeps it from matching
  // the start of a longer value.
  for (auto [from, to] : {std::pair<std::string, std::string>{"AtkTarger1 = 4\r\n", "AtkTarger1 = 1\r\n"},
                          {"shuttime = 1\r\n", "shuttime = 0\r\n"},
                          {"exitwindow = 1\r\n", "exitwindow = 0\r\n"}}) {
    const size_t at = expected.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    expected.replace(at, from.size(), to);
  }
  EXPECT_EQ(ReadConfig(), expected);
}

TEST_F(AdvancedAutoPlay, MissingSectionsAndKeysTakeTheReaderDefaults) {
  // Both controls are set away from the expected defaults, so the checks can pass only if loading
  // wrote to them.
  am_->SetChecked(AM::kAutoInviteTeam, false);
  am_->replyText->SetCaption("x", -1);
  WriteConfig("[FIGHT]\r\nAutoRange=2\r\n");
  am_->LoadConfig(kHeroId);
  EXPECT_TRUE(am_->Checked(AM::kAutoInviteTeam));
  EXPECT_STREQ(am_->Caption(am_->replyText), "挂机中");
  EXPECT_EQ(am_->radios[AM::kAutoRange]->selected, 2) << "found without the space";
  // These are the reader's defaults, not the window's: a file without the section gives 80, while
  // having no file at all leaves the built-in 50.
  EXPECT_EQ(am_->sliders[AM::kHpPos1]->value, 80) << "a missing [CURE] reads 80";
  EXPECT_EQ(am_->priorities[1]->selected, 1);
  EXPECT_EQ(am_->priorities[3]->selected, 3);
}

TEST_F(AdvancedAutoPlay, NameListsSplitAtBarsIntoAtMostFortyRowsSkippingEmptyParts) {
  struct Case {
    std::string value;
    std::vector<std::string> rows;
  };
  std::string many, last;
  // Builds "n1|n2|...|n41", one name more than the forty rows a list can be split into.
  for (int n = 1; n <= 41; ++n) many += (n > 1 ? "|" : "") + ("n" + std::to_string(n));
  std::vector<std::string> forty;
  for (int n = 1; n <= 39; ++n) forty.push_back("n" + std::to_string(n));
  // Row 40 takes the rest of the text unsplit, so n41 is kept inside the last row and not lost.
  forty.push_back("n40|n41");
  const Case cases[] = {{"a|b", {"a", "b"}}, {"", {}}, {"a||b", {"a", "b"}}, {many, forty}};
  for (const Case& c : cases) {
    WriteConfig("[TEAM]\r\nTeamPlayers = " + c.value + "\r\n[ITEM]\r\nDropItems = " + c.value + "\r\n");
    // Loading replaces the rows and does not add to them: the empty second case must clear the "a"
    // and "b" of the first.
    am_->LoadConfig(kHeroId);
    for (ListBox* list : {am_->teamList, am_->dropList}) {
      std::vector<std::string> rows;
      for (int i = 0; i < list->RowCount(); ++i) rows.push_back(list->GetCell(i, 0));
      EXPECT_EQ(rows, c.rows) << c.value;
    }
  }
  // A list longer than 1023 bytes is written whole.
  am_->dropList->Clear();
  std::string joined;
  // Ten names of 19 bytes, fifty of 20 and 59 bars make 1249 bytes. Sixty rows are also more than
  // forty, so that limit applies to reading a list and not to adding or saving.
  for (int n = 0; n < 60; ++n) {
    const std::string name = "drop-pattern-" + std::to_string(n) + "-xxxx";
    am_->AddDropItem(name.c_str());
    joined += (n ? "|" : "") + name;
  }
  ASSERT_GT(joined.size(), 1023u);
  am_->SaveConfig(kHeroId);
  EXPECT_NE(ReadConfig().find("DropItems = " + joined + "\r\n"), std::string::npos);
}

TEST_F(AdvancedAutoPlay, AMissingFileKeepsTheBuiltInValuesAndAnUnreadableOneSaysSo) {
  // No file has been written in this test yet, so the load must leave the values alone.
  am_->LoadConfig(kHeroId);
  EXPECT_EQ(am_->sliders[AM::kHpPos1]->value, 50);
  EXPECT_EQ(am_->sliders[AM::kTeamHpPos]->value, 50);
  EXPECT_STREQ(am_->Caption(am_->buffTimes[0]), "30");
  std::vector<std::pair<std::string, std::string>> boxes;
  plat::SetMessageBoxPolicy([&](const std::string& text, const std::string& caption, plat::MsgBoxButtons) {
    boxes.emplace_back(text, caption);
    return 0;
  });
  fs::create_directories("config/NEW/CFG_" + std::to_string(kHeroId) + ".ini");  // a folder cannot be read
  // The folder was made behind the resolver, which may still remember that the path was missing
  // from the load above.
  plat::fs::ClearPathCache();
  am_->LoadConfig(kHeroId);
  // One failed load gives one message box and, as the last check shows, leaves the slider at 50
  // and not at the reader's 80.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].first, "load config file failed.");
  EXPECT_EQ(boxes[0].second, "error");
  EXPECT_EQ(am_->sliders[AM::kHpPos1]->value, 50);
}

}  // namespace

namespace {

// The attack-map list read from "data\AutoAtkPlayerMap.txt": the count names
// the keys to read; a count past any real number of maps is refused whole.
TEST_F(AdvancedAutoPlay, TheAttackMapCountIsBounded) {
  struct Case {
    const char* text;
    std::vector<int32_t> maps;
  };
  // The keys run from 1 to cnt, and a missing key leaves -1 in its place, so cnt=3 with only key 1
  // gives 4, -1, -1. The refused counts are a negative one, the largest 32-bit value, one past it,
  // and one far beyond 32 bits.
  const Case cases[] = {
      {"[map]\ncnt=2\n1=5\n2=7\n", {5, 7}},
      {"[map]\ncnt=3\n1=4\n", {4, -1, -1}},
      {"[map]\ncnt=-3\n1=4\n", {}},
      {"[map]\ncnt=2147483648\n1=4\n", {}},
      {"[map]\ncnt=2147483647\n1=4\n", {}},
      {"[map]\ncnt=99999999999\n1=4\n", {}},
  };
  // The game reads it under its search paths ("Data\\" first) before the
  // packs, and loose in the run folder without them.
  plat::fs::MakeDirectory("Data");
  plat::fs::MakeDirectory("Data\\data");
  // Resolved only after the folders exist, because the resolver matches a name to the spelling
  // found on disk.
  const std::string paths[2] = {plat::fs::ResolvePath("Data\\data\\AutoAtkPlayerMap.txt"),
                                plat::fs::ResolvePath("data\\AutoAtkPlayerMap.txt")};
  for (const Case& c : cases) {
    // Both places get the same text, so the result does not depend on which one is found first.
    // Truncating removes what is left of a longer earlier case.
    for (const std::string& path : paths) std::ofstream(path, std::ios::binary | std::ios::trunc) << c.text;
    // Each load starts the list afresh: after the three entries of the second case, a refused
    // count must leave it empty.
    am_->LoadAttackMaps();
    EXPECT_EQ(am_->attackMaps, c.maps) << c.text;
  }
}

}  // namespace
