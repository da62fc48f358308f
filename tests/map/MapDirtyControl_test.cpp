#include <gtest/gtest.h>

#include <vector>

#include "client/src/map/MapDirtyControl.h"

namespace {

struct R {
  int l, t, r, b;
  bool operator==(const R&) const = default;
};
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
  const Case cases[] = {{{50, 120, 150, 180}, 1},  {{120, 120, 180, 180}, 0}, {{150, 120, 250, 180}, 2},
                        {{150, 50, 250, 250}, 7},  {{50, 50, 250, 250}, 6},   {{50, 50, 150, 250}, 8},
                        {{120, 50, 180, 150}, 3},  {{120, 150, 180, 250}, 4}, {{50, 150, 250, 250}, 9},
                        {{50, 50, 250, 150}, 10},  {{150, 150, 250, 250}, 12}};
  for (const Case& c : cases) EXPECT_EQ(MapDirtyControl::Classify(&a, &c.b), c.code) << c.b.left << "," << c.b.top;
  EXPECT_EQ(MapDirtyControl::Classify(nullptr, &a), 12);
}

TEST_F(Dirty, ToScreenClipsAndCollapsesAtAQuarter) {
  // View 200 x 100 at camera (1000, 500): a quarter is 5000.
  Add({1000, 500, 1050, 599});  // 50 x 99 = 4950
  Add({5000, 5000, 5100, 5100});  // outside the view
  MapDirtyControl::ToScreen(&c_, 1000, 500, 200, 100);
  EXPECT_EQ(List(), (std::vector<R>{{0, 0, 50, 99}}));
  EXPECT_EQ(c_.total, 4950);
  MapDirtyControl::Clear(&c_);
  Add({990, 490, 1050, 600});  // clipped to 50 x 100 = 5000
  MapDirtyControl::ToScreen(&c_, 1000, 500, 200, 100);
  EXPECT_EQ(List(), (std::vector<R>{{0, 0, 200, 100}}));
}

}  // namespace
