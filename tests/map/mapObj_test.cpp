/*
 * Checks how map objects sort for drawing, move and answer hit tests, how the object pool hands
 * objects out and takes them back, and how the map list and the mini map hide list read their
 * files. The object tests use local objects and set their fields directly. The pool test is one
 * sequence on a shared, reference counted instance, so later counts depend on earlier steps, and
 * it gives back both references it takes. The map list test writes its files before each load.
 */
#include <gtest/gtest.h>

#include "client/src/core/PtrArray.h"
#include "client/src/map/MapList.h"
#include "client/src/map/MapObjPool.h"
#include "client/src/map/mapMOB.h"
#include "client/src/map/mapObjMisc.h"
#include "client/src/map/mapPlayer.h"
#include "tests/map/MapFixture.h"

namespace {

void Place(MapObj* o, int x, int y) { o->SetPosition(x, y); }

// A footprint diamond of half width w and height h below the top: left
// (x - w, y - h / 2), right (x + w, y - h / 2), top (x, y - h).
void Footprint(MapObj* o, int x, int y, int w, int h) {
  o->SetPosition(x, y);
  // Set after the move, so the points stay as given whatever SetPosition does. For (200, 200, 100,
  // 100) they are left (100, 150), right (300, 150) and top (200, 100).
  o->m_leftX = x - w, o->m_leftY = y - h / 2;
  o->m_rightX = x + w, o->m_rightY = y - h / 2;
  o->m_topX = x, o->m_topY = y - h;
}

TEST(MapObjBase, DrawOrder) {
  MapObj_Player a, b;
  Place(&a, 100, 50);
  Place(&b, 120, 50);
  EXPECT_LT(a.CompareDrawOrder(&b), 0) << "same y: by x";
  Place(&b, 100, 50);
  EXPECT_EQ(a.CompareDrawOrder(&b), 0);
  Place(&b, 0, 60);
  EXPECT_LT(a.CompareDrawOrder(&b), 0) << "higher y drawn later";

  MapObj_Misc flat;
  flat.m_flat = 1;
  Place(&flat, 500, 900);
  MapObj_Mob mob;
  Place(&mob, 0, 0);
  EXPECT_LT(flat.CompareDrawOrder(&mob), 0) << "a flat decoration goes first";
  EXPECT_GT(mob.CompareDrawOrder(&flat), 0);

  // Two overlapping plots: the taller footprint decides through its diamond.
  MapObj_Plot tall, low;
  Footprint(&tall, 200, 200, 100, 100);
  // The tall plot's lower right edge runs from (200, 200) to (300, 150), so at x = 230 it lies at
  // y = 185; this foot at y = 160 is above it.
  Footprint(&low, 230, 160, 20, 20);  // its foot lies inside the tall diamond, above its lower edges
  EXPECT_GT(tall.CompareDrawOrder(&low), 0) << "the low plot stands behind the tall one's front";
  EXPECT_LT(low.CompareDrawOrder(&tall), 0);
  // A player in front of (below) a plot's lower edge is drawn after it.
  MapObj_Player front;
  Place(&front, 200, 210);
  EXPECT_LT(tall.CompareDrawOrder(&front), 0);
  Place(&front, 200, 170);
  EXPECT_GT(tall.CompareDrawOrder(&front), 0);
}

TEST(MapObjBase, PositionAndHitTests) {
  MapObj_Mob mob;
  mob.m_dirty = 0;
  mob.SetPosition(0, 0);
  EXPECT_EQ(mob.m_dirty, 0) << "unchanged position";
  // Given while the object is at (0, 0), so the move to (100, 100) carries the box to x 90..110
  // and y 60..100, both ends included.
  mob.m_boxX = -10, mob.m_boxY = -40, mob.m_boxW = 20, mob.m_boxH = 40;
  mob.SetPosition(100, 100);
  EXPECT_EQ(mob.m_dirty, 1);
  EXPECT_EQ(mob.m_boxX, 90);
  mob.SetState(0);
  EXPECT_TRUE(mob.IsPointInside(110, 60)) << "box corner, inclusive";
  EXPECT_TRUE(mob.IsPointInside(90, 100));
  EXPECT_FALSE(mob.IsPointInside(111, 60));
  EXPECT_FALSE(mob.IsPointInside(100, 101));
  mob.SetState(5);
  EXPECT_FALSE(mob.IsPointInside(100, 80)) << "dying";
  MapObj_Misc misc;
  misc.m_boxW = misc.m_boxH = 100;
  EXPECT_FALSE(misc.IsPointInside(10, 10));
  EXPECT_TRUE(misc.IntersectsRect(100, 100, 5, 5));
  EXPECT_FALSE(misc.IntersectsRect(101, 0, 5, 5));
}

TEST(MapObjPoolTest, GetReleaseAndGrowth) {
  MapObjPool* pool = MapObjPool::Instance();
  EXPECT_EQ(pool->Get(3), nullptr);
  EXPECT_EQ(pool->Get(5), nullptr);
  EXPECT_EQ(pool->List(2)->constructed, 200);
  EXPECT_EQ(pool->List(6)->constructed, 0);

  MapObj* mob = pool->Get(2);
  mob->m_id = 42;
  mob->m_hp = 7;
  pool->Release(mob);
  MapObj* again = pool->Get(2);
  EXPECT_EQ(again, mob) << "the last released comes back";
  EXPECT_EQ(again->m_id, 0u);
  EXPECT_EQ(again->m_hp, 1);
  EXPECT_EQ(again->m_kind, 2);
  // A pet (kind 3) is destroyed, so the monster list does not grow back.
  again->m_kind = 3;
  // Counted while the object is out. Release goes by m_kind, now 3, and not by the list the object
  // came from, so the count must not rise.
  int before = pool->List(2)->objects->count;
  pool->Release(again);
  EXPECT_EQ(pool->List(2)->objects->count, before);

  std::vector<MapObj*> taken;
  for (int i = 0; i < 201; ++i) taken.push_back(pool->Get(1));
  // The list grows by just what is missing: 201 objects out at once leave 201 constructed, and all
  // of them stay in the list after release.
  EXPECT_EQ(pool->List(1)->constructed, 201);
  for (MapObj* o : taken) pool->Release(o);
  EXPECT_EQ(pool->List(1)->objects->count, 201);

  EXPECT_EQ(MapObjPool::Instance(), pool);
  MapObjPool::ReleaseInstance();
  EXPECT_EQ(MapObjPool::Current(), pool) << "one reference left";
  MapObjPool::ReleaseInstance();
  EXPECT_EQ(MapObjPool::Current(), nullptr);
}

class MapListTest : public maptest::MapTest {};

TEST_F(MapListTest, CountQuirkAndBattlefields) {
  dir_.Write("Map/maplist.ini", "[MapList]\nCount=2\n0=a\n1=b\n");
  dir_.Write("data/battleconfig.ini", "[B]\nx=1\ny=1\nz=abc\n");
  ReloadMapList();
  ASSERT_EQ(g_mapList->Count(), 3);
  EXPECT_STREQ(g_mapList->Find(0)->dir, "a");
  EXPECT_STREQ(g_mapList->Find(1)->dir, "b");
  EXPECT_STREQ(g_mapList->Find(2)->dir, "");
  // The values name the battle maps, not the keys: x and y both mark map 1.
  EXPECT_EQ(g_mapList->Find(1)->battle, 1);
  EXPECT_EQ(g_mapList->Find(0)->battle, 1) << "\"abc\" reads as map 0";
  EXPECT_EQ(g_mapList->Find(2)->battle, 0);
  EXPECT_EQ(g_mapList->Find(-1), nullptr);

  dir_.Write("Map/maplist.ini", "[MapList]\n0=a\n2=c\n");
  ReloadMapList();
  // With no Count key there are entries 0 and 1. No key names 1, so its dir is empty, and "c"
  // under key 2 lies past the end.
  ASSERT_EQ(g_mapList->Count(), 2);
  EXPECT_STREQ(g_mapList->Find(1)->dir, "");
  g_mapList->Free();
  g_mapList = nullptr;

  MiniMapHideList hide;
  EXPECT_FALSE(hide.Load("Data\\MiniMapHideList.txt"));
  dir_.Write("Data/MiniMapHideList.txt", "[Hide]\na=3\nb=7\n");
  EXPECT_TRUE(hide.Load("Data\\MiniMapHideList.txt"));
  EXPECT_TRUE(hide.Contains(7));
  EXPECT_FALSE(hide.Contains(4));
  hide.Free();
}

}  // namespace
