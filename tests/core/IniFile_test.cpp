/*
 * Checks how ini text is split into sections, keys and values and how lookups answer. The tests
 * write raw bytes into a temporary directory, open the file by its bare name and query it through
 * static IniFile calls. Those calls share state kept in the object: GetValue reads from the
 * section that is current, so a selection comes first, except where a test relies on the first
 * section being current right after Open.
 */
#include <gtest/gtest.h>

#include <string>

#include "client/src/core/IniFile.h"
#include "tests/support/TempDir.h"

namespace {

// Selects and reads in one step and returns a copy. The two fallback texts differ, so a failed
// check shows whether the section or the key was not found.
std::string Value(IniFile* ini, const char* section, const char* key) {
  if (!IniFile::SelectSectionByName(ini, section)) return "<no section>";
  return IniFile::GetValue(ini, key, "<default>");
}

TEST(IniFile, LinesKeysAndValues) {
  testsupport::TempDir dir;
  dir.Write("t.ini",
            "ignored=before any section\r\n"
            "[Main]\r\n"
            "a.b=c\r\n"
            "name . value\r\n"
            "  key = value # note\r\n"
            "# a comment\r\n"
            "\r\n"
            "KeyOnly\r\n"
            "[]\r\n"
            "x=1\r\n"
            "[Main]\r\n"
            "a=second section\r\n"
            "[表格]\r\n"
            "名字=值\r\n");
  // The file was written as "t.ini", so this open also needs letter case in the name to be
  // disregarded.
  IniFile* ini = IniFile::Open("T.INI");
  ASSERT_NE(ini, nullptr);
  // The line before the first header makes no section, while "[]" and the repeated "[Main]" each
  // count: Main, the empty name, Main, 表格.
  EXPECT_EQ(ini->sectionCount, 4);
  EXPECT_STREQ(ini->sectionName, "Main");
  // A key ends at the first '.' or '=', so "a.b=c" gives key "a" and value "b=c".
  EXPECT_EQ(Value(ini, "main", "A"), "b=c");
  EXPECT_EQ(Value(ini, "Main", "name"), "value");
  EXPECT_EQ(Value(ini, "Main", "key"), "value # note");
  EXPECT_EQ(Value(ini, "Main", "KeyOnly"), "");
  EXPECT_EQ(Value(ini, "Main", "ignored"), "<default>");
  EXPECT_EQ(Value(ini, "", "x"), "1");
  EXPECT_EQ(Value(ini, "表格", "名字"), "值");
  // The second section of the same name is reached by index only.
  ASSERT_TRUE(IniFile::SelectSection(ini, 2));
  EXPECT_STREQ(IniFile::GetValue(ini, "a", ""), "second section");
  EXPECT_STREQ(IniFile::GetKeyAt(ini, 0, ""), "a");
  EXPECT_STREQ(IniFile::GetValueAt(ini, 5, "d"), "d");
  // A failed selection clears the current section.
  EXPECT_FALSE(IniFile::SelectSection(ini, 4));
  EXPECT_EQ(ini->sectionIndex, -1);
  EXPECT_STREQ(IniFile::GetValue(ini, "a", "d"), "d");
  IniFile::Close(ini);
}

TEST(IniFile, DoubleByteTrailNeverEndsANameOrKey) {
  testsupport::TempDir dir;
  // 0x5D "]" and 0x3D "=" as trail bytes of GBK characters.
  dir.Write("t.ini", "[\x81\x5D\xB1\xED]\n\x81\x3D=v\n");
  IniFile* ini = IniFile::Open("t.ini");
  ASSERT_NE(ini, nullptr);
  EXPECT_STREQ(ini->sectionName, "\x81\x5D\xB1\xED");
  EXPECT_STREQ(IniFile::GetValue(ini, "\x81\x3D", ""), "v");
  IniFile::Close(ini);
}

TEST(IniFile, Utf16ReadsLikeItsGbkForm) {
  testsupport::TempDir dir;
  // "[区]\nk=值\n" in UTF-16LE with its mark.
  const char16_t text[] = u"[区]\nk=值\n";
  std::string bytes = "\xFF\xFE";
  for (const char16_t* p = text; *p; ++p) {
    // Low byte first, then high byte, to match the FF FE mark written ahead of the text.
    bytes += static_cast<char>(*p & 0xFF);
    bytes += static_cast<char>(*p >> 8);
  }
  dir.Write("u.ini", bytes);
  IniFile* ini = IniFile::Open("u.ini");
  ASSERT_NE(ini, nullptr);
  EXPECT_STREQ(ini->sectionName, "区");
  EXPECT_STREQ(IniFile::GetValue(ini, "k", ""), "值");
  IniFile::Close(ini);
}

TEST(IniFile, MissingFileAndNullQueries) {
  testsupport::TempDir dir;
  EXPECT_EQ(IniFile::Open("nowhere.ini"), nullptr);
  EXPECT_FALSE(IniFile::SelectSectionByName(nullptr, "x"));
  EXPECT_STREQ(IniFile::GetValue(nullptr, "k", "d"), "d");
}

}  // namespace

namespace {

TEST(IniFile, LineEndsAndCommentsAlike) {
  testsupport::TempDir dir;
  dir.Write("crlf.ini", "[S]\r\n#k=comment\r\n   # spaced comment\r\nk=v#not a comment\r\nw = x\r\n");
  dir.Write("lf.ini", "[S]\n#k=comment\n   # spaced comment\nk=v#not a comment\nw = x\n");
  // The last line here has no line end, so "w" must also be stored when the text simply stops.
  dir.Write("cr.ini", "[S]\r#k=comment\r   # spaced comment\rk=v#not a comment\rw = x");
  for (const char* name : {"crlf.ini", "lf.ini", "cr.ini"}) {
    IniFile* ini = IniFile::Open(name);
    ASSERT_NE(ini, nullptr) << name;
    EXPECT_EQ(ini->entryCount, 2) << name;
    EXPECT_STREQ(IniFile::GetValue(ini, "k", "-"), "v#not a comment") << name;
    EXPECT_STREQ(IniFile::GetValue(ini, "W", "-"), "x") << name;
    IniFile::Close(ini);
  }
}

}  // namespace
