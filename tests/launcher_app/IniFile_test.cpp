/*
 * Fixes the behaviour of the INI model by loading text and either querying it or comparing what
 * Save writes. The model keeps sections and keys in file order, duplicates included, and has a
 * cursor for the current section and key. Lookups that name a section move that cursor, while
 * setters leave it alone. Further tests cover UTF-16 input and the converter between wide text and
 * code page 936.
 */
#include "launcher/app/IniFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "launcher/app/DebugLog.h"
#include "tests/support/TempDir.h"

namespace {

// Uses a TempDir of its own, so the text has to be read back before the function returns.
std::string Saved(const CIniFile& ini) {
  testsupport::TempDir dir;
  EXPECT_TRUE(ini.Save("out.ini"));
  return dir.Read("out.ini");
}

// Loading and saving at once shows what the parser kept: dropped lines are missing and line ends
// come out as CR LF.
std::string Parsed(const std::string& text) {
  CIniFile ini;
  ini.LoadFromBytes(text.data(), text.size());
  return Saved(ini);
}

TEST(CIniFileTest, EdgeCaseTable) {
  struct Case {
    const char* name;
    std::string text;
    std::string saved;
  };
  const std::vector<Case> cases = {
      {"spaces trimmed around names and values, kept inside",
       "[  My Section  ]\r\n  key one  =  a value  \r\n", "[My Section]\r\nkey one=a value\r\n"},
      {"key ending at its '='", "[s]\nk=\n", "[s]\r\nk=\r\n"},
      {"comment line, '#' inside a value, ';' line without '='",
       "[s]\n# note=1\n  #x=2\nk=a#b\n;nothing here\n", "[s]\r\nk=a#b\r\n"},
      {"duplicate sections both kept", "[a]\nk=1\n[b]\n[A]\nk=2\n", "[a]\r\nk=1\r\n[b]\r\n[A]\r\nk=2\r\n"},
      {"'[' without ']' drops keys until the next section", "[a]\nk=1\n[broken\nx=2\n[c]\ny=3\n",
       "[a]\r\nk=1\r\n[c]\r\ny=3\r\n"},
      {"empty brackets drop keys too", "[a]\n[]\nx=2\n", "[a]\r\n"},
      {"text after ']' ignored", "[a] trailing\nk=1\n", "[a]\r\nk=1\r\n"},
      {"keys before any section dropped", "k=1\n[a]\n", "[a]\r\n"},
      {"last line without a line break not read", "[a]\nk=1\nlast=2", "[a]\r\nk=1\r\n"},
      {"second '=' belongs to the value", "[a]\nk=b=c\n", "[a]\r\nk=b=c\r\n"},
      {"empty key name allowed", "[a]\n=v\n", "[a]\r\n=v\r\n"},
      {"tab is an ordinary character", "[a]\n\tk=1\n", "[a]\r\n\tk=1\r\n"},
      {"CR alone and CR LF both end lines", "[a]\rk=1\r\nj=2\r\n", "[a]\r\nk=1\r\nj=2\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(Parsed(c.text), c.saved) << c.name;
}

TEST(CIniFileTest, LookupsWithDefaults) {
  const std::string text = "[Main]\nName = first \nname=second\nEmpty=\nNum= -42xyz\nWord=abc\nF=2.5\n[main]\nName=other\n";
  CIniFile ini;
  ini.LoadFromBytes(text.data(), text.size());
  // Loading selects no section, so the short form falls back to the default until one is found.
  EXPECT_STREQ(ini.GetString("Name", "d"), "d");  // no current section yet
  ASSERT_TRUE(ini.FindSection("MAIN"));
  EXPECT_STREQ(ini.CurrentSectionName(), "Main");
  // Case is ignored and the first of two equal keys wins, so "second" is not reachable by name.
  EXPECT_STREQ(ini.GetString("NAME", "d"), "first");
  EXPECT_STREQ(ini.GetString("Empty", "d"), "");
  // An empty value is a valid string but not a number, so GetInt treats it like a missing key.
  EXPECT_EQ(ini.GetInt("Empty", 7), 7);
  EXPECT_EQ(ini.GetInt("Missing", 7), 7);
  // Leading digits are enough: "-42xyz" gives -42. Text without digits gives 0, not the default.
  EXPECT_EQ(ini.GetInt("Num", 7), -42);
  EXPECT_EQ(ini.GetInt("Word", 7), 0);
  EXPECT_DOUBLE_EQ(ini.GetFloat("F", 0), 2.5);
  // Counts the current section only, with both spellings of Name.
  EXPECT_EQ(ini.KeyCount(), 6);

  // Naming an unknown section clears the cursor instead of leaving it on Main, as the next line
  // shows.
  EXPECT_STREQ(ini.GetString("nosuch", "Name", "d"), "d");
  EXPECT_EQ(ini.CurrentSectionName(), nullptr);
  // The search ignores case and stops at the first match, [Main]; the later [main] has to be
  // selected by index.
  EXPECT_STREQ(ini.GetString("main", "Name", "d"), "first");

  ASSERT_TRUE(ini.SelectSection(1));
  EXPECT_STREQ(ini.GetString("Name", "d"), "other");
  EXPECT_FALSE(ini.NextSection());
  EXPECT_FALSE(ini.SelectSection(2));
  EXPECT_FALSE(ini.SelectSection(-1));
  // The three failed moves above have left the cursor where it was.
  EXPECT_STREQ(ini.CurrentSectionName(), "main");

  ASSERT_TRUE(ini.FirstSection());
  ASSERT_TRUE(ini.FirstKey());
  EXPECT_STREQ(ini.CurrentKeyName(), "Name");
  ASSERT_TRUE(ini.NextKey());
  // Walking by position reaches the duplicate that lookup by name skips.
  EXPECT_STREQ(ini.CurrentKeyValue(), "second");
  EXPECT_FALSE(ini.SelectKey(6));
}

TEST(CIniFileTest, SetAndSave) {
  CIniFile ini;
  const std::string text = "[SYSTEM]\nMode=1\n";
  ini.LoadFromBytes(text.data(), text.size());
  // Finds the existing entry despite the different case and changes only its value; section and
  // key keep the spelling from the file.
  ini.SetInt("system", "MODE", 3);
  ini.SetString("SYSTEM", "Music", "50");
  // A missing section is added at the end, and floats are written with six decimals.
  ini.SetFloat("New", "Rate", 1.5);
  EXPECT_EQ(Saved(ini), "[SYSTEM]\r\nMode=3\r\nMusic=50\r\n[New]\r\nRate=1.500000\r\n");
  EXPECT_EQ(ini.CurrentSectionName(), nullptr);  // setting moves no cursor
}

TEST(CIniFileTest, LoadTwiceHoldsSectionsTwiceAndMissingFileKeepsModel) {
  testsupport::TempDir dir;
  dir.Write("a.ini", "[a]\nk=1\n");
  CIniFile ini;
  ASSERT_TRUE(ini.Load("A.INI"));  // names resolve without regard to case
  // Load adds to the model without clearing it, so a fresh read needs Clear first.
  ASSERT_TRUE(ini.Load("a.ini"));
  EXPECT_EQ(ini.SectionCount(), 2);
  EXPECT_FALSE(ini.Load("missing.ini"));
  EXPECT_EQ(ini.SectionCount(), 2);
  ini.Clear();
  EXPECT_EQ(ini.SectionCount(), 0);
  EXPECT_EQ(ini.KeyCount(), 0);
}

TEST(CIniFileTest, Utf16FileLoadsLikeGbkText) {
  testsupport::TempDir dir;
  const std::string gbk = "[服务器]\r\n名字=天瑞\r\n尾行=不读";
  TextConverter converter;
  const char16_t* wide = converter.ToWide(gbk.c_str());
  // FF FE is the UTF-16 little-endian byte order mark; the loop then writes each unit low byte
  // first, so U+5929 becomes 29 59.
  std::string utf16 = "\xFF\xFE";
  for (const char16_t* p = wide; *p; ++p) {
    utf16.push_back(static_cast<char>(*p & 0xFF));
    utf16.push_back(static_cast<char>(*p >> 8));
  }
  dir.Write("u.ini", utf16);
  dir.Write("g.ini", gbk);
  CIniFile fromWide, fromNarrow;
  ASSERT_TRUE(fromWide.Load("u.ini"));
  ASSERT_TRUE(fromNarrow.Load("g.ini"));
  // The last line has no line break and is dropped, in the wide file as in the narrow one.
  EXPECT_EQ(Saved(fromWide), "[服务器]\r\n名字=天瑞\r\n");
  EXPECT_EQ(Saved(fromWide), Saved(fromNarrow));
}

TEST(TextConverterTest, ChineseToCodePage936AndBack) {
  TextConverter converter;
  const char* narrow = converter.ToNarrow(u"天瑞");
  ASSERT_NE(narrow, nullptr);
  // Two bytes per character: CC EC for the first, C8 F0 for the second.
  EXPECT_EQ(std::string(narrow), "\xCC\xEC\xC8\xF0");
  EXPECT_EQ(std::u16string(converter.ToWide("\xCC\xEC\xC8\xF0")), u"天瑞");
  EXPECT_EQ(converter.ToNarrow(static_cast<const char16_t*>(nullptr)), nullptr);
}

}  // namespace
