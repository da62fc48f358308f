/*
 * Drives the path search that runs beside the game on a worker owned by a loaded map. Request
 * hands out a number, the search runs on its own, and TakeResult is polled with that number until
 * an answer, possibly an empty one, is there. Cancelled numbers stay listed until Poll throws
 * their answer away. Freeing the map ends the worker, even in the middle of a search.
 */
#include <gtest/gtest.h>

#include <thread>

#include "client/src/map/MTFindPath.h"
#include "client/src/map/findpath.h"
#include "client/src/map/map.h"
#include "client/src/map/tilepak.h"
#include "platform/sys/clock.h"
#include "tests/map/MapFixture.h"

namespace {


// Waits (up to 20 s) for the answer of a request.
bool WaitForAnswer(MTFindPath* worker, int32_t id, GridPath** out) {
  // Subtracting unsigned ticks gives the right elapsed time even if the clock wraps during the
  // wait.
  for (uint32_t start = plat::TimeGetTime(); plat::TimeGetTime() - start < 20000;) {
    if (worker->TakeResult(id, out)) return true;
    plat::Sleep(1);
  }
  return false;
}

class PathWorker : public maptest::MapTest {};

TEST_F(PathWorker, NumberedRequestsAnsweredOnce) {
  maptest::MapFolder folder;
  // Cells are 16 pixels wide, so this wall stands at x 160 to 175 and y 0 to 95. It cuts the
  // straight line from (100, 50) to (250, 50), and the path needs at least one point between its
  // ends.
  folder.blockedCells = {{10, 0}, {10, 1}, {10, 2}, {10, 3}, {10, 4}, {10, 5}};
  Map* map = LoadMap(folder.Write(dir_).c_str());
  ASSERT_NE(map, nullptr);
  MTFindPath* worker = map->m_pathWorker;
  EXPECT_FALSE(worker->TakeResult(1, nullptr));
  EXPECT_EQ(worker->Request(100, 50, 250, 50, -1), 1);
  EXPECT_EQ(worker->Request(100, 50, 100, 50, -1), 2);  // no path: answered none
  GridPath* path = nullptr;
  ASSERT_TRUE(WaitForAnswer(worker, 1, &path));
  ASSERT_NE(path, nullptr);
  EXPECT_GE(path->count, 3);
  FreeGridPath(path);
  EXPECT_FALSE(worker->TakeResult(1, nullptr)) << "taken once";
  // A non-null dummy, so the null seen below must have been written by TakeResult.
  path = reinterpret_cast<GridPath*>(1);
  ASSERT_TRUE(WaitForAnswer(worker, 2, &path));
  EXPECT_EQ(path, nullptr);
  FreeMap(map);
}

TEST_F(PathWorker, CancelledRequestsAreAnsweredNoneAndThrownAway) {
  Map* map = LoadMap(maptest::MapFolder().Write(dir_).c_str());
  MTFindPath* worker = map->m_pathWorker;
  worker->Cancel(7);
  EXPECT_TRUE(worker->IsCancelled(7));
  auto* record = new MTFindPath::RequestRecord{10, 10, 300, 200, -1};
  // Runs on the test's own thread, so the answer is ready when Poll looks for it.
  worker->Search(record, 7);  // as the worker would for a queued request
  worker->Poll();
  EXPECT_FALSE(worker->IsCancelled(7));
  EXPECT_FALSE(worker->TakeResult(7, nullptr));
  // An id cancelled before its answer stays listed until the answer comes.
  worker->Cancel(8);
  worker->Poll();
  EXPECT_TRUE(worker->IsCancelled(8));
  FreeMap(map);
}

TEST_F(PathWorker, RecordPoolKeepsUpTo501) {
  Map* map = LoadMap(maptest::MapFolder().Write(dir_).c_str());
  MTFindPath* worker = map->m_pathWorker;
  // The pool may already hold records, so filling starts from its present size.
  size_t start = worker->PoolSize();
  for (size_t i = start; i < 500; ++i) worker->ReturnRecord(new MTFindPath::RequestRecord{});
  EXPECT_EQ(worker->PoolSize(), 500u);
  // At 500 a record is still taken in, which makes 501 the real limit.
  worker->ReturnRecord(new MTFindPath::RequestRecord{});
  EXPECT_EQ(worker->PoolSize(), 501u);
  worker->ReturnRecord(new MTFindPath::RequestRecord{});  // freed
  EXPECT_EQ(worker->PoolSize(), 501u);
  FreeMap(map);
}

TEST_F(PathWorker, FreeingTheMapStopsARunningSearch) {
  // 192 x 192 tiles with the start walled in: the search from the goal
  // covers the whole map before it gives up.
  maptest::MapFolder big;
  big.name = "big";
  big.w = big.h = 192;
  for (int d = -1; d <= 1; ++d)
    for (int e = -1; e <= 1; ++e)
      if (d || e) big.blockedCells.push_back({20 + d, 20 + e});
  std::string path = big.Write(dir_);
  Map* map = LoadMap(path.c_str());
  ASSERT_NE(map, nullptr);
  uint32_t t0 = plat::TimeGetTime();
  EXPECT_EQ(Map::FindPath(map->m_barrier, {328, 328}, {10000, 10000}, -1, false), nullptr);
  uint32_t whole = plat::TimeGetTime() - t0;

  map->m_pathWorker->Request(328, 328, 10000, 10000, -1);
  // Freeing before the search has begun would only drop a waiting request and prove nothing about
  // stopping.
  for (t0 = plat::TimeGetTime(); !SearchRunning() && plat::TimeGetTime() - t0 < 20000;) std::this_thread::yield();
  t0 = plat::TimeGetTime();
  FreeMap(map);
  uint32_t stop = plat::TimeGetTime() - t0;
  // Measured against the full search on the same machine, so the limit does not depend on its
  // speed.
  EXPECT_LT(stop * 2, whole) << "the running search was not stopped";
  EXPECT_FALSE(SearchRunning());

  // The next map's worker searches normally.
  map = LoadMap(maptest::MapFolder().Write(dir_).c_str());
  int32_t id = map->m_pathWorker->Request(10, 10, 1000, 900, -1);
  // Numbering starts again at 1 with each map's worker.
  EXPECT_EQ(id, 1);
  GridPath* answer = nullptr;
  ASSERT_TRUE(WaitForAnswer(map->m_pathWorker, id, &answer));
  ASSERT_NE(answer, nullptr);
  FreeGridPath(answer);
  FreeMap(map);
}

}  // namespace
