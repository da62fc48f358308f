#include "launcher/app/FileUtil.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <string>

#include "tests/support/TempDir.h"

namespace {

std::string Cwd() {
  char buf[PATH_MAX];
  return getcwd(buf, sizeof buf) ? buf : "";
}

TEST(FileCrc32Test, CheckValueAndEmptyAndMissingFile) {
  testsupport::TempDir dir;
  dir.Write("check.txt", "123456789");
  dir.Write("empty.bin", "");
  uint32_t crc = 7, size = 7;
  EXPECT_EQ(FileCrc32("check.txt", &crc, &size), 0);
  EXPECT_EQ(crc, 0xCBF43926u);
  EXPECT_EQ(size, 9u);
  EXPECT_EQ(FileCrc32("empty.bin", &crc, &size), 0);
  EXPECT_EQ(crc, 0u);
  EXPECT_EQ(size, 0u);
  crc = size = 7;
  EXPECT_EQ(FileCrc32("missing", &crc, &size), 1);
  EXPECT_EQ(crc, 7u);
  EXPECT_EQ(size, 7u);
  // Larger than one read block.
  std::string big(200000, 'x');
  dir.Write("big.bin", big);
  EXPECT_EQ(FileCrc32("big.bin", &crc, &size), 0);
  EXPECT_EQ(crc, Crc32(big.data(), big.size()));
  EXPECT_EQ(size, big.size());
}

TEST(FileUtilTest, LastExtensionAndMakeFolderPath) {
  EXPECT_STREQ(LastExtension("a.pak.bak"), "bak");
  EXPECT_STREQ(LastExtension("a."), "");
  EXPECT_EQ(LastExtension("noext"), nullptr);

  testsupport::TempDir dir;
  MakeFolderPath("resource\\data3\\");
  EXPECT_TRUE(dir.Exists("resource/data3"));
  MakeFolderPath("resource\\data3\\deeper");  // no trailing separator
  EXPECT_TRUE(dir.Exists("resource/data3/deeper"));
  EXPECT_TRUE(FileExists("RESOURCE\\Data3"));

  // "\x81\x5C" is one double-byte character: its trail byte is no separator.
  MakeFolderPath("\xD7\xCA\x81\x5C\\sub");
  EXPECT_TRUE(dir.Exists("\xD7\xCA\x81\x5C/sub"));
  EXPECT_FALSE(dir.Exists("\xD7\xCA\x81"));
  EXPECT_TRUE(HasSeparator("a\\b"));
  EXPECT_FALSE(HasSeparator("\xD7\xCA\x81\x5C.pak"));
  EXPECT_TRUE(IsTrailByte("\xD7\xCA\x81\x5C", 3));
  EXPECT_FALSE(IsTrailByte("a\\", 1));
}

TEST(FileUtilTest, CopyTakesOnlyTheExactExtension) {
  testsupport::TempDir dir;
  dir.Write("src/a.pak", "a");
  dir.Write("src/A.PAK", "A");
  dir.Write("src/a.pak.bak", "b");
  dir.Write("src/sub/c.pak", "c");
  dir.Write("dst/a.pak", "old");
  CopyAllFiles("src\\", "dst", false, false, ".pak");
  EXPECT_EQ(dir.Read("dst/a.pak"), "old");  // no overwrite
  EXPECT_FALSE(dir.Exists("dst/A.PAK"));
  EXPECT_FALSE(dir.Exists("dst/a.pak.bak"));
  EXPECT_FALSE(dir.Exists("dst/sub"));
  CopyAllFiles("src", "dst", true, true, "pak");
  EXPECT_EQ(dir.Read("dst/a.pak"), "a");
  EXPECT_EQ(dir.Read("dst/sub/c.pak"), "c");
  CopyAllFilesIfExists("nosuch", "made", nullptr, true, false);
  EXPECT_FALSE(dir.Exists("made"));
}

TEST(FileUtilTest, MoveKeepFlagDecidesAboutExistingTargets) {
  testsupport::TempDir dir;
  dir.Write("data.pak", "new");
  dir.Write("other.pak", "other");
  dir.Write("resource/common/data.pak", "old");
  MoveAllFiles(".", "resource\\common\\", true, false, ".pak");
  EXPECT_EQ(dir.Read("resource/common/data.pak"), "old");
  EXPECT_EQ(dir.Read("data.pak"), "new");  // its move failed; the source stays
  EXPECT_EQ(dir.Read("resource/common/other.pak"), "other");
  MoveAllFilesIfExists(".", "resource\\common\\", ".pak", false, false);
  EXPECT_EQ(dir.Read("resource/common/data.pak"), "new");
  EXPECT_FALSE(dir.Exists("data.pak"));
}

TEST(FileUtilTest, DeleteLeavesReadOnlyFileAndItsFolder) {
  testsupport::TempDir dir;
  dir.Write("f/a.bin", "a");
  dir.Write("f/b.bin", "b");
  dir.Write("f/sub/c.txt", "c");
  chmod((dir.path() + "/f/b.bin").c_str(), 0444);
  DeleteAllFiles("f", nullptr, true, true);
  EXPECT_FALSE(dir.Exists("f/a.bin"));
  EXPECT_FALSE(dir.Exists("f/sub"));
  EXPECT_TRUE(dir.Exists("f/b.bin"));
  chmod((dir.path() + "/f/b.bin").c_str(), 0644);
  DeleteAllFilesIfExists("f", nullptr, true, true);
  EXPECT_FALSE(dir.Exists("f"));
}

TEST(FileUtilTest, RemoveWholeDirAndCopyFolderTreeKeepTheCurrentFolder) {
  testsupport::TempDir dir;
  const std::string before = Cwd();
  RemoveWholeDir("nosuch");
  EXPECT_EQ(Cwd(), before);

  dir.Write("tree/a.txt", "a");
  dir.Write("tree/skip.me", "s");
  dir.Write("tree/sub/b.txt", "b");
  dir.Write("copy/a.txt", "old");
  CopyFolderTree("tree", "copy", "skip.me");
  EXPECT_EQ(dir.Read("copy/a.txt"), "a");
  EXPECT_EQ(dir.Read("copy/sub/b.txt"), "b");
  EXPECT_FALSE(dir.Exists("copy/skip.me"));
  EXPECT_EQ(Cwd(), before);

  chmod((dir.path() + "/tree/sub/b.txt").c_str(), 0444);
  RemoveWholeDir("tree");
  EXPECT_TRUE(dir.Exists("tree/sub/b.txt"));  // a file that stays keeps its folders
  EXPECT_FALSE(dir.Exists("tree/a.txt"));
  chmod((dir.path() + "/tree/sub/b.txt").c_str(), 0644);
  RemoveWholeDir("tree");
  EXPECT_FALSE(dir.Exists("tree"));
  EXPECT_EQ(Cwd(), before);
}

TEST(FileUtilTest, ResolvePathForms) {
  testsupport::TempDir dir;
  const std::string c = Cwd();
  const std::string parent = c.substr(0, c.rfind('/'));
  char out[260] = "untouched";
  ResolvePath("", out);
  EXPECT_STREQ(out, "untouched");
  struct Case {
    const char* in;
    std::string out;
  };
  for (const Case& k : {Case{".", c}, Case{"..", parent}, Case{"..\\x", parent + "\\x"}, Case{"\\y", c + "\\y"},
                        Case{"z\\w", c + "\\z\\w"}}) {
    char buf[260] = {};
    ResolvePath(k.in, buf);
    EXPECT_EQ(std::string(buf), k.out) << k.in;
  }
}

TEST(FileUtilTest, SingleFileCopyNeverEmptiesItself) {
  testsupport::TempDir dir;
  dir.Write("a.txt", "keep");
  EXPECT_FALSE(CopyOneFile("a.txt", "a.txt", false));
  EXPECT_EQ(dir.Read("a.txt"), "keep");
  EXPECT_TRUE(CopyOneFile("a.txt", "b.txt", true));
  EXPECT_FALSE(CopyOneFile("a.txt", "b.txt", true));
}

}  // namespace
