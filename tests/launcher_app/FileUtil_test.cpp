/*
 * Exercises the launcher's file helpers on real files and folders. Each test works in a TempDir,
 * fills it with a small tree, calls the helpers with relative paths that mostly use backslashes,
 * and then looks at the result through TempDir with forward slashes. The TempDir therefore has to
 * exist before a helper sees its first relative path. The last test adds a second folder, Outside,
 * as the goal of symbolic links, and compares its contents after each operation.
 */
#include "launcher/app/FileUtil.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "tests/support/TempDir.h"

namespace {

// Gives an empty string when getcwd fails. Tests compare two results to see that a helper left the
// working directory where it was.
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
  // The standard CRC-32 check value for the nine digits; it settles polynomial, start value and
  // final inversion in one comparison.
  EXPECT_EQ(crc, 0xCBF43926u);
  EXPECT_EQ(size, 9u);
  EXPECT_EQ(FileCrc32("empty.bin", &crc, &size), 0);
  EXPECT_EQ(crc, 0u);
  EXPECT_EQ(size, 0u);
  // The empty file has just left zeros in both. With 7 put back, a helper that stored 0 for a
  // missing file would be noticed; the outputs have to stay untouched on failure.
  crc = size = 7;
  EXPECT_EQ(FileCrc32("missing", &crc, &size), 1);
  EXPECT_EQ(crc, 7u);
  EXPECT_EQ(size, 7u);
  // Larger than one read block.
  std::string big(200000, 'x');
  dir.Write("big.bin", big);
  EXPECT_EQ(FileCrc32("big.bin", &crc, &size), 0);
  // The file is read in blocks, so the running value must carry over each block border to equal
  // the CRC taken in one go.
  EXPECT_EQ(crc, Crc32(big.data(), big.size()));
  EXPECT_EQ(size, big.size());
}

TEST(FileUtilTest, LastExtensionAndMakeFolderPath) {
  // Only the text after the last dot counts. A trailing dot gives an empty string but no dot at
  // all gives null, so a caller has to check for null before using the result.
  EXPECT_STREQ(LastExtension("a.pak.bak"), "bak");
  EXPECT_STREQ(LastExtension("a."), "");
  EXPECT_EQ(LastExtension("noext"), nullptr);

  testsupport::TempDir dir;
  MakeFolderPath("resource\\data3\\");
  EXPECT_TRUE(dir.Exists("resource/data3"));
  MakeFolderPath("resource\\data3\\deeper");  // no trailing separator
  EXPECT_TRUE(dir.Exists("resource/data3/deeper"));
  // Made as resource/data3, found under another case: lookups match names without regard to case.
  EXPECT_TRUE(FileExists("RESOURCE\\Data3"));

  // "\x81\x5C" is one double-byte character: its trail byte is no separator.
  MakeFolderPath("\xD7\xCA\x81\x5C\\sub");
  EXPECT_TRUE(dir.Exists("\xD7\xCA\x81\x5C/sub"));
  // A plain byte search for the backslash would cut the name after 0x81 and leave a folder of
  // these three bytes behind.
  EXPECT_FALSE(dir.Exists("\xD7\xCA\x81"));
  EXPECT_TRUE(HasSeparator("a\\b"));
  EXPECT_FALSE(HasSeparator("\xD7\xCA\x81\x5C.pak"));
  // Pairing runs from the start of the string: D7 CA, then 81 5C, so index 3 is the second half of
  // a character. In the next line the same byte follows a plain letter and stands alone.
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
  // With both flags off, the existing target keeps its text and the subfolder is not entered; the
  // call below turns both on and gets the opposite. The two calls also show that a trailing
  // separator on the source and the dot before the extension are optional.
  CopyAllFiles("src\\", "dst", false, false, ".pak");
  EXPECT_EQ(dir.Read("dst/a.pak"), "old");  // no overwrite
  EXPECT_FALSE(dir.Exists("dst/A.PAK"));
  EXPECT_FALSE(dir.Exists("dst/a.pak.bak"));
  EXPECT_FALSE(dir.Exists("dst/sub"));
  CopyAllFiles("src", "dst", true, true, "pak");
  EXPECT_EQ(dir.Read("dst/a.pak"), "a");
  EXPECT_EQ(dir.Read("dst/sub/c.pak"), "c");
  // The filter comes third here, ahead of the flags, while CopyAllFiles takes it last. A missing
  // source must not even create the target folder.
  CopyAllFilesIfExists("nosuch", "made", nullptr, true, false);
  EXPECT_FALSE(dir.Exists("made"));
}

TEST(FileUtilTest, MoveKeepFlagDecidesAboutExistingTargets) {
  testsupport::TempDir dir;
  dir.Write("data.pak", "new");
  dir.Write("other.pak", "other");
  dir.Write("resource/common/data.pak", "old");
  // With the first flag true an existing target wins, so data.pak stays in both places, while
  // other.pack has no rival and moves.
  MoveAllFiles(".", "resource\\common\\", true, false, ".pak");
  EXPECT_EQ(dir.Read("resource/common/data.pak"), "old");
  EXPECT_EQ(dir.Read("data.pak"), "new");  // its move failed; the source stays
  EXPECT_EQ(dir.Read("resource/common/other.pak"), "other");
  // With the flag false, the data.pak left behind replaces the old target and vanishes from the
  // source.
  MoveAllFilesIfExists(".", "resource\\common\\", ".pak", false, false);
  EXPECT_EQ(dir.Read("resource/common/data.pak"), "new");
  EXPECT_FALSE(dir.Exists("data.pak"));
}

TEST(FileUtilTest, DeleteLeavesReadOnlyFileAndItsFolder) {
  testsupport::TempDir dir;
  dir.Write("f/a.bin", "a");
  dir.Write("f/b.bin", "b");
  dir.Write("f/sub/c.txt", "c");
  // POSIX checks the folder's permission, not the file's, when unlinking, so the file survives
  // only if the helper itself honours the read-only mode.
  chmod((dir.path() + "/f/b.bin").c_str(), 0444);
  DeleteAllFiles("f", nullptr, true, true);
  EXPECT_FALSE(dir.Exists("f/a.bin"));
  EXPECT_FALSE(dir.Exists("f/sub"));
  EXPECT_TRUE(dir.Exists("f/b.bin"));
  // Once writable, the last file goes, and the folder, now empty, goes with it.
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
  // The third argument names a file to leave out; an existing target is overwritten.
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
  // Empty input writes nothing, so a caller sees whatever the buffer held before.
  ResolvePath("", out);
  EXPECT_STREQ(out, "untouched");
  struct Case {
    const char* in;
    std::string out;
  };
  // The current folder keeps its forward slashes and the rest its backslashes: in /tmp/t, "z\w"
  // becomes "/tmp/t\z\w" and "..\x" becomes "/tmp\x". A leading backslash counts from the current
  // folder, not from the root.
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
  // The flag is false, so the refusal comes from source and target being the same file. Opening
  // the target for writing first would already have emptied the source.
  EXPECT_FALSE(CopyOneFile("a.txt", "a.txt", false));
  EXPECT_EQ(dir.Read("a.txt"), "keep");
  // With the flag true an existing target makes the copy fail: b.txt is new on the first call and
  // present on the second.
  EXPECT_TRUE(CopyOneFile("a.txt", "b.txt", true));
  EXPECT_FALSE(CopyOneFile("a.txt", "b.txt", true));
}

}  // namespace

namespace {

// A folder outside the install folder with a file in it, and its contents.
struct Outside {
  Outside() {
    // Has to be a writable array, because mkdtemp replaces the X characters in place.
    char name[] = "/tmp/tessaly-outside-XXXXXX";
    path = mkdtemp(name) ? name : "";
    Put("keep.me", "outside file");
    mkdir((path + "/inner").c_str(), 0777);
    Put("inner/deep.dat", "outside deep");
  }
  // Works from the inside out, since rmdir removes only empty folders.
  ~Outside() {
    unlink((path + "/inner/deep.dat").c_str());
    rmdir((path + "/inner").c_str());
    unlink((path + "/keep.me").c_str());
    rmdir(path.c_str());
  }
  void Put(const std::string& rel, const std::string& bytes) const {
    FILE* f = fopen((path + "/" + rel).c_str(), "wb");
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
  }
  std::string Get(const std::string& rel) const {
    std::string out;
    if (FILE* f = fopen((path + "/" + rel).c_str(), "rb")) {
      char buf[256];
      size_t n;
      while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
      fclose(f);
    }
    return out;
  }
  // Get returns an empty string for a missing file, so deletion shows up here just as changed
  // contents do.
  bool Intact() const { return Get("keep.me") == "outside file" && Get("inner/deep.dat") == "outside deep"; }
  std::string path;
};

// lstat describes the link itself; stat would follow it and describe the target.
bool IsLink(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// False for a link to a folder, which is how the test tells a real folder from the planted link.
bool IsFolder(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

// Links planted in the install folder lead nowhere outside it: what the
// utilities delete, write, copy or make stays inside.
TEST(FileUtilTest, PlantedLinksAreNeverFollowed) {
  struct Case {
    const char* name;
    const char* link;    // planted at, relative to the install folder
    const char* target;  // "" the outside folder, else a file in it
    std::function<void()> act;
    const char* ownFolder;  // a folder of the launcher's own stands at the link afterwards
    const char* gone;       // nothing stands there afterwards
  };
  // The lambdas below capture this by reference, so it must be declared before the table and
  // outlive the loop.
  const std::string text = "written by the launcher";
  const Case cases[] = {
      {"tree delete of a linked folder", "temp", "", [] { RemoveWholeDir("temp"); }, nullptr, "temp"},
      {"tree delete below a linked folder", "res", "", [] { RemoveWholeDir("res\\inner"); }, nullptr, nullptr},
      {"tree delete holding a link", "tree/link", "", [] { RemoveWholeDir("tree"); }, nullptr, "tree"},
      {"walk delete of a linked folder", "data1", "",
       [] { DeleteAllFilesIfExists("data1\\", nullptr, true, true); }, nullptr, "data1"},
      {"whole file over a linked file", "list.cfg", "keep.me",
       [&] { EXPECT_TRUE(WriteWholeFile("list.cfg", text.data(), text.size())); }, nullptr, nullptr},
      {"whole file below a linked folder", "common", "",
       [&] { EXPECT_TRUE(WriteWholeFile("common\\keep.me", text.data(), text.size())); }, "common", nullptr},
      {"copy over a linked file", "copy.dat", "keep.me",
       [] { EXPECT_TRUE(CopyOneFile("source.dat", "copy.dat", false)); }, nullptr, nullptr},
      {"log appended to over a linked file", "day.log", "keep.me",
       [&] {
         FILE* f = OpenOwnFileToAppend("day.log");
         // A failed ASSERT returns from the lambda only; the checks after act() still run.
         ASSERT_NE(f, nullptr);
         fputs("a log line\n", f);
         fclose(f);
       },
       nullptr, nullptr},
      {"folders made where a link stands", "made", "", [] { MakeFolderPath("made\\inner\\x"); }, "made", nullptr},
      {"parent folders of a file", "bak", "", [] { EXPECT_TRUE(MakeParentFolders("bak\\inner\\deep.dat")); }, "bak",
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::TempDir dir;
    Outside outside;
    dir.Write("source.dat", "source bytes");
    const std::string link = dir.path() + "/" + c.link;
    // Makes "tree" for "tree/link". For a top-level name the parent is the TempDir itself and
    // mkdir merely reports that it exists.
    mkdir(link.substr(0, link.rfind('/')).c_str(), 0777);
    const std::string to = *c.target ? outside.path + "/" + c.target : outside.path;
    ASSERT_EQ(symlink(to.c_str(), link.c_str()), 0);
    // Checked before the action: a link does not count as the launcher's own file, even when its
    // target exists.
    EXPECT_FALSE(OwnFileExists(c.link));
    c.act();
    EXPECT_TRUE(outside.Intact());
    EXPECT_TRUE(IsFolder(outside.path + "/inner"));
    if (c.ownFolder) {
      EXPECT_TRUE(IsFolder(dir.path() + "/" + c.ownFolder));
    }
    if (c.gone) {
      EXPECT_FALSE(dir.Exists(c.gone));
    }
    if (*c.target) {
      EXPECT_FALSE(IsLink(link));  // the launcher's own file replaced the link
    }
  }
}
