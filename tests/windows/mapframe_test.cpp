// The map frame and the main bar in the running game stage: the region text
// and music, the collapse buttons, the big-map button on a hidden map, the
// ranking button by level, the tray and the GM-chat program, the experience
// text.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "client/src/core/FileSystem.h"
#include "client/src/core/UrlText.h"
#include "client/src/data/Cloth.h"
#include "client/src/map/MapList.h"
#include "client/src/windows/hud/MainMenu.h"
#include "client/src/windows/hud/MiniMap.h"
#include "client/src/windows/hud/MsgBox.h"
#include "platform/window/window.h"
#include "tests/support/GameHarness.h"
#include "tools/gamepeer/CharacterMessages.h"
#include "tools/gamepeer/PlayerMessages.h"

namespace {

namespace gp = gamepeer;

// Fixture for tests that press the buttons of the "map" form in a running stage. SetUp only finds
// the form; a test that needs a hero, a map or a region calls Enter itself, and the others run
// without cloth tables.
class HudMapFrame : public testsupport::GameHarness {
 protected:
  void SetUp() override {
    GameHarness::SetUp();
    // A failed ASSERT in the base SetUp only leaves that function, so without this check the next
    // line would go on with a stage that was not built.
    if (HasFatalFailure()) return;
    map_ = ui_->GetForm("map");
    ASSERT_NE(map_, nullptr);
    ASSERT_NE(MiniMap::Current(), nullptr);
  }
  // The stage is torn down first, while the tables it may use still exist. Both globals are then
  // cleared, so the next test neither sees nor frees them again. The hide list is null in most
  // tests, which delete accepts.
  void TearDown() override {
    GameHarness::TearDown();
    if (g_clothTables) ClothTables::Free(g_clothTables);
    g_clothTables = nullptr;
    delete g_miniMapHideList;
    g_miniMapHideList = nullptr;
  }
  // Brings the hero in with three messages: the base record, the change to map 1, and the player
  // record with the same id and position. It then runs frames until the hero object exists. A
  // failed ASSERT here returns only from this helper, so the calling test goes on.
  void Enter(uint16_t x, uint16_t y, uint8_t region, uint8_t level = 50) {
    AddSearchPath("Data\\", false);
    g_clothTables = ClothTables::Load();
    gp::BaseRecord r;
    r.characterId = kHeroId;
    r.name = "勇者";
    r.level = level;
    ASSERT_TRUE(Deliver(64, 6, gp::BaseRecordBody(r)));
    gp::MapChange m;
    m.mapIndex = 1, m.x = x, m.y = y, m.region = region;
    ASSERT_TRUE(Deliver(64, 18, gp::MapChangeBody(m)));
    gp::PlayerRecord p;
    p.id = kHeroId, p.x = x, p.y = y, p.rate = 25;
    ASSERT_TRUE(Deliver(65, 0, gp::PlayerRecordBody(p)));
    ASSERT_TRUE(FrameUntil([] { return g_character->hero != nullptr; }));
  }
  // Presses three pixels inside the component's top left corner. With leftDownOnly the move, the
  // button down and the button up each get a frame of their own; otherwise desk_.Click does it and
  // no frame is run here afterwards.
  void Press(const char* name, bool leftDownOnly = false) {
    Component* c = map_->GetComponent(name);
    ASSERT_NE(c, nullptr) << name;
    int x = map_->x + c->x + 3, y = map_->y + c->y + 3;
    if (!leftDownOnly) return desk_.Click(x, y);
    desk_.Move(x, y);
    desk_.Frame();
    desk_.Button(x, y, true);
    desk_.Frame();
    desk_.Button(x, y, false);
    desk_.Frame();
  }
  // A file that cannot be opened gives an empty string, which the tests below use to mean that the
  // program has written nothing.
  std::string ReadFile(const std::string& name) {
    std::ifstream in(dir_.path() + "/" + name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  Form* map_ = nullptr;
};

TEST_F(HudMapFrame, RegionMusicNames) {
  // The name is what follows the last backslash, with ".mp3" added unless it already ends so in
  // either case. Another extension is kept, as in "a.wav.mp3", and an empty name stays empty.
  struct Case {
    const char* music;
    const char* track;
  } cases[] = {{"music\\grass", "grass.mp3"}, {"a\\b\\LAKE.MP3", "LAKE.MP3"}, {"a.wav", "a.wav.mp3"},
               {"plain", "plain.mp3"}, {"", ""}};
  for (const Case& c : cases) EXPECT_EQ(MiniMap::RegionTrackName(c.music), c.track) << c.music;
}

TEST_F(HudMapFrame, TheRegionShowsItsNameAndTilePositionAndPlaysItsMusic) {
  // The expected caption fits 64 units to a tile: 640 / 64 = 10, and 1300 / 64 = 20 with the
  // remainder dropped.
  Enter(640, 1300, 1);
  ASSERT_TRUE(FrameUntil([&] {
    GameStage::Draw();
    return std::string(map_->GetComponent("RgnName")->Caption()) == "青草原 [ 10, 20]";
  })) << map_->GetComponent("RgnName")->Caption();
  MiniMap* mini = MiniMap::Current();
  EXPECT_EQ(mini->music, "grass.mp3");
  // The same region again, and -1, ask for nothing.
  mini->music.clear();
  MiniMap::SetRegion(1);
  MiniMap::SetRegion(-1);
  // A request would have written a track name into the cleared field, as region 2 does next.
  EXPECT_EQ(mini->music, "");
  MiniMap::SetRegion(2);
  EXPECT_EQ(mini->music, "lake.mp3");
}

TEST_F(HudMapFrame, CollapsingTwiceMovesTheButtonsOnce) {
  Component* talk = map_->GetComponent("talk");
  Component* hide1 = map_->GetComponent("hide1");
  const int y0 = talk->y, d = map_->GetComponent("smap")->height;
  // The events go straight to the component, so the second one arrives even if the first collapse
  // has hidden the button from the mouse.
  hide1->SendEvent(COMPONENT_EVENT_TYPE_LEFT_UP, 0, 0);
  hide1->SendEvent(COMPONENT_EVENT_TYPE_LEFT_UP, 0, 0);
  EXPECT_EQ(talk->y, y0 - d);
  EXPECT_FALSE(map_->GetComponent("view")->visible);
  EXPECT_TRUE(map_->GetComponent("hide2")->visible);
  Press("hide2");
  EXPECT_EQ(talk->y, y0);
  EXPECT_TRUE(map_->GetComponent("view")->visible);
}

TEST_F(HudMapFrame, TheBigMapIsRefusedOnAHiddenMap) {
  Enter(1200, 900, 1);
  // Map1 is the map index that Enter put the hero on.
  dir_.Write("Data/hidden.txt", "[Hide]\nMap1=1\n");
  g_miniMapHideList = new MiniMapHideList();
  ASSERT_TRUE(g_miniMapHideList->Load("Data\\hidden.txt"));
  Press("M");
  ASSERT_TRUE(Settle());
  ASSERT_FALSE(SystemTexts().empty());
  EXPECT_EQ(SystemTexts().back(), "该地图不允许打开大地图!");
}

TEST_F(HudMapFrame, TheRankingOpensFromLevelTwenty) {
  Enter(1200, 900, 1, 19);
  Press("order", true);
  ASSERT_TRUE(Settle());
  ASSERT_FALSE(SystemTexts().empty());
  EXPECT_EQ(SystemTexts().back(), "等级达到20级才能打开排行榜");
  Form* ranking = ui_->GetForm("order");
  ASSERT_NE(ranking, nullptr);
  EXPECT_FALSE(ranking->open);
  // Set directly, with no server message, so the next press must read the current level.
  g_character->level = 20;
  Press("order", true);
  EXPECT_TRUE(ranking->open);
  ASSERT_TRUE(AwaitFrame(82, 2, 3000));
}

TEST_F(HudMapFrame, BossHidesTheGameAndTheTrayClickBringsItBack) {
  Press("boss");
  EXPECT_TRUE(MainMenu::InTray());
  plat::SendMessage(g_window.window, 1110, 0, 516);  // a right click on the icon
  EXPECT_TRUE(MainMenu::InTray());
  // 513 is WM_LBUTTONDOWN, the one of the two clicks that restores the game.
  plat::SendMessage(g_window.window, 1110, 0, 513);
  EXPECT_FALSE(MainMenu::InTray());
  EXPECT_EQ(g_window.window->procedure(), &MainMenu::TrayWndProc);
}

TEST_F(HudMapFrame, TheGmProgramGetsOneEscapedArgumentAndIsThrottled) {
  std::strcpy(g_character->name, "勇者");
  clock_.Advance(300001);  // whatever an earlier start left behind
  dir_.Write("Servers.cfg", "[Main]\nGmChatPrefix=gm:\n[Parent]\nCount=1\nParent0=one\n[AreaOne]\nLineCount=1\n");
  dir_.Write("resource/common/Ostrel.bin", "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > ostrel.txt\n");
  ASSERT_EQ(chmod((dir_.path() + "/resource/common/Ostrel.bin").c_str(), 0755), 0);
  // The encoded text is a new[] buffer that the caller must free.
  char* expected = UrlEncodeText("gm:one_AreaOne_line_7_勇者");
  const std::string want = std::string("1\n") + expected + "\n";
  delete[] expected;

  Press("gm", true);
  // The program runs on its own, so the file may be missing or half written at first; the wait is
  // for the complete text.
  ASSERT_TRUE(FrameUntil([&] { return ReadFile("ostrel.txt") == want; }, 20000)) << ReadFile("ostrel.txt");
  // With the old output gone, any later content must come from a new start.
  unlink((dir_.path() + "/ostrel.txt").c_str());
  Press("gm", true);
  EXPECT_STREQ(MainMenu::SystemTip(), "您点击GM过于频繁。请5分钟后再试。谢谢！");
  EXPECT_EQ(ReadFile("ostrel.txt"), "");

  MsgBox::Destroy(g_mainMenu->systemTipBox);  // the tip box lies over the button
  g_mainMenu->systemTipBox = nullptr;
  // The message names five minutes, 300000 ms, and this goes one past it.
  clock_.Advance(300001);
  Press("gm", true);
  ASSERT_TRUE(FrameUntil([&] { return ReadFile("ostrel.txt") == want; }, 20000));
  unlink((dir_.path() + "/ostrel.txt").c_str());

  // Without a first section "Main" nothing starts: the press right after,
  // with the section back, is not throttled and is the one that starts.
  clock_.Advance(300001);
  const std::string good = dir_.Read("Servers.cfg");
  dir_.Write("Servers.cfg", "[Parent]\nCount=1\nParent0=one\n[Main]\nGmChatPrefix=gm:\n");
  Press("gm", true);
  EXPECT_EQ(ReadFile("ostrel.txt"), "");
  dir_.Write("Servers.cfg", good);
  Press("gm", true);
  ASSERT_TRUE(FrameUntil([&] { return ReadFile("ostrel.txt") == want; }, 20000));
}

TEST_F(HudMapFrame, ExperienceTexts) {
  Component* exp = ui_->GetForm("main1")->GetComponent("EXP");
  ASSERT_NE(exp, nullptr);
  ASSERT_NE(exp->hint, nullptr);
  EXPECT_STREQ(exp->hint, "经验:1(离线 0)/1");
  // The last two arguments fit units of 500,000,000: 2 units plus 300,000,001 make 1,300,000,001,
  // and 4 units make the 2,000,000,000 after the slash.
  EXPECT_EQ(MainMenu::ExpText(300000001, 0, 60, 0, 2, 4), "经验:1300000001(离线 0)/2000000000");
  EXPECT_EQ(MainMenu::ExpText(12345, 0, 60, 7, 0, 4), "经验:012345(离线 7)/2000000000");
  // A small offline amount still widens the offline bar by a hundredth.
  EXPECT_NEAR(MainMenu::OfflineFraction(500, 10000, 50, 0, 0), 0.06, 1e-9);
  // 500 / 10000 + 500 / 10000 = 0.10. In the case above, 50 / 10000 = 0.005 is raised to 0.01,
  // which gives 0.05 + 0.01 = 0.06.
  EXPECT_NEAR(MainMenu::OfflineFraction(500, 10000, 500, 0, 0), 0.10, 1e-9);
}

}  // namespace
