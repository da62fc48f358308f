// Advanced auto-play at work in the running game stage against the scripted
// server: the decision tick's revival, recovery, fight and roaming, the
// pick-up requests and the drop list, the timed exit and the exit word, and
// the team invitations. Times come from the fake clock; the roam draws from
// the seeded generator.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "client/src/core/PtrArray.h"
#include "client/src/core/Stage.h"
#include "client/src/data/skillList.h"
#include "client/src/app/GameApp.h"
#include "client/src/app/GameStage.h"
#include "client/src/data/StateList.h"
#include "client/src/map/DragItem.h"
#include "client/src/map/EffectStateTables.h"
#include "client/src/map/map.h"
#include "client/src/map/mapMOB.h"
#include "client/src/map/mapObjMisc.h"
#include "client/src/map/tilepak.h"
#include "client/src/player/ClientItemBase.h"
#include "client/src/player/ItemList.h"
#include "client/src/ui/ListBox.h"
#include "client/src/ui/Widgets.h"
#include "client/src/windows/autoplay/ActionMode.h"
#include "client/src/windows/autoplay/AutoFight.h"
#include "client/src/windows/autoplay/AutoplayWindows.h"
#include "client/src/windows/hud/MainMenu.h"
#include "client/src/windows/chat/TeamMenu.h"
#include "platform/sys/poweroff.h"
#include "tests/support/ItemStageHarness.h"
#include "tools/gamepeer/AutoplayMessages.h"
#include "tools/gamepeer/ChatMessages.h"
#include "tools/gamepeer/SkillMessages.h"

namespace {

namespace gp = gamepeer;
using AM = ActionMode;

// Calls the steps of the advanced auto-play directly, or through Pass for a whole tick, and reads
// the results from the window's fields, the chosen target and the requests that reached the
// server. Time moves just when a test advances the fake clock.
class AdvancedAutoPlayAtWork : public testsupport::ItemStageHarness {
 protected:
  void SetUp() override {
    // AutoFight is a single shared object. Freeing it before the harness starts, and again after
    // it ends, keeps settings and running state from passing between tests.
    AutoFight::Free();
    ItemStageHarness::SetUp();
    // A failed ASSERT in the base SetUp returns from that function alone, so without this check
    // the lines below would go on with a stage that was not built.
    if (HasFatalFailure()) return;
    am_ = ActionMode::Instance();
    ASSERT_NE(am_, nullptr);
    fight_ = AutoFight::Instance();
    map_ = GameStage::CurrentMap();
    TeamMenu::Members().clear();
    // The hero's map object and g_character each hold a position. Both are set so that the
    // distance and path code start from the same point.
    hero_->SetPosition(1200, 900);
    g_character->x = 1200, g_character->y = 900;
    std::srand(7);
  }
  // The selection is dropped before the harness takes the stage down, so it does not point at a
  // removed object. The power-off runner is emptied because a test's runner refers to that test's
  // local variables.
  void TearDown() override {
    TeamMenu::Members().clear();
    if (g_character) g_character->selectedObject = nullptr;
    plat::sys::SetPowerOffRunner({});
    ItemStageHarness::TearDown();
    AutoFight::Free();
  }
  // The flush makes sure that requests still on their way are counted. The count covers the whole
  // test so far, which is why expectations grow as a test goes on.
  size_t Count(uint8_t main, uint8_t sub) {
    EXPECT_TRUE(FlushSent());
    return Sent(main, sub).size();
  }
  void Run() { fight_->running = true, fight_->advanced = 1; }
  // One pass of the tick once its next time has come.
  void Pass(uint32_t advanceMs = 500) {
    clock_.Advance(advanceMs);
    am_->Tick();
  }
  // Sets what the target choice reads: the sub-kind picks the priority group, and action state 0
  // means alive, where 6 means dead. The monster is also put on the drawn list, because no frame
  // has run to do so.
  MapObj_Mob* Monster(uint32_t id, uint8_t sub, int x, int y) {
    MapObj_Mob* m = Map::CreateMonster(map_, id, 0, 0, x, y);
    m->m_relation = 1, m->m_subKind = sub, m->m_actionState = 0;
    m->SetTexts("野狼", "");
    InView(m);
    return m;
  }
  // The drawn list as the next frame makes it (every creature of the map).
  void InView(MapObj* o) {
    // An object already listed is left alone, so it cannot be considered twice.
    for (int i = 0; i < map_->m_drawList->count; ++i)
      if (map_->m_drawList->items[i] == o) return;
    PtrArray::Add(map_->m_drawList, o);
  }
  MapObj* Target() { return g_character->selectedObject; }
  // One rank for each of the four boxes: 0 excludes the box's groups, and 1 is tried before 2. The
  // first box covers players, the second sub-kinds 0 and 1, the third sub-kind 2.
  void Priorities(int a, int b, int c, int d) {
    const int p[4] = {a, b, c, d};
    for (int k = 0; k < 4; ++k) am_->priorities[k]->selected = p[k];
  }
  void AddDropRow(const char* text) { am_->dropList->AddRow(text); }

  AM* am_ = nullptr;
  AutoFight* fight_ = nullptr;
  Map* map_ = nullptr;
};

// A star skips to the first place where the next pattern character occurs and stays with it. For
// "aab" and "*ab" that is the first "a"; the "b" then meets the second "a" and the match fails,
// though a later start would fit. An empty pattern matches "abc", while an empty text does not
// match even "*".
TEST(WildcardMatch, StarsTakeTheFirstOccurrenceAndNeverGoBack) {
  struct Case {
    const char* text;
    const char* pattern;
    bool match;
  } cases[] = {
      {"aab", "*ab", false}, {"a", "a*", true},    {"xyz", "*", true},    {"", "*", false},
      {"xab", "x*y", false}, {"xay", "x*y", true}, {"abc", "abc", true},  {"abc", "ab", false},
      {"ab", "abc", false},  {"abc", "", true},    {"xab", "x*", true},   {"yab", "x*", false},
      {"a", "a**", true},    {"\xc0\xc7\xd1\xc0", "*\xd1\xc0", true},
  };
  for (const Case& c : cases) EXPECT_EQ(WildcardMatch(c.text, c.pattern), c.match) << c.text << " / " << c.pattern;
  EXPECT_FALSE(WildcardMatch(nullptr, "*"));
  EXPECT_FALSE(WildcardMatch("a", nullptr));
}

TEST_F(AdvancedAutoPlayAtWork, ADeadHeroAsksForRevivalByTheChosenWay) {
  Run();
  // Way 0: first 60 s after death, then on every pass while dead.
  am_->radios[AM::kReliveWay]->selected = 0;
  // A pass with the hero still alive. The clock stands between it and the death, so the two passes
  // below make 59 s and then exactly 60 s.
  Pass();
  hero_->m_state = 6;
  Pass(59000);
  EXPECT_EQ(Count(64, 20), 0u);
  Pass(1000);
  EXPECT_EQ(Count(64, 20), 1u);
  // Once the minute is over, half a second is enough for the next request.
  Pass();
  EXPECT_EQ(Count(64, 20), 2u);
  // Way 1, no wait: the open death box's "bt2" revives at once; no box, nothing.
  am_->radios[AM::kReliveWay]->selected = 1;
  am_->reviveTime->SetCaption("0", 1);
  Form* box = ui_->GetForm("siwangmsg");
  ASSERT_NE(box, nullptr);
  // Way 1 works through the death box, so a dead hero with the box closed sends nothing. It uses
  // 64/42, where way 0 uses 64/20.
  box->Close(true);
  Pass();
  EXPECT_EQ(Count(64, 42), 0u) << "the box is closed";
  box->Open(true);
  Pass();
  EXPECT_EQ(Count(64, 42), 1u);
  // The character's own frame reaches the tick while the hero lies dead.
  clock_.Advance(500);
  Frame();
  EXPECT_EQ(Count(64, 42), 2u) << "the frame skipped auto-play for the dead hero";
}

// While the ordered walk lasts, a pass stops early: neither the next tick time nor the centre of
// the fighting range changes.
TEST_F(AdvancedAutoPlayAtWork, AManualWalkRunsOnlyTheFirstStepsUntilTheHeroStands) {
  Run();
  // A map number that differs from the hero's, so that a changed centre would show.
  am_->startMap = 9;
  // A position link clicked in the chat is a walk ordered by hand.
  g_character->AutoPathFromChat(g_character->mapIndex, 1300, 900);
  ASSERT_EQ(am_->manualAction, 2);
  hero_->m_state = 1;  // walking
  const uint32_t before = am_->nextTickTime;
  Pass();
  EXPECT_EQ(am_->nextTickTime, before) << "the tick time is not moved";
  EXPECT_EQ(am_->startMap, 9);
  // Standing still ends the manual action, and the place where the hero stopped becomes the new
  // centre. No time has to pass, because the walking pass left the tick time where it was.
  hero_->m_state = 0;
  hero_->m_x = 1234, hero_->m_y = 987;
  Pass(0);
  EXPECT_EQ(am_->manualAction, 0);
  EXPECT_EQ(am_->startMap, g_character->mapIndex);
  EXPECT_EQ(am_->startX, 1234);
  EXPECT_EQ(am_->startY, 987);
}

// State 18 shortens the tick to 100 ms, while the walk away has a limit of its own at ten seconds.
TEST_F(AdvancedAutoPlayAtWork, ANudgedHeroTicksEveryTenthSecondAndWalksAtMostEveryTenSeconds) {
  Run();
  hero_->m_state = 18;
  hero_->m_x = 1200, hero_->m_y = 900;
  g_character->x = 1200, g_character->y = 900;
  Pass();
  EXPECT_EQ(am_->nextTickTime, plat::TimeGetTime() + 100);
  // One millisecond past ten seconds allows the walk, which goes 64 pixels left and 64 up from
  // where the hero stands.
  Pass(10001);
  EXPECT_EQ(g_character->lastMoveTarget[0], 1200 - 64);
  EXPECT_EQ(g_character->lastMoveTarget[1], 900 - 64);
  const uint32_t walked = am_->lastNudgeWalk;
  EXPECT_EQ(walked, plat::TimeGetTime());
  // Fifty ticks of 100 ms make five seconds: the ticks go on, but the walk has to wait.
  for (int i = 0; i < 50; ++i) Pass(100);
  EXPECT_EQ(am_->lastNudgeWalk, walked) << "5 s later: no second walk";
}

TEST_F(AdvancedAutoPlayAtWork, AMonsterWhoseHpStaysIsGivenUpAfterEightSecondsAndALongPatienceKindAfterAnHour) {
  Run();
  am_->startMap = g_character->mapIndex, am_->startX = hero_->m_x, am_->startY = hero_->m_y;
  Priorities(1, 1, 1, 1);
  MapObj_Mob* wolf = Monster(9001, 0, hero_->m_x + 100, hero_->m_y);
  // Fight returns false here although it has just chosen the wolf, so the target is what is
  // checked.
  EXPECT_FALSE(am_->Fight());
  ASSERT_EQ(Target(), wolf);
  // The HP has not changed for just over eight seconds. NeedNewTarget then does more than answer:
  // it clears the selection and notes the wolf, so that it is not picked again at once.
  clock_.Advance(8001);
  EXPECT_TRUE(am_->NeedNewTarget());
  EXPECT_EQ(Target(), nullptr);
  am_->ChooseTarget();
  EXPECT_EQ(Target(), nullptr) << "given up while among the last ten";
  // A long-patience kind (3) keeps its target for an hour.
  MapObj_Mob* boss = Monster(9002, 3, hero_->m_x + 200, hero_->m_y);
  am_->Fight();
  ASSERT_EQ(Target(), boss);
  // The same 8001 ms that ended the wolf's turn leave sub-kind 3 selected; another 3600000 ms take
  // it past the hour.
  clock_.Advance(8001);
  EXPECT_FALSE(am_->NeedNewTarget());
  clock_.Advance(3600000);
  EXPECT_TRUE(am_->NeedNewTarget());
  // Falling HP renews the deadline.
  MapObj_Mob* hurt = Monster(9003, 0, hero_->m_x + 50, hero_->m_y);
  am_->Fight();
  ASSERT_EQ(Target(), hurt);
  // A drop in HP counts as progress and starts the eight seconds anew. The monster stays a target
  // even at 0, since its action state does not say dead.
  hurt->m_hp = 0;
  clock_.Advance(8001);
  EXPECT_FALSE(am_->NeedNewTarget());
}

// Rank decides first, then distance, then the order of the groups. The steps change one of these
// at a time and reuse the monsters made before, so their order matters.
TEST_F(AdvancedAutoPlayAtWork, TheTargetFollowsTheGroupPrioritiesThenTheDistance) {
  am_->startMap = g_character->mapIndex, am_->startX = hero_->m_x, am_->startY = hero_->m_y;
  const int hx = hero_->m_x, hy = hero_->m_y;
  // AtkTarger2 (sub-kinds 0, 1) first, AtkTarger3 (sub-kind 2) second.
  Priorities(0, 1, 2, 0);
  MapObj_Mob* near2 = Monster(9101, 2, hx + 200, hy);
  MapObj_Mob* far0 = Monster(9102, 0, hx + 600, hy);
  am_->ChooseTarget();
  EXPECT_EQ(Target(), far0) << "a first-priority monster wins over a nearer second-priority one";
  // With the first-ranked monster dead, the second rank gets its turn.
  far0->m_actionState = 6;  // dead
  am_->ChooseTarget();
  EXPECT_EQ(Target(), near2);
  // Same priority: the nearer wins; at equal distance the earlier group (B before A).
  Priorities(0, 1, 1, 0);
  MapObj_Mob* near0 = Monster(9103, 0, hx + 150, hy);
  am_->ChooseTarget();
  EXPECT_EQ(Target(), near0);
  // Both monsters are now 200 pixels away, and the one with sub-kind 2 wins the tie.
  near0->SetPosition(hx + 200, hy);
  am_->ChooseTarget();
  EXPECT_EQ(Target(), near2);
  // "不攻击" never selects its groups.
  Priorities(0, 0, 0, 0);
  am_->ChooseTarget();
  EXPECT_EQ(Target(), nullptr);
}

TEST_F(AdvancedAutoPlayAtWork, PlayersAreChosenOnlyFromLevel30WithAdvanceAndAtkPlayerAndNoFollowing) {
  am_->startMap = g_character->mapIndex, am_->startX = hero_->m_x, am_->startY = hero_->m_y;
  // The first box alone is ranked, so a monster could not be chosen in the player's place.
  Priorities(1, 0, 0, 0);
  MapObj_Player* p = Map::CreatePlayer(map_, 8801, 1);
  ASSERT_NE(p, nullptr);
  p->SetPosition(hero_->m_x + 100, hero_->m_y);
  p->m_relation = 1, p->m_state = 0, p->m_level = 29;
  InView(p);
  // The first row meets all the conditions; each later row breaks a single one, so a wrong result
  // points to its condition.
  struct Case {
    int level;
    bool advance, atkPlayer, follow, chosen;
  } cases[] = {{30, true, true, false, true},  {29, true, true, false, false}, {30, false, true, false, false},
               {30, true, false, false, false}, {30, true, true, true, false}};
  am_->SetRemainingTime(3600, 0);
  for (const Case& c : cases) {
    p->m_level = c.level;
    am_->checks[AM::kAdvance]->checked = c.advance;
    am_->checks[AM::kAtkPlayer]->checked = c.atkPlayer;
    am_->checks[AM::kFollowTeam]->checked = c.follow;
    am_->ChooseTarget();
    EXPECT_EQ(Target() == p, c.chosen) << c.level << c.advance << c.atkPlayer << c.follow;
  }
  // The server's no-attack flag: never chosen, and given up once targeted.
  p->m_level = 30;
  am_->checks[AM::kAdvance]->checked = am_->checks[AM::kAtkPlayer]->checked = 1;
  am_->checks[AM::kFollowTeam]->checked = 0;
  // The target is set by hand to show both sides: an allowed player is kept, and the same player
  // is given up as soon as m_ghost is set.
  g_character->selectedObject = p;
  EXPECT_FALSE(am_->NeedNewTarget());
  p->m_ghost = 1;
  EXPECT_TRUE(am_->NeedNewTarget());
  am_->ChooseTarget();
  EXPECT_EQ(Target(), nullptr);
}

// The current skill tells whether a cast was made: 6 is the skill's number in the learned list,
// 2101 its id in the table.
TEST_F(AdvancedAutoPlayAtWork, InTheBurstStateTheFirstBurstSkillIsCastOnlyWhenItCanBePaid) {
  AddGameSearchPaths();
  g_skillTable = LoadSkillTable("data\\effect\\SkillClient.txt");
  // The state table is loaded, and freed at the end, just when none was there before. A table that
  // existed already is left to its owner.
  const bool ownStates = !g_stateClientTable;
  if (ownStates) {
    g_stateClientTable = new StateClientTable();
    g_stateClientTable->Load("Effect\\StateClient.txt");
  }
  ASSERT_NE(g_skillTable, nullptr);
  const SkillRecord* strike = FindSkill(g_skillTable, 2101);
  ASSERT_NE(strike, nullptr);
  ASSERT_NE(strike->param39, 0) << "the sample's burst skill";
  // The neighbouring automatic burst option is off, so the result comes from the burst skill
  // option alone.
  am_->checks[AM::kAutoBurst]->checked = 0;
  am_->checks[AM::kAutoBurstSkill]->checked = 1;
  // One obstacle a row: no burst state, 19 MP where the skill costs more, and a bound item that is
  // not in the bag. The third row has the same 100 MP as the last, so a bound item has to pay and
  // the MP does not step in.
  struct Case {
    const char* what;
    bool burst;
    int32_t mp, boundItem;
    bool cast;
  } cases[] = {{"no burst state", false, 100, -1, false},
               {"MP below the cost", true, 19, -1, false},
               {"its item (missing) cannot pay", true, 100, 9999, false},
               {"paid from the MP", true, 100, -1, true}};
  std::vector<gp::LearnedSkillEntry> learned(1);
  learned[0].number = 6, learned[0].skillId = 2101;
  // The skill arrives as a server message, so the learned list is filled by the client's own
  // handling.
  ASSERT_TRUE(Deliver(77, 0, gp::LearnedSkillsBody(learned)));
  LearnedSkill* entry = FindLearnedSkill(g_character->learnedSkills, 2101);
  ASSERT_NE(entry, nullptr);
  for (const Case& c : cases) {
    // The entry's owner field carries the bound item here, with -1 for none, in which case the MP
    // pays.
    entry->owner = c.boundItem;
    hero_->m_states->Clear();
    if (c.burst) hero_->m_states->Add(5103, 100, true, 0);
    ASSERT_EQ(hero_->m_states->Find(5103) != nullptr, c.burst) << "the sample's burst state";
    g_character->vitals[3] = c.mp;
    // Cleared for each row, so that a 6 afterwards can only come from this row's cast.
    MainMenu::SetCurrentSkill(-1);
    EXPECT_EQ(am_->UseBurst(), c.cast) << c.what;
    EXPECT_EQ(MainMenu::GetCurrentSkill() == 6, c.cast) << c.what;
  }
  hero_->m_states->Clear();
  FreeSkillTable(g_skillTable);
  g_skillTable = nullptr;
  if (ownStates) {
    StateClientTable::Free(g_stateClientTable);
    g_stateClientTable = nullptr;
  }
}

TEST_F(AdvancedAutoPlayAtWork, WithLineBlockAMonsterBehindAWallIsNotChosen) {
  am_->startMap = g_character->mapIndex, am_->startX = hero_->m_x, am_->startY = hero_->m_y;
  Priorities(1, 1, 1, 1);
  const int hx = hero_->m_x, hy = hero_->m_y;
  ASSERT_NE(map_->m_barrier, nullptr);
  // The polygon takes six points, so the four corners of the wall are filled up with two repeated
  // ones. It spans 80 to 120 pixels right of the hero and 200 up and down, across the line to the
  // monster at 200.
  const GeoPoint wall[6] = {{hx + 80, hy - 200}, {hx + 120, hy - 200}, {hx + 120, hy + 200},
                            {hx + 80, hy + 200}, {hx + 80, hy + 200}, {hx + 80, hy - 200}};
  Barrier::SetBlockPolygon(map_->m_barrier, 1, wall);
  // Checks the wall itself first; otherwise a wall in the wrong place would look like a fault in
  // the target choice.
  ASSERT_TRUE(Barrier::IsLineBlocked(map_->m_barrier, GeoPoint{hx, hy}, GeoPoint{hx + 200, hy}))
      << hx << "," << hy << " in " << map_->m_barrier->width << "x" << map_->m_barrier->height;
  MapObj_Mob* behind = Monster(9201, 0, hx + 200, hy);
  // A monster farther away on a free line.
  const GeoPoint around[] = {{-250, 0}, {0, 250}, {0, -250}, {-180, -180}, {-180, 180}, {180, 180}};
  GeoPoint free{-1, -1};
  // Takes the first direction whose line is free on this map. The candidates lie 250 or about 255
  // pixels away, farther than the monster behind the wall, so distance alone would choose that
  // one.
  for (const GeoPoint& d : around)
    if (free.x < 0 && !Barrier::IsLineBlocked(map_->m_barrier, GeoPoint{hx, hy}, GeoPoint{hx + d.x, hy + d.y}))
      free = GeoPoint{hx + d.x, hy + d.y};
  ASSERT_GE(free.x, 0) << "no free line around the hero";
  MapObj_Mob* open = Monster(9202, 0, free.x, free.y);
  // Without the option the wall does not count and the nearer monster is chosen.
  am_->ChooseTarget();
  EXPECT_EQ(Target(), behind);
  am_->checks[AM::kLineBlock]->checked = 1;
  am_->ChooseTarget();
  EXPECT_EQ(Target(), open);
}

TEST_F(AdvancedAutoPlayAtWork, RoamingStaysWithinTheAlternativeRangeOfTheCentre) {
  Run();
  am_->radios[AM::kAutoRange]->selected = 0;
  ASSERT_EQ(am_->GetRange(true), 1440);
  const int cx = hero_->m_x, cy = hero_->m_y;
  am_->startMap = g_character->mapIndex, am_->startX = cx, am_->startY = cy;
  hero_->m_state = 0;
  // Each walk goes to the point of four draws of the generator:
  // centre + (d1 mod 1440) x (d2 odd ? 1 : -1), likewise y from d3 and d4.
  int walks = 0, farthest = 0;
  // The test makes the four draws itself to work out the expected point, then seeds the generator
  // again so that Roam gets the same numbers. If d1 is 1500 and d2 odd, x is the centre plus 60.
  // The declarators run from left to right, which fixes the order of the draws.
  for (unsigned seed = 1; seed <= 40; ++seed) {
    std::srand(seed);
    const int d1 = std::rand(), d2 = std::rand(), d3 = std::rand(), d4 = std::rand();
    const int x = cx + (d1 % 1440) * (d2 % 2 ? 1 : -1), y = cy + (d3 % 1440) * (d4 % 2 ? 1 : -1);
    ASSERT_LE(std::abs(x - cx), 1439);
    ASSERT_LE(std::abs(y - cy), 1439);
    farthest = std::max({farthest, std::abs(x - cx), std::abs(y - cy)});
    // Just over the three seconds that have to lie between two walks.
    clock_.Advance(3001);
    g_character->lastMoveTime = 0;
    // -1 marks "no walk yet". It is set again for each seed, so a seed without a path is skipped
    // and not compared with the target of the seed before.
    g_character->lastMoveTarget[0] = g_character->lastMoveTarget[1] = -1;
    std::srand(seed);
    am_->Roam();
    if (g_character->lastMoveTarget[0] == -1) continue;  // no path to that point
    ++walks;
    EXPECT_EQ(g_character->lastMoveTarget[0], x) << seed;
    EXPECT_EQ(g_character->lastMoveTarget[1], y) << seed;
  }
  // Without at least one walk the loop would have compared nothing.
  EXPECT_GT(walks, 0);
  EXPECT_GT(farthest, 1000) << "the points spread over the range";
  // Another three seconds have not passed: no walk.
  g_character->lastMoveTarget[0] = -1;
  clock_.Advance(2000);
  am_->Roam();
  EXPECT_EQ(g_character->lastMoveTarget[0], -1);
}

// Two worn pieces below their threshold, a one-piece repair tool and a
// potion of the first HP slot in the bag.
class AdvancedAutoPlayGear : public AdvancedAutoPlayAtWork {
 protected:
  // Overrides the item list the harness gives the hero. The worn pieces have 100 and 50 of 1000
  // durability, 10 and 5 percent; the tool (7003) and the potion (7004) lie in the bag, place 245.
  std::vector<gp::WireItem> Items() override {
    std::vector<gp::WireItem> items = gp::WorldItems();
    auto add = [&](uint32_t serial, uint32_t templateId, uint8_t place, uint16_t cell, uint16_t dura) {
      gp::WireItem w;
      w.serial = serial, w.templateId = templateId, w.place = place, w.cell = cell;
      w.durability = dura, w.maxDurability = 1000, w.count = 1;
      items.push_back(w);
    };
    add(7001, 1301, 2, 0, 100);
    add(7002, 1302, 3, 0, 50);
    add(7003, 35105, 245, 12, 0);
    add(7004, 32001, 245, 13, 0);
    return items;
  }
};

TEST_F(AdvancedAutoPlayGear, TheRepairToolMendsEveryWornPieceInOnePassThenWaitsAMinute) {
  am_->slots[AM::kEquip]->SetContent(35105, 1, -1);
  // At 20 percent both worn pieces count as damaged.
  am_->sliders[AM::kEquipPos]->value = 20;
  EXPECT_FALSE(am_->RepairEquipment());
  ASSERT_EQ(Count(64, 65), 2u);
  std::vector<uint32_t> pieces;
  for (const auto& f : Sent(64, 65)) {
    // A request is nine bytes: the serial of the piece, the serial of the tool, and a zero byte.
    // Both requests name the same tool.
    ASSERT_EQ(f.body.size(), 9u);
    pieces.push_back(GetU32(f.body.data()));
    EXPECT_EQ(GetU32(f.body.data() + 4), 7003u);
    EXPECT_EQ(f.body[8], 0);
  }
  EXPECT_EQ(pieces, (std::vector<uint32_t>{7001, 7002}));
  // The wait is exactly 60000 ms: one less sends nothing, and the last millisecond lets a new pass
  // through. The pieces still count as damaged then, so two more requests go out.
  clock_.Advance(59999);
  am_->RepairEquipment();
  EXPECT_EQ(Count(64, 65), 2u) << "no repair for a minute";
  clock_.Advance(1);
  am_->RepairEquipment();
  EXPECT_EQ(Count(64, 65), 4u);
}

TEST_F(AdvancedAutoPlayGear, LowHpUsesTheFirstHpSlotOnTheCharacter) {
  // The basic window shares the potion: the upkeep keeps the two alike.
  g_mainMenu->autoFightMenu->hpPotionTemplate = 32001;
  g_mainMenu->autoFightMenu->hpPotionSerial = -1;
  am_->slots[AM::kHp1]->SetContent(32001, 1, -1);
  am_->sliders[AM::kHpPos1]->value = 50;
  am_->sliders[AM::kHpPos2]->value = 50;
  g_character->lastAutoUseTime = plat::TimeGetTime();  // the basic potion rules stay quiet: the clock stands
  // 600 of 1000 HP is 60 percent, above the slider's 50; 400 further down is below it. The second
  // slot has the same threshold but no potion, so a single request goes out.
  g_character->vitals[1] = 600, g_character->vitals[2] = 1000;
  ASSERT_EQ(Count(73, 2), 0u);
  am_->ReviveAndHealHp();
  EXPECT_EQ(Count(73, 2), 0u) << "above the threshold";
  g_character->vitals[1] = 400;
  am_->ReviveAndHealHp();
  ASSERT_EQ(Count(73, 2), 1u);
  // The request names the bag item by its serial, 7004, not by the template 32001 that the slot
  // holds.
  EXPECT_EQ(GetU32(Sent(73, 2)[0].body.data()), 7004u);
}

// The first page's slots as the player fills them: drops from the bag,
// drags out again, and a potion box that is gone from the bag.
TEST_F(AdvancedAutoPlayGear, SlotsTakeWhatTheirTypesAllowAndGiveItBackByDrag) {
  Form* page = ui_->GetForm("auto1");
  ASSERT_NE(page, nullptr);
  // Calls the component's handler directly, without the mouse. A failed ASSERT in here leaves the
  // lambda alone, and the test goes on.
  auto event = [&](const char* name, uint8_t type) {
    Component* c = page->GetComponent(name);
    ASSERT_TRUE(c && c->eventCallback) << name;
    ComponentEvent e;
    e.type = type, e.form = page, e.component = c;
    c->eventCallback(&e, c->eventUser);
  };
  // Sets up the drag as if the mouse carried something, then releases it over the slot. The id is
  // an item serial for kind 1 and a skill id for kind 2.
  auto drop = [&](const char* name, uint8_t kind, int32_t id) {
    g_dragItem.dragging = 1, g_dragItem.kind = kind, g_dragItem.sourceId = id;
    event(name, COMPONENT_EVENT_TYPE_LEFT_UP);
  };
  SlotBox* hp = am_->slots[AM::kHp1];
  AutoFightMenu* basic = g_mainMenu->autoFightMenu;
  // Empties the basic window's potion, so that the 32001 checked below must come from the drop.
  basic->hpPotionTemplate = -1;

  drop("hp11", 1, 7003);  // the repair hammer: not an HP potion
  EXPECT_EQ(hp->contentId, 0);
  EXPECT_EQ(g_dragItem.dragging, 0) << "a refused drop still ends the drag";
  drop("hp11", 2, 1001);  // a skill in an items-only slot
  EXPECT_EQ(hp->contentId, 0);
  // The drop is given by serial. The slot looks the item up and keeps both its template, 32001,
  // and the serial 7004.
  drop("hp11", 1, 7004);
  EXPECT_EQ(hp->contentId, 32001);
  EXPECT_EQ(hp->itemSerial, 7004);
  EXPECT_EQ(basic->hpPotionTemplate, 32001) << "the main bar's quick potion follows";

  // Pressed, the slot hands its potion to the mouse and is empty at once.
  event("hp11", COMPONENT_EVENT_TYPE_LEFT_DOWN);
  EXPECT_EQ(g_dragItem.dragging, 1);
  EXPECT_EQ(g_dragItem.sourceId, 7004);
  EXPECT_EQ(g_dragItem.kind, 1);
  EXPECT_EQ(hp->contentId, 0);
  EXPECT_EQ(basic->hpPotionTemplate, 32001) << "emptying the slot leaves the quick potion";
  // Continues the drag that the press on "hp11" began: the potion is still on the mouse when the
  // button is released over the equipment slot.
  event("zhuangbei", COMPONENT_EVENT_TYPE_LEFT_UP);
  EXPECT_EQ(am_->slots[AM::kEquip]->contentId, 32001) << "the equipment slot takes any item";

  // A potion box no longer in the bag: the first box of its Type the hero
  // may use stands in (the bag's 回春丹, Type 28 like 大还丹).
  hp->SetContent(32602, 1, -1);
  EXPECT_EQ(hp->contentId, 32602) << "not in the bag: kept as given";
  // FindItem does more than look: with 32602 missing from the bag it takes the replacement and
  // writes its template and serial into the slot.
  Item* box = hp->FindItem();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(hp->contentId, static_cast<int>(box->m_templateId));
  EXPECT_EQ(box->m_templateId, 1007u);
  EXPECT_EQ(hp->itemSerial, static_cast<int>(box->m_serial));
}

TEST_F(AdvancedAutoPlayAtWork, OnlyBlueSendsMask8AndTwelveWantedItemsGoOutAsTenThenTwo) {
  // Turns off all the pick-up boxes from white to "other", so the mask shows blue alone: bit 3,
  // value 8, in the first of two bytes.
  for (int k = AM::kAutoPickWhite; k <= AM::kAutoPickOther; ++k) am_->checks[k]->checked = 0;
  am_->checks[AM::kAutoPickBlue]->checked = 1;
  am_->SendPickupMask();
  ASSERT_EQ(Count(64, 72), 1u);
  EXPECT_EQ(Sent(64, 72)[0].body, (std::vector<uint8_t>{8, 0}));
  // Twelve blue pieces and a white one on the ground.
  for (uint32_t id = 500; id < 512; ++id) Map::CreateGroundItem(map_, id, 1302);
  Map::CreateGroundItem(map_, 600, 1301);
  // One request holds ten ids at most, so the first call leaves two pieces over. They go out with
  // the call a second later.
  am_->RequestPickups();
  clock_.Advance(1000);
  am_->RequestPickups();
  // The comma runs Count first for its flush and then keeps the frames from Sent.
  auto sent = (Count(64, 113), Sent(64, 113));
  ASSERT_EQ(sent.size(), 2u);
  // One byte for the count, four for each id and four more: 1 + 40 + 4 = 45 for ten pieces, 1 + 8
  // + 4 = 13 for two.
  EXPECT_EQ(sent[0].body.size(), 45u);
  EXPECT_EQ(sent[0].body[0], 10);
  EXPECT_EQ(sent[1].body.size(), 13u);
  EXPECT_EQ(sent[1].body[0], 2);
  std::vector<uint32_t> ids;
  for (const auto& f : sent)
    for (int k = 0; k < f.body[0]; ++k) ids.push_back(GetU32(f.body.data() + 1 + 4 * k));
  EXPECT_EQ(ids.size(), 12u);
  for (uint32_t id : ids) EXPECT_NE(id, 600u) << "the white piece is never asked for";
  // The pieces already asked for still lie on the ground, so this call would send them twice if it
  // did not remember them.
  clock_.Advance(1000);
  am_->RequestPickups();
  EXPECT_EQ(Count(64, 113), 2u) << "nothing new while the requested ones lie there";
}

// WildcardMatch accepts an empty pattern, so the drop list has to skip an empty row by itself. The
// first half checks this before a row with "*" is added.
TEST_F(AdvancedAutoPlayAtWork, TheDropListDestroysMatchingItemsButNeverKeptOnesAndNeverByAnEmptyRow) {
  am_->pickupUnlocked = 1;
  am_->checks[AM::kAutoDrop]->checked = 1;
  ItemList* list = g_character->activeList;
  ASSERT_NE(list, nullptr);
  ASSERT_NE(list->m_all, nullptr);
  // An empty row first: it must not drop everything.
  AddDropRow("");
  am_->AutoDropAndCollect();
  EXPECT_EQ(Count(73, 10), 0u);
  // Counted before the drop, from the bag as it is, so the expected number follows the sample
  // items. Items without a template or with flag 2 are left out.
  int candidates = 0;
  for (int i = 0; i < list->m_all->count; ++i) {
    const Item* it = static_cast<const Item*>(list->m_all->items[i]);
    if (it->m_template && it->GetFlag(2) == 0) ++candidates;
  }
  AddDropRow("*");
  am_->AutoDropAndCollect();
  EXPECT_EQ(Count(73, 10), static_cast<size_t>(candidates)) << "every item without flag 2";
  // Each request has to name an item still in the list, either without flag 2 or with a template
  // from 45401 to 45403.
  for (const auto& f : Sent(73, 10)) {
    const Item* it = list->FindBySerial(GetU32(f.body.data()));
    ASSERT_NE(it, nullptr);
    EXPECT_TRUE(it->GetFlag(2) == 0 || (it->m_templateId >= 45401 && it->m_templateId <= 45403));
  }
}

TEST_F(AdvancedAutoPlayAtWork, TheTimedExitCountsDownTheMinutesThenLeavesFiveSecondsAfterTheNotice) {
  std::vector<std::vector<std::string>> poweredOff;
  // Records the command in place of running it, so the machine stays on and the test can check the
  // arguments.
  plat::sys::SetPowerOffRunner([&](const std::vector<std::string>& argv) {
    poweredOff.push_back(argv);
    return true;
  });
  am_->exitMinutes->SetCaption("60", 1);
  am_->CheckExit(nullptr);
  EXPECT_STREQ(am_->leftMinutes->caption, "60") << "stopped: the configured minutes";
  Run();
  am_->exitTimerStart = plat::TimeGetTime();
  am_->checks[AM::kShutTime]->checked = 1;
  am_->checks[AM::kExitWindow]->checked = 1;
  am_->CheckExit(nullptr);
  EXPECT_STREQ(am_->leftMinutes->caption, "60");
  clock_.Advance(60000);
  am_->CheckExit(nullptr);
  EXPECT_STREQ(am_->leftMinutes->caption, "59");
  // Together with the minute before, this is one millisecond short of 60 x 60000 ms. The countdown
  // must not exist yet; the next millisecond creates it.
  clock_.Advance(59 * 60000 - 1);
  am_->CheckExit(nullptr);
  EXPECT_EQ(am_->exitCountdown, nullptr);
  clock_.Advance(1);
  am_->CheckExit(nullptr);
  ASSERT_NE(am_->exitCountdown, nullptr);
  EXPECT_TRUE(am_->exitCountdown->running);
  Form* bar = ui_->GetForm("jingdubar");
  ASSERT_NE(bar, nullptr);
  ASSERT_NE(bar->GetComponent("time"), nullptr);
  EXPECT_STREQ(bar->GetComponent("time")->caption, "你将在以下时间内退出游戏");
  // Cleared first, so that a switch seen below comes from the countdown.
  g_stageSwitch.pending = false;
  // Four ticks of a little over a second leave one second of the five. The fifth tick asks for the
  // logo stage and runs the power-off command once.
  for (int i = 0; i < 4; ++i) {
    clock_.Advance(1001);
    am_->exitCountdown->Tick();
  }
  EXPECT_FALSE(g_stageSwitch.pending) << "still counting after 4 s";
  clock_.Advance(1001);
  am_->exitCountdown->Tick();
  EXPECT_TRUE(g_stageSwitch.pending);
  EXPECT_EQ(g_stageSwitch.next, &g_logoStage);
  EXPECT_EQ(g_stageSwitch.nextParameter, 2);
  g_stageSwitch.pending = false;
  ASSERT_EQ(poweredOff.size(), 1u);
  EXPECT_EQ(poweredOff[0], (std::vector<std::string>{"systemctl", "poweroff"}));
  EXPECT_FALSE(am_->exitCountdown->running) << "the upkeep lets it count no more";
}

TEST_F(AdvancedAutoPlayAtWork, TheExitWordStartsTheCountdownOnlyWhenExactAndNotAgain) {
  Run();
  am_->checks[AM::kShutWord]->checked = 1;
  am_->exitWord->SetCaption("bye", 1);
  // The comparison minds the letter case, so "BYE" does not start the countdown.
  am_->CheckExit("BYE");
  EXPECT_EQ(am_->exitCountdown, nullptr) << "another letter case";
  am_->CheckExit("bye");
  ASSERT_NE(am_->exitCountdown, nullptr);
  ASSERT_TRUE(am_->exitCountdown->running);
  // Two seconds have to pass before the second word; a countdown started anew would then show a
  // higher number than the one noted.
  clock_.Advance(2002);
  am_->exitCountdown->Tick();
  const int left = am_->exitCountdown->seconds;
  am_->CheckExit("bye");
  EXPECT_EQ(am_->exitCountdown->seconds, left) << "a second word while counting changes nothing";
}

TEST_F(AdvancedAutoPlayAtWork, InvitationsWaitAMinuteComeEveryCallOncePerPlayerAndStopAtSix) {
  am_->checks[AM::kAutoInviteTeam]->checked = 1;
  am_->startMap = -1;
  // Two players near the hero, so the third of the calls below finds nobody left to invite.
  for (uint32_t id : {8901u, 8902u}) {
    MapObj_Player* p = Map::CreatePlayer(map_, id, 1);
    ASSERT_NE(p, nullptr);
    p->m_level = 20;
  }
  // The first minute is counted from loadTime. It is set to now, so advancing 60000 ms ends the
  // wait exactly.
  am_->loadTime = plat::TimeGetTime();
  am_->InviteNearbyPlayers();
  EXPECT_EQ(Count(68, 5), 0u) << "none in the first minute";
  clock_.Advance(60000);
  am_->InviteNearbyPlayers();
  am_->InviteNearbyPlayers();
  am_->InviteNearbyPlayers();
  ASSERT_EQ(Count(68, 5), 2u) << "one a call, each player once";
  // Forgotten 180 s later: invited again.
  am_->ExpireInvites();
  // One millisecond past the 180 s after which an invitation is forgotten. The player can then be
  // invited again.
  clock_.Advance(180001);
  am_->ExpireInvites();
  EXPECT_EQ(am_->invitations->count, 0);
  // Six members make a full team. Taking one off below leaves room, and the next call invites one
  // player again.
  for (uint32_t id = 1; id <= 6; ++id) {
    TeamMember m;
    m.id = 100 + id;
    TeamMenu::Members().push_back(m);
  }
  am_->InviteNearbyPlayers();
  EXPECT_EQ(Count(68, 5), 2u) << "a team of six invites nobody";
  TeamMenu::Members().pop_back();
  am_->InviteNearbyPlayers();
  EXPECT_EQ(Count(68, 5), 3u);
}

// Here the exit word and the team invitation come in as server messages, so the path from the chat
// to auto-play is tested too, not CheckExit by itself.
TEST_F(AdvancedAutoPlayAtWork, AWhisperedExitWordIsAnsweredAndStartsTheCountdownAndATeamInvitationIsAccepted) {
  Run();
  am_->checks[AM::kAutoSay]->checked = 1;
  am_->replyText->SetCaption("afk", 1);
  am_->checks[AM::kShutWord]->checked = 1;
  am_->exitWord->SetCaption("bye", 1);
  gp::ChatLine l;
  l.channel = 3, l.senderId = 4242, l.addresseeId = kHeroId, l.senderName = "路人", l.addresseeName = "勇者";
  l.text = "bye";
  ASSERT_TRUE(Deliver(68, 2, gp::ChatLineBody(l)));
  ASSERT_NE(am_->exitCountdown, nullptr);
  EXPECT_TRUE(am_->exitCountdown->running);
  ASSERT_TRUE(FlushSent());
  bool replied = false;
  // Looks through all the chat requests for one on the whisper channel whose text starts with the
  // sender's id: "4242 afk".
  for (const auto& f : Sent(68, 1)) {
    gp::ChatRequest r;
    if (gp::ReadChatRequest(f, &r) && r.channel == 3 && r.text == "4242 afk") replied = true;
  }
  EXPECT_TRUE(replied) << "the reply goes back as \"%d %s\"";
  // A team invitation: accepted at once with AutoAcceptTeam, else left to the player.
  struct Case {
    bool accept;
    size_t answers;
  } cases[] = {{false, 0}, {true, 1}};
  // The number of answers so far is taken off, so each row counts just its own: none with the box
  // off, one with it on.
  for (const Case& c : cases) {
    am_->checks[AM::kAutoAcceptTeam]->checked = c.accept;
    const size_t before = Sent(68, 6).size();
    gp::Invitation inv;
    inv.kind = 1, inv.inviterId = 5151;
    ASSERT_TRUE(Deliver(68, 5, gp::InvitationBody(inv)));
    EXPECT_EQ(Count(68, 6) - before, c.answers) << c.accept;
  }
}

TEST_F(AdvancedAutoPlayAtWork, TheDemoFieldIsFoughtNearestFirstAndOnlyItsBlueLootIsAskedFor) {
  // The world mode's field: wolves (sub-kind 0) at 300 and 600 px, a wolf king (2) at 200 px.
  gp::AutoplayScene scene;
  scene.SpawnAdvanced(&peer_);
  ASSERT_TRUE(Settle());
  Frame();
  // The harness reads no monster table: the names come with it in the game.
  for (uint32_t id = gp::AutoplayScene::kFirstAdvancedMonster; id < gp::AutoplayScene::kFirstAdvancedMonster + 3; ++id) {
    // The monsters arrive as server messages and need a frame to become objects on the map. The
    // missing names are filled in before the target choice.
    auto* m = static_cast<MapObj_Mob*>(map_->FindObject(2, id));
    ASSERT_NE(m, nullptr) << id;
    if (!m->m_name) m->SetTexts("灰狼", "");
  }
  hero_->SetPosition(1200, 900);
  am_->startMap = g_character->mapIndex, am_->startX = hero_->m_x, am_->startY = hero_->m_y;
  // Both wolves rank first and the king second. Though the king is nearest at 200 pixels, the
  // order is the wolf at 300, the one at 600, then the king.
  Priorities(0, 1, 2, 0);
  const uint32_t first = gp::AutoplayScene::kFirstAdvancedMonster;
  std::vector<uint32_t> order;
  for (int round = 0; round < 3; ++round) {
    am_->ChooseTarget();
    ASSERT_NE(Target(), nullptr) << round;
    order.push_back(Target()->m_id);
    // Three hits bring the target down. Settle and a frame let the client learn of the death, so
    // the next round picks another.
    for (int hit = 0; hit < 3; ++hit) scene.Hit(&peer_, Target()->m_id);
    ASSERT_TRUE(Settle());
    Frame();
    // Put back after the frame so that the distances are measured from the same point in the next
    // round.
    hero_->SetPosition(1200, 900);
  }
  EXPECT_EQ(order, (std::vector<uint32_t>{first, first + 1, first + 2}));
  // Each fallen one left a blue and a white coat: only blue is ticked.
  for (int k = AM::kAutoPickWhite; k <= AM::kAutoPickOther; ++k) am_->checks[k]->checked = 0;
  am_->checks[AM::kAutoPickBlue]->checked = 1;
  am_->RequestPickups();
  ASSERT_EQ(Count(64, 113), 1u);
  std::vector<uint32_t> ids;
  ASSERT_TRUE(gp::ReadPickupRequest(Sent(64, 113)[0], &ids));
  std::vector<uint32_t> blue;
  // The expected list is read from the map's own objects, kind 17 being things on the ground. The
  // comparison is by order too, so the request must follow the order of m_objects.
  for (int i = 0; i < map_->m_objects->count; ++i) {
    const MapObj* o = static_cast<const MapObj*>(map_->m_objects->items[i]);
    if (o->m_kind == 17 && static_cast<const MapObj_GroundItem*>(o)->m_templateId == gp::AutoplayScene::kBlueCoat)
      blue.push_back(o->m_id);
  }
  ASSERT_FALSE(blue.empty());
  EXPECT_EQ(ids, blue) << "every blue coat on the ground, no white one";
  // The server takes them off the ground into the bag.
  ASSERT_TRUE(scene.Handle(&peer_, Sent(64, 113)[0], kHeroId));
  ASSERT_TRUE(Settle());
  for (uint32_t id : ids) EXPECT_EQ(map_->FindObjectById(id), nullptr);
  // The bag held no blue coats before, so its count now equals the number picked up.
  EXPECT_EQ(g_character->activeList->CountByTemplate(gp::AutoplayScene::kBlueCoat, true), static_cast<int>(blue.size()));
}

}  // namespace
