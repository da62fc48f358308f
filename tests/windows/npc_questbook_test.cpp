// The quest book as the server's quest messages fill it, the NPC marks, the
// quest texts, the quest list window and the tracking panels.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "client/src/map/GuideMap.h"
#include "client/src/map/MoveTarget.h"
#include "client/src/map/mapPlayer.h"
#include "client/src/windows/autoplay/ActionMode.h"
#include "client/src/windows/autoplay/AutoFight.h"
#include "client/src/windows/hud/HudTipButton.h"
#include "client/src/windows/hud/MainMenu.h"
#include "client/src/map/map.h"
#include "client/src/player/ItemList.h"
#include "client/src/player/ItemTemplate.h"
#include "tools/gamepeer/ItemMessages.h"
#include "client/src/render/Bitmap16.h"
#include "client/src/render/Font.h"
#include "client/src/render/PixelOps.h"
#include "client/src/ui/ScrollBar.h"
#include "client/src/windows/npc/HyperTextBox.h"
#include "client/src/windows/npc/QuestMenu.h"
#include "tests/support/GameHarness.h"
#include "tests/windows/NpcQuestFixture.h"
#include "tools/gamepeer/NpcMessages.h"
#include "client/src/map/mapNpc.h"
#include "client/src/windows/hud/MessageLog.h"
#include "tools/gamepeer/CharacterMessages.h"
#include "tools/gamepeer/CreatureMessages.h"

namespace {

using npctest::QuestSpec;

class QuestStage : public testsupport::GameHarness {
 protected:
  void SetUp() override {
    GameHarness::SetUp();
    if (HasFatalFailure()) return;
    EnterMapOne();  // level 12
    // The objective and tracking texts need the hero on the map.
    ASSERT_NE(Map::CreatePlayer(GameStage::CurrentMap(), kHeroId, 0), nullptr);
    ASSERT_TRUE(FrameUntil([] { return g_character->hero != nullptr; }));
    book_ = NewQuestListMenu::Instance();
    ASSERT_NE(book_, nullptr);
  }
  void TearDown() override {
    QuestIndex::Free();
    GameHarness::TearDown();
  }
  bool HasText(const std::string& text) {
    for (const std::string& t : SystemTexts())
      if (t.find(text) != std::string::npos) return true;
    return false;
  }
  bool HasLine(const std::string& text) {
    for (const std::string& t : SystemTexts())
      if (t == text) return true;
    return false;
  }
  void ClickOn(Form* f, const char* name) {
    Component* c = f->GetComponent(name);
    ASSERT_NE(c, nullptr) << name;
    desk_.Click(f->x + c->x + 3, f->y + c->y + 3);
    Frame();
  }
  NewQuestListMenu* book_ = nullptr;
};

TEST_F(QuestStage, TheDoneListTakesAtMost2048Ids) {
  std::vector<uint16_t> ids;
  for (int i = 1; i <= 3000; ++i) ids.push_back(static_cast<uint16_t>(i));
  ASSERT_TRUE(Deliver(64, 80, gamepeer::DoneListBody(3000, ids)));
  EXPECT_EQ(book_->done[2047], 2048);
  EXPECT_EQ(book_->QuestState(2048), 1);
  EXPECT_EQ(book_->QuestState(2049), 0);
  // A count the message cannot hold reads only the ids it carries.
  ASSERT_TRUE(Deliver(64, 80, gamepeer::DoneListBody(500, {7, 8})));
  EXPECT_EQ(book_->QuestState(8), 1);
  EXPECT_EQ(book_->QuestState(9), 0);
}

TEST_F(QuestStage, ASpecialQuestChangesOnlyItsSpecialEntry) {
  npctest::SetQuests({{950, "Trial", "Elder", "Elder", 11, 1}, {951, "Trial II", "Elder", "Elder", 11, 1, 0, 950}});
  ASSERT_TRUE(Deliver(64, 81, {}));
  ASSERT_EQ(book_->special[0].size(), 2u);
  ASSERT_TRUE(Deliver(64, 80, gamepeer::DoneListBody(0, {})));
  // 951 waits for 950.
  ASSERT_EQ(book_->special[0].size(), 1u);
  EXPECT_EQ(book_->pending[0].size(), 1u);
  EXPECT_EQ(book_->QuestState(950), 0) << "not taken";
  ASSERT_TRUE(Deliver(64, 75, gamepeer::QuestAddedBody(950, true, false)));
  EXPECT_EQ(book_->special[0][0]->state, 1u);
  EXPECT_TRUE(book_->acceptedMain.empty());
  EXPECT_TRUE(book_->acceptedOther.empty());
  EXPECT_EQ(book_->QuestState(950), 2);
  // Completing it brings 951 back.
  ASSERT_TRUE(Deliver(64, 76, gamepeer::QuestRemovedBody(950, 0)));
  EXPECT_EQ(book_->QuestState(950), 1);
  EXPECT_EQ(book_->special[0].size(), 2u);
  EXPECT_TRUE(book_->pending[0].empty());
  // A second clear splits anew from empty pending lists.
  ASSERT_TRUE(Deliver(64, 81, {}));
  EXPECT_TRUE(book_->pending[0].empty());
  EXPECT_EQ(book_->splitDone, 0);
  // A special quest without an entry counts as neither accepted nor done.
  EXPECT_EQ(book_->QuestState(960), 0);
}

TEST_F(QuestStage, NpcMarksFollowTheBook) {
  npctest::SetQuests({{30, "Hand in", "Elder", "Elder", 1, 5},
                      {31, "Take", "Elder", "Smith", 1, 5},
                      {40, "Later", "Sage", "Smith", 1, 30}});
  ASSERT_TRUE(Deliver(64, 80, gamepeer::DoneListBody(0, {})));
  EXPECT_EQ(book_->NpcMark("Elder"), 3) << "a quest to take";
  ASSERT_TRUE(Deliver(64, 75, gamepeer::QuestAddedBody(30, false, false)));
  EXPECT_EQ(book_->NpcMark("Elder"), 4) << "ready to hand in beats a quest to take";
  struct Case {
    int level;
    int mark;
  } cases[] = {{29, 1}, {28, 0}, {30, 3}};
  for (const Case& c : cases) {
    g_character->level = c.level;
    EXPECT_EQ(book_->NpcMark("Sage"), c.mark) << c.level;
  }
}

TEST_F(QuestStage, RemovalSaysWhetherTheQuestWasAbandonedOrDone) {
  npctest::SetQuests({{30, "Hunt", "Elder", "Smith", 1, 5}});
  struct Case {
    uint16_t result;
    const char* text;
  } cases[] = {{1, "你已放弃任务 Hunt!"}, {0, "任务 Hunt 已完成!"}, {2, "任务 Hunt 已完成!"}};
  for (const Case& c : cases) {
    ChatSystem::ClearSystemLines();
    ASSERT_TRUE(Deliver(64, 75, gamepeer::QuestAddedBody(30, false, false)));
    ASSERT_EQ(book_->QuestState(30), 2);
    ASSERT_TRUE(Deliver(64, 76, gamepeer::QuestRemovedBody(30, c.result)));
    EXPECT_EQ(book_->QuestState(30), 0) << c.result;
    EXPECT_TRUE(HasText(c.text)) << c.result;
  }
}

TEST_F(QuestStage, TitlesAndObjectiveCounts) {
  npctest::SetQuests({{30, "Hunt", "Elder", "Smith", 1, 5}, {950, "Trial", "Elder", "Elder", 11, 1}});
  ASSERT_TRUE(Deliver(64, 81, {}));
  ASSERT_TRUE(Deliver(64, 75, gamepeer::QuestAddedBody(30, false, false)));
  ASSERT_TRUE(Deliver(64, 75, gamepeer::QuestAddedBody(950, false, false)));
  char title[100];
  ASSERT_TRUE(book_->FindEntry(30)->GetTitle(0, title, sizeof title));
  EXPECT_STREQ(title, "\x01(255,255,0)[5]Hunt(可提交)");
  ASSERT_TRUE(book_->special[0][0]->GetTitle(3, title, sizeof title));
  EXPECT_STREQ(title, "\x01(255,255,0)[1]Trial (可提交)");

  // An objective format is no printf format: two numbers, "%%", other "%" as they stand.
  char out[64];
  FormatObjective(out, sizeof out, "Kill %d/%d %s %% %n", 2, 5);
  EXPECT_STREQ(out, "Kill 2/5 %s % %n");
  ASSERT_TRUE(Deliver(64, 79, gamepeer::ObjectiveBody(30, "1001", "Wolves %d/%d %s", 1, 3, -1)));
  Quest* q = book_->FindEntry(30);
  ASSERT_EQ(q->objectives.size(), 1u);
  ASSERT_TRUE(Deliver(64, 77, gamepeer::ObjectiveValueBody(30, "1001", 1)));
  EXPECT_EQ(q->objectives[0]->current, 2);
  EXPECT_TRUE(HasText("[Hunt](\tWolves 2/3 %s)"));
  EXPECT_EQ(q->GetProgress(), 0);
  ASSERT_TRUE(Deliver(64, 78, gamepeer::ObjectiveValueBody(30, "1001", 3)));
  EXPECT_EQ(q->GetProgress(), 1);
  // A count the server sets is told without the quest's name.
  EXPECT_TRUE(HasLine("\tWolves 3/3 %s"));
  EXPECT_FALSE(HasText("[Hunt](\tWolves 3/3"));
  // An objective for a quest not accepted changes nothing.
  ASSERT_TRUE(Deliver(64, 79, gamepeer::ObjectiveBody(99, "1001", "x", 0, 1, -1)));
  // A short 64/79 is dropped.
  ASSERT_TRUE(Deliver(64, 79, std::vector<uint8_t>(20, 0)));
  EXPECT_EQ(q->objectives.size(), 1u);
}

TEST_F(QuestStage, TheListBarAndTheRowClicks) {
  auto** records = new QuestRecord*[20];
  for (int i = 0; i < 20; ++i) {
    QuestSpec s{static_cast<uint32_t>(100 + i), "Q" + std::to_string(i), "Elder", "Nobody", 1, 5};
    records[i] = npctest::MakeQuest(s);
  }
  QuestIndex::Set(records, 20);
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(Deliver(64, 75, gamepeer::QuestAddedBody(static_cast<uint16_t>(100 + i), false, false)));
  book_->SelectTab(2);
  ASSERT_NE(book_->listBar, nullptr);
  EXPECT_EQ(book_->listBar->maximum, 2);

  // Seven tracked quests: the panel shows five.
  QuestTrackPanel* panel = book_->questPanel;
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->lists[0].size(), 20u);
  int titles = 0;
  for (const HyperTextSegment* s : panel->box->segments()) titles += s->kind == 99;
  EXPECT_EQ(titles, 5);

  // Row 5 at position 10 of 12 entries selects the 12th.
  while (book_->acceptedOther.size() > 12) {
    uint16_t id = static_cast<uint16_t>(book_->acceptedOther.back()->record->id);
    ASSERT_TRUE(Deliver(64, 76, gamepeer::QuestRemovedBody(id, 1)));
  }
  book_->SelectTab(2);
  NewQuestListMenu::Toggle();
  Form* f = ui_->GetForm("mission2");
  ASSERT_TRUE(f->open);
  book_->listBar->position = 10;
  Component* row5 = f->GetComponent("5");
  ASSERT_NE(row5, nullptr);
  desk_.Click(f->x + row5->x + 3, f->y + row5->y + 3);
  Frame();
  EXPECT_EQ(book_->selected, 12);
  EXPECT_EQ(book_->lastRowClick, 0u);

  // Two clicks on the selected row: 600 ms apart only note the time, 400 ms apart walk.
  book_->listBar->position = 0;
  Component* row3 = f->GetComponent("3");
  auto click = [&] {
    desk_.Click(f->x + row3->x + 3, f->y + row3->y + 3);
    Frame();
  };
  click();
  ASSERT_EQ(book_->selected, 3);
  ChatSystem::ClearSystemLines();
  clock_.Advance(600);
  click();
  clock_.Advance(600);
  click();
  EXPECT_FALSE(HasText("找不到Nobody"));
  clock_.Advance(400);
  click();
  EXPECT_TRUE(HasText("找不到Nobody")) << "the walk looked the NPC up";

  // "exit" and OK: 64/87 of ten bytes ending in four zeros.
  Component* exit = f->GetComponent("exit");
  ASSERT_TRUE(exit->visible);
  desk_.Click(f->x + exit->x + 3, f->y + exit->y + 3);
  Frame();
  ClickBox("queding");
  ASSERT_TRUE(AwaitFrame(64, 87, 3000));
  std::vector<gamepeer::Frame> sent = Sent(64, 87);
  ASSERT_EQ(sent.size(), 1u);
  ASSERT_EQ(sent[0].body.size(), 10u);
  EXPECT_EQ(GetU32(sent[0].body.data()), kHeroId);
  EXPECT_EQ(GetU16(sent[0].body.data() + 4), book_->acceptedOther[2]->record->id);
  EXPECT_EQ(GetU32(sent[0].body.data() + 6), 0u);
}

}  // namespace

namespace {

// Marker links draw in 0xFB20 while their count is short, cyan once it is full.
TEST_F(QuestStage, MarkerLinksColourByTheirProgress) {
  SetGlobalFonts(LoadFont("small.fnt"), LoadFont("smallb.fnt"), LoadFont("middle.fnt"), LoadFont("BigFont.fnt"));
  ASSERT_NE(g_smallFont, nullptr);
  struct Case {
    const char* text;
    bool cyan;
  } cases[] = {{"/*13_Wolf:5/10<1_Wolf>*/", false}, {"/*13_Wolf:10/10<1_Wolf>*/", true}, {"/*13_Elder<0_Elder>*/", true}};
  // The ink is blended with the ground: 0xFB20 keeps red and no blue, cyan the opposite.
  auto orange = [](uint16_t p) { return (p >> 11) > 0 && (p & 0x1F) == 0; };
  auto cyan = [](uint16_t p) { return (p >> 11) == 0 && (p & 0x1F) > 0; };
  for (const Case& c : cases) {
    // Away from the mouse, which would highlight the link.
    for (int y = 300; y < 360; ++y)
      for (int x = 0; x < 300; ++x) screen_.bitmap()->rows[y][x] = 0;
    SetClipRect(0, 0, 799, 599);
    HyperTextBox* box = HyperTextBox::Create(nullptr, false, 0xFFFF);
    box->SetView(300, 60);
    box->Parse(c.text);
    desk_.Move(700, 50);
    Frame();
    box->Draw(0, 300);
    int ink = 0, lit = 0;
    for (int y = 300; y < 360; ++y)
      for (int x = 0; x < 300; ++x) {
        uint16_t p = screen_.At(x, y);
        if (p) ++lit, ink += c.cyan ? cyan(p) : orange(p);
      }
    EXPECT_GT(lit, 20) << c.text;
    EXPECT_EQ(ink, lit) << c.text;
    HyperTextBox::Free(box);
  }
  for (Font* f : {g_smallFont, g_middleFont, g_middleExFont, g_bigFont}) FreeFont(f);
  SetGlobalFonts(nullptr, nullptr, nullptr, nullptr);
}

// Pointed at, a marker link tells where its marker is (its map and tile); a
// link to a marker the guide map lacks tells nothing.
TEST_F(QuestStage, APointedMarkerLinkShowsItsMapAndTile) {
  SetGlobalFonts(LoadFont("small.fnt"), LoadFont("smallb.fnt"), LoadFont("middle.fnt"), LoadFont("BigFont.fnt"));
  ASSERT_NE(g_smallFont, nullptr);
  GuideMap::Create();
  ASSERT_TRUE(GuideMap::Instance()->Load("MiniMap\\GuideMap.dat"));
  GuideMap::Instance()->RebuildNameLists();
  // The guard of map 1 stands at (1600, 1000): tile (25, 15).
  for (const char* text : {"/*13_Guard<0_\xCE\xC0\xB1\xF8>*/", "/*13_Nobody<0_Nobody>*/"}) {
    for (int y = 0; y < 600; ++y)
      for (int x = 0; x < 800; ++x) screen_.bitmap()->rows[y][x] = 0;
    SetClipRect(0, 0, 799, 599);
    HyperTextBox* box = HyperTextBox::Create(nullptr, false, 0xFFFF);
    box->SetView(300, 60);
    box->Parse(text);
    desk_.Move(30, 306);
    Frame();
    box->Draw(0, 300);
    int above = 0;
    for (int y = 0; y < 300; ++y)
      for (int x = 0; x < 800; ++x) above += screen_.At(x, y) != 0;
    if (std::strstr(text, "Nobody"))
      EXPECT_EQ(above, 0) << "no marker, no tip";
    else
      EXPECT_GT(above, 50) << "the tip above the pointer";
    HyperTextBox::Free(box);
  }
  GuideMap::Free();
  for (Font* f : {g_smallFont, g_middleFont, g_middleExFont, g_bigFont}) FreeFont(f);
  SetGlobalFonts(nullptr, nullptr, nullptr, nullptr);
}

}  // namespace

namespace {

// A gathering goal counts the bag's stack and never shows more than it needs.
TEST_F(QuestStage, GatherGoalsCountTheBag) {
  g_itemTemplates = ItemTemplateTable::Load("data\\ItemClient.txt");
  ASSERT_NE(g_itemTemplates, nullptr);
  npctest::SetQuests({{31, "Stones", "Elder", "Smith", 1, 5, 0, 0, 0, 0, 1002, 3}});
  ASSERT_TRUE(Deliver(64, 75, gamepeer::QuestAddedBody(31, false, false)));
  Quest* q = book_->FindEntry(31);
  ASSERT_NE(q, nullptr);
  static char text[8191];
  struct Case {
    uint16_t count;
    const char* shown;
    int progress;
  } cases[] = {{2, "强化石:2/3", 0}, {5, "强化石:3/3", 1}};
  uint32_t serial = 9100;
  for (const Case& c : cases) {
    gamepeer::WireItem stones;
    stones.serial = serial++, stones.templateId = 1002, stones.count = c.count, stones.cell = 0;
    ASSERT_TRUE(Deliver(73, 1, gamepeer::ItemRecords({stones})));
    ASSERT_EQ(g_character->CountByTemplate(1002), c.count) << "the stack replaced";
    ASSERT_TRUE(QuestText::Objectives(q, text, sizeof text));
    EXPECT_NE(std::strstr(text, c.shown), nullptr) << text;
    EXPECT_EQ(q->GetProgress(), c.progress) << c.count;
    g_character->bag->Detach(g_character->bag->FindBySerial(stones.serial), true);
  }
  ItemTemplateTable::Free(g_itemTemplates);
  g_itemTemplates = nullptr;
}

}  // namespace

namespace {

// Items gained one by one (73/4) and items leaving the bag write the goal's
// count to the quest log and put the quest on the panel; the completion is
// tested at each change.
TEST_F(QuestStage, BagChangesCountGatherGoalsInTheQuestLog) {
  g_itemTemplates = ItemTemplateTable::Load("data\\ItemClient.txt");
  ASSERT_NE(g_itemTemplates, nullptr);
  npctest::SetQuests({{31, "Stones", "Elder", "Smith", 1, 5, 0, 0, 0, 0, 1002, 3}});
  ASSERT_TRUE(Deliver(64, 75, gamepeer::QuestAddedBody(31, false, false)));
  Quest* q = book_->FindEntry(31);
  ASSERT_NE(q, nullptr);
  if (book_->questPanel) book_->questPanel->PopQuest(q, 0);
  q->tracked = 0;
  MessageLog::Lines().clear();
  auto logged = [](const std::string& line) {
    for (const std::string& l : MessageLog::Lines())
      if (l == line) return true;
    return false;
  };
  gamepeer::WireItem stones;
  stones.serial = 9200, stones.templateId = 1002, stones.count = 5, stones.cell = 0;
  ASSERT_TRUE(Deliver(73, 4, gamepeer::WireItemBytes(stones)));
  ASSERT_EQ(g_character->CountByTemplate(1002), 5);
  EXPECT_TRUE(logged("Stones(强化石: 3/3)")) << "the count is held to what the goal needs";
  EXPECT_EQ(q->tracked, 1);
  EXPECT_EQ(q->announced, 1) << "the goal is met";
  // A finished quest no longer counts; once the quest is open again a loss is written.
  q->announced = 0;
  MessageLog::Lines().clear();
  g_character->bag->Detach(g_character->bag->FindBySerial(stones.serial), true);
  EXPECT_TRUE(logged("Stones(强化石: 0/3)"));
  EXPECT_EQ(q->announced, 0);
  // Another template counts for no goal.
  MessageLog::Lines().clear();
  gamepeer::WireItem other = stones;
  other.serial = 9201, other.templateId = 1001;
  ASSERT_TRUE(Deliver(73, 4, gamepeer::WireItemBytes(other)));
  EXPECT_TRUE(MessageLog::Lines().empty());
  ItemTemplateTable::Free(g_itemTemplates);
  g_itemTemplates = nullptr;
}

// A level change gives every NPC of the map its mark anew and moves the level goals.
TEST_F(QuestStage, ALevelChangeRefreshesTheMarksOfTheMapsNpcs) {
  npctest::SetQuests({{40, "Later", "Sage", "Smith", 1, 30}});
  ASSERT_TRUE(Deliver(64, 80, gamepeer::DoneListBody(0, {})));
  gamepeer::NpcRecord sage;
  sage.id = 500, sage.x = 300, sage.y = 300, sage.name = "Sage";
  ASSERT_TRUE(Deliver(66, 0, gamepeer::NpcBody(sage)));
  MapObj_NPC* npc = GameStage::CurrentMap()->GetNpcByName("Sage");
  ASSERT_NE(npc, nullptr);
  EXPECT_EQ(npc->m_questMark, 0) << "level 12";
  ASSERT_TRUE(Deliver(64, 17, gamepeer::LevelUp(kHeroId, 29, 0, 1000, 0)));
  EXPECT_EQ(npc->m_questMark, 1) << "one level short";
  ASSERT_TRUE(Deliver(64, 17, gamepeer::LevelUp(kHeroId, 30, 0, 1000, 0)));
  EXPECT_EQ(npc->m_questMark, 3);
}

// The links of the quest window's description and objective boxes and of
// the tracking panel, clicked with the hero held in each way: following a
// player, walking the server's guided path (64/144), or under auto-play.
TEST_F(QuestStage, QuestLinksWalkOrAreRefusedByWhatHoldsTheHero) {
  GuideMap::Create();
  ASSERT_TRUE(GuideMap::Instance()->Load("MiniMap\\GuideMap.dat"));
  GuideMap::Instance()->RebuildNameLists();
  npctest::SetQuests({{300, "Letter", "Elder", "Elder", 0, 1}});
  ASSERT_TRUE(Deliver(64, 75, gamepeer::QuestAddedBody(300, true, false)));
  ASSERT_EQ(book_->acceptedMain.size(), 1u);
  MapObj_Player* friendly = Map::CreatePlayer(GameStage::CurrentMap(), 4242, 0);
  ASSERT_NE(friendly, nullptr);
  ActionMode* control = g_mainMenu->actionMode;
  ASSERT_NE(control, nullptr);
  Character* c = g_character;
  // The guard of map 1 stands at (1600, 1000); the gate is on the hero's map.
  const char* const kPlace = "/*12_Gate<1_1300_950>*/";
  const char* const kMarker = "/*13_Guard<0_\xCE\xC0\xB1\xF8>*/";
  const char* const kTitle = "/*99_300_Letter*/";

  enum Box { kDescription, kObjectives, kPanel };
  enum Gate { kFree, kFollowing, kGuided, kAutoPlay };
  enum Outcome { kRefused, kIgnored, kWalksTo, kWalksNear, kStartsAt, kStartsNear, kOpensQuest };
  struct Case {
    Box box;
    const char* link;
    Gate gate;
    Outcome outcome;
  } cases[] = {
      {kDescription, kPlace, kFree, kWalksTo},       {kDescription, kMarker, kFree, kWalksTo},
      {kObjectives, kMarker, kFree, kWalksNear},     {kDescription, kPlace, kFollowing, kRefused},
      {kObjectives, kMarker, kGuided, kRefused},     {kDescription, kMarker, kAutoPlay, kStartsAt},
      {kObjectives, kPlace, kAutoPlay, kWalksTo},    {kPanel, kPlace, kFree, kWalksTo},
      {kPanel, kMarker, kFree, kWalksNear},          {kPanel, kTitle, kFree, kOpensQuest},
      {kPanel, kPlace, kFollowing, kIgnored},        {kPanel, kMarker, kGuided, kIgnored},
      {kPanel, kTitle, kGuided, kIgnored},           {kPanel, kPlace, kAutoPlay, kIgnored},
      {kPanel, kMarker, kAutoPlay, kStartsNear},     {kPanel, kTitle, kAutoPlay, kIgnored},
  };
  auto forget = [c] {
    c->ClearMoveTarget();
    MoveTarget::Free(c->movePath);
    c->movePath = nullptr;
    c->CancelRoute();
    c->pendingAutoPath[0] = c->pendingAutoPath[1] = c->pendingAutoPath[2] = -1;
  };
  auto near = [](int a, int b) { return std::abs(a - b) <= 50; };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.box == kPanel ? "panel " : k.box == kDescription ? "description " : "objectives ") +
                 k.link + " gate " + std::to_string(k.gate));
    forget();
    clock_.Advance(300);
    control->startMap = control->startX = control->startY = -1;
    Form* f = nullptr;
    Component* area = nullptr;
    int inset = 0;
    HyperTextBox* box = nullptr;
    if (k.box == kPanel) {
      ui_->GetForm("mission2")->Close(true);
      book_->open = 0;
      f = ui_->GetForm("questtrack");
      area = f->GetComponent("db");
      box = book_->questPanel->box;
      inset = 10;
    } else {
      NewQuestListMenu::Open();
      book_->SelectTab(1);
      f = ui_->GetForm("mission2");
      area = f->GetComponent(k.box == kDescription ? "dialogbox" : "if");
      box = k.box == kDescription ? book_->descBox : book_->goalBox;
    }
    ASSERT_NE(box, nullptr);
    box->Clear();
    box->Parse(k.link);
    const HyperTextSegment* link = nullptr;
    for (const HyperTextSegment* seg : box->segments())
      if (!link && seg->kind != 0) link = seg;
    ASSERT_NE(link, nullptr);
    ASSERT_TRUE(f->open);
    f->alpha = 255;
    if (k.gate == kFollowing) c->followTarget = friendly;
    if (k.gate == kGuided) c->guidedMove = 1;
    if (k.gate == kAutoPlay) AutoFight::Instance()->running = true;
    ChatSystem::ClearSystemLines();
    desk_.Click(f->x + area->x + inset + link->left + 20, f->y + area->y + inset + link->top - box->top() + 4);
    c->followTarget = nullptr, c->guidedMove = 0, AutoFight::Instance()->running = false;

    const bool walking = c->movePath != nullptr || c->pendingAutoPath[0] != -1;
    const int wx = c->pendingAutoPath[0] != -1 ? c->pendingAutoPath[1] : c->lastMoveTarget[0];
    const int wy = c->pendingAutoPath[0] != -1 ? c->pendingAutoPath[2] : c->lastMoveTarget[1];
    EXPECT_EQ(HasText("当前不可自动寻路"), k.outcome == kRefused);
    switch (k.outcome) {
      case kRefused:
      case kIgnored:
        EXPECT_FALSE(walking);
        EXPECT_EQ(control->startMap, -1);
        break;
      case kWalksTo:
        ASSERT_TRUE(walking);
        if (k.link == kPlace) {
          EXPECT_EQ(wx, 1300);
          EXPECT_EQ(wy, 950);
        } else {
          EXPECT_EQ(wx, 1600);
          EXPECT_EQ(wy, 1000);
          EXPECT_STREQ(c->npcOrderName, "\xCE\xC0\xB1\xF8") << "the guard is the walk's target";
        }
        break;
      case kWalksNear:
        ASSERT_TRUE(walking);
        EXPECT_TRUE(near(wx, 1600) && near(wy, 1000)) << wx << "," << wy;
        EXPECT_STREQ(c->npcOrderName, "\xCE\xC0\xB1\xF8");
        break;
      case kStartsAt:
      case kStartsNear:
        EXPECT_EQ(control->startMap, 1);
        if (k.outcome == kStartsAt) {
          EXPECT_EQ(control->startX, 1600);
          EXPECT_EQ(control->startY, 1000);
        } else {
          EXPECT_TRUE(near(control->startX, 1600) && near(control->startY, 1000));
        }
        break;
      case kOpensQuest:
        EXPECT_TRUE(ui_->GetForm("mission2")->open);
        EXPECT_EQ(book_->selected, 1);
        break;
    }
    // A marker link that walks closes the quest window.
    if (k.box != kPanel && k.link == kMarker && k.outcome != kRefused) EXPECT_FALSE(ui_->GetForm("mission2")->open);
  }
  forget();
  GuideMap::Free();
}

}  // namespace

namespace {

// The main bar's quest button tells of a main quest the hero may take: it
// blinks with the tip "有未接的主线任务" until the quest list opens on it,
// and stops once no main quest waits. (Its blinking and the current tab's
// rim are seen on screen by the whole-program test.)
TEST_F(QuestStage, TheQuestButtonTellsOfAMainQuestUntilTheListOpensOnIt) {
  HudTipButton* button = nullptr;
  for (HudTipButton* b : g_mainMenu->tipButtons)
    if (b && b->component && b->component->name && std::strstr(b->component->name, "mission")) button = b;
  ASSERT_NE(button, nullptr);
  EXPECT_FALSE(button->blinking);
  const std::string ownTip = button->tipText;
  EXPECT_FALSE(ownTip.empty());

  // A side quest alone does not tell; a main quest does.
  npctest::SetQuests({{301, "Errand", "Elder", "Elder", 1, 1}});
  ASSERT_TRUE(Deliver(64, 80, gamepeer::DoneListBody(0, {})));
  EXPECT_FALSE(button->blinking);
  npctest::SetQuests({{301, "Errand", "Elder", "Elder", 1, 1}, {300, "Letter", "Elder", "Elder", 0, 1}});
  ASSERT_TRUE(Deliver(64, 80, gamepeer::DoneListBody(0, {})));
  EXPECT_TRUE(button->blinking);
  EXPECT_STREQ(button->tipText, "有未接的主线任务");

  // The quest button opens the list on the main quest; the hint goes.
  Form* bar = ui_->GetForm("Main1");
  ASSERT_NE(bar, nullptr);
  bar->alpha = 255;
  Component* c = button->component;
  desk_.Click(bar->x + c->x + c->width / 2, bar->y + c->y + c->height / 2);
  Frame();
  ASSERT_TRUE(ui_->GetForm("mission2")->open);
  EXPECT_FALSE(button->blinking);
  EXPECT_EQ(button->tipText, ownTip);
  EXPECT_EQ(NewQuestListMenu::currentTab, 3);
  ASSERT_NE(book_->SelectedEntry(), nullptr);
  EXPECT_EQ(book_->SelectedEntry()->record->id, 300u);

  // Told again when the book is rebuilt; taking the quest ends it.
  ASSERT_TRUE(Deliver(64, 80, gamepeer::DoneListBody(0, {})));
  EXPECT_TRUE(button->blinking);
  ASSERT_TRUE(Deliver(64, 75, gamepeer::QuestAddedBody(300, true, false)));
  EXPECT_FALSE(button->blinking);
  EXPECT_EQ(button->tipText, ownTip);
}

// The map frame's quest button opens the list on the accepted side quests
// with the first chosen, and closes it again, leaving the window's open
// flag alone. An accepted quest always shows "exit" (also after another
// was abandoned), and a row's double click walks to the quest's NPC, who is
// the walk's target.
TEST_F(QuestStage, TheMapButtonOpensTheSideQuestsWhoseRowsWalkToTheirNpc) {
  GuideMap::Create();
  ASSERT_TRUE(GuideMap::Instance()->Load("MiniMap\\GuideMap.dat"));
  GuideMap::Instance()->RebuildNameLists();
  const char* const kGuard = "\xCE\xC0\xB1\xF8";  // stands at (1600, 1000) on map 1
  npctest::SetQuests({{300, "Letter", "Elder", "Elder", 0, 1}, {310, "Errand", "Elder", kGuard, 1, 1},
                      {311, "Parcel", "Elder", kGuard, 1, 1}});
  for (uint16_t id : {300, 310, 311}) ASSERT_TRUE(Deliver(64, 75, gamepeer::QuestAddedBody(id, false, false)));
  ASSERT_EQ(book_->acceptedOther.size(), 2u);

  // The button stands where the frame's forum button stood.
  Form* map = ui_->GetForm("map");
  ASSERT_NE(map, nullptr);
  map->alpha = 255;
  Component* talk = map->GetComponent("talk");
  ASSERT_NE(talk, nullptr);
  Component* mission = Component::Create("mission", 1, nullptr);
  mission->x = talk->x, mission->y = talk->y, mission->width = talk->width, mission->height = talk->height;
  talk->SetVisible(false);
  map->AddComponent(mission);
  g_mainMenu->BindMapButtons();
  Form* list = ui_->GetForm("mission2");
  ASSERT_NE(list, nullptr);
  ASSERT_FALSE(list->open);
  ClickOn(map, "mission");
  ASSERT_TRUE(list->open);
  list->alpha = 255;
  EXPECT_EQ(NewQuestListMenu::currentTab, 2);
  EXPECT_EQ(book_->selected, 1);
  EXPECT_EQ(book_->open, 0) << "the open flag is the toggle's";
  ClickOn(map, "mission");
  EXPECT_FALSE(list->open);
  EXPECT_EQ(book_->open, 0);
  ClickOn(map, "mission");
  ASSERT_TRUE(list->open);

  // Abandoning the first side quest; the next one shows "exit" when clicked.
  ClickOn(list, "exit");
  ClickBox("queding");
  ASSERT_TRUE(AwaitFrame(64, 87, 3000));
  ASSERT_TRUE(Deliver(64, 76, gamepeer::QuestRemovedBody(310, 1)));
  ASSERT_EQ(book_->acceptedOther.size(), 1u);
  ui_->Draw();  // nothing selected: the detail and its buttons hide
  EXPECT_FALSE(list->GetComponent("exit")->visible);
  ClickOn(list, "1");
  ASSERT_EQ(book_->SelectedEntry(), book_->acceptedOther[0]);
  ui_->Draw();  // the description box's drawing keeps the detail's buttons
  EXPECT_TRUE(list->GetComponent("exit")->visible) << "no abandon button";

  // Clicked again, and once more within 500 ms: the hero walks to the
  // guard, who is the walk's target.
  clock_.Advance(600);
  ClickOn(list, "1");
  ASSERT_TRUE(list->open);
  clock_.Advance(100);
  ClickOn(list, "1");
  EXPECT_TRUE(g_character->movePath != nullptr || g_character->pendingAutoPath[0] != -1) << "no walk";
  EXPECT_STREQ(g_character->npcOrderName, kGuard);
  EXPECT_FALSE(list->open);
  EXPECT_EQ(book_->open, 0);
  GuideMap::Free();
}

}  // namespace
