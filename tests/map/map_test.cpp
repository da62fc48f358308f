/*
 * Checks how a map is loaded from a folder of files, keeps its objects in order, and answers
 * per-frame questions about camera, nearby items, banners, picking and targets. Tests write a
 * small folder, load it, create objects through the static creators and compare fields or lookups,
 * usually after an update. Objects come from a shared pool and return to it when the map is freed,
 * so the free lists show whether any were lost. The pool, the character and the auto-fight
 * settings are global, so a test that changes them must put them back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "client/src/core/PtrArray.h"
#include "client/src/map/MapObjPool.h"
#include "client/src/map/map.h"
#include "client/src/map/mapMOB.h"
#include "client/src/map/mapObjMisc.h"
#include "client/src/map/mapPlayer.h"
#include "client/src/player/Character.h"
#include "client/src/render/Bitmap16.h"
#include "client/src/windows/autoplay/AutoFight.h"
#include "client/src/windows/social/DuiyousouxunMenu.h"
#include "platform/sys/clock.h"
#include "tests/map/MapFixture.h"
#include "tools/formats/sprite/SpriteWriter.h"

namespace {

class MapFiles : public maptest::MapTest {
 protected:
  // Counts the objects of one kind lying unused in the pool; an object in use by a map is not
  // among them.
  int FreeCount(int kind) { return MapObjPool::Current()->List(kind)->objects->count; }
};

TEST_F(MapFiles, RecordsAreReadAndObjectsSorted) {
  maptest::MapFolder folder;
  folder.regions = {{"", "music\\a.mp3", 3}, {"湖畔", "", 9}};
  folder.chunks = {{5, 100, 100}, {5, 100, 100}};
  folder.objects = {{12, 0, 300, 40, 0}, {11, 0, 20, 30, 0}};
  Map* map = LoadMap(folder.Write(dir_).c_str());
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->m_widthPx, 20 * 64);
  EXPECT_EQ(map->m_heightPx, 15 * 64);
  const RegionEntry* nameless = RegionList::Find(&map->m_regions, 3);
  ASSERT_NE(nameless, nullptr);
  EXPECT_EQ(nameless->name, nullptr);
  EXPECT_STREQ(nameless->music, "music\\a.mp3");
  EXPECT_STREQ(RegionList::Find(&map->m_regions, 9)->name, "湖畔");
  EXPECT_EQ(RegionList::Find(&map->m_regions, 4), nullptr);
  EXPECT_EQ(map->m_plots->count, 2) << "plots at the same place are both kept";
  EXPECT_EQ(map->m_objects->count, 2);
  // Both loaded objects are in use, so kind 6 has none free; after FreeMap the same list holds 2.
  EXPECT_EQ(FreeCount(6), 0);

  // Objects announced in any order end sorted by kind, then unsigned id.
  const uint32_t ids[] = {0x80000001u, 5, 0xFFFFFFF0u, 70000, 1};
  // The ids straddle 0x80000000 on purpose. In unsigned order they are 1, 5, 70000, 0x80000001,
  // 0xFFFFFFF0; a signed comparison would put the last two first.
  for (uint32_t id : ids) Map::CreateMonster(map, id, 1, 0, 50, 50);
  // The same ids serve again, so an id is unique only within its kind. Players are kind 1 and
  // monsters kind 2, so players made later must still go in front.
  for (uint32_t id : ids) Map::CreatePlayer(map, id, 0);
  uint32_t lastKind = 0, lastId = 0;
  for (int i = 0; i < map->m_objects->count; ++i) {
    auto* o = static_cast<MapObj*>(map->m_objects->items[i]);
    if (i > 0) {
      EXPECT_TRUE(o->m_kind > lastKind || (o->m_kind == lastKind && o->m_id >= lastId)) << i;
    }
    lastKind = o->m_kind;
    lastId = o->m_id;
  }
  MapObj* player = map->FindObject(1, 0xFFFFFFF0u);
  MapObj* monster = map->FindObject(2, 0xFFFFFFF0u);
  ASSERT_NE(player, nullptr);
  ASSERT_NE(monster, nullptr);
  EXPECT_NE(player, monster);
  // Id 6 would fall between the existing 5 and 70000, so the lookup has to miss in the middle of
  // the monsters and not return a neighbour.
  EXPECT_EQ(map->FindObject(2, 6), nullptr);
  // Creating a player also enters it in this menu's list, while monsters stay out. Freeing the map
  // must empty the list again, or it would keep pointers to pooled objects.
  EXPECT_EQ(DuiyousouxunMenu::Players().size(), 5u);

  // Taken before the map is freed, because only the rise of five for each kind matters, not what
  // the pool already held.
  int players = FreeCount(1), monsters = FreeCount(2);
  FreeMap(map);
  EXPECT_EQ(FreeCount(1), players + 5);
  EXPECT_EQ(FreeCount(2), monsters + 5);
  EXPECT_EQ(FreeCount(6), 2);
  EXPECT_TRUE(DuiyousouxunMenu::Players().empty());
}

TEST_F(MapFiles, DamagedOrMissingFiles) {
  maptest::MapFolder folder;
  folder.objects = {{1, 0, 1, 1, 0}, {2, 0, 2, 2, 0}};
  std::string path = folder.Write(dir_);
  // Record files whose count runs past their end are read as empty.
  for (const char* name : {"MapObj.obj", "Regoin.lst", "Chunk.ck"}) {
    std::string file = dir_.Read("map/t/" + std::string(name));
    // One byte less leaves the count in place but cuts the last record. MapObj.obj still holds its
    // first record whole, yet none of its objects are kept.
    dir_.Write("map/t/" + std::string(name), file.substr(0, file.size() - 1));
  }
  // These three files are not essential: the map still loads, with empty lists rather than null
  // ones.
  Map* map = LoadMap(path.c_str());
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->m_objects->count, 0);
  EXPECT_EQ(map->m_regions.entries->count, 0);
  EXPECT_EQ(map->m_plots->count, 0);
  FreeMap(map);
  FreeMap(nullptr);
  // A missing barrier: everything blocked.
  std::filesystem::remove(dir_.path() + "/map/t/Barrier.bar");
  map = LoadMap(path.c_str());
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->m_barrier, nullptr);
  // A null barrier is a valid argument here and answers blocked for the tested point, so callers
  // need no check of their own.
  EXPECT_TRUE(Barrier::IsBlocked(map->m_barrier, 10, 10));
  FreeMap(map);
  // A short or missing "Tile.til" refuses the map.
  std::string tiles = dir_.Read("map/t/Tile.til");
  // A cell takes four bytes, so two bytes less leave the last one half there. Unlike the record
  // files, this refuses the whole map.
  dir_.Write("map/t/Tile.til", tiles.substr(0, tiles.size() - 2));
  EXPECT_EQ(LoadMap(path.c_str()), nullptr);
  std::filesystem::remove(dir_.path() + "/map/t/Tile.til");
  EXPECT_EQ(LoadMap(path.c_str()), nullptr);
}

class MapFrame : public maptest::MapTest {
 protected:
  void SetUp() override {
    MapTest::SetUp();
    Character::Create();
    map_ = LoadMap(maptest::MapFolder().Write(dir_).c_str());
    ASSERT_NE(map_, nullptr);
    map_->m_viewW = 800;
    map_->m_viewH = 600;
  }
  void TearDown() override {
    // Runs even when the assertion in SetUp fails, and FreeMap accepts the null map_ left in that
    // case.
    FreeMap(map_);
    Character::Destroy();
    MapTest::TearDown();
  }
  Map* map_ = nullptr;
};

TEST_F(MapFrame, CameraClampsAndCountsTheScroll) {
  map_->SetCamera(-5, 10);
  EXPECT_EQ(map_->m_cameraX, 0);
  EXPECT_EQ(map_->m_cameraY, 10);
  // The scroll is the old position minus the new one: 0 - 10 = -10.
  EXPECT_EQ(map_->m_scrollY, -10);
  map_->SetCamera(100, 10);
  // Zeroed so that the next move is measured alone. The scroll adds up the clamped distance: from
  // 100 to 0 gives 100, not the 105 that was asked for.
  map_->m_scrollX = 0;
  map_->SetCamera(-5, 10);
  EXPECT_EQ(map_->m_cameraX, 0);
  EXPECT_EQ(map_->m_scrollX, 100);
  EXPECT_EQ(map_->m_cameraMoved, 1);
  map_->SetCamera(5000, 5000);
  // The camera stops where the view meets the map's far edge: 1280 - 800 = 480 across and 960 -
  // 600 = 360 down.
  EXPECT_EQ(map_->m_cameraX, 20 * 64 - 800);
  EXPECT_EQ(map_->m_cameraY, 15 * 64 - 600);
  // A rectangle ending at the view's left edge is taken and dropped as empty.
  map_->SetCamera(200, 0);
  map_->AddDirtyRect(100, 10, 200, 50);
  EXPECT_EQ(map_->m_frameDirty.Count(), 1);
  // Subtracting the camera's 200 turns x 100..200 into -100..0. Clipped to the screen nothing is
  // left of it, so the rectangle goes only at this step.
  MapDirtyControl::ToScreen(&map_->m_frameDirty, 200, 0, 800, 600);
  EXPECT_EQ(map_->m_frameDirty.Count(), 0);
}

TEST_F(MapFrame, NearbyItemsAndDetailRequests) {
  MapObj_Player* hero = Map::CreatePlayer(map_, 1, 0);
  hero->SetPosition(400, 400);
  hero->m_posX = hero->m_posY = 400;
  g_character->hero = hero;
  MapObj* near = Map::CreateGroundItem(map_, 10, 1);
  near->SetPosition(400 + 90, 400 + 120);  // 150 px
  MapObj* far = Map::CreateGroundItem(map_, 11, 1);
  // At 151 px this item lies one pixel too far, while the one at exactly 150 px still counts as
  // near.
  far->SetPosition(400 + 151, 400);
  std::vector<MapObj_Player*> others;
  for (uint32_t id = 100; id < 110; ++id) others.push_back(Map::CreatePlayer(map_, id, 0));  // with the hero, 11
  rendertest::Screen screen(800, 600);
  map_->Update();
  ASSERT_EQ(map_->m_nearbyItems->count, 1);
  EXPECT_EQ(map_->m_nearbyItems->items[0], near);
  // At most ten requests may be open at once. The hero takes one and ids 100 to 108 the other
  // nine, which leaves 109 waiting.
  EXPECT_EQ(map_->m_playerDetailRequests, 10);
  EXPECT_EQ(others.back()->m_detailsRequested, 0) << "the eleventh player waits";
  // One free place is enough for player 109. The count returns to 10 and no further, so those
  // already asked are not asked again.
  map_->m_playerDetailRequests = 9;  // one answer arrived
  map_->Update();
  EXPECT_EQ(others.back()->m_detailsRequested, 1);
  EXPECT_EQ(map_->m_playerDetailRequests, 10);
  // The hero belongs to the map, and TearDown frees the map while the character still exists.
  g_character->hero = nullptr;
}

TEST_F(MapFrame, BannerShowsForThreeSeconds) {
  plat::ScopedFakeClock clock(0xFFFFF000u);  // crosses the wrap
  spritewriter::SpriteFile banner;
  banner.frames = {spritewriter::FrameFromPicture(8, 8, std::vector<uint16_t>(64, 0xFFFF), 0xF81F, 0, 0)};
  std::filesystem::create_directories(dir_.path() + "/effect");
  ASSERT_TRUE(spritewriter::WriteFile(dir_.path() + "/effect/MAPNAME_07.spr", banner));
  ASSERT_TRUE(spritewriter::WriteFile(dir_.path() + "/effect/MAPHAVE_1.spr", banner));
  rendertest::Screen screen(800, 600);
  map_->m_bannerName = 7;
  map_->m_bannerHave = 1;
  map_->m_bannerTime = plat::TimeGetTime();
  auto shown = [&] {
    // Without clearing, white pixels from an earlier call would still be there and a vanished
    // banner would count as shown.
    ClearScreen(0, 0, 0);
    map_->DrawInfo();
    // One probe for each sprite. They are 40 px apart and the pictures 8 px high, so a single
    // sprite cannot satisfy both.
    return screen.At(402, 102) == 0xFFFF && screen.At(402, 142) == 0xFFFF;
  };
  EXPECT_TRUE(shown());
  // The limit is inclusive: at 3000 ms the banner is still drawn, at 3001 ms it is gone.
  clock.Advance(3000);
  EXPECT_TRUE(shown());
  clock.Advance(1);
  EXPECT_FALSE(shown());
  // The time starts afresh, so only the -1 below can be what hides the banner.
  map_->m_bannerTime = plat::TimeGetTime();
  map_->m_bannerHave = -1;
  EXPECT_FALSE(shown());
}

TEST_F(MapFrame, PickingPrefersGroundItemsAndSkipsTheHero) {
  MapObj_Player* hero = Map::CreatePlayer(map_, 1, 0);
  g_character->hero = hero;
  MapObj_Mob* mob = Map::CreateMonster(map_, 5, 1, 0, 300, 300);
  // The mob and the hero get the same box, x 280 to 320 and y 260 to 300, and the item's smaller
  // box lies inside it. The point (300, 290) therefore hits all three.
  mob->m_boxX = 280, mob->m_boxY = 260, mob->m_boxW = 40, mob->m_boxH = 40;
  hero->SetPosition(300, 300);
  hero->m_boxX = 280, hero->m_boxY = 260, hero->m_boxW = 40, hero->m_boxH = 40;
  hero->m_posX = hero->m_posY = 300;
  MapObj* item = Map::CreateGroundItem(map_, 9, 1);
  item->SetPosition(300, 295);
  item->m_boxX = 290, item->m_boxY = 285, item->m_boxW = 20, item->m_boxH = 10;
  rendertest::Screen screen(800, 600);
  map_->Update();
  EXPECT_EQ(map_->FindObjectAt(300, 290), item) << "a ground item under a player wins";
  map_->RemoveObject(item);
  // RemoveObject only takes the item off the map; handing it back to the pool is a separate step
  // that must come after it.
  MapObjPool::Current()->Release(item);
  map_->Update();
  g_character->hideMonsters = 1;
  EXPECT_TRUE(map_->IsHiddenFromView(mob));
  EXPECT_FALSE(map_->IsHiddenFromView(hero));
  EXPECT_EQ(map_->FindObjectAt(300, 290), hero) << "the coarse pass may pick the hero";
  g_character->hideMonsters = 0;
  g_character->hero = nullptr;
}

}  // namespace

namespace {

class TargetSearch : public maptest::MapTest {
 protected:
  void SetUp() override {
    MapTest::SetUp();
    Character::Create();
    maptest::MapFolder folder;
    // A closed box of cells around (40..43, 10..13): x 640..703, y 160..223.
    for (int i = 39; i <= 44; ++i) {
      // Running from 39 to 44 includes the corner cells, so the ring has no diagonal gap for a
      // path to slip through.
      folder.blockedCells.push_back({i, 9});
      folder.blockedCells.push_back({i, 14});
    }
    for (int j = 10; j <= 13; ++j) {
      folder.blockedCells.push_back({39, j});
      folder.blockedCells.push_back({44, j});
    }
    map_ = LoadMap(folder.Write(dir_).c_str());
    hero_ = Map::CreatePlayer(map_, 1, 0);
    hero_->SetPosition(100, 100);
    hero_->m_posX = hero_->m_posY = 100;
    g_character->hero = hero_;
  }
  void TearDown() override {
    FreeMap(map_);
    Character::Destroy();
    MapTest::TearDown();
  }
  MapObj_Mob* Monster(uint32_t id, int x, int y) {
    MapObj_Mob* m = Map::CreateMonster(map_, id, 1, 0, x, y);
    m->m_name = MemStrDup("狼");
    return m;
  }
  Map* map_ = nullptr;
  MapObj_Player* hero_ = nullptr;
};

TEST_F(TargetSearch, NearestReachableEnemy) {
  Monster(5, 670, 190);  // walled in: never chosen
  // The hero is at (100, 100), so this monster is about 943 px away and the walled one about 577.
  // Distance alone would choose the walled one.
  MapObj_Mob* far = Monster(6, 900, 600);
  MapObj_Mob* gatherer = Monster(7, 150, 100);
  // Only 50 px from the hero, yet sub-kind 6 keeps it from being chosen as an enemy.
  gatherer->m_subKind = 6;
  EXPECT_EQ(map_->FindNearestEnemy(0), far);
  EXPECT_EQ(map_->FindNearestEnemy(6), nullptr);
  AutoFight::Instance()->roamRange = 1;  // 500 px around (0, 0)
  EXPECT_EQ(map_->FindNearestEnemy(0), nullptr);
  // The instance is shared, so a range left at 1 would limit the searches of later tests.
  AutoFight::Instance()->roamRange = 0;
}

TEST_F(TargetSearch, TabCyclesNearestFirstThenRecent) {
  MapObj_Mob* a = Monster(5, 200, 100);
  MapObj_Mob* b = Monster(6, 400, 300);
  std::vector<MapObj*> picks;
  for (int i = 0; i < 5; ++i) picks.push_back(map_->FindNextTarget());
  // Monster a is 100 px away and b about 360, so a comes first. Once both have been picked, the
  // one picked longest ago follows.
  EXPECT_EQ(picks, (std::vector<MapObj*>{a, b, a, b, a}));
  map_->RemoveObject(a);
  MapObjPool::Current()->Release(a);
  // The last pick was a, now back in the pool, so the recent list must not hand it out. With b
  // alone left, the same target may come twice running.
  EXPECT_EQ(map_->FindNextTarget(), b);
  EXPECT_EQ(map_->FindNextTarget(), b) << "the removed one is dropped from the recent list";
}

}  // namespace
