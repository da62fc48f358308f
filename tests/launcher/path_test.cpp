// Path splitting and cleaning with double-byte names, and the file helpers.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "launcher/download/PathUtil.h"
#include "tests/support/TempDir.h"

namespace {

// A double-byte character whose trail byte is '\' (0x5C), and one whose
// trail byte is '/' would be invalid GBK; 0x5C is the one that bites.
const std::string kSlashChar = "\xB1\x5C";

// Both slash kinds separate, the folder keeps its final separator, and a path without one gives an
// empty folder. A 0x5C that is the second byte of a character must not split the name.
TEST(PathTest, SplitPath) {
  struct Case {
    std::string path, name, folder;
  } cases[] = {
      {"C:\\game\\data\\a.pak", "a.pak", "C:\\game\\data\\"},
      {"data/sub/x.bin", "x.bin", "data/sub/"},
      {"file.txt", "file.txt", ""},
      {"\\游戏" + kSlashChar + "\\补丁.pak", "补丁.pak", "\\游戏" + kSlashChar + "\\"},
      {"\\dir\\名" + kSlashChar, "名" + kSlashChar, "\\dir\\"},
  };
  for (const Case& c : cases) {
    std::string name, folder;
    EXPECT_TRUE(SplitPath(c.path, &name, &folder)) << c.path;
    EXPECT_EQ(name, c.name) << c.path;
    EXPECT_EQ(folder, c.folder) << c.path;
  }
  std::string name, folder;
  // The path is 302 bytes long and is refused rather than cut short.
  EXPECT_FALSE(SplitPath(std::string(300, 'a') + "\\x", &name, &folder));
}

// The last dot splits the name and belongs to neither part. A dot at the very end stays in the
// base, and a dot in a folder name does not count.
TEST(PathTest, SplitExtension) {
  struct Case {
    std::string name, base, extension;
  } cases[] = {
      {"a.pak", "a", "pak"},
      {"archive.tar.gz", "archive.tar", "gz"},
      {"ends.", "ends.", ""},
      {"dir.v2\\noext", "dir.v2\\noext", ""},
      {"名" + kSlashChar + ".txt", "名" + kSlashChar, "txt"},
  };
  for (const Case& c : cases) {
    std::string base, extension;
    EXPECT_TRUE(SplitExtension(c.name, &base, &extension)) << c.name;
    EXPECT_EQ(base, c.base) << c.name;
    EXPECT_EQ(extension, c.extension) << c.name;
  }
}

TEST(PathTest, FindCharSkipsTrailBytes) {
  const std::string text = "a\\" + kSlashChar + "b";
  EXPECT_EQ(FindCharFirst(text, '\\'), 1u);
  // The bytes are a, \, B1, 5C, b. A plain search from the end would stop at index 3, inside the
  // character, instead of at 1.
  EXPECT_EQ(FindCharLast(text, '\\'), 1u);
  std::string masked = text;
  MaskDoubleByteChars(masked, '#');
  // Both bytes of the character are replaced one for one, so positions in the masked text still
  // hold for the original.
  EXPECT_EQ(masked, "a\\##b");
}

// With nameMode false, separators and the colon of a drive survive; with true they are replaced as
// well. Each bad character becomes one underscore, so the length stays the same.
TEST(PathTest, SanitizePath) {
  struct Case {
    std::string path;
    bool nameMode;
    std::string result;
  } cases[] = {
      {"C:\\games\\what?\\", false, "C:\\games\\what_\\"},
      {"\\lead\\a:b*c\\", false, "\\lead\\a_b_c\\"},
      {"a\\b/c:d", true, "a_b_c_d"},
      {"<x>|\"y\"", true, "_x___y_"},
      {"名" + kSlashChar + "?", true, "名" + kSlashChar + "_"},
  };
  for (const Case& c : cases) EXPECT_EQ(SanitizePath(c.path, c.nameMode), c.result) << c.path;
}

TEST(PathTest, NormalizeFolderPath) {
  std::string empty;
  NormalizeFolderPath(empty, 260, '\\');
  // An empty folder must stay empty, since a lone separator would turn it into the root.
  EXPECT_EQ(empty, "");
  std::string folder = "down\\sub";
  NormalizeFolderPath(folder, 260, '\\');
  EXPECT_EQ(folder, "down\\sub\\");
  std::string gbk = "下载" + kSlashChar;
  NormalizeFolderPath(gbk, 260, '\\');
  // The last byte is already 0x5C, but it belongs to the character, so a real separator still has
  // to be added.
  EXPECT_EQ(gbk, "下载" + kSlashChar + "\\");
}

TEST(PathTest, FileNamesThatLeaveTheFolderAreNotAcceptable) {
  // Besides the empty name and the two dot names, control characters are refused. Dots at the
  // front of a longer name, as in "..a", are fine.
  for (const char* bad : {"", ".", "..", "a\x01", "tab\there"}) EXPECT_FALSE(IsAcceptableFileName(bad)) << bad;
  for (const char* good : {"a.pak", "..a", "补丁.pak"}) EXPECT_TRUE(IsAcceptableFileName(good)) << good;
}

TEST(PathTest, FilesAndFolders) {
  testsupport::TempDir dir;
  std::string name;
  // Creates the folders above the file and hands back the file name, but not the file itself.
  // Backslashes become real folder levels, which is why stat finds "one/two".
  ASSERT_TRUE(MakeParentFolders("one\\two\\file.bin", &name));
  EXPECT_EQ(name, "file.bin");
  struct stat st {};
  EXPECT_EQ(stat("one/two", &st), 0);
  ASSERT_TRUE(CreateFileOfLength("one\\two\\file.bin", 0));
  EXPECT_EQ(stat("one/two/file.bin", &st), 0);
  EXPECT_EQ(st.st_size, 0);
  // The same call on an existing file changes its length, here from 0 to 1000.
  ASSERT_TRUE(CreateFileOfLength("one\\two\\file.bin", 1000));
  EXPECT_EQ(stat("one/two/file.bin", &st), 0);
  EXPECT_EQ(st.st_size, 1000);

  // The mode "r+b" keeps the existing content, so the file still has 1000 bytes when the copy
  // below adds to it.
  EXPECT_EQ(WriteFileAt("one\\two\\file.bin", "abc", 3, "r+b", 10), 3);
  char back[3];
  EXPECT_EQ(ReadFileAt("one\\two\\file.bin", back, 3, 10), 3);
  EXPECT_EQ(std::string(back, 3), "abc");
  // A file that cannot be opened gives -1, which differs from a read of 0 bytes.
  EXPECT_EQ(ReadFileAt("missing.bin", back, 3, 0), -1);

  std::ofstream("src.bin", std::ios::binary) << "XYZ";
  // Offset -1 appends: 1000 + 3 = 1003 bytes.
  EXPECT_TRUE(CopyFileInto("src.bin", "one\\two\\file.bin", -1));
  EXPECT_EQ(stat("one/two/file.bin", &st), 0);
  EXPECT_EQ(st.st_size, 1003);
  // The target does not exist yet and the copy starts at offset 4, so the new file is 4 + 3 = 7
  // bytes long.
  EXPECT_TRUE(CopyFileInto("src.bin", "fresh.bin", 4));
  EXPECT_EQ(stat("fresh.bin", &st), 0);
  EXPECT_EQ(st.st_size, 7);

  EXPECT_TRUE(DeleteFolderTree("one"));
  EXPECT_NE(stat("one", &st), 0);
  // A null thread counts as already ended, so callers need no check of their own.
  EXPECT_TRUE(WaitThreadOrTerminate(nullptr, 0));
}

TEST(PathTest, GbkNamesWithATrailSlashAreFilesOfTheirOwn) {
  testsupport::TempDir dir;
  const std::string name = "补" + kSlashChar + ".bin";
  ASSERT_TRUE(MakeParentFolders("sub\\" + name));
  ASSERT_TRUE(CreateFileOfLength("sub\\" + name, 5));
  struct stat st {};
  // Only the separator after "sub" became a slash. The 0x5C inside the name is kept, so this is
  // one file and not a folder with a file in it.
  EXPECT_EQ(stat(("sub/" + name).c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 5);
}

}  // namespace
