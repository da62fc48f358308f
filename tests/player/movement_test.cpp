// The hero's walks as a player gives them and the server sees them: orders
// on open ground, paths round the wall, routes through the gate to map 2,
// rides and following, over the game stage and the scripted server.
#include <gtest/gtest.h>

#include <cstring>

#include "client/src/core/PtrArray.h"
#include "client/src/data/Cloth.h"
#include "client/src/map/MoveTarget.h"
#include "client/src/map/PathWorldRead.h"
#include "client/src/map/map.h"
#include "client/src/map/mapPlayer.h"
#include "client/src/map/tilepak.h"
#include "client/src/player/ItemList.h"
#include "client/src/player/ItemTemplate.h"
#include "client/src/player/ItemUseMode.h"
#include "client/src/ui/interface.h"
#include "tests/support/GameHarness.h"
#include "tools/gamepeer/CharacterMessages.h"
#include "tools/gamepeer/ItemMessages.h"
#include "tools/gamepeer/MapRequests.h"
#include "tools/gamepeer/MoveMessages.h"
#include "tools/gamepeer/PlayerMessages.h"

namespace {

namespace gp = gamepeer;

class Movement : public testsupport::GameHarness {
 protected:
  void SetUp() override {
    GameHarness::SetUp();
    AddSearchPath("Data\\", false);
    g_clothTables = ClothTables::Load();
    g_itemTemplates = ItemTemplateTable::Load("data\\ItemClient.txt");
    ASSERT_NE(g_itemTemplates, nullptr);
    graph_ = new PathWorldRead();
    graph_->Load("PosConfig.ini", "DistConfig.ini");
    gp::BaseRecord r;
    r.characterId = kHeroId;
    r.name = "勇者";
    ASSERT_TRUE(Deliver(64, 6, gp::BaseRecordBody(r)));
    EnterMap(1, 1200, 900);
  }
  void TearDown() override {
    GameHarness::TearDown();
    delete graph_;
    ItemTemplateTable::Free(g_itemTemplates);
    g_itemTemplates = nullptr;
    ClothTables::Free(g_clothTables);
    g_clothTables = nullptr;
  }
  void EnterMap(int mapIndex, uint16_t x, uint16_t y) {
    gp::MapChange m;
    m.mapIndex = mapIndex, m.x = x, m.y = y;
    ASSERT_TRUE(Deliver(64, 18, gp::MapChangeBody(m)));
    ASSERT_NE(GameStage::CurrentMap(), nullptr);
    gp::PlayerRecord p;
    p.id = kHeroId, p.x = x, p.y = y, p.rate = 25;
    ASSERT_TRUE(Deliver(65, 0, gp::PlayerRecordBody(p)));
    ASSERT_TRUE(Deliver(64, 109, {0x11, 0, 0, 0}));
    ASSERT_TRUE(Deliver(64, 109, {0x11, 0, 0, 0}));
    ASSERT_TRUE(FrameUntil([] { return g_character->hero != nullptr; }));
  }
  MapObj_Player* Hero() { return g_character->hero; }
  std::vector<gp::MoveLeg> Walks() {
    std::vector<gp::MoveLeg> out;
    for (const gp::Frame& f : Sent(65, 4)) {
      gp::MoveLeg w;
      EXPECT_TRUE(gp::ReadMoveLeg(f, &w)) << "65/4 of " << f.body.size() << " bytes";
      out.push_back(w);
    }
    return out;
  }
  // Frames with the clock running until the condition holds.
  template <typename F>
  bool RunUntil(F cond, int ms = 30000) {
    return FrameUntil([&] {
      clock_.Advance(40);
      return cond();
    }, ms);
  }
  bool Reported(int x, int y) {
    for (const gp::Frame& f : Sent(65, 6)) {
      gp::PositionReport r;
      if (gp::ReadPositionReport(f, &r) && r.x == x && r.y == y) return true;
    }
    return false;
  }
  static MoveOrder Order(int x, int y) {
    MoveOrder o;
    o.running = 1;
    o.x = x, o.y = y;
    return o;
  }
  PathWorldRead* graph_ = nullptr;
};

TEST_F(Movement, AGroundOrderWalksOnceAndReportsTheArrival) {
  ASSERT_TRUE(g_character->MoveTo(Order(1300, 900)));
  EXPECT_FALSE(g_character->MoveTo(Order(1400, 950))) << "within 200 ms";
  gp::Frame f;
  ASSERT_TRUE(AwaitFrame(65, 4, 3000, &f));
  gp::MoveLeg w;
  ASSERT_TRUE(gp::ReadMoveLeg(f, &w));
  EXPECT_EQ(w.running, 1);
  EXPECT_EQ(w.fromX, 1200);
  EXPECT_EQ(w.fromY, 900);
  EXPECT_EQ(w.toX, 1304) << "the middle of its 16-pixel column";
  EXPECT_EQ(w.toY, 900);
  clock_.Advance(250);
  EXPECT_FALSE(g_character->MoveTo(Order(1300, 900))) << "the same point while walking";
  ASSERT_TRUE(RunUntil([&] { return Hero()->m_posX == 1304; }));
  ASSERT_TRUE(FrameUntil([&] { return Reported(1304, 900); }, 20000));
  gp::Frame stop;
  ASSERT_TRUE(AwaitFrame(65, 12, 5000, &stop));
  gp::ActionRequest a;
  ASSERT_TRUE(gp::ReadActionRequest(stop, &a));
  EXPECT_EQ(a.action, 0);
  EXPECT_EQ(a.direction, 2) << "facing east";
  EXPECT_EQ(a.x, 1304);
  EXPECT_EQ(a.y, 900);
  EXPECT_EQ(a.mapIndex, 1);
  EXPECT_EQ(a.flag, 1);
  EXPECT_EQ(Walks().size(), 1u);
  EXPECT_EQ(Hero()->m_state, 0);
}

TEST_F(Movement, AnOrderBehindTheWallWalksLegsRoundIt) {
  ASSERT_TRUE(g_character->MoveTo(Order(700, 900)));
  // 700 is put in the middle of its column: 696.
  ASSERT_TRUE(RunUntil([&] { return Hero()->m_posX == 696 && Hero()->m_posY == 900; }));
  ASSERT_TRUE(FrameUntil([&] { return Reported(696, 900); }, 20000));
  std::vector<gp::MoveLeg> legs = Walks();
  ASSERT_GE(legs.size(), 2u);
  EXPECT_EQ(legs.front().fromX, 1200);
  EXPECT_EQ(legs.back().toX, 696);
  EXPECT_EQ(legs.back().toY, 900);
  const Barrier* wall = GameStage::CurrentMap()->m_barrier;
  for (size_t i = 0; i < legs.size(); ++i) {
    EXPECT_FALSE(Barrier::IsLineBlocked(wall, {legs[i].fromX, legs[i].fromY}, {legs[i].toX, legs[i].toY})) << "leg " << i;
    if (i > 0) {
      EXPECT_EQ(legs[i].fromX, legs[i - 1].toX) << "legs follow each other";
    }
  }
}

TEST_F(Movement, ABlockedTargetMovesTowardsTheHero) {
  // In the wall (x 864..879): walked back one row a step towards the hero,
  // x one pixel a row, to the first open cell at (880, 608).
  ASSERT_TRUE(g_character->MoveTo(Order(872, 600)));
  gp::Frame f;
  ASSERT_TRUE(AwaitFrame(65, 4, 3000, &f));
  gp::MoveLeg w;
  ASSERT_TRUE(gp::ReadMoveLeg(f, &w));
  EXPECT_EQ(w.toX, 888);
  EXPECT_EQ(w.toY, 608);
  EXPECT_EQ(g_character->lastMoveTarget[0], 872) << "the order's own target is remembered";
}

TEST_F(Movement, AnAutomaticPathToMap2WalksToTheGateAndOnAfterTheMapChange) {
  EXPECT_EQ(g_character->AutoPathTo(2, 300, 300, nullptr), 1);
  EXPECT_NE(g_character->routeRequest, 0);
  // The gate of map 1 stands on tile (5, 18): its point is (320, 1152), walked to the middle of its column.
  ASSERT_TRUE(RunUntil([&] { return Hero()->m_posX == 328 && Hero()->m_posY == 1152; }, 60000));
  ASSERT_NE(g_character->routePlan, nullptr);
  ASSERT_TRUE(FrameUntil([&] { return Reported(328, 1152); }, 20000));
  const size_t before = Walks().size();
  EnterMap(2, 224, 480);
  ASSERT_TRUE(FrameUntil([&] { return Walks().size() > before; }, 20000));
  const gp::MoveLeg last = Walks().back();
  EXPECT_EQ(last.fromX, 224);
  EXPECT_EQ(last.fromY, 480);
  EXPECT_EQ(last.toX, 296);
  EXPECT_EQ(last.toY, 300);
  EXPECT_EQ(g_character->routePlan, nullptr) << "the last waypoint: the plan is done";
}

TEST_F(Movement, RidesAreAskedOncePerSecondAndLongWalksMountFirst) {
  gp::WireItem mount;
  mount.serial = 900, mount.place = 11, mount.templateId = 1001;
  ASSERT_TRUE(Deliver(73, 1, gp::ItemRecords({mount})));
  ASSERT_NE(g_character->activeList->m_equip[11], nullptr);
  // 300 px away on an 800 x 600 screen: walked to.
  EXPECT_EQ(g_character->AutoPathTo(1, 1500, 900, nullptr), 1);
  ASSERT_TRUE(AwaitFrame(65, 4, 3000));
  EXPECT_TRUE(Sent(65, 20).empty());
  // 500 px away: the mount is called first and the walk waits for it.
  clock_.Advance(300);
  EXPECT_EQ(g_character->AutoPathTo(1, 1200, 400, nullptr), 1);
  EXPECT_EQ(g_character->pendingAutoPath[0], 1);
  EXPECT_EQ(g_character->pendingAutoPath[2], 400);
  EXPECT_FALSE(g_character->ToggleRide(0, 1)) << "within a second";
  clock_.Advance(1000);
  EXPECT_TRUE(g_character->ToggleRide(0, 1));
  ASSERT_TRUE(Settle());
  FrameUntil([&] { return Sent(65, 20).size() >= 2; }, 3000);
  EXPECT_EQ(Sent(65, 20).size(), 2u);
  // The mount is there (73/23 with a ride byte): the waiting walk goes on.
  const size_t walks = Walks().size();
  ASSERT_TRUE(Deliver(73, 23, {1}));
  EXPECT_EQ(g_character->pendingAutoPath[0], -1);
  ASSERT_TRUE(RunUntil([&] { return Walks().size() > walks; }, 10000)) << "the walk did not resume";
  EXPECT_LT(Walks().back().toY, 900) << "towards (1200, 400)";
}

TEST_F(Movement, WithoutAMountTheMessageIsShownOnlyWhenAsked) {
  EXPECT_FALSE(g_character->ToggleRide(1, 0));
  EXPECT_TRUE(SystemTexts().empty());
  EXPECT_FALSE(g_character->ToggleRide(1, 1));
  ASSERT_EQ(SystemTexts().size(), 1u);
  EXPECT_EQ(SystemTexts()[0], "未装备坐骑!");
}

TEST_F(Movement, FollowingWalksNearTheLeaderAndEndsPast800) {
  gp::PlayerRecord p;
  p.id = 60, p.x = 1400, p.y = 900, p.rate = 25;
  ASSERT_TRUE(Deliver(65, 0, gp::PlayerRecordBody(p)));
  MapObj* leader = GameStage::CurrentMap()->FindObject(1, 60);
  ASSERT_NE(leader, nullptr);
  g_character->followTarget = leader;
  ASSERT_TRUE(AwaitFrame(65, 4, 3000));
  gp::MoveLeg w = Walks().back();
  EXPECT_EQ(w.toX, 1368) << "40 px short of the leader, in its column's middle";
  EXPECT_EQ(SystemTexts().front(), "您进入跟随模式");
  p.x = 2300;  // 900 px away
  ASSERT_TRUE(Deliver(65, 8, gp::PlayerPositionBody(60, 2300, 900)));
  ASSERT_TRUE(FrameUntil([] { return g_character->followTarget == nullptr; }));
  ASSERT_TRUE(Settle());
  EXPECT_EQ(SystemTexts().back(), "您已停止跟随");
}

TEST_F(Movement, DummyPlayersStandOnTheVisibleScreenWithTheHerosLook) {
  Map* map = GameStage::CurrentMap();
  const int before = map->m_objects->count;
  map->AddDummyPlayers(Hero(), 3);
  ASSERT_EQ(map->m_objects->count, before + 3);
  for (int i = 0; i < map->m_objects->count; ++i) {
    auto* o = static_cast<const MapObj*>(map->m_objects->items[i]);
    if (o->m_kind != 1 || o == Hero()) continue;
    const auto* p = static_cast<const MapObj_Player*>(o);
    EXPECT_GT(p->m_id, 100000u);
    EXPECT_EQ(p->m_state, 0);
    EXPECT_EQ(std::memcmp(p->m_looks, Hero()->m_looks, sizeof p->m_looks), 0);
    EXPECT_GE(p->m_x, map->m_cameraX);
    EXPECT_LT(p->m_x, map->m_cameraX + map->m_viewW);
    EXPECT_GE(p->m_y, map->m_cameraY);
    EXPECT_LT(p->m_y, map->m_cameraY + map->m_viewH);
  }
}

// While the interface holds the mouse in its modal state (a countdown runs),
// a press on the ground is taken too: the hero does not walk and an
// engraving cursor stays; a right press still ends it. Unlocked, the same
// press walks.
TEST_F(Movement, WhileTheInterfaceIsLockedAGroundPressIsTakenToo) {
  constexpr int kX = 300, kY = 250;  // open ground, under no window
  ItemUseMode* mode = ItemUseMode::GetInstance();
  struct Case {
    bool locked;
    int button;
    bool walks;
    uint8_t modeAfter;
  } cases[] = {
      {true, SDL_BUTTON_LEFT, false, ItemUseMode::kEngrave},
      {true, SDL_BUTTON_RIGHT, false, ItemUseMode::kNormal},
      {false, SDL_BUTTON_LEFT, true, ItemUseMode::kNormal},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.locked ? "locked, " : "unlocked, ") + (c.button == SDL_BUTTON_LEFT ? "left" : "right"));
    if (c.locked) ui_->Lock(); else ui_->Unlock();
    mode->SetMode(ItemUseMode::kEngrave, 42);
    const size_t before = Walks().size();
    StageStep(kX, kY, -1);
    ASSERT_EQ(ui_->formUnderMouse, nullptr) << "the press point is under " << ui_->formUnderMouse->name;
    desk_.Button(kX, kY, true, c.button);
    StageStep(kX, kY, -1);
    desk_.Button(kX, kY, false, c.button);
    StageStep(kX, kY, -1);
    EXPECT_EQ(mode->GetMode(), c.modeAfter);
    if (c.walks) {
      EXPECT_TRUE(FrameUntil([&] { return Walks().size() > before; }));
    } else {
      ASSERT_TRUE(Settle());
      EXPECT_EQ(Walks().size(), before) << "a walk was sent";
      EXPECT_EQ(g_character->movePath, nullptr);
    }
    clock_.Advance(300);
  }
  ui_->Unlock();
}

// The hero's state icons go with the hero's object: when it returns to the
// pool on a map change and when it is destroyed. A destroyed object is
// forgotten as the character's follow target.
TEST_F(Movement, TheHerosStateIconsGoWithItsObjectAndAFreedLeaderIsForgotten) {
  Form* map = ui_->GetForm("map");
  ASSERT_NE(map, nullptr);
  Component* icon = map->GetComponent("1");
  ASSERT_NE(icon, nullptr);
  // An icon as the hero's states left it.
  auto shown = [icon] {
    icon->SetVisible(true);
    icon->SetDrawCallback([](Component*, int, int, int, void*) {}, nullptr);
  };
  shown();
  gp::MapChange m;
  m.mapIndex = 2, m.x = 224, m.y = 480;
  ASSERT_TRUE(Deliver(64, 18, gp::MapChangeBody(m)));
  EXPECT_FALSE(icon->visible) << "after the map change";
  EXPECT_EQ(icon->drawCallback, nullptr);

  shown();
  auto* leader = new MapObj_Player();
  leader->m_id = kHeroId;
  g_character->followTarget = leader;
  delete leader;
  EXPECT_EQ(g_character->followTarget, nullptr);
  EXPECT_FALSE(icon->visible) << "after the hero's object went";
  EXPECT_EQ(icon->drawCallback, nullptr);
}

}  // namespace
