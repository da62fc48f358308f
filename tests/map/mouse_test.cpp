// The mouse over the map: the cursor frame by what lies under it, the
// highlight that outlives the mouse by three frames, the gathering hint and
// the move markers left while the button is held after a ground click.
#include <gtest/gtest.h>

#include "client/src/data/MonBase.h"

#include <cstring>
#include <filesystem>
#include <vector>

#include "client/src/map/MapObjPool.h"
#include "client/src/map/MouseTargetObj.h"
#include "client/src/map/map.h"
#include "client/src/map/mapMOB.h"
#include "client/src/map/mapPlayer.h"
#include "client/src/player/Character.h"
#include "platform/sys/clock.h"
#include "tests/map/MapFixture.h"
#include "tools/formats/act/ActWriter.h"
#include "tools/formats/sprite/SpriteWriter.h"

namespace {

// Puts a hero on a map with one blocked cell and plays the mouse frame by frame. The marker list
// is static, so it is cleared both before and after each test.
class MapMouse : public maptest::MapTest {
 protected:
  void SetUp() override {
    MapTest::SetUp();
    Character::Create();
    maptest::MapFolder folder;
    folder.blockedCells = {{30, 30}};  // the cell at (480..495, 480..495)
    map_ = LoadMap(folder.Write(dir_).c_str());
    ASSERT_NE(map_, nullptr);
    map_->m_viewW = 800;
    map_->m_viewH = 600;
    // With the camera at the origin, screen and map coordinates are the same, so tests can use one
    // pair of numbers for both.
    map_->SetCamera(0, 0);
    hero_ = Map::CreatePlayer(map_, 1, 0);
    g_character->id = 1;
    g_character->hero = hero_;
    Place(hero_, 100, 100);
    MoveMarkerList::Clear();
  }
  void TearDown() override {
    MoveMarkerList::Clear();
    // Cleared before FreeMap, which takes the hero back along with the map's other objects.
    g_character->hero = nullptr;
    FreeMap(map_);
    Character::Destroy();
    MapTest::TearDown();
  }
  static void Place(MapObj* o, int x, int y) {
    o->SetPosition(x, y);
    // The box is 40 by 40 and ends at the object's feet: placed at (300, 300) it covers x 280 to
    // 320 and y 260 to 300. That is why tests point 10 px above the position.
    o->m_boxX = x - 20, o->m_boxY = y - 40, o->m_boxW = 40, o->m_boxH = 40;
    // Only players have this second position, so the cast is valid for kind 1 alone.
    if (o->m_kind == 1) static_cast<MapObj_Player*>(o)->m_posX = x, static_cast<MapObj_Player*>(o)->m_posY = y;
  }
  MapObj_Mob* Monster(uint32_t id, int x, int y, uint8_t subKind, uint8_t relation) {
    MapObj_Mob* m = Map::CreateMonster(map_, id, 0, 0, x, y);
    Place(m, x, y);
    m->m_subKind = subKind;
    m->m_relation = relation;
    return m;
  }
  // One call is one frame: the update comes first, then the mouse, then the cursor is read. Tests
  // that count frames rely on this, so an extra call shortens a highlight.
  int CursorAt(int x, int y) {
    map_->Update();
    map_->OnMouse(x, y);
    return MouseTargetObj::CursorFrame();
  }
  Map* map_ = nullptr;
  MapObj_Player* hero_ = nullptr;
};

TEST_F(MapMouse, CursorFramesTellWhatAClickWouldDo) {
  MapObj_Player* stall = Map::CreatePlayer(map_, 2, 0);
  Place(stall, 300, 300);
  stall->m_state = 13;
  MapObj_Player* rival = Map::CreatePlayer(map_, 3, 0);
  Place(rival, 400, 500);
  rival->m_relation = 1;
  Monster(10, 600, 300, 0, 1);   // hostile
  Monster(11, 700, 300, 0, 2);   // friendly
  // Its relation is the same 1 as the hostile monster's, but the sub-kind decides first: the
  // cursor is 42, not 0.
  Monster(12, 600, 100, 17, 1);  // special, hostile
  EXPECT_EQ(CursorAt(300, 290), 6) << "a player's stall";
  EXPECT_EQ(CursorAt(400, 490), 0) << "a hostile player";
  EXPECT_EQ(CursorAt(600, 290), 0) << "hostile monster";
  EXPECT_EQ(CursorAt(700, 290), 2) << "friendly monster";
  EXPECT_EQ(CursorAt(600, 90), 42) << "special monster";
  EXPECT_EQ(CursorAt(100, 90), 2) << "the hero itself";
  // A highlight lasts three frames after the mouse has left and goes on the fourth, hence four
  // calls.
  for (int i = 0; i < 4; ++i) CursorAt(200, 500);  // let the last highlight go
  // 488 / 16 gives 30 on both axes, the one blocked cell, and no object's box reaches this point.
  EXPECT_EQ(CursorAt(488, 488), 4) << "blocked ground";
  EXPECT_EQ(CursorAt(200, 500), 2) << "open ground";
}

// A quest's thing to gather (sub-kind 16) takes the special cursor only
// while an open quest needs what its template yields.
TEST_F(MapMouse, AQuestThingShowsTheSpecialCursorOnlyWhileAQuestNeedsIt) {
  // Static so that the lambda below can read it without a capture.
  static bool wanted = false;
  MouseTargetObj::questNeedsItem = [](uint32_t templateId) { return wanted && templateId == 77; };
  MonTemplate herb{};
  herb.id = 77;
  // Relation 1 would normally give cursor 0, but an unneeded quest thing shows the plain 2
  // instead.
  MapObj_Mob* thing = Monster(13, 600, 300, 16, 1);
  thing->m_template = &herb;
  EXPECT_EQ(CursorAt(600, 290), 2) << "no quest needs it";
  wanted = true;
  EXPECT_EQ(CursorAt(600, 290), 42) << "a quest needs it";
  // This also drops the pointer to herb, a local that is gone before TearDown frees the map.
  thing->m_template = nullptr;
  EXPECT_EQ(CursorAt(600, 290), 2) << "no template";
  // The hook is static and would otherwise go on answering in later tests.
  MouseTargetObj::questNeedsItem = nullptr;
}

TEST_F(MapMouse, AHighlightOutlivesTheMouseByThreeFrames) {
  MapObj_Mob* m = Monster(10, 600, 300, 0, 1);
  // This frame sets the highlight. The next three over open ground keep it, and the one after them
  // clears it.
  CursorAt(600, 290);
  EXPECT_EQ(map_->m_highlighted, m);
  for (int i = 0; i < 3; ++i) {
    CursorAt(200, 500);
    EXPECT_EQ(map_->m_highlighted, m) << "frame " << i + 1;
  }
  CursorAt(200, 500);
  EXPECT_EQ(map_->m_highlighted, nullptr);
}

TEST_F(MapMouse, GatheringCursorsAndHintsFollowTheHerosLevel) {
  struct Case {
    uint8_t subKind;
    uint8_t have;
    int cursor;
    const char* hint;
  } cases[] = {
      {6, 30, 18, "\x01(50,255,50)需要采矿30级"}, {6, 29, 19, "\x01(180,0,0)需要采矿30级"},
      {7, 30, 26, "\x01(50,255,50)需要采药30级"}, {8, 29, 31, "\x01(180,0,0)需要伐木30级"},
  };
  MapObj_Mob* m = Monster(20, 400, 300, 6, 2);
  m->m_level = 30;
  // The name stays the same for all cases, so the skill named in the hint must come from the
  // sub-kind, and its 30 from m_level.
  m->m_name = strdup("矿");
  for (const Case& c : cases) {
    m->m_subKind = c.subKind;
    // Sub-kinds 6, 7 and 8 use entries 0, 1 and 2 of the hero's gathering levels.
    g_character->gatherLevels[c.subKind - 6] = c.have;
    EXPECT_EQ(CursorAt(400, 290), c.cursor) << int(c.subKind) << " at " << int(c.have);
    ASSERT_NE(MouseTargetObj::GatherHint(map_), nullptr);
    EXPECT_STREQ(MouseTargetObj::GatherHint(map_), c.hint);
  }
  for (int i = 0; i < 4; ++i) CursorAt(200, 500);
  EXPECT_EQ(MouseTargetObj::GatherHint(map_), nullptr) << "only while the thing is highlighted";
}

TEST_F(MapMouse, AHeldGroundClickLeavesATrailOfMarkersThatFade) {
  plat::ScopedFakeClock clock(5000);
  std::filesystem::create_directories(dir_.path() + "/data/interface");
  spritewriter::SpriteFile marker;
  marker.frames.push_back(spritewriter::FrameFromPicture(2, 2, std::vector<uint16_t>(4, 0xFFFF), 0, 1, 1));
  ASSERT_TRUE(spritewriter::WriteFile(dir_.path() + "/data/interface/M_MOVE.spr", marker));
  // The action does not loop, so a marker comes to an end by itself.
  ASSERT_TRUE(actwriter::ActFile().Name("action").Loop(false).Clip({{0, 100}, {0, 100}}).End().WriteFile(
      dir_.path() + "/data/interface/M_MOVE.act"));
  g_character->heldMoveActive = 1;
  // Each frame with the button held adds one marker, so three frames leave three.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(CursorAt(200 + i, 500), 2);
  EXPECT_EQ(MoveMarkerList::Count(), 3);
  // Released before the next frame, which would otherwise add a new marker and keep the count
  // above 0.
  g_character->heldMoveActive = 0;
  clock.Advance(1000);
  // Moving the clock removes nothing by itself; finished markers are dropped when a frame runs.
  CursorAt(200, 500);
  EXPECT_EQ(MoveMarkerList::Count(), 0) << "each plays its action once";
}

}  // namespace
