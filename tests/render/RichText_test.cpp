// The rich text pane and the chat text box: merging, line breaks, wrapping,
// the caps on their lines, drawing and links.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/src/render/ChatTextBox.h"
#include "client/src/render/RichText.h"

namespace {

// Every text code is 6 x 10; an object is as wide and high as its value.
struct Drawn {
  int code, x, y;
};
// One class serves as both text and object measurer. With objects set, an item's value is its
// width and height in pixels, so a test picks sizes directly through AddItem.
class FixedOps : public RichTextOps {
 public:
  explicit FixedOps(bool objects = false) : objects_(objects) {}
  bool Draw(int code, int x, int y, int, void*) override {
    drawn.push_back({code, x, y});
    return true;
  }
  int Width(int code) override { return objects_ ? code : 6; }
  int Height(int code) override { return objects_ ? code : 10; }
  std::vector<Drawn> drawn;

 private:
  bool objects_;
};

std::string TextOf(const RichTextBox& box, int i) {
  // layout() is not const, hence the cast. Items without text read as an empty string, so callers
  // need no null check.
  const RichTextItem* item = const_cast<RichTextBox&>(box).layout().items[i];
  return item->text ? item->text : "";
}

TEST(RichText, ItemsMergeBreakAndWrap) {
  FixedOps text, objects(true);
  RichTextBox box;
  box.Setup(1, 60, 100, &text, &objects);
  box.AddTextF(0, 0, "ab");
  box.AddTextF(0, 0, "%s", "cd");
  ASSERT_EQ(box.layout().items.size(), 1u) << "two plain texts form one item";
  EXPECT_EQ(TextOf(box, 0), "abcd");
  box.AddTextF(0, 7, "link");
  box.AddTextF(0, 0, "ef\n");
  // The four are "abcd", the link, "ef" and the break. Texts merge only with a neighbour that has
  // the same link value, here 0.
  ASSERT_EQ(box.layout().items.size(), 4u) << "a link keeps the texts apart; the newline is a break";
  EXPECT_EQ(box.layout().items[3]->kind, RichTextItem::kBreak);
  box.AddTextF(0, 0, "\n");
  EXPECT_EQ(box.layout().items.size(), 5u) << "only a newline: only a break";
  // The byte 0x04 takes the following byte as its argument, so this newline neither splits the
  // text nor adds a break: one item is added, not two.
  box.AddTextF(0, 0, "%s", "\x04\n");  // the newline is an icon's id here
  EXPECT_EQ(box.layout().items.size(), 6u);
  EXPECT_EQ(TextOf(box, 5), "\x04\n");

  box.Clear();
  box.AddTextF(0, 0, "%s", "0123456789abc\xB0\xA1\n");  // 12 codes over 10 a line
  box.Layout();
  // The text has fourteen codes: thirteen ASCII characters and one double-byte one. At 6 pixels
  // each, ten fit in 60, so four wrap to the second line. The break then opens a third line, which
  // stays empty.
  ASSERT_EQ(box.LineCount(), 3);
  const RichTextItem& item = *box.layout().items[0];
  ASSERT_EQ(item.pieces.size(), 2u);
  EXPECT_EQ(item.pieces[1].line, 1);
  EXPECT_EQ(item.pieces[1].right, 4 * 6) << "a double-byte character is one code";
  EXPECT_EQ(box.layout().lines[1].startByte, 10);
  box.Draw(100, 200, nullptr);
  ASSERT_EQ(text.drawn.size(), 14u);
  EXPECT_EQ(text.drawn[0].x, 100);
  EXPECT_EQ(text.drawn[0].y, 200);
  EXPECT_EQ(text.drawn[10].x, 100);
  EXPECT_EQ(text.drawn[10].y, 210);
  // A double-byte character is passed as one code with its first byte in the low half: 0xB0 then
  // 0xA1 gives 0xA1B0.
  EXPECT_EQ(text.drawn[13].code, 0xA1B0);
}

TEST(RichText, ObjectsAndWideCodesMoveToANewLine) {
  FixedOps text, objects(true);
  RichTextBox box;
  // The box is 5 wide and a code is 6, so not even one code fits. It is still placed, after a
  // single move to a new line, so layout does not go on looking for room.
  box.Setup(1, 5, 100, &text, &objects);
  box.AddTextF(0, 0, "a");
  box.Layout();
  ASSERT_EQ(box.layout().items[0]->pieces.size(), 1u);
  EXPECT_EQ(box.layout().items[0]->pieces[0].line, 1) << "the first line stays empty";
  RichTextBox wide;
  wide.Setup(1, 30, 100, &text, &objects);
  wide.AddTextF(0, 0, "abc");
  wide.AddItem(0, 20, true);  // 18 + 20 > 30
  wide.Layout();
  const RichTextItem& object = *wide.layout().items[1];
  EXPECT_EQ(object.pieces[0].line, 1);
  EXPECT_EQ(object.pieces[0].left, 0);
  // A line is as high as its tallest content, here the object of 20.
  EXPECT_EQ(wide.layout().lines[1].height, 20);
}

TEST(RichText, EmptyBoxAndBottomView) {
  FixedOps text;
  RichTextBox box;
  EXPECT_EQ(box.GetFirstVisibleLine(), 0);
  box.Draw(0, 0, nullptr);  // no ops, no items
  box.Setup(1, 60, 35, &text, nullptr);
  box.Draw(0, 0, nullptr);
  EXPECT_TRUE(text.drawn.empty());
  for (int i = 0; i < 8; ++i) box.AddTextF(0, 0, "L%d\n", i);
  box.Layout();
  EXPECT_EQ(box.LineCount(), 9);
  EXPECT_EQ(box.GetFirstVisibleLine(), 5) << "three 10-pixel lines fit in 35";
  box.SetScrollLine(box.GetFirstVisibleLine());
  box.Draw(0, 0, nullptr);
  ASSERT_EQ(text.drawn.size(), 6u);
  EXPECT_EQ(text.drawn[0].code, 'L');
  EXPECT_EQ(text.drawn[1].code, '5');
  EXPECT_EQ(text.drawn[5].code, '7');
  box.SetScrollLine(100);  // ignored
  EXPECT_EQ(box.layout().firstVisible, 5);
}

TEST(RichText, PastAHundredLinesTheOldestParagraphsGo) {
  FixedOps text;
  RichTextBox box;
  box.Setup(1, 60, 100, &text, nullptr);
  for (int i = 0; i <= 100; ++i) box.AddTextF(0, 0, "p%03d\n", i);
  box.Layout();
  // The 101 paragraphs and the empty last line make 102 lines, and they are all still there after
  // this layout. The oldest go only with the next addition.
  EXPECT_EQ(box.LineCount(), 102);
  box.AddTextF(0, 0, "last\n");
  box.Layout();
  EXPECT_EQ(TextOf(box, 0), "p051") << "up to the break after line 50's item";
  EXPECT_EQ(box.LineCount(), 52);
  EXPECT_EQ(box.layout().lines[0].y, 0) << "laid out again from the top";
  // Without a line break after line 50 nothing goes.
  RichTextBox one;
  one.Setup(1, 6, 100, &text, nullptr);
  // At a width of 6 every x has its own line, so one item spans 120 lines. Trimming removes whole
  // paragraphs up to a break, and there is none here.
  one.AddTextF(0, 0, "%s", std::string(120, 'x').c_str());
  one.Layout();
  one.AddTextF(0, 0, "y");
  one.Layout();
  EXPECT_EQ(one.layout().items.size(), 1u);
}

// Paragraph i of a long conversation: an object lower than the text alone,
// a text wrapping over three lines, or an object taller than the text
// before a short text.
int AddParagraph(RichTextBox& box, int i) {
  // The return value is the number of codes a layout has to measure for the new paragraph.
  // Newlines are not measured, and an object counts as one code.
  switch (i % 3) {
    case 0:
      // Passing true adds a break after the object, so this paragraph is two items. The tall
      // object below passes false and shares its line with the text that follows.
      box.AddItem(0, 4, true);
      return 1;
    case 1:
      // Three digits and 22 letters are 25 codes, which wrap as 10, 10 and 5.
      box.AddTextF(0, 0, "%03d%s\n", i, std::string(22, 'w').c_str());
      return 25;
    default:
      box.AddItem(0, 14, false);
      box.AddTextF(0, 0, "t%03d\n", i);
      return 5;
  }
}

// Counts the width queries and passes them on, so the layout is the same as with FixedOps. The
// count shows how much of the text a layout measured again.
class CountingOps : public FixedOps {
 public:
  using FixedOps::FixedOps;
  int Width(int code) override {
    ++widths;
    return FixedOps::Width(code);
  }
  int widths = 0;
};

TEST(RichText, ALineAddedToALongTextMeasuresThatLineAloneAndDrawsAsALayoutFromTheTop) {
  CountingOps text, objects(true);
  RichTextBox box;
  box.Setup(1, 60, 75, &text, &objects);
  int trims = 0;
  for (int i = 0; i < 400; ++i) {
    const int before = box.LineCount();
    text.widths = objects.widths = 0;
    const int codes = AddParagraph(box, i);
    box.Layout();
    // Adding a paragraph can only raise the line count, so a lower one means that old paragraphs
    // were removed.
    if (box.LineCount() < before) ++trims;
    // This holds in the trimming steps too: the remaining lines move up without being measured
    // again.
    ASSERT_EQ(text.widths + objects.widths, codes) << "paragraph " << i << " (" << before << " lines before)";
    ASSERT_LE(box.LineCount(), 104);
  }
  EXPECT_GE(trims, 5) << "the oldest paragraphs went several times";

  // The same paragraphs laid out at once in a new box (a paragraph is two
  // items, or three with the tall object).
  int first = 400;
  // Walks back from the newest paragraph, adding up each one's items until they cover what the box
  // still holds. Then first is the oldest paragraph left, and the assertion on the item counts
  // below confirms that it began at a paragraph's start.
  for (size_t items = 0; items < box.layout().items.size();) items += --first % 3 == 2 ? 3 : 2;
  RichTextBox fresh;
  FixedOps freshText, freshObjects(true);
  fresh.Setup(1, 60, 75, &freshText, &freshObjects);
  for (int i = first; i < 400; ++i) AddParagraph(fresh, i);
  ASSERT_EQ(fresh.layout().items.size(), box.layout().items.size());
  fresh.Layout();
  ASSERT_EQ(fresh.LineCount(), box.LineCount());
  for (int l = 0; l < box.LineCount(); ++l) {
    const RichTextLine& a = box.layout().lines[l];
    const RichTextLine& b = fresh.layout().lines[l];
    EXPECT_EQ(a.y, b.y) << "line " << l;
    EXPECT_EQ(a.height, b.height) << "line " << l;
    EXPECT_EQ(a.startItem, b.startItem) << "line " << l;
    EXPECT_EQ(a.startByte, b.startByte) << "line " << l;
  }
  // The positions cover the top, lines near it, the middle and the bottom view. Both boxes must
  // draw alike from each, which would reveal a wrong y left behind by a trim.
  for (int scroll : {0, 1, 7, box.LineCount() / 2, box.GetFirstVisibleLine()}) {
    text.drawn.clear(), objects.drawn.clear(), freshText.drawn.clear(), freshObjects.drawn.clear();
    box.SetScrollLine(scroll), fresh.SetScrollLine(scroll);
    box.Draw(10, 20, nullptr), fresh.Draw(10, 20, nullptr);
    ASSERT_EQ(text.drawn.size(), freshText.drawn.size()) << "scrolled to " << scroll;
    ASSERT_EQ(objects.drawn.size(), freshObjects.drawn.size()) << "scrolled to " << scroll;
    ASSERT_FALSE(text.drawn.empty());
    for (size_t k = 0; k < text.drawn.size(); ++k) {
      EXPECT_EQ(text.drawn[k].code, freshText.drawn[k].code);
      EXPECT_EQ(text.drawn[k].x, freshText.drawn[k].x);
      EXPECT_EQ(text.drawn[k].y, freshText.drawn[k].y) << "scrolled to " << scroll << ", code " << k;
    }
    for (size_t k = 0; k < objects.drawn.size(); ++k) {
      EXPECT_EQ(objects.drawn[k].x, freshObjects.drawn[k].x);
      EXPECT_EQ(objects.drawn[k].y, freshObjects.drawn[k].y) << "scrolled to " << scroll << ", object " << k;
    }
  }
}

// These are globals because the handlers are plain function pointers, and a lambda converted to
// one cannot capture anything.
int g_hovers = 0, g_holds = 0;
TEST(RichText, LinksAnswerTheMouse) {
  static const RichTextLinkHandlers kHandlers = {
      [](int, intptr_t object, const char* text, intptr_t, intptr_t) {
        ++g_hovers;
        // What the hover handler returns becomes the result of HitTest, which is how the link
        // value 42 comes back below.
        return static_cast<int>(object);
      },
      [](intptr_t, int, int, intptr_t, intptr_t) { ++g_holds; }};
  FixedOps text;
  RichTextBox box;
  box.Setup(1, 60, 100, &text, nullptr);
  box.SetLinkHandlers(&kHandlers, 1, 2);
  box.AddTextF(0, 0, "ab");
  box.AddTextF(0, 42, "link");
  box.AddTextF(0, 0, "\n");
  // HitTest takes coordinates in the same space as Draw, so the box is drawn first. From x = 10,
  // "ab" covers 10 to 22 and the link begins at 22.
  box.Draw(10, 10, nullptr);
  EXPECT_EQ(box.HitTest(10 + 1, 15, 0), 0) << "plain text";
  for (int i = 0; i < 12; ++i) EXPECT_EQ(box.HitTest(10 + 12 + 1, 15, 0), 42);
  EXPECT_EQ(g_hovers, 12);
  EXPECT_EQ(box.HitTest(10 + 12 + 1, 15 + 50, 0), 0);
  box.FinishHover(0, 0);
  EXPECT_EQ(g_holds, 1);
  box.FinishHover(0, 0);
  EXPECT_EQ(g_holds, 1) << "a hold is reported once";
}

// ---- the chat text box ----

class FixedChat : public ChatTextBox {
 public:
  // Every AddText also leaves an end element with no visible text. Skipping empty ones keeps drawn
  // to real characters, and their width of 0 keeps them from shifting the text.
  void DrawElement(const ChatTextElement& e, int x, int y, int, int, int) override {
    if (e.text && *e.text) drawn.push_back({e.text, x, y});
  }
  int ElementWidth(const ChatTextElement& e) override { return e.text && *e.text ? 6 : 0; }
  int ElementHeight(const ChatTextElement&) override { return 10; }
  struct Cell {
    std::string text;
    int x, y;
  };
  std::vector<Cell> drawn;
};

TEST(ChatTextBox, ParagraphsPrefixesAndDoubleByteUnits) {
  FixedChat box;
  box.SetRect({0, 0, 60, 100});
  box.AddText("Bob:", 0, 5);  // the speaker prefix
  box.AddText("0123456789abcdef", 1, 0);
  box.AddText("next", 1, 0);
  box.AddText("same", 0, 0);
  box.Relayout(false);
  // The prefix leaves room for six digits on the first line. The other ten characters wrap as six
  // and four, and "next" and "same" have a line each.
  EXPECT_EQ(box.GetLineCount(), 5);
  // The message wraps under the end of the prefix.
  const ChatTextElement& wrapped = box.Element(4 + 1 + 6);  // prefix, end, 6 digits
  EXPECT_EQ(wrapped.x, 4 * 6);
  // Elements are 10 high but lines are 12 apart.
  EXPECT_EQ(wrapped.y, 12);
  // Index 21 is the end element of the long message itself, and it already carries the y of the
  // new line.
  EXPECT_EQ(box.Element(4 + 16 + 1).y, 36) << "after a kind 1 end the next text starts a new line";
  EXPECT_EQ(box.Element(box.ElementCount() - 2).y, 48) << "after a kind 0 end it continues the line";
  EXPECT_EQ(box.Element(box.ElementCount() - 2).x, 3 * 6);
  FixedChat dbcs;
  dbcs.AddText("\xB0\xA1x\n", 0, 0);
  // The four are the double-byte unit, x, the newline and the end element.
  ASSERT_EQ(dbcs.ElementCount(), 4);
  EXPECT_STREQ(dbcs.Element(0).text, "\xB0\xA1");
  EXPECT_EQ(dbcs.Element(2).kind, 1) << "a newline starts a line";
  FixedChat cut;
  cut.AddText("a\xB0", 0, 0);  // a lead byte at the end stays alone
  EXPECT_STREQ(cut.Element(1).text, "\xB0");
}

TEST(ChatTextBox, DrawingDownAndUp) {
  FixedChat box;
  box.SetRect({0, 0, 60, 30});
  for (int i = 0; i < 5; ++i) box.AddText(("l" + std::to_string(i)).c_str(), 1, 0);
  box.Relayout(false);
  // Two lines of 12 fit in 30, and a third would need 36.
  EXPECT_EQ(box.CountVisibleLines(), 2);
  EXPECT_EQ(box.ScrollTo(4), 4);
  EXPECT_EQ(box.DrawDown({5, 5, 60, 30}, 0, 0), 2);
  ASSERT_FALSE(box.drawn.empty());
  EXPECT_EQ(box.drawn[0].text + box.drawn[1].text, "l3");
  EXPECT_EQ(box.drawn.front().y, 5);
  box.drawn.clear();
  box.DrawDown({0, 0, 60, 9}, 0, 0);
  EXPECT_TRUE(box.drawn.empty()) << "a rectangle lower than the line draws nothing";
  box.DrawUp({0, 0, 60, 30}, 0, 0);
  ASSERT_FALSE(box.drawn.empty());
  // DrawUp walks back from the newest element, so the "4" of "l4" is drawn before its "l". The
  // lowest line ends at the bottom edge: 30 - 10 = 20.
  EXPECT_EQ(box.drawn.front().text, "4");
  EXPECT_EQ(box.drawn.front().y, 20);
}

TEST(ChatTextBox, NeverWritesPastItsLastLineSlot) {
  FixedChat box;
  box.SetRect({0, 0, 60, 100});
  for (int i = 0; i < 300; ++i) {
    box.AddText(("m" + std::to_string(i)).c_str(), 1, 0);
    box.Relayout(false);
    ASSERT_LE(box.SlotCount(), ChatTextBox::kLineSlots);
  }
  std::string all;
  for (int i = 0; i < box.ElementCount(); ++i) all += box.Element(i).text;
  EXPECT_EQ(all.substr(0, 8), "m201m202") << "the oldest paragraphs went";
  EXPECT_EQ(all.substr(all.size() - 4), "m299");
  box.Relayout(true);
  EXPECT_LE(box.SlotCount(), ChatTextBox::kLineSlots);
  // One paragraph longer than all the slots loses its first lines.
  FixedChat one;
  // Two codes fit in a width of 12, so 500 characters need 250 lines.
  one.SetRect({0, 0, 12, 100});
  one.AddText(std::string(500, 'x').c_str(), 0, 0);
  one.Relayout(false);
  EXPECT_LE(one.SlotCount(), ChatTextBox::kLineSlots);
  // The full count would be 501, the characters and the end element, so fewer means that the start
  // of the paragraph was dropped.
  EXPECT_LT(one.ElementCount(), 501);
  one.Clear();
  EXPECT_EQ(one.ElementCount(), 0);
}

}  // namespace
