#include "platform/text/codepage.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;
using plat::text::Convert;

// Chinese literals below are GBK at run time; the UTF-8 side is spelled out.
constexpr const char* kZhongWenUtf8 = "\xE4\xB8\xAD\xE6\x96\x87";  // 中文

TEST(CodePageTest, GbkAndUtf8RoundTrip) {
  EXPECT_EQ("中文"s, "\xD6\xD0\xCE\xC4"s);  // the literal really is GBK
  EXPECT_EQ(plat::text::GbkToUtf8("中文"), kZhongWenUtf8);
  EXPECT_EQ(plat::text::Utf8ToGbk(kZhongWenUtf8), "中文");
  const std::string mixed = "第1关 Level-1：开始";
  EXPECT_EQ(plat::text::Utf8ToGbk(plat::text::GbkToUtf8(mixed)), mixed);
  EXPECT_EQ(plat::text::GbkToUtf8(""), "");
}

TEST(CodePageTest, Big5ToGbk) {
  EXPECT_EQ(Convert("\xA4\xA4", plat::text::kCp950, plat::text::kCp936), "中");
  EXPECT_EQ(Convert("中", plat::text::kCp936, plat::text::kCp950), "\xA4\xA4");
}

TEST(CodePageTest, Utf16Le) {
  EXPECT_EQ(Convert("中A", plat::text::kCp936, plat::text::kUtf16Le), "\x2D\x4E" "A\0"s);
  EXPECT_EQ(Convert("\x2D\x4E" "A\0"s, plat::text::kUtf16Le, plat::text::kCp936), "中A");
}

TEST(CodePageTest, UnconvertibleAndMalformedInputBecomeQuestionMarks) {
  struct Case {
    std::string input;
    plat::text::CodePage from, to;
    std::string expected;
  };
  const Case cases[] = {
      // U+1F600 (a surrogate pair) has no GBK form: one "?" for the whole character.
      {"A\0\x3D\xD8\x00\xDE" "B\0"s, plat::text::kUtf16Le, plat::text::kCp936, "A?B"},
      {"A\xF0\x9F\x98\x80" "B", plat::text::kUtf8, plat::text::kCp936, "A?B"},
      // A lone surrogate and a dangling odd byte.
      {"A\0\x00\xDC" "B\0" "C"s, plat::text::kUtf16Le, plat::text::kUtf8, "A?B?"},
      // Bytes that are not UTF-8 at all, and a cut sequence at the end.
      {"a\xFF" "b\xE4\xB8", plat::text::kUtf8, plat::text::kCp936, "a?b?"},
      // GBK: a byte that leads nothing, an invalid pair, a lead byte cut off.
      {"a\xFF" "b", plat::text::kCp936, plat::text::kUtf8, "a?b"},
      {"中\xD6", plat::text::kCp936, plat::text::kUtf8, "\xE4\xB8\xAD?"},
      // "?" is written in the target's own encoding.
      {"a\xFF", plat::text::kUtf8, plat::text::kUtf16Le, "a\0?\0"s},
      // A Chinese character BIG5 lacks (simplified 门).
      {"门A", plat::text::kCp936, plat::text::kCp950, "?A"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Convert(c.input, c.from, c.to), c.expected) << "from " << c.from << " to " << c.to;
  }
}

}  // namespace
