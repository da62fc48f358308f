/*
 * Checks how changed screen areas are gathered into a short list of rectangles. Each added
 * rectangle is compared with the listed ones and is swallowed, trimmed, united or joined to a near
 * neighbour before it is filed. Fixed cases pin down single rules, and random frames are compared
 * with a plain second implementation that uses the same Classify, so Classify has its own test. At
 * the end of a frame ToScreen moves the list from map to screen coordinates and may replace it
 * with the whole view.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "client/src/map/MapDirtyControl.h"

namespace {

struct R {
  int l, t, r, b;
  bool operator==(const R&) const = default;
};
// Found by GoogleTest through the argument's type, so a failed list comparison prints coordinates
// instead of raw bytes.
void PrintTo(const R& r, std::ostream* os) { *os << "(" << r.l << "," << r.t << "," << r.r << "," << r.b << ")"; }

class Dirty : public ::testing::Test {
 protected:
  void SetUp() override { MapDirtyControl::Init(&c_); }
  void TearDown() override { MapDirtyControl::Destroy(&c_); }
  void Add(R r) { MapDirtyControl::Add(&c_, MapDirtyControl::NewRect(r.l, r.t, r.r, r.b)); }
  std::vector<R> List() const {
    std::vector<R> out;
    for (int i = 0; i < c_.Count(); ++i) out.push_back({c_.At(i)->left, c_.At(i)->top, c_.At(i)->right, c_.At(i)->bottom});
    return out;
  }
  MapDirtyControl c_;
};

TEST_F(Dirty, FilingKeepsTheListSmall) {
  struct Case {
    const char* what;
    std::vector<R> added;
    std::vector<R> expected;
  };
  // The expected order matters, since the lists are compared element by element. Worked example
  // for the thin corner: the union is 199 x 199 = 39601, the overlap 1, and 39601 + 1 - 20000 =
  // 19602 is not below 4 x 1, so both stay. For the united pair it is 11550 + 8550 - 20000 = 100,
  // well below 4 x 8550.
  const Case cases[] = {
      {"contained", {{0, 0, 100, 100}, {10, 10, 20, 20}}, {{0, 0, 100, 100}}},
      {"containing two", {{0, 0, 10, 10}, {50, 50, 60, 60}, {0, 0, 100, 100}}, {{0, 0, 100, 100}}},
      {"10 px vertical gap joined", {{0, 0, 50, 20}, {0, 30, 50, 40}}, {{0, 0, 50, 40}}},
      {"11 px vertical gap kept apart", {{0, 0, 50, 20}, {0, 31, 50, 40}}, {{0, 0, 50, 20}, {0, 31, 50, 40}}},
      {"10 px horizontal gap joined", {{30, 0, 40, 50}, {0, 0, 20, 50}}, {{0, 0, 40, 50}}},
      {"thin corner kept apart", {{0, 0, 100, 100}, {99, 99, 199, 199}}, {{0, 0, 100, 100}, {99, 99, 199, 199}}},
      {"most of the area united", {{0, 0, 100, 100}, {10, 5, 110, 105}}, {{0, 0, 110, 105}}},
      {"trimmed against a taller one", {{0, 0, 100, 100}, {50, 10, 150, 90}}, {{0, 0, 100, 100}, {100, 10, 150, 90}}},
      {"trims a shorter one", {{50, 10, 150, 90}, {0, 0, 100, 100}}, {{100, 10, 150, 90}, {0, 0, 100, 100}}},
  };
  for (const Case& c : cases) {
    MapDirtyControl::Clear(&c_);
    for (const R& r : c.added) Add(r);
    EXPECT_EQ(List(), c.expected) << c.what;
  }
  MapDirtyControl::Add(&c_, nullptr);  // ignored
}

TEST_F(Dirty, ClassifyNamesEachRelation) {
  DirtyRect a{100, 100, 200, 200};
  struct Case {
    DirtyRect b;
    int code;
  };
  // The codes tell which side gets trimmed. With 1 to 4 the second rectangle loses its overlapping
  // part, with 7 to 10 the first does. 0 means the second lies inside the first, 6 the reverse,
  // and 12 that no straight cut fits.
  const Case cases[] = {{{50, 120, 150, 180}, 1},  {{120, 120, 180, 180}, 0}, {{150, 120, 250, 180}, 2},
                        {{150, 50, 250, 250}, 7},  {{50, 50, 250, 250}, 6},   {{50, 50, 150, 250}, 8},
                        {{120, 50, 180, 150}, 3},  {{120, 150, 180, 250}, 4}, {{50, 150, 250, 250}, 9},
                        {{50, 50, 250, 150}, 10},  {{150, 150, 250, 250}, 12}};
  for (const Case& c : cases) EXPECT_EQ(MapDirtyControl::Classify(&a, &c.b), c.code) << c.b.left << "," << c.b.top;
  EXPECT_EQ(MapDirtyControl::Classify(nullptr, &a), 12);
}

// The filing rules walked literally: the best overlap searched again at every
// listed rectangle of no plain relation.
std::vector<R> FileLiterally(const std::vector<R>& added) {
  std::vector<R> list;
  auto area = [](const R& r) { return static_cast<int64_t>(r.r - r.l) * (r.b - r.t); };
  for (R b : added) {
    bool swallowed = false;
    for (size_t i = 0; i < list.size() && !swallowed;) {
      R& a = list[i];
      DirtyRect da{a.l, a.t, a.r, a.b}, db{b.l, b.t, b.r, b.b};
      switch (MapDirtyControl::Classify(&da, &db)) {
        // This continue belongs to the for loop, whose condition then ends the walk.
        case 0: swallowed = true; continue;
        case 1: b.r = a.l; break;
        case 2: b.l = a.r; break;
        case 3: b.b = a.t; break;
        case 4: b.t = a.b; break;
        case 7: a.r = b.l; break;
        case 8: a.l = b.r; break;
        case 9: a.b = b.t; break;
        case 10: a.t = b.b; break;
        // The index stays, because the next rectangle has moved into the erased slot.
        case 6: list.erase(list.begin() + static_cast<std::ptrdiff_t>(i)); continue;
        default: {
          int64_t bestArea = 0;
          size_t best = list.size();
          for (size_t k = 0; k < list.size(); ++k) {
            const R& o = list[k];
            const int w = std::min(o.r, b.r) - std::max(o.l, b.l), h = std::min(o.b, b.b) - std::max(o.t, b.t);
            // Both sides are tested, as two negative ones would multiply to a positive area.
            if (w > 0 && h > 0 && static_cast<int64_t>(w) * h > bestArea) bestArea = static_cast<int64_t>(w) * h, best = k;
          }
          if (best == list.size()) break;
          const R o = list[best];
          const R u{std::min(o.l, b.l), std::min(o.t, b.t), std::max(o.r, b.r), std::max(o.b, b.b)};
          // The left side is the area the union covers beyond the two rectangles, with their
          // overlap counted once. Uniting pays while this waste stays below four times the
          // overlap.
          if (area(u) + bestArea - area(o) - area(b) < 4 * bestArea) {
            b = u;
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(best));
            // The walk goes on with the grown rectangle from the same index. It does not start
            // over, so the result depends on the order of adding.
            continue;
          }
          break;
        }
      }
      ++i;
    }
    if (swallowed) continue;
    bool joined = false;
    // Joining needs two equal edges and a gap of 0 to 10 pixels. The first match ends the search,
    // and the joined rectangle is not tried against the rest.
    for (R& r : list) {
      const bool vertical = r.l == b.l && r.r == b.r &&
                            ((b.t >= r.b && b.t - r.b <= 10) || (r.t >= b.b && r.t - b.b <= 10));
      const bool horizontal = r.t == b.t && r.b == b.b &&
                              ((b.l >= r.r && b.l - r.r <= 10) || (r.l >= b.r && r.l - b.r <= 10));
      if (vertical || horizontal) {
        r = {std::min(r.l, b.l), std::min(r.t, b.t), std::max(r.r, b.r), std::max(r.b, b.b)};
        joined = true;
        break;
      }
    }
    if (!joined) list.push_back(b);
  }
  return list;
}

// Frames of many small moving pictures (and a few large ones, some empty
// rectangles): the list comes out as the literal walk files it.
TEST_F(Dirty, FilingMatchesTheLiteralWalk) {
  // A fixed seed gives the same frames in every run, so a failing round can be repeated.
  std::mt19937 random(85);
  for (int round = 0; round < 300; ++round) {
    std::vector<R> added;
    const int n = 1 + static_cast<int>(random() % 120);
    for (int k = 0; k < n; ++k) {
      const int l = static_cast<int>(random() % 800), t = static_cast<int>(random() % 600);
      const int big = random() % 10 == 0 ? 200 : 60;
      // Either side can come out as 0, which brings in the empty rectangles.
      const int w = static_cast<int>(random() % big), h = static_cast<int>(random() % big);
      added.push_back({l, t, l + w, t + h});
    }
    MapDirtyControl::Clear(&c_);
    for (const R& r : added) Add(r);
    ASSERT_EQ(List(), FileLiterally(added)) << "round " << round;
  }
}

TEST_F(Dirty, ToScreenClipsAndCollapsesAtAQuarter) {
  // View 200 x 100 at camera (1000, 500): a quarter is 5000.
  Add({1000, 500, 1050, 599});  // 50 x 99 = 4950
  Add({5000, 5000, 5100, 5100});  // outside the view
  MapDirtyControl::ToScreen(&c_, 1000, 500, 200, 100);
  EXPECT_EQ(List(), (std::vector<R>{{0, 0, 50, 99}}));
  // The total counts clipped areas, so the rectangle outside the view adds nothing.
  EXPECT_EQ(c_.total, 4950);
  MapDirtyControl::Clear(&c_);
  Add({990, 490, 1050, 600});  // clipped to 50 x 100 = 5000
  MapDirtyControl::ToScreen(&c_, 1000, 500, 200, 100);
  // Reaching the quarter exactly is enough: 5000 is 200 x 100 / 4, and the single entry becomes
  // the whole view.
  EXPECT_EQ(List(), (std::vector<R>{{0, 0, 200, 100}}));
}

}  // namespace
