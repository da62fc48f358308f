/*
 * Checks how files are found and read, loose on disk or inside pack files. A test builds a pack
 * with PackWriter in a temporary directory, mounts it and reads entries back by name through the
 * search paths. Mounted packs and search paths are global lists, so the fixture sets the file
 * system up before each test and shuts it down after. Packs must be mounted before their entries
 * can be read, and loose files can be added at any time.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "client/src/core/FileSystem.h"
#include "client/src/core/IniFile.h"
#include "client/src/core/PtrArray.h"
#include "tests/support/TempDir.h"
#include "tools/formats/pack/PackWriter.h"

namespace {

using Bytes = std::vector<uint8_t>;
using packfmt::PackDamage;
using packfmt::PackWriter;

std::string ReadText(const char* name, bool privateHandle = false) {
  size_t length = 0;
  uint8_t* data = ReadWholeFile(name, &length, privateHandle);
  if (!data) return "<none>";
  std::string s(reinterpret_cast<char*>(data), length);
  FreeFileData(data);
  return s;
}

class FileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override { InitFileSystem(); }
  void TearDown() override { ShutdownFileSystem(); }
  void WritePack(const char* file, const PackWriter& writer) {
    Bytes bytes = writer.Build();
    dir_.Write(file, std::string(bytes.begin(), bytes.end()));
  }
  testsupport::TempDir dir_;
};

// Covers both ends of compression: an empty file, a single byte, one long run, random bytes that
// hardly shrink, and repetitive text. Each goes through three tags, with and without cache, and
// with shared and private handles.
TEST_F(FileSystemTest, EveryFileComesBackByteIdenticalInAllThreeTags) {
  std::mt19937 rng(1);
  std::vector<std::pair<std::string, Bytes>> files;
  files.push_back({"Data\\empty.txt", {}});
  files.push_back({"Data\\one.bin", {0x42}});
  files.push_back({"Data\\Interface\\m.spr", Bytes(30000, 7)});
  Bytes random(5000);
  for (auto& b : random) b = static_cast<uint8_t>(rng());
  files.push_back({"Data\\Item\\random.bin", random});
  std::string text;
  while (text.size() < 40000) text += "[物品]\r\nname=铁剑\r\nlevel=" + std::to_string(rng() % 100) + "\r\n";
  files.push_back({"data\\items.ini", Bytes(text.begin(), text.end())});

  for (const char* tag : {"pKLo", "pKLs", "pKLa"}) {
    for (bool cache : {false, true}) {
      SCOPED_TRACE(std::string(tag) + (cache ? " cached" : ""));
      PackWriter writer(tag);
      // Only index 3, the random data, is stored without packing, so both kinds of entry sit in
      // one pack.
      for (size_t i = 0; i < files.size(); ++i) writer.Add(files[i].first, files[i].second, i == 3);
      WritePack("t.pak", writer);
      ASSERT_TRUE(MountPack("t.pak", cache));
      // A cached pack keeps no open handle, which shows as a negative number; an uncached one
      // keeps its file open.
      EXPECT_EQ(static_cast<PackFile*>(g_packs->items[0])->handle < 0, cache);
      for (const auto& [name, data] : files) {
        for (bool privateHandle : {false, true}) {
          // Starts at 99 so that the empty file passes only if the length is really set to 0. Its
          // result must still be non-null, since null means not found.
          size_t length = 99;
          uint8_t* got = ReadWholeFile(name.c_str(), &length, privateHandle);
          ASSERT_NE(got, nullptr) << name;
          EXPECT_EQ(length, data.size()) << name;
          if (!data.empty()) {
            EXPECT_TRUE(std::memcmp(got, data.data(), data.size()) == 0) << name;
          }
          FreeFileData(got);
        }
        EXPECT_TRUE(FileExists(name.c_str())) << name;
      }
      // Unmounts the pack before the next round rewrites t.pak, and makes the next pack item 0
      // again.
      ShutdownFileSystem();
      InitFileSystem();
    }
  }
}

TEST_F(FileSystemTest, PackedEntriesAreReallyPacked) {
  PackWriter writer("pKLs");
  writer.Add("Data\\a.txt", std::string(20000, 'a'));
  WritePack("t.pak", writer);
  ASSERT_TRUE(MountPack("t.pak", false));
  const PackEntry* entry = FindPackEntryInPacks("Data\\a.txt");
  ASSERT_NE(entry, nullptr);
  EXPECT_GT(entry->packedSize, 0u);
  // A run of 20000 equal bytes must shrink below 5000, which rules out an entry that was merely
  // stored.
  EXPECT_LT(entry->packedSize, 20000u / 4);
  EXPECT_EQ(static_cast<PackFile*>(g_packs->items[0])->method, 1);
}

// The order of lookup is loose file, then the pack mounted last, then earlier packs. Both packs
// hold a.ini and the second one answers, while only.txt falls through to the first.
TEST_F(FileSystemTest, LooseFilesWinAndLaterPacksComeFirst) {
  PackWriter first("pKLs"), second("pKLa");
  first.Add("Data\\a.ini", "first");
  first.Add("Data\\Item\\x.spr", "packed x");
  first.Add("Data\\only.txt", "only in first");
  second.Add("Data\\a.ini", "second");
  WritePack("first.pak", first);
  WritePack("second.pak", second);
  ASSERT_TRUE(MountPack("first.pak", false));
  ASSERT_TRUE(MountPack("second.pak", false));
  AddSearchPath("Data\\", false);
  AddSearchPath("Data\\Item", false);

  EXPECT_EQ(ReadText("Data\\a.ini"), "second");
  EXPECT_EQ(ReadText("a.ini"), "second");
  EXPECT_EQ(ReadText("only.txt"), "only in first");
  EXPECT_EQ(ReadText("x.spr"), "packed x");
  // Written after mounting, yet it wins at once for the short and the full name, so loose files
  // are looked up at each read.
  dir_.Write("Data/Item/x.spr", "loose x");
  EXPECT_EQ(ReadText("x.spr"), "loose x");
  EXPECT_EQ(ReadText("Data\\Item\\x.spr"), "loose x");
}

// Case is ignored, but only a backslash parts folder from name. Data\sub/x.txt is therefore the
// file "sub/x.txt" in folder Data, and Data/sub\x.txt would need a folder called "Data/sub".
TEST_F(FileSystemTest, NamesInsidePacksKeepThePacksRules) {
  PackWriter writer("pKLs");
  // Added out of order: the reader sorts.
  writer.Add("Data\\zeta.txt", "z");
  writer.Add("Data\\GB2BIG5.DAT", "table");
  writer.Add("Data\\sub/x.txt", "slash inside the name");
  writer.Add("Data\\Alpha.TXT", "a");
  writer.Add("Chars\\中文\\名字.txt", "gbk");
  writer.Add("top.txt", "no folder");
  WritePack("t.pak", writer);
  ASSERT_TRUE(MountPack("t.pak", false));

  struct Case {
    const char* path;
    const char* found;  // null: not found
  } cases[] = {
      {"Data\\zeta.txt", "z"},
      {"DATA\\ALPHA.txt", "a"},
      {"data\\Sub/X.TXT", "slash inside the name"},
      {"Data/sub\\x.txt", nullptr},  // a forward slash separates nothing
      {"Data/zeta.txt", nullptr},
      {"Chars\\中文\\名字.txt", "gbk"},
      {"GB2BIG5.DAT", nullptr},  // no backslash: never in a pack under the empty prefix
      {"top.txt", nullptr},
      {"\\top.txt", nullptr},
      {"Data\\missing.txt", nullptr},
      {"Data\\", nullptr},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadText(c.path), c.found ? c.found : "<none>") << c.path;
  EXPECT_FALSE(FileExists("GB2BIG5.DAT"));
  // With Data as a search path the bare name becomes Data\GB2BIG5.DAT, which has the backslash a
  // pack lookup needs.
  AddSearchPath("Data", false);
  EXPECT_EQ(ReadText("GB2BIG5.DAT"), "table");
  EXPECT_TRUE(FileExists("gb2big5.dat"));
}

TEST_F(FileSystemTest, TablesReadFromAPack) {
  PackWriter writer("pKLa");
  writer.Add("data\\table.ini", "[物品]\r\nname=铁剑\r\n");
  WritePack("t.pak", writer);
  ASSERT_TRUE(MountPack("t.pak", false));
  IniFile* ini = IniFile::Open("Data\\Table.ini");
  ASSERT_NE(ini, nullptr);
  EXPECT_STREQ(ini->sectionName, "物品");
  EXPECT_STREQ(IniFile::GetValue(ini, "name", ""), "铁剑");
  IniFile::Close(ini);
}

TEST_F(FileSystemTest, AnUnknownTagMeansLzss) {
  PackWriter writer("XYZW");
  writer.Add("Data\\a.txt", std::string(5000, 'q') + "end");
  WritePack("t.pak", writer);
  ASSERT_TRUE(MountPack("t.pak", false));
  EXPECT_EQ(static_cast<PackFile*>(g_packs->items[0])->method, 1);
  EXPECT_EQ(ReadText("Data\\a.txt"), std::string(5000, 'q') + "end");
}

// A stream hands out a raw file handle, so the bytes on disk must be the file's own. Packed
// entries are refused for that reason; stored ones and loose files work.
TEST_F(FileSystemTest, StreamsStartAtTheStoredEntryAndRefusePackedOnes) {
  PackWriter writer("pKLs");
  writer.Add("Data\\packed.txt", std::string(3000, 'p'));
  writer.Add("Data\\stored.jpg", "JPEGDATA", true);
  WritePack("t.pak", writer);
  dir_.Write("loose.txt", "loose!");
  ASSERT_TRUE(MountPack("t.pak", false));

  EXPECT_EQ(OpenFileStream("Data\\packed.txt"), nullptr);
  EXPECT_EQ(OpenFileStream("Data\\none.txt"), nullptr);

  FileStream* s = OpenFileStream("data\\STORED.jpg");
  ASSERT_NE(s, nullptr);
  const PackEntry* entry = FindPackEntryInPacks("Data\\stored.jpg");
  // The base is the entry's offset in the pack, and the handle already stands there: the plain
  // read below gets the entry without a seek.
  EXPECT_EQ(s->base, entry->offset);
  EXPECT_EQ(s->size, 8u);
  EXPECT_EQ(s->position, 0u);
  EXPECT_STREQ(s->name, "t.pak");
  char buf[8];
  ASSERT_EQ(::read(s->handle, buf, 8), 8);
  EXPECT_EQ(std::string(buf, 8), "JPEGDATA");
  CloseFileStream(s);

  s = OpenFileStream("LOOSE.TXT");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->base, 0u);
  EXPECT_EQ(s->size, 6u);
  CloseFileStream(s);
}

// Each kind of damage must be caught while mounting, with kDamaged as the error and nothing left
// in g_packs. A missing file or a folder gives kCannotOpen instead.
TEST_F(FileSystemTest, DamagedPacksAreToldFromMissingOnes) {
  const PackDamage damages[] = {
      PackDamage::kDirectoryOffsetOutside, PackDamage::kDirectorySizeOutside, PackDamage::kEntryOutside,
      PackDamage::kFolderCountTooLarge,    PackDamage::kEntryCountTooLarge,   PackDamage::kNameUnterminated,
      PackDamage::kTooShort,
  };
  for (const char* tag : {"pKLo", "pKLs", "pKLa"}) {
    for (PackDamage damage : damages) {
      SCOPED_TRACE(std::string(tag) + " damage " + std::to_string(static_cast<int>(damage)));
      PackWriter writer(tag);
      writer.Add("Data\\a.txt", std::string(300, 'a'));
      writer.Add("Data\\b.txt", "b");
      writer.SetDamage(damage);
      WritePack("bad.pak", writer);
      EXPECT_FALSE(MountPack("bad.pak", false));
      EXPECT_EQ(LastPackError(), PackError::kDamaged);
      EXPECT_EQ(g_packs->count, 0);
    }
  }
  EXPECT_FALSE(MountPack("missing.pak", false));
  EXPECT_EQ(LastPackError(), PackError::kCannotOpen);
  // Writing x inside it makes folder.pak a directory, which must count as a pack that cannot be
  // opened.
  dir_.Write("folder.pak/x", "");
  EXPECT_FALSE(MountPack("folder.pak", false));
  EXPECT_EQ(LastPackError(), PackError::kCannotOpen);

  PackWriter good("pKLs");
  good.Add("Data\\a.txt", "a");
  WritePack("good.pak", good);
  EXPECT_TRUE(MountPack("good.pak", false));
  // A successful mount clears the error left by the failed ones before it.
  EXPECT_EQ(LastPackError(), PackError::kNone);
}

// The directory is intact, so mounting succeeds and the damage shows only when the entry is
// unpacked. The read then gives no file at all rather than the part unpacked so far.
TEST_F(FileSystemTest, DamagedEntryDataGivesNoFile) {
  PackWriter writer("pKLs");
  writer.Add("Data\\a.txt", std::string(3000, 'a') + "tail");
  Bytes bytes = writer.Build();
  // The entry's packed data starts at 0: make its references run past the output.
  for (size_t i = 0; i < 40; ++i) bytes[i] = 0x00;
  dir_.Write("t.pak", std::string(bytes.begin(), bytes.end()));
  ASSERT_TRUE(MountPack("t.pak", false));
  EXPECT_EQ(ReadText("Data\\a.txt"), "<none>");
}

// Four threads read the same 16 entries, packed and stored mixed, 20 times over. Each read asks
// for a private handle, because threads sharing one would move each other's file position.
TEST_F(FileSystemTest, ThreadsReadThroughPrivateHandles) {
  PackWriter writer("pKLa");
  std::vector<std::string> contents;
  for (int i = 0; i < 16; ++i) {
    contents.push_back(std::string(1000 + i * 97, static_cast<char>('a' + i)) + std::to_string(i));
    writer.Add("Data\\f" + std::to_string(i) + ".txt", contents.back(), i % 3 == 0);
  }
  WritePack("t.pak", writer);
  ASSERT_TRUE(MountPack("t.pak", false));
  // One counter for each thread, so no two threads write the same element; they are compared only
  // after the joins.
  std::vector<int> wrong(4, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 20; ++round)
        for (int i = 0; i < 16; ++i) {
          std::string name = "Data\\f" + std::to_string(i) + ".txt";
          wrong[t] += ReadText(name.c_str(), true) != contents[i];
        }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

// A missing backslash is added, except to the empty path. InitFileSystem has already put the empty
// path in, so adding it again leaves a single one. The flag true puts Front ahead of it.
TEST_F(FileSystemTest, SearchPathsGetTheirBackslashAndOrder) {
  AddSearchPath("", false);
  AddSearchPath("Data", false);
  AddSearchPath("Data\\Effect\\", false);
  AddSearchPath("Front", true);
  std::vector<std::string> paths;
  for (int i = 0; i < g_searchPaths->count; ++i) paths.push_back(static_cast<const char*>(g_searchPaths->items[i]));
  EXPECT_EQ(paths, (std::vector<std::string>{"Front\\", "", "Data\\", "Data\\Effect\\"}));
}

TEST_F(FileSystemTest, ManyEntriesAreFoundByName) {
  PackWriter writer("pKLs");
  for (int i = 0; i < 3000; ++i)
    writer.Add("Data\\F" + std::to_string(i % 37) + "\\file" + std::to_string(i) + ".txt", std::to_string(i));
  WritePack("t.pak", writer);
  ASSERT_TRUE(MountPack("t.pak", false));
  // Steps of 7 still reach all 37 folders, as the two numbers share no factor. For i = 42 the
  // folder is 42 % 37 = 5, so data\f5\FILE42.TXT must give "42" despite the changed case.
  for (int i = 0; i < 3000; i += 7) {
    std::string name = "data\\f" + std::to_string(i % 37) + "\\FILE" + std::to_string(i) + ".TXT";
    EXPECT_EQ(ReadText(name.c_str()), std::to_string(i));
  }
}

}  // namespace
