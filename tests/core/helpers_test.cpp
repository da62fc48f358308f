/*
 * Checks the small text, number, direction and clipboard helpers, mostly by tables of inputs and
 * expected results. The text helpers work on bytes but must treat a double-byte character as one
 * unit, so a trail byte that looks like a separator doesn't count. The clipboard test changes the
 * global window and puts it back to null, which it also expects at its start.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "client/src/core/AppState.h"
#include "client/src/core/PtrArray.h"
#include "client/src/core/helpers.h"
#include "platform/window/window.h"

namespace {

TEST(Helpers, SafeCopyString) {
  char out[10];
  // Filled without a terminator, so the comparisons below depend on the one SafeCopyString writes:
  // size 10 leaves room for nine characters.
  std::memset(out, 'x', sizeof out);
  EXPECT_STREQ(SafeCopyString(out, "0123456789", 10), "012345678");
  EXPECT_STREQ(SafeCopyString(out, "012345678", 10), "012345678");
  EXPECT_STREQ(SafeCopyString(out, "", 10), "");
  char one[1] = {'x'};
  EXPECT_STREQ(SafeCopyString(one, "abc", 1), "");
}

// Copies the text into a writable buffer, splits it and gathers the parts. The parts belong to the
// caller, so each is released with MemFree; m must not exceed the 16 slots.
std::vector<std::string> Split(std::string text, char sep, int m) {
  std::vector<char> buf(text.begin(), text.end());
  buf.push_back('\0');
  char* parts[16] = {};
  int n = SplitString(buf.data(), sep, parts, m);
  std::vector<std::string> out;
  for (int i = 0; i < n; ++i) {
    out.push_back(parts[i]);
    MemFree(parts[i]);
  }
  return out;
}

TEST(Helpers, SplitString) {
  using V = std::vector<std::string>;
  // m limits the number of parts and the last one keeps the rest: "a,b,c" with 2 gives "a" and
  // "b,c". A separator at the very end stays in the last part instead of opening an empty one.
  struct Case {
    const char* text;
    int m;
    V parts;
  } cases[] = {
      {"a,b,", 8, V{"a", "b,"}},
      {"a,b,c", 2, V{"a", "b,c"}},
      {"a,b,c", 1, V{"a,b,c"}},
      {"", 8, V{}},
      {",", 8, V{","}},
      {",a", 8, V{"", "a"}},
      {"a,,b", 8, V{"a", "", "b"}},
      // 0x2C as the trail byte of a double-byte character is no separator.
      {"\x81\x2C,x", 8, V{"\x81\x2C", "x"}},
      {"名字,等级,10", 8, V{"名字", "等级", "10"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Split(c.text, ',', c.m), c.parts) << c.text << " m=" << c.m;
}

TEST(Helpers, FindChar) {
  EXPECT_EQ(FindChar("abc|d", '|'), 3);
  EXPECT_EQ(FindChar("\x81|a|", '|'), 3);  // the trail byte is part of its character
  EXPECT_EQ(FindChar("abc", '|'), -1);
  EXPECT_EQ(FindChar("ab\x81", 'x'), -1);  // a lead byte before the end
}

TEST(Helpers, FormatThousands) {
  // Negative numbers stay ungrouped, and inner groups keep their zeros: 1000000005 becomes
  // 1,000,000,005.
  struct Case {
    int value;
    const char* text;
  } cases[] = {{1234567, "1,234,567"}, {999, "999"},   {1000, "1,000"},       {-5000, "-5000"},
               {0, "0"},               {1000000, "1,000,000"}, {2147483647, "2,147,483,647"}, {1000000005, "1,000,000,005"}};
  for (const Case& c : cases) {
    char out[kThousandsSize];
    EXPECT_STREQ(FormatThousands(c.value, out), c.text) << c.value;
  }
}

TEST(Helpers, FormatDuration) {
  // A larger unit starts only above its full size: 60 stays 60 seconds while 61 is 1 minute 1
  // second. 90061 is 86400 + 3600 + 60 + 1, one of each unit.
  struct Case {
    int seconds;
    const char* text;
  } cases[] = {{90061, "1天1小时1分钟1秒"}, {86400, "24小时"}, {3600, "60分钟"}, {60, "60秒"},
               {0, ""},                    {-5, ""},         {61, "1分钟1秒"}};
  for (const Case& c : cases) {
    // Starting at -1 shows that the colour is set even when the text is empty.
    int r = -1, g = -1, b = -1;
    EXPECT_STREQ(FormatDuration(c.seconds, &r, &g, &b), c.text) << c.seconds;
    EXPECT_EQ(r, 0);
    EXPECT_EQ(g, 255);
    EXPECT_EQ(b, 255);
  }
}

TEST(Helpers, Directions) {
  // Directions run clockwise from 0 at negative y: 2 is positive x, 4 positive y, 6 negative x.
  // Identical points keep the current direction.
  struct Dir {
    GeoPoint to;
    int current, expected;
  } dirs[] = {{{10, -1}, 0, 2}, {{-10, -10}, 0, 7}, {{0, 0}, 5, 5}, {{0, -3}, 2, 0}, {{0, 3}, 2, 4},
              {{10, 0}, 0, 2},  {{10, 10}, 0, 3},   {{-10, 0}, 0, 6}, {{-10, 10}, 0, 5}, {{10, -10}, 0, 1}};
  for (const Dir& d : dirs)
    EXPECT_EQ(GetDirection8({0, 0}, d.to, d.current), d.expected) << d.to.x << "," << d.to.y;

  struct Frame {
    GeoPoint to;
    int n, expected;
  } frames[] = {{{0, 10}, 8, 4}, {{1, 10}, 8, 0}, {{0, -10}, 8, 0}, {{0, 0}, 8, 4}, {{-10, 0}, 8, 2},
                {{10, 0}, 8, 6}, {{0, 10}, 7, -1}, {{0, 10}, 0, -1}, {{-10, 0}, 16, 4}};
  for (const Frame& f : frames)
    EXPECT_EQ(AngleToFrame({0, 0}, f.to, f.n), f.expected) << f.to.x << "," << f.to.y << " n=" << f.n;

  // The first argument is the goal, the second the present direction. From 1 toward 7 the short
  // way leads to 0, and from 7 toward 0 the step wraps round; an exact half turn, 0 toward 4, goes
  // up to 1.
  EXPECT_EQ(TurnTowardDirection(4, 0), 1);
  EXPECT_EQ(TurnTowardDirection(7, 1), 0);
  EXPECT_EQ(TurnTowardDirection(3, 3), 3);
  EXPECT_EQ(TurnTowardDirection(0, 7), 0);
  EXPECT_EQ(TurnTowardDirection(6, 0), 7);

  EXPECT_DOUBLE_EQ(PointDistance({1, 1}, {4, 5}), 5.0);
  EXPECT_EQ(PointDistanceSq({1, 1}, {4, 5}), 25);
}

TEST(Helpers, ClipboardNeedsTheGameWindowAndADesktop) {
  char out[8] = "keep";
  ASSERT_EQ(g_window.window, nullptr);
  EXPECT_FALSE(CopyToClipboard("x"));
  EXPECT_FALSE(PasteFromClipboard(out, sizeof out));
  EXPECT_STREQ(out, "keep");

  // The headless driver keeps no clipboard a desktop could paste from (the
  // whole-program chat test copies and pastes on a real X server).
  plat::WindowParams params;
  params.width = 64;
  params.height = 48;
  g_window.window = plat::Window::Create(params, nullptr);
  ASSERT_NE(g_window.window, nullptr);
  EXPECT_FALSE(CopyToClipboard("x"));
  EXPECT_FALSE(PasteFromClipboard(out, sizeof out));
  EXPECT_STREQ(out, "keep");
  plat::Window::Destroy(g_window.window);
  g_window.window = nullptr;
}

}  // namespace
