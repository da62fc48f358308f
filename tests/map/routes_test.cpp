// The route graph read from its two INI files, the cross-map search over it
// and the route worker that runs the search on its own thread.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "client/src/core/xnThread.h"
#include "client/src/map/AutoRouteWorker.h"
#include "client/src/map/PathWorldRead.h"
#include "client/src/windows/chat/ChatSystem.h"
#include "platform/sys/clock.h"
#include "tests/map/MapFixture.h"

namespace {

// Checks gate parsing, the route graph, the search over it and the worker that runs searches on
// its own thread. Load writes the two INI texts and fills graph_; FindRoute then returns a Route,
// which Waypoints turns into comparable values and frees. Gate positions are in tiles of 64 px,
// while journeys and waypoints are in pixels. Worker tests send a request, poll for the answer by
// its id and call PurgeCancelled, which reports failures and drops cancelled answers.
struct Wp {
  int map, x, y;
  bool operator==(const Wp& o) const { return map == o.map && x == o.x && y == o.y; }
};
// Lets a failed comparison print its waypoints readably.
std::ostream& operator<<(std::ostream& os, const Wp& w) { return os << "{" << w.map << "," << w.x << "," << w.y << "}"; }

// Takes ownership: the route is freed here and must not be used afterwards. A null route, meaning
// no way was found, gives an empty list.
std::vector<Wp> Waypoints(Route* r) {
  std::vector<Wp> out;
  for (int i = 0; r && i < r->Count(); ++i) out.push_back({r->At(i)->mapId, r->At(i)->x, r->At(i)->y});
  Route::Free(r);
  return out;
}

class Routes : public maptest::MapTest {
 protected:
  void Load(const std::string& pos, const std::string& dist) {
    dir_.Write("PosConfig.ini", pos);
    dir_.Write("DistConfig.ini", dist);
    graph_.Load("PosConfig.ini", "DistConfig.ini");
  }
  PathWorldRead graph_;
};

TEST(GateValues, PositionsCountriesAndValuesOutsideTheFormat) {
  struct Case {
    const char* text;
    bool ok;
    int x, y, country;
  } cases[] = {
      {"10,20", true, 10, 20, 0},     {"10,20:3", true, 10, 20, 3},   {"-5,7", true, -5, 7, 0},
      {"4, -9:x2", true, 4, 9, 2},    {"12,34:", true, 12, 34, 0},    {"10,", false, 0, 0, 0},
      {"10,a", false, 0, 0, 0},       {"1020", false, 0, 0, 0},       {"", false, 0, 0, 0},
      {"1234567,1234567:1", false, 0, 0, 0},  // 17 characters
  };
  // In "4, -9:x2" the blank after the comma makes the sign drop out, so y is 9, and the country
  // skips the letter to reach 2. Without a country the value is 0, not the -1 set beforehand.
  for (const Case& c : cases) {
    int32_t x = -1, y = -1, country = -1;
    ASSERT_EQ(ParseGateValue(c.text, &x, &y, &country), c.ok) << c.text;
    if (!c.ok) continue;
    EXPECT_EQ(x, c.x) << c.text;
    EXPECT_EQ(y, c.y) << c.text;
    EXPECT_EQ(country, c.country) << c.text;
  }
}

TEST_F(Routes, GraphJoinsPassagesAndGatesOfOneMap) {
  // Map 1: gates to 2 and 3; DistConfig's section at position 1 (named "7")
  // gives their distance in either order; map 2's distances are missing.
  Load("[1]\n2=10,10\n3=13,14\n[2]\n1=2,2\n3=5,2\n[600]\n1=1,1\n",
       "[0]\n[7]\n3:2=25\n");
  // Two gates of map 1 and two of map 2, numbered in file order; section 600 adds none.
  ASSERT_EQ(graph_.GetCount(), 4);
  EXPECT_EQ(graph_.GetNode(0)->mapId, 1);
  EXPECT_EQ(graph_.GetNode(0)->neighbourMapId, 2);
  EXPECT_EQ(graph_.GetDistance(0, 1), 25);
  EXPECT_EQ(graph_.GetDistance(1, 0), 25);
  EXPECT_EQ(graph_.GetDistance(0, 2), 0) << "the passage between maps 1 and 2";
  EXPECT_EQ(graph_.GetDistance(2, 3), 3) << "straight line";
  // Gates 1 and 3 both lead to map 3 but lie on different maps, so nothing joins them and the
  // distance stays at 65535.
  EXPECT_EQ(graph_.GetDistance(1, 3), 65535);
  EXPECT_EQ(graph_.GetDistance(3, 3), 0);
  // A slot past the count gives a filler node with map -1 rather than null.
  EXPECT_EQ(graph_.GetNode(4)->mapId, -1) << "filler";
}

TEST_F(Routes, JourneysAcrossMaps) {
  // Map 2 holds a gate to 3 only for country 2 and a gate to 4 reached by
  // walking past it.
  Load("[1]\n2=10,10\n[2]\n1=2,2\n3=15,5:2\n4=20,5\n[3]\n2=1,1\n[4]\n2=3,3\n",
       "[0]\n[1]\n[2]\n1:4=100\n1:3=5\n3:4=5\n");
  // From map 1 to map 2: the gate, then the point.
  EXPECT_EQ(Waypoints(FindRoute(&graph_, 1, 2, 200, 200, 500, 300, 1)),
            (std::vector<Wp>{{1, 640, 640}, {2, 500, 300}}));
  // Standing on the gate tile: the first waypoint lies on the next map.
  EXPECT_EQ(Waypoints(FindRoute(&graph_, 1, 2, 650, 670, 500, 300, 1)), (std::vector<Wp>{{2, 500, 300}}));
  // Another country's gate is walked past, never crossed.
  EXPECT_EQ(Waypoints(FindRoute(&graph_, 1, 4, 200, 200, 90, 90, 1)),
            (std::vector<Wp>{{1, 640, 640}, {2, 960, 320}, {2, 1280, 320}, {4, 90, 90}}));
  // The only gate into map 3 belongs to country 2, so country 1 gets no route and country 2 gets
  // three waypoints.
  EXPECT_TRUE(Waypoints(FindRoute(&graph_, 1, 3, 200, 200, 90, 90, 1)).empty());
  EXPECT_EQ(Waypoints(FindRoute(&graph_, 1, 3, 200, 200, 90, 90, 2)).size(), 3u);
  EXPECT_TRUE(Waypoints(FindRoute(&graph_, 1, 9, 200, 200, 90, 90, 1)).empty()) << "no gate leads there";
}

TEST_F(Routes, EqualDistancesTakeTheLowerSlot) {
  // Both ways cost 3 tiles to the first gate and 4 to the second, so the total is 7 either way.
  // The gate to map 6 is listed first and wins.
  Load("[1]\n6=3,0\n7=0,3\n[6]\n1=0,0\n5=4,0\n[7]\n1=0,0\n5=0,4\n", "");
  EXPECT_EQ(Waypoints(FindRoute(&graph_, 1, 5, 10, 10, 70, 80, 0)),
            (std::vector<Wp>{{1, 192, 0}, {6, 256, 0}, {5, 70, 80}}));
}

TEST_F(Routes, GatesPast499AreIgnored) {
  std::string pos;
  // 251 sections with two gates each. Slots 0 to 498 are filled, and slot 498 is the first gate of
  // section 249, since 498 / 2 is 249.
  for (int q = 0; q <= 250; ++q) pos += "[" + std::to_string(q) + "]\n400=1,1\n401=2,2\n";  // 502 gates
  Load(pos, "");
  EXPECT_EQ(graph_.GetCount(), 499);
  EXPECT_EQ(graph_.GetNode(498)->mapId, 249);
  EXPECT_EQ(graph_.GetNode(499)->mapId, -1);
  EXPECT_EQ(Waypoints(FindRoute(&graph_, 0, 401, 64, 64, 5, 5, 0)), (std::vector<Wp>{{0, 128, 128}, {401, 5, 5}}));
}

TEST(RouteRecord, NextStartsAtTheSecondWaypoint) {
  Route* r = Route::Create();
  r->Add(1, 10, 10);
  r->Add(2, 20, 20);
  // The first waypoint is where the traveller is already heading, so Next moves on to the second
  // and then returns null at the end.
  EXPECT_EQ(r->Next()->mapId, 2);
  EXPECT_EQ(r->Next(), nullptr);
  Route::Free(r);
}

// --- the worker

bool WaitForAnswer(AutoRouteWorker* w, int32_t id, Route** out) {
  // Gives up after 20 s. The unsigned subtraction stays right when the millisecond counter wraps.
  // A true result means an answer came, even if its route is null.
  for (uint32_t start = plat::TimeGetTime(); plat::TimeGetTime() - start < 20000;) {
    if (w->TakeResult(id, out)) return true;
    plat::Sleep(1);
  }
  return false;
}

class RouteWorker : public Routes {
 protected:
  void SetUp() override {
    Routes::SetUp();
    // The system lines are shared by all tests, and leftovers would upset those that expect none
    // or exactly one.
    ChatSystem::ClearSystemLines();
    Load("[1]\n2=10,10\n[2]\n1=2,2\n", "");
  }
};

TEST_F(RouteWorker, AnswersCarryTheRequestersValueAndIdsAreNeverZero) {
  AutoRouteWorker w(nullptr);
  int tag = 0;
  const int32_t id = w.Request(1, 2, 200, 200, 500, 300, 0, &tag);
  EXPECT_EQ(id, 1);
  Route* r = nullptr;
  ASSERT_TRUE(WaitForAnswer(&w, id, &r));
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->userData, &tag);
  EXPECT_EQ(r->Count(), 2);
  Route::Free(r);
  EXPECT_FALSE(w.TakeResult(id, nullptr)) << "taken once";
  // The next number would be 0; after INT_MAX the ids go on at INT_MIN, so negative ids are valid
  // too.
  w.SetLastId(-1);
  EXPECT_EQ(w.Request(1, 2, 0, 0, 0, 0, 0, nullptr), 1) << "0 is skipped";
  w.SetLastId(INT_MAX);
  EXPECT_EQ(w.Request(1, 2, 0, 0, 0, 0, 0, nullptr), INT_MIN);
  EXPECT_TRUE(WaitForAnswer(&w, INT_MIN, nullptr));
}

TEST_F(RouteWorker, AFailedSearchIsToldOnTheMainThread) {
  AutoRouteWorker w(nullptr);
  const int32_t id = w.Request(1, 9, 200, 200, 5, 5, 0, nullptr);
  // Starts as a non-null value that is never dereferenced, so finding null shows that TakeResult
  // wrote the failure.
  Route* r = reinterpret_cast<Route*>(1);
  ASSERT_TRUE(WaitForAnswer(&w, id, &r));
  EXPECT_EQ(r, nullptr);
  EXPECT_TRUE(ChatSystem::SystemLines().empty()) << "nothing from the worker thread";
  // The message is added here, by the caller's thread, and not by the worker while it searches.
  w.PurgeCancelled();
  ASSERT_EQ(ChatSystem::SystemLines().size(), 1u);
  EXPECT_EQ(ChatSystem::SystemLines()[0].text, "对不起，此项不能自动寻路");
  EXPECT_EQ(ChatSystem::SystemLines()[0].kind, 5);
}

TEST_F(RouteWorker, ACancelledRequestIsAnsweredNoneWithoutAMessage) {
  AutoRouteWorker w(nullptr);
  w.Cancel(5);
  // On the heap because Run takes the record over, as it does with queued ones.
  auto* record = new AutoRouteWorker::RouteRequest{1, 2, 200, 200, 500, 300, 0, nullptr};
  // As the worker does for a queued request.
  xnMessage m{};
  m.message = AutoRouteWorker::kRouteMessage;
  m.wParam = reinterpret_cast<uintptr_t>(record);
  m.lParam = 5;
  // Calling Run directly handles the message on this thread, so no waiting is needed.
  EXPECT_TRUE(w.Run(m));
  EXPECT_EQ(w.CancelledCount(), 1u);
  // The answer exists by now, so the purge discards it and takes id 5 off the list.
  w.PurgeCancelled();
  EXPECT_EQ(w.CancelledCount(), 0u);
  EXPECT_FALSE(w.TakeResult(5, nullptr)) << "thrown away";
  EXPECT_TRUE(ChatSystem::SystemLines().empty());
  // An id cancelled before its answer stays listed until the answer comes.
  w.Cancel(6);
  w.PurgeCancelled();
  EXPECT_EQ(w.CancelledCount(), 1u);
}

TEST_F(RouteWorker, PoolKeepsUpTo501Records) {
  AutoRouteWorker w(nullptr);
  // Offers enough records to reach 502; the pool keeps 501 and doesn't take the last one.
  for (size_t i = w.PoolSize(); i < 502; ++i) w.Release(new AutoRouteWorker::RouteRequest{});
  EXPECT_EQ(w.PoolSize(), 501u);
  std::vector<int32_t> ids;
  for (int i = 0; i < 50; ++i) ids.push_back(w.Request(1, 2, 200, 200, 500, 300, 0, nullptr));
  for (int32_t id : ids) ASSERT_TRUE(WaitForAnswer(&w, id, nullptr));
  // Records come back from the worker thread as well, and those returns must not push the pool
  // past its limit.
  EXPECT_LE(w.PoolSize(), 501u);
}

}  // namespace
