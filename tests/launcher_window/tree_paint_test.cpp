// The skinned tree's painting: background where the control is white,
// outlined captions in their colours, and the two marks three pixels apart.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "launcher/app/SkinTreeCtrl.h"
#include "tests/support/TempDir.h"

namespace {

void WriteSkin(int number, const plat::Canvas& c) {
  std::filesystem::create_directories("skin");
  const auto bytes = plat::EncodeBmp(c);
  std::ofstream("skin/" + std::to_string(number) + ".bmp", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

int Count(const plat::Canvas& c, const plat::Rect& r, plat::Color colour) {
  int n = 0;
  for (int y = r.top; y < r.bottom; ++y) {
    for (int x = r.left; x < r.right; ++x) n += c.Pixel(x, y) == colour;
  }
  return n;
}

TEST(SkinTreePaint, BackgroundCaptionsAndMarks) {
  testsupport::TempDir dir;
  const plat::Color back = plat::Rgb(10, 20, 30), first = plat::Rgb(200, 0, 0), second = plat::Rgb(0, 0, 200);
  WriteSkin(187, plat::Canvas(4, 4, back));
  WriteSkin(229, plat::Canvas(8, 10, plat::kWhite));
  WriteSkin(228, plat::Canvas(8, 10, first));
  WriteSkin(230, plat::Canvas(8, 10, first));
  WriteSkin(233, plat::Canvas(6, 10, plat::kWhite));
  WriteSkin(231, plat::Canvas(6, 10, second));
  WriteSkin(232, plat::Canvas(6, 10, second));
  StatusMarks marks;
  CSkinTreeCtrl tree;
  tree.MoveWindow(0, 0, 141, 224);
  ASSERT_TRUE(tree.SetBackground(187));
  HTREEITEM parent = tree.InsertItem("North");
  HTREEITEM area = tree.InsertItem("A1", parent);
  tree.Expand(parent, true);
  tree.SetItemInfo(parent, 10, plat::Rgb(33, 242, 244));
  tree.SetItemInfo(area, 11, plat::Rgb(255, 0, 0));
  plat::Canvas face(141, 224);
  tree.Paint(face);
  // Below the rows only the background shows.
  EXPECT_EQ(Count(face, plat::Rect{0, 60, 141, 224}, back), 141 * 164);
  // Each caption in its colour over a black outline.
  EXPECT_GT(Count(face, plat::Rect{0, 0, 141, 20}, plat::Rgb(33, 242, 244)), 10);
  EXPECT_GT(Count(face, plat::Rect{0, 0, 141, 20}, plat::kBlack), 10);
  EXPECT_GT(Count(face, plat::Rect{0, 20, 141, 40}, plat::Rgb(255, 0, 0)), 10);
  // The parent shows the first mark only; the area both, 3 pixels apart.
  const TreeItemInfo* p = tree.InfoOf(parent);
  const TreeItemInfo* a = tree.InfoOf(area);
  ASSERT_TRUE(p->marksValid && a->marksValid);
  EXPECT_EQ(p->marks.Width(), 8);
  EXPECT_EQ(Count(face, p->marks, first), 80);
  EXPECT_EQ(a->marks.Width(), 8 + 3 + 6);
  EXPECT_EQ(Count(face, a->marks, first), 80);
  EXPECT_EQ(Count(face, a->marks, second), 60);
  // Selected: the caption turns green.
  tree.SelectItem(area);
  tree.Paint(face);
  EXPECT_GT(Count(face, plat::Rect{0, 20, 141, 40}, plat::Rgb(0, 255, 0)), 10);
  EXPECT_EQ(Count(face, plat::Rect{0, 20, 141, 40}, plat::Rgb(255, 0, 0)), 0);
  // Collapsing hides the area and its marks.
  tree.Expand(parent, false);
  plat::Rect r;
  EXPECT_FALSE(tree.GetItemRect(area, &r));
}

// A tree painted tick after tick (marks changing frame, the selection and
// the background changing between) shows what a tree painted once in the
// same state shows: nothing of an earlier face stays behind.
TEST(SkinTreePaint, RepaintsEqualAFreshPaint) {
  testsupport::TempDir dir;
  plat::Canvas back(5, 3, plat::Rgb(10, 20, 30));
  back.SetPixel(2, 1, plat::Rgb(90, 91, 92));
  WriteSkin(187, back);
  WriteSkin(188, plat::Canvas(3, 7, plat::Rgb(60, 10, 10)));
  // Masks with holes, frames with white pixels (the background shows there).
  plat::Canvas mask(8, 24, plat::kWhite);
  mask.Fill(plat::Rect{0, 0, 2, 24}, plat::kBlack);
  WriteSkin(229, mask);
  plat::Canvas f0(8, 24, plat::Rgb(200, 0, 0)), f1(8, 24, plat::Rgb(0, 180, 0));
  f1.Fill(plat::Rect{3, 3, 6, 6}, plat::kWhite);
  WriteSkin(228, f0);
  WriteSkin(230, f1);
  WriteSkin(233, plat::Canvas(6, 10, plat::kWhite));
  WriteSkin(231, plat::Canvas(6, 10, plat::Rgb(0, 0, 200)));
  WriteSkin(232, f1);
  StatusMarks marks;
  struct State {
    int background;
    bool selectArea;
    bool expanded;
  };
  auto build = [](CSkinTreeCtrl& tree, const State& s) {
    tree.MoveWindow(0, 0, 141, 60);
    tree.SetBackground(s.background);
    HTREEITEM parent = tree.InsertItem("North");
    HTREEITEM area = tree.InsertItem("A1", parent);
    tree.InsertItem("South");
    tree.Expand(parent, s.expanded);
    tree.SetItemInfo(parent, 11, plat::Rgb(33, 242, 244));
    tree.SetItemInfo(area, 1, plat::Rgb(255, 0, 0));
    if (s.selectArea) tree.SelectItem(area);
  };
  const State states[] = {{187, false, true}, {187, false, true}, {187, true, true}, {188, true, true},
                          {188, true, false}, {187, false, true}, {187, false, true}};
  CSkinTreeCtrl ticking;
  build(ticking, states[0]);
  plat::Canvas below(141, 60, plat::Rgb(1, 2, 3));
  for (size_t step = 0; step < std::size(states); ++step) {
    const State& s = states[step];
    marks.first.current = static_cast<int>(step % 2);
    marks.second.current = static_cast<int>((step / 2) % 2);
    if (step > 0) {
      ticking.DeleteAllItems();
      build(ticking, s);
    }
    plat::Canvas face = below, fresh = below;
    ticking.Paint(face);
    CSkinTreeCtrl once;
    build(once, s);
    once.Paint(fresh);
    int differing = 0;
    for (int y = 0; y < 60; ++y) {
      for (int x = 0; x < 141; ++x) differing += face.Pixel(x, y) != fresh.Pixel(x, y);
    }
    EXPECT_EQ(differing, 0) << "step " << step;
    // The frame's white shows the background, its colour the mark.
    EXPECT_GT(Count(face, plat::Rect{0, 0, 141, 60}, marks.first.current ? plat::Rgb(0, 180, 0) : plat::Rgb(200, 0, 0)),
              0)
        << "step " << step;
  }
}

}  // namespace
