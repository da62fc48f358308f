// Finding your way on the sample world: the activity calendar (tabs by
// level and weekday, sorting, the scroll range, the NPC links, the forum
// page), the boss refresh window fed by 149/0 and 149/1, the meridian page
// of the skill window and the NPC and monster locators.
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "client/src/core/FileSystem.h"
#include "client/src/data/ItemConfig.h"
#include "client/src/map/GuideMap.h"
#include "client/src/render/Bitmap16.h"
#include "client/src/render/Font.h"
#include "client/src/player/Character.h"
#include "client/src/ui/ListBox.h"
#include "client/src/ui/ScrollBar.h"
#include "client/src/ui/Widgets.h"
#include "client/src/windows/activities/ActivityMenu.h"
#include "client/src/windows/activities/BOSSshuaxinMenu.h"
#include "client/src/windows/activities/CheckNPCMenu.h"
#include "client/src/windows/activities/JingmaiMenu.h"
#include "client/src/windows/autoplay/ActionMode.h"
#include "client/src/windows/autoplay/AutoFight.h"
#include "client/src/windows/hud/MainMenu.h"
#include "client/src/windows/hud/SkillsMenu.h"
#include "platform/sys/shell.h"
#include "tests/support/GameHarness.h"
#include "tools/gamepeer/FinderMessages.h"
#include "tools/gamepeer/PlayerMessages.h"

namespace {

class FinderStage : public testsupport::GameHarness {
 protected:
  void SetUp() override {
    GameHarness::SetUp();
    if (HasFatalFailure()) return;
    // What the start-up loader reads: the guide map and the meridians.
    GuideMap::Create();
    ASSERT_TRUE(GuideMap::Instance()->Load("MiniMap\\GuideMap.dat"));
    MeridianConfig::Instance()->Load("Data\\tianmaicfg.txt");
    EnterMapOne();
    GuideMap::Instance()->RebuildNameLists();
    // The hero on the map, so that walks start.
    gamepeer::PlayerRecord p;
    p.id = kHeroId, p.x = 1200, p.y = 900, p.rate = 25;
    ASSERT_TRUE(Deliver(65, 0, gamepeer::PlayerRecordBody(p)));
    ASSERT_TRUE(Deliver(64, 109, {0x11, 0, 0, 0}));
    ASSERT_TRUE(Deliver(64, 109, {0x11, 0, 0, 0}));
    ASSERT_TRUE(FrameUntil([] { return g_character->hero != nullptr; }));
    ASSERT_NE(g_mainMenu, nullptr);
    Frame();
  }
  void TearDown() override {
    AutoFight::Instance()->running = false;
    plat::sys::SetUrlOpener("");
    GameHarness::TearDown();
    GuideMap::Free();
    MeridianConfig::Instance()->records.clear();
  }
  // A real click on a component of an open form.
  void Click(const char* form, const char* component, int dx = 3, int dy = 3) {
    Form* f = ui_->GetForm(form);
    ASSERT_NE(f, nullptr) << form;
    Component* c = f->GetComponent(component);
    ASSERT_NE(c, nullptr) << component;
    desk_.Click(f->x + c->x + dx, f->y + c->y + dy);
  }
  // Frames until a form opened with its fade is drawn in full.
  void ShownInFull(Form* f) {
    ASSERT_TRUE(FrameUntil([&] {
      clock_.Advance(40);
      return f->alpha >= 255;
    }));
  }
  bool Said(const std::string& text) {
    for (const std::string& t : SystemTexts())
      if (t == text) return true;
    return false;
  }
  static std::vector<std::string> Names(const ActivityMenu* w) {
    std::vector<std::string> out;
    for (const ActivityRecord* r : w->shown) out.push_back(r->name);
    return out;
  }
  static std::vector<int> Levels(const ActivityMenu* w) {
    std::vector<int> out;
    for (const ActivityRecord* r : w->shown) out.push_back(r->level);
    return out;
  }
};

// ---------------------------------------------------------------- calendar

TEST_F(FinderStage, TheCalendarOpensOnItsQuestTabAndShowsTheLevelAndWeekdayGroups) {
  ActivityMenu* w = ActivityMenu::Instance();
  ASSERT_NE(w, nullptr);
  ASSERT_NE(w->form, nullptr);
  ASSERT_EQ(w->records.size(), 25u);
  Click("map", "activity");
  Frame();
  ASSERT_TRUE(w->form->open);
  EXPECT_EQ(w->tab, 4);
  ASSERT_EQ(w->shown.size(), 25u);
  EXPECT_EQ(w->shown[0]->name, "押镖");

  // Tab 0 lists exactly the player's level: none at 11, though 10 and 12 have groups.
  g_character->level = 11;
  Click("activity", "tag1");
  EXPECT_EQ(w->tab, 0);
  EXPECT_TRUE(w->shown.empty());
  g_character->level = 12;
  Click("activity", "tag1");
  EXPECT_EQ(Names(w), (std::vector<std::string>{"采药", "炼丹"}));

  // Tab 3 on a Sunday (the server's time) is weekday 7.
  g_mainMenu->serverTime = 1797163200;  // 2026-12-13 12:00 UTC, a Sunday
  Click("activity", "tag4");
  EXPECT_EQ(w->tab, 3);
  EXPECT_EQ(Names(w), (std::vector<std::string>{"周日祈福", "巡城", "答题"}));

  // A row's description keeps its line break.
  const ActivityRecord* first = w->FindRecord(101);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->desc, "护送镖车到北境。\n途中小心山贼。");

  // Shown as the selected row's description, it is two lines of green ink
  // with a blank band between them.
  Click("activity", "tag5");
  ASSERT_EQ(w->tab, 4);
  ASSERT_EQ(w->shown[static_cast<size_t>(w->selected)], first);
  SetGlobalFonts(LoadFont("small.fnt"), LoadFont("smallb.fnt"), LoadFont("middle.fnt"), LoadFont("BigFont.fnt"));
  ASSERT_NE(g_smallFont, nullptr);
  ClearScreen(0, 0, 0);
  w->form->Draw(255);
  for (Font* f : {g_smallFont, g_middleFont, g_middleExFont, g_bigFont}) FreeFont(f);
  SetGlobalFonts(nullptr, nullptr, nullptr, nullptr);
  Component* txt = w->form->GetComponent("txt");
  ASSERT_NE(txt, nullptr);
  int bands = 0;
  bool inInk = false;
  for (int y = w->form->y + txt->y; y < w->form->y + txt->y + txt->height; ++y) {
    bool ink = false;
    for (int x = w->form->x + txt->x; x < w->form->x + txt->x + txt->width && !ink; ++x) {
      const uint16_t p = g_backBuffer->rows[y][x];
      ink = ((p >> 5) & 63) > 48 && (p >> 11) < 8 && (p & 31) < 8;
    }
    bands += ink && !inInk;
    inInk = ink;
  }
  EXPECT_EQ(bands, 2);
}

TEST_F(FinderStage, AHeaderSortsUpThenDownAndATabChangeStartsUpAgain) {
  ActivityMenu* w = ActivityMenu::Instance();
  ActivityMenu::Toggle(4, 0);
  Frame();
  auto ascending = [](std::vector<int> v) { return std::is_sorted(v.begin(), v.end()); };
  auto descending = [](std::vector<int> v) { return std::is_sorted(v.rbegin(), v.rend()); };
  Click("activity", "needlvl");
  EXPECT_TRUE(ascending(Levels(w)));
  Click("activity", "needlvl");
  EXPECT_TRUE(descending(Levels(w)));
  EXPECT_FALSE(ascending(Levels(w)));
  Click("activity", "tag5");
  Click("activity", "needlvl");
  EXPECT_TRUE(ascending(Levels(w)));
}

TEST_F(FinderStage, TheScrollRangeFollowsTheShownRows) {
  ActivityMenu* w = ActivityMenu::Instance();
  ASSERT_NE(w->bar, nullptr);
  const struct {
    const char* tag;
    size_t rows;
    int maximum;
  } cases[] = {{"tag5", 25, 15}, {"tag2", 10, 0}, {"tag5", 25, 15}, {"tag6", 8, 0}};
  ActivityMenu::Toggle(4, 0);
  for (const auto& c : cases) {
    Click("activity", c.tag);
    ui_->Draw();
    EXPECT_EQ(w->shown.size(), c.rows) << c.tag;
    EXPECT_EQ(w->bar->maximum, c.maximum) << c.tag;
  }
}

TEST_F(FinderStage, ARowsNpcLinkWalksThereOrMovesTheAutoPlayStartOrSaysItCannot) {
  ActivityMenu* w = ActivityMenu::Instance();
  ActivityMenu::Toggle(4, 0);
  ui_->Draw();
  Form* f = ui_->GetForm("activity");
  const int npcX = f->GetComponent("npc")->x - f->GetComponent("p1")->x;
  // Row 1: 押镖 at 商人 (1408, 704) on map 1.
  Click("activity", "p1", npcX + 4, 8);
  EXPECT_EQ(w->selected, 0);
  const bool walking = g_character->routeTargetX == 1408 || g_character->pendingAutoPath[1] == 1408;
  EXPECT_TRUE(walking) << g_character->routeTargetX;

  // While auto-play runs the start point moves there and the settings go out.
  AutoFight::Instance()->running = true;
  Click("activity", "p2", npcX + 4, 8);  // 巡城 at 卫兵 (1600, 1000)
  ActionMode* mode = g_mainMenu->actionMode;
  ASSERT_NE(mode, nullptr);
  EXPECT_EQ(mode->startMap, 1);
  EXPECT_EQ(mode->startX, 1600);
  EXPECT_EQ(mode->startY, 1000);
  EXPECT_TRUE(AwaitFrame(64, 121, 3000));
  AutoFight::Instance()->running = false;

  // Row 5: 寻访隐士, whose NPC the guide map lacks.
  const int routeX = g_character->routeTargetX;
  Click("activity", "p5", npcX + 4, 8);
  EXPECT_TRUE(Said("对不起，该处无法寻路"));
  EXPECT_EQ(g_character->routeTargetX, routeX);
}

TEST_F(FinderStage, TheForumPageNeedsAMainSectionAndOpensOnlyWebAddresses) {
  // The calendar reads "servers.cfg" when it is made.
  auto remake = [&](const std::string& text) {
    ActivityMenu::Destroy(g_mainMenu->activityMenu);
    dir_.Write("Servers.cfg", text);
    g_mainMenu->activityMenu = ActivityMenu::Create();
    return g_mainMenu->activityMenu;
  };
  Form* f = ui_->GetForm("activity");
  ASSERT_NE(f, nullptr);
  // A first section of another name leaves "talk" without its hook; the table still loads.
  ActivityMenu* w = remake("[Parent]\nCount=0\n[Main]\nBBSURL=http://example.org/\n");
  EXPECT_FALSE(w->hasForum);
  EXPECT_EQ(f->GetComponent("talk")->eventCallback, nullptr);
  EXPECT_EQ(w->records.size(), 25u);

  const std::string opened = dir_.path() + "/opened.txt";
  dir_.Write("opener.sh", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + opened + "'\n");
  ASSERT_EQ(std::system(("chmod +x '" + dir_.path() + "/opener.sh'").c_str()), 0);
  plat::sys::SetUrlOpener(dir_.path() + "/opener.sh");
  // Without an address the default "about:blank" opens nothing.
  w = remake("[Main]\nAreaVersion=0\n");
  EXPECT_TRUE(w->hasForum);
  EXPECT_EQ(w->forum, "about:blank");
  ActivityMenu::Toggle(4, 0);
  Click("activity", "talk");
  w = remake("[Main]\nBBSURL=http://127.0.0.1:8000/bbs.html\n[Parent]\nCount=0\n");
  EXPECT_NE(f->GetComponent("talk")->eventCallback, nullptr);
  ActivityMenu::Toggle(4, 0);
  Click("activity", "talk");
  std::vector<std::string> lines;
  for (int i = 0; i < 300 && lines.empty(); ++i) {
    std::ifstream in(opened);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    if (lines.empty()) usleep(10000);
  }
  EXPECT_EQ(lines, (std::vector<std::string>{"http://127.0.0.1:8000/bbs.html"}));
}

// ---------------------------------------------------------------- boss refresh

class BossStage : public FinderStage {
 protected:
  std::vector<std::string> Column(int column) {
    std::vector<std::string> out;
    ListBox* list = BOSSshuaxinMenu::Instance()->list;
    for (int r = 0; r < list->RowCount(); ++r) out.push_back(list->GetCell(r, column) ? list->GetCell(r, column) : "");
    return out;
  }
};

TEST_F(BossStage, TheBossTabCountsDownAndLeavesOutOtherCountries) {
  BOSSshuaxinMenu* w = BOSSshuaxinMenu::Instance();
  ASSERT_NE(w, nullptr);
  ASSERT_NE(w->form, nullptr);
  // 黑风寨主 (map 1) in 119 s, 雪妖王 (map 2) in 59 s, the other country's boss in 30 s.
  ASSERT_TRUE(Deliver(149, 0, gamepeer::BossListBody({{4001, 1, 119000}, {4001, 2, 59000}, {4001, 3, 30000}})));
  EXPECT_EQ(w->timers.size(), 3u);
  Click("map", "search");
  Frame();
  ASSERT_TRUE(w->form->open);
  EXPECT_EQ(Column(0), (std::vector<std::string>{"黑风寨主", "雪妖王"}));
  EXPECT_EQ(Column(3), (std::vector<std::string>{"(34,28)", "(15,10)"}));
  const std::string ink = "\x01(219,201,141)", green = "\x01(0,255,0)";
  EXPECT_EQ(Column(4), (std::vector<std::string>{ink + "剩余1分钟复活", ink + "剩余59秒复活"}));
  clock_.Advance(58000);
  Frame();
  EXPECT_EQ(Column(4), (std::vector<std::string>{ink + "剩余1分钟复活", ink + "剩余1秒复活"}));
  clock_.Advance(2000);  // 59 s for the first, the second has passed
  Frame();
  EXPECT_EQ(Column(4), (std::vector<std::string>{ink + "剩余59秒复活", green + "活跃"}));

  // 149/1 gives the second its new time; a second 149/0 adds to the timers.
  ASSERT_TRUE(Deliver(149, 1, gamepeer::BossTimeBody({4001, 2, 61000})));
  Frame();
  EXPECT_EQ(Column(4)[1], ink + "剩余1分钟复活");
  ASSERT_TRUE(Deliver(149, 0, gamepeer::BossListBody({{4001, 1, 0}})));
  EXPECT_EQ(w->timers.size(), 4u);
  Frame();
  EXPECT_EQ(Column(0), (std::vector<std::string>{"黑风寨主", "雪妖王", "黑风寨主"}));
  EXPECT_EQ(Column(4)[2], green + "活跃");

  // A count above the records present reads only those present.
  std::vector<uint8_t> cut = gamepeer::BossListBody({{4001, 2, 5000}});
  cut[0] = 20;
  ASSERT_TRUE(Deliver(149, 0, cut));
  EXPECT_EQ(w->timers.size(), 5u);

  // A line change empties it.
  w->Reset();
  EXPECT_TRUE(w->timers.empty());
  EXPECT_EQ(w->list->RowCount(), 0);
}

TEST_F(BossStage, TheMonsterTabLeavesOutBossesAndReopeningShowsTheBossTab) {
  BOSSshuaxinMenu* w = BOSSshuaxinMenu::Instance();
  BOSSshuaxinMenu::Toggle();
  Click("BOSSshuaxin", "xinxi02a");
  EXPECT_EQ(Column(0), (std::vector<std::string>{"商人", "卫兵", "药师"}));
  Click("BOSSshuaxin", "xinxi03a");
  EXPECT_EQ(w->tabs->current, 2);
  // The map list holds the maps open to the hero's country; map 1 is chosen.
  ASSERT_EQ(w->maps->RowCount(), 2);
  EXPECT_EQ(w->maps->GetSelected(), 0);
  EXPECT_EQ(Column(0), (std::vector<std::string>{"野狼", "山贼"}));
  EXPECT_EQ(Column(1), (std::vector<std::string>{"10", "15"}));
  EXPECT_EQ(ui_->GetForm("BOSSshuaxin")->GetComponent("title1")->Caption(), std::string("\x01(219,201,141)名称"));
  EXPECT_EQ(ui_->GetForm("BOSSshuaxin")->GetComponent("dituname")->Caption(), std::string("\x01(219,201,141)选择地图"));

  // The search selects the next row that starts with the text.
  ui_->GetForm("BOSSshuaxin")->GetComponent("tiaojian")->SetCaption("山", 0);
  Click("BOSSshuaxin", "sousuo");
  EXPECT_EQ(w->list->GetSelected(), 1);

  BOSSshuaxinMenu::Toggle();
  EXPECT_FALSE(w->form->open);
  BOSSshuaxinMenu::Toggle();
  EXPECT_EQ(w->tabs->current, 0);
  EXPECT_EQ(ui_->GetForm("BOSSshuaxin")->GetComponent("title2")->Caption(), std::string("\x01(219,201,141)等级"));
  EXPECT_EQ(ui_->GetForm("BOSSshuaxin")->GetComponent("title5")->Caption(), std::string("\x01(219,201,141)状态"));
  EXPECT_EQ(ui_->GetForm("BOSSshuaxin")->GetComponent("dituname")->Caption(), std::string("\x01(219,201,141)"));
}

// ---------------------------------------------------------------- meridian

TEST_F(FinderStage, TheMeridianPageShowsSixteenOfItsAcupointsAndOnlyMarkedOnes) {
  AddSearchPath("Data\\Interface\\", false);  // where the game finds the mark's picture
  SkillsMenu* skills = SkillsMenu::Instance();
  ASSERT_NE(skills, nullptr);
  ASSERT_NE(skills->jingmai, nullptr);
  JingmaiMenu* w = skills->jingmai;
  ASSERT_NE(w->form, nullptr);
  skills->Show(2, 0);
  ASSERT_TRUE(w->form->open);
  ShownInFull(w->form);
  // The meridians were read after the window was made: a tab change lays them out.
  Click("jingmai", "m2a");
  Click("jingmai", "m1a");
  ASSERT_EQ(w->Tab(), 0);
  auto visible = [&] {
    int n = 0;
    for (Component* c : w->points) n += c && c->visible ? 1 : 0;
    return n;
  };
  // The sample meridian has 20 acupoints.
  EXPECT_EQ(visible(), 16);
  Component* figure = w->form->GetComponent("jingmaitu");
  EXPECT_EQ(w->points[0]->x, figure->x + 60);
  EXPECT_EQ(w->points[0]->y, figure->y + 20);
  ui_->Draw();
  EXPECT_EQ(w->marksDrawn, 0);
  w->marks[0] = 1, w->marks[3] = 1;
  ui_->Draw();
  EXPECT_EQ(w->marksDrawn, 2);

  // A tab past the table: no acupoints.
  Click("jingmai", "m3a");
  EXPECT_EQ(w->Tab(), 2);
  EXPECT_EQ(visible(), 0);
  ui_->Draw();
  EXPECT_EQ(w->marksDrawn, 0);

  // "btn1" goes back to the skills page.
  Click("jingmai", "btn1");
  EXPECT_FALSE(w->form->open);
  EXPECT_TRUE(skills->form->open);
}

// ---------------------------------------------------------------- locators

TEST_F(FinderStage, TheNpcLocatorsEmptyRowClearsTheChoiceAndAHiddenHighlightLeavesTheForm) {
  CheckNPCMenu* w = CheckNPCMenu::Instance();
  ASSERT_NE(w, nullptr);
  ASSERT_NE(w->form, nullptr);
  Click("map", "checknpc");
  ASSERT_TRUE(w->form->open);
  // Three maps: the range below 0 is raised to 0.
  EXPECT_EQ(w->mapBar->maximum, 0);
  Click("checkNPC", "menu1");
  EXPECT_TRUE(w->mapListOpen);
  Click("checkNPC", "mapname1");
  EXPECT_EQ(w->selectedMap, 0);
  EXPECT_FALSE(w->mapListOpen);
  Click("checkNPC", "menu1");
  Click("checkNPC", "mapname5");  // no fifth map
  EXPECT_EQ(w->selectedMap, -1);
  EXPECT_FALSE(w->mapListOpen);
  EXPECT_FALSE(w->npcListOpen);
  EXPECT_FALSE(w->form->GetComponent("mapname1")->visible);

  // Ten more NPCs on map 1: picking the first, then scrolling it away.
  GuideMapEntry* map1 = GuideMap::Instance()->maps()[0];
  std::vector<GuideElement> extra(10);
  for (size_t i = 0; i < extra.size(); ++i) {
    extra[i].name = "路人" + std::to_string(i), extra[i].id = 10100 + static_cast<int>(i);
    map1->byId[0].push_back(&extra[i]);
  }
  w->SelectMap(0);
  EXPECT_EQ(w->npcBar->maximum, 13 - 7);
  Click("checkNPC", "menu2");
  Click("checkNPC", "npcname2");
  EXPECT_EQ(w->selectedNpc, 1);
  Click("checkNPC", "menu2");
  ui_->Draw();
  Component* mark = w->form->GetComponent("mapxuanzhong1");
  const int top = w->form->GetComponent("npcname1")->y;
  EXPECT_EQ(mark->y, top + w->form->GetComponent("npcname1")->height);
  w->npcBar->SetPos(2);
  ui_->Draw();
  EXPECT_EQ(mark->y, 1000);
  w->npcBar->SetPos(1);
  ui_->Draw();
  EXPECT_EQ(mark->y, top);
  map1->byId[0].resize(map1->byId[0].size() - extra.size());
}

TEST_F(FinderStage, TheMonsterLocatorListsTheOpenMapsMonstersAndRefusesWhileAutoPlayRuns) {
  CheckmonsterMenu* w = CheckmonsterMenu::Instance();
  ASSERT_NE(w, nullptr);
  // Filled on the first map: neither bosses nor the other country's monsters.
  std::vector<std::string> names;
  for (const GuideElement* m : w->monsters) names.push_back(m->name);
  EXPECT_EQ(names, (std::vector<std::string>{"野狼", "山贼", "雪狐"}));
  Click("map", "checkmonster");
  ASSERT_TRUE(w->form->open);
  ShownInFull(w->form);
  ui_->Draw();
  EXPECT_EQ(std::string(w->form->GetComponent("2x")->Caption()), "15级 山贼");
  Click("checkmonster", "1x");
  EXPECT_EQ(w->selected, 0);

  AutoFight::Instance()->running = true;
  Click("checkmonster", "xunlu");
  EXPECT_TRUE(Said("当前不可自动寻路"));
  EXPECT_TRUE(w->form->open);
  AutoFight::Instance()->running = false;
  Click("checkmonster", "xunlu");
  EXPECT_FALSE(w->form->open);
  EXPECT_TRUE(g_character->routeTargetX == 600 || g_character->pendingAutoPath[1] == 600 || g_character->routeActive);
}

}  // namespace
