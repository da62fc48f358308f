// The hypertext box: the link markup, the layout of item cells and quest
// links, the hit tests, and the progress colour of marker links.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "client/src/core/PtrArray.h"
#include "client/src/data/QuestList.h"
#include "client/src/windows/npc/HyperTextBox.h"
#include "client/src/windows/npc/QuestIndex.h"

namespace {

// Owns one parsed hypertext box and frees it at the end of the scope, so references from At must
// not outlive it. The view size is set before Parse because Parse also lays the segments out, and
// the tests read positions straight after construction.
struct Box {
  explicit Box(const char* text, int w = 200, int h = 400) {
    box = HyperTextBox::Create(nullptr, false, 0xFFFF);
    box->SetView(w, h);
    box->Parse(text);
  }
  ~Box() { HyperTextBox::Free(box); }
  const HyperTextSegment& At(size_t i) const { return *box->segments().at(i); }
  size_t Count() const { return box->segments().size(); }
  HyperTextBox* box;
};

class HyperTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The array, record and title are made on the heap and never deleted by the test; after Set,
    // its only cleanup is QuestIndex::Free.
    auto** records = new QuestRecord*[1];
    records[0] = new QuestRecord();
    records[0]->id = 25;
    records[0]->title = MemStrDup("Wolves");
    QuestIndex::Set(records, 1);
  }
  void TearDown() override { QuestIndex::Free(); }
};

TEST_F(HyperTextTest, LinksSplitTheTextAndAWordEndsAtTheFirstSpace) {
  Box b("abc/*5_buy item*/def");
  ASSERT_EQ(b.Count(), 3u);
  EXPECT_EQ(b.At(0).kind, 0);
  EXPECT_STREQ(b.At(0).text, "abc");
  EXPECT_EQ(b.At(1).kind, 5);
  EXPECT_STREQ(b.At(1).text, "buy");
  EXPECT_STREQ(b.At(2).text, "def");

  // Without "/*" the whole text is one plain segment, "*/" and all; an
  // unfinished link keeps what came before it and lays nothing out.
  Box plain("a */ b\\nc");
  ASSERT_EQ(plain.Count(), 1u);
  // The input holds a backslash followed by the letter n, and the parser turns that pair into one
  // line break.
  EXPECT_STREQ(plain.At(0).text, "a */ b\nc");
  Box open("x/*2_y*/z/*3_w");
  // The three are "x", the link "y" and "z"; the unfinished link adds no segment of its own.
  ASSERT_EQ(open.Count(), 3u);
  EXPECT_EQ(open.At(2).kind, 0);
  EXPECT_EQ(open.box->contentHeight(), 0);
  EXPECT_EQ(open.At(1).bottom, 0) << "no layout";
}

TEST_F(HyperTextTest, LinkKindsKeepTheirValues) {
  // The leading number decides how the rest is read: 12 takes a label and three place numbers, 13
  // a label with a marker kind and name, 99 a number before its label, and 1 an item id and a
  // second number.
  Box b("/*12_Gate<3_100_200>*//*13_Elder:2/5<1_Old Wolf>*//*99_7_Find*//*1_3001_4*/");
  ASSERT_EQ(b.Count(), 4u);
  EXPECT_STREQ(b.At(0).text, "Gate");
  EXPECT_EQ(b.At(0).place[0], 3);
  EXPECT_EQ(b.At(0).place[1], 100);
  EXPECT_EQ(b.At(0).place[2], 200);
  EXPECT_STREQ(b.At(1).text, "Elder:2/5");
  EXPECT_EQ(b.At(1).markerKind, 1);
  EXPECT_STREQ(b.At(1).markerName, "Old") << "the word ends at the space";
  EXPECT_EQ(b.At(2).extra, 7);
  EXPECT_STREQ(b.At(2).text, "Find");
  EXPECT_EQ(b.At(3).itemId, 3001);
  EXPECT_EQ(b.At(3).extra, 4);
  Box marker("/*13_Elder<0_Elder>*/");
  EXPECT_STREQ(marker.At(0).markerName, "Elder") << "the closing > goes";
}

TEST_F(HyperTextTest, ItemCellsFillRowsOfTwo) {
  // The cell sprite is missing here: cells are 36 x 36, 4 pixels apart.
  Box two("/*1_3001_1*//*1_3002_2*/after");
  ASSERT_EQ(two.Count(), 3u);
  EXPECT_EQ(two.At(0).left, 0);
  // The second cell starts one cell and one gap to the right: 36 + 4 = 40.
  EXPECT_EQ(two.At(1).left, 40);
  EXPECT_EQ(two.At(1).top, two.At(0).top);
  EXPECT_EQ(two.At(2).top, 40);
  Box one("/*1_3001_1*/after");
  EXPECT_EQ(one.At(1).top, 40) << "a lone cell also pushes the text one row down";
}

TEST_F(HyperTextTest, QuestLinksShowTheQuestName) {
  Box b("/*10_25_3*//*8_25*//*4_Go*/");
  ASSERT_EQ(b.Count(), 3u);
  // Quest and ring share one value, 25 * 16 + 3 = 403, with the ring in the low four bits. A kind
  // 8 link has no ring and keeps the bare 25.
  EXPECT_EQ(b.At(0).extra, 25 * 16 + 3);
  EXPECT_STREQ(b.At(0).text, "【Wolves】[3]");
  EXPECT_EQ(b.At(1).extra, 25);
  EXPECT_STREQ(b.At(1).text, "【Wolves】");
  EXPECT_STREQ(b.At(2).text, "【Go】");
  // A quest the index lacks stops the layout there.
  Box missing("/*2_a*//*8_99*//*2_b*/");
  EXPECT_GT(missing.At(0).bottom, 0);
  // The link after the unknown quest is still parsed into a segment, but its bottom stays 0
  // because it was never placed.
  EXPECT_EQ(missing.At(2).bottom, 0);
}

TEST_F(HyperTextTest, HitIndexCountsOnlyTheSegmentsOfTheMask) {
  Box b("/*2_first*/plain/*2_second*//*2_third*/");
  ASSERT_EQ(b.Count(), 4u);
  const HyperTextSegment& third = b.At(3);
  int x = 5, y = third.top + 2;
  // Counting starts at 1 and skips the plain segment: first is 1, second is 2, third is 3. A point
  // that meets no segment of the mask gives -1, as the item-cell query below shows.
  EXPECT_EQ(b.box->HitIndex(HyperTextBox::kLinks, x, y), 3);
  EXPECT_EQ(b.box->HitTest(HyperTextBox::kLinks, x, y), &third);
  EXPECT_EQ(b.box->HitTest(HyperTextBox::kLinks, x, b.At(1).top + 2), nullptr) << "plain text is no link";
  EXPECT_EQ(b.box->HitIndex(HyperTextBox::kItemCells, x, y), -1);
  EXPECT_EQ(b.box->HitTest(HyperTextBox::kLinks, 500, y), nullptr) << "outside the view";
}

TEST(HyperTextProgress, DigitsBeforeAndAfterTheSlash) {
  struct Case {
    const char* text;
    bool complete;
  } cases[] = {{"Wolf:5/10", false}, {"Wolf:10/10", true}, {"Elder", true}, {"12/", true}, {"1000/999", false},
               {"9/10", false}};
  // Equal numbers count as complete, and so does text without a slash or without digits after it.
  // The 1000/999 case is expected to be incomplete, so this is not a plain "at least" comparison
  // of the full numbers.
  for (const Case& c : cases) EXPECT_EQ(IsProgressComplete(c.text), c.complete) << c.text;
}

}  // namespace
