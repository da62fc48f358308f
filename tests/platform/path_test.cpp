/*
 * Builds small directory trees and asks for their entries in other spellings, with either
 * separator, expecting the spelling on disk back. The relative names work because the temporary
 * directory is the current one. Directory listings are cached between calls, so many tests first
 * resolve a name to fill the cache, then change the directory and resolve again. AgeDirectory sets
 * the directory's time back so that a listing is kept at all.
 */
#include "platform/fs/path.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/TempDir.h"

namespace {

using plat::fs::ResolvePath;

// The cache belongs to the process while each test has its own directory, so a listing left by one
// test could answer for the next. As a member, dir_ exists before SetUp and is removed after
// TearDown.
class PathTest : public ::testing::Test {
 protected:
  void SetUp() override { plat::fs::ClearPathCache(); }
  void TearDown() override { plat::fs::ClearPathCache(); }
  testsupport::TempDir dir_;
};

TEST_F(PathTest, MatchesEachComponentIgnoringCase) {
  dir_.Write("Data/Config/VideoModeConfig.ini", "x");
  EXPECT_EQ(ResolvePath("data\\config\\videomodeconfig.ini"), "Data/Config/VideoModeConfig.ini");
  EXPECT_EQ(ResolvePath("DATA/CONFIG/VIDEOMODECONFIG.INI"), "Data/Config/VideoModeConfig.ini");
  EXPECT_TRUE(plat::fs::FileExists("data\\CONFIG\\videoModeConfig.INI"));
}

TEST_F(PathTest, TrailByteOfADoubleByteNameIsNoSeparator) {
  // "\x95\x5C" is one GBK character whose trail byte is a backslash.
  dir_.Write("data/\x95\x5C.txt", "x");
  // Splitting at every 0x5C byte would look for three components here: DATA, a lone 0x95 and .TXT.
  EXPECT_EQ(ResolvePath("DATA\\\x95\x5C.TXT"), "data/\x95\x5C.txt");
  EXPECT_TRUE(plat::fs::FileExists("data\\\x95\x5C.txt"));
}

TEST_F(PathTest, DropsDotComponentsAndRepeatedSeparators) {
  dir_.Write("Servers.cfg", "s");
  dir_.Write("data/a.txt", "a");
  EXPECT_EQ(ResolvePath(".\\servers.cfg"), "Servers.cfg");
  EXPECT_EQ(ResolvePath("./servers.cfg"), "Servers.cfg");
  EXPECT_EQ(ResolvePath("DATA\\\\.\\A.TXT"), "data/a.txt");
  EXPECT_EQ(ResolvePath("data//./a.txt"), "data/a.txt");
  // When every component is dropped the result is the current directory, not an empty string.
  EXPECT_EQ(ResolvePath(".\\"), ".");
}

TEST_F(PathTest, ExactCaseWinsOverOtherSpellings) {
  dir_.Write("readme.txt", "lower");
  dir_.Write("README.txt", "upper");
  EXPECT_EQ(ResolvePath("README.txt"), "README.txt");
  EXPECT_EQ(ResolvePath("readme.txt"), "readme.txt");
  // No exact spelling: one of the two, the same one every time.
  std::string any = ResolvePath("ReadMe.txt");
  EXPECT_TRUE(any == "README.txt" || any == "readme.txt") << any;
  EXPECT_EQ(ResolvePath("ReadMe.txt"), any);
}

TEST_F(PathTest, MissingComponentsKeepTheirSpelling) {
  dir_.Write("Data/x.txt", "x");
  // The first component matches Data. NewDir is not there, so from that point the names are copied
  // as given and only the separators change.
  EXPECT_EQ(ResolvePath("data\\NewDir\\Sub\\File.TXT"), "Data/NewDir/Sub/File.TXT");
  // A later component that happens to exist elsewhere is not matched.
  EXPECT_EQ(ResolvePath("Nope\\DATA"), "Nope/DATA");
  // A file used as a directory stops the matching too.
  EXPECT_EQ(ResolvePath("data\\X.TXT\\inner"), "Data/x.txt/inner");
}

TEST_F(PathTest, AbsoluteHostPathsMatchAfterTheRoot) {
  dir_.Write("Logs/Today.log", "l");
  const std::string base = dir_.path();
  EXPECT_EQ(ResolvePath(base + "/logs/today.LOG"), base + "/Logs/Today.log");
  EXPECT_EQ(ResolvePath("/"), "/");
}

TEST_F(PathTest, FileCreatedThroughOpenFileIsFoundAfterwards) {
  ASSERT_TRUE(plat::fs::MakeDirectory("Save"));
  ASSERT_TRUE(plat::fs::MakeDirectory("save"));  // exists already, under another spelling
  // Asked before the file exists, so the name comes back as given. This miss must not be
  // remembered, or the lookup after the create could not return Slot1.DAT.
  EXPECT_EQ(ResolvePath("SAVE\\slot1.dat"), "Save/slot1.dat");

  FILE* f = plat::fs::OpenFile("save\\Slot1.DAT", "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("hello", f);
  std::fclose(f);
  EXPECT_TRUE(dir_.Exists("Save/Slot1.DAT"));

  // Any spelling now reaches the new file.
  EXPECT_EQ(ResolvePath("SAVE\\SLOT1.dat"), "Save/Slot1.DAT");
  FILE* r = plat::fs::OpenFile(".\\save\\slot1.dat", "rb");
  ASSERT_NE(r, nullptr);
  char buf[16] = {};
  EXPECT_EQ(std::fread(buf, 1, sizeof buf, r), 5u);
  std::fclose(r);
  EXPECT_STREQ(buf, "hello");
}

TEST_F(PathTest, MakeDirectoryRefusesAnExistingFile) {
  dir_.Write("thing", "file");
  EXPECT_FALSE(plat::fs::MakeDirectory("THING"));
  // Only the last component is created; a missing parent makes the call fail.
  EXPECT_FALSE(plat::fs::MakeDirectory("missing\\child"));
}

// Sets a directory's modification time an hour back, as if it had not changed
// for a while (listings of directories changed just now are not kept).
void AgeDirectory(const std::string& path) {
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  // The access time is handed back unchanged and only the second entry, the modification time, is
  // moved. Zero nanoseconds let two calls in the same second set an equal time, which the test
  // that clears the cache relies on.
  timespec times[2] = {st.st_atim, st.st_mtim};
  times[1].tv_sec = time(nullptr) - 3600;
  times[1].tv_nsec = 0;
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

TEST_F(PathTest, ListingIsReadAgainWhenTheDirectoryChanges) {
  dir_.Write("Map/a.map", "a");
  // Without this the listing would not be kept, and the test would pass without showing that a
  // kept one is replaced.
  AgeDirectory("Map");
  EXPECT_EQ(ResolvePath("map\\A.MAP"), "Map/a.map");
  dir_.Write("Map/B.map", "b");  // changes the directory's time
  EXPECT_EQ(ResolvePath("map\\b.MAP"), "Map/B.map");
}

TEST_F(PathTest, ClearingTheCacheFindsFilesTheTimeDoesNotShow) {
  dir_.Write("Map/a.map", "a");
  AgeDirectory("Map");
  EXPECT_EQ(ResolvePath("map\\A.MAP"), "Map/a.map");
  dir_.Write("Map/B.map", "b");
  AgeDirectory("Map");  // the same time as when the listing was read
  // The kept listing still holds only a.map, so the name counts as missing and keeps the spelling
  // asked for, b.MAP. This is the limit of checking by time: only clearing the cache brings up
  // B.map.
  EXPECT_EQ(ResolvePath("map\\b.MAP"), "Map/b.MAP");
  plat::fs::ClearPathCache();
  EXPECT_EQ(ResolvePath("map\\b.MAP"), "Map/B.map");
}

TEST_F(PathTest, CreatingThroughTheResolverRefreshesTheListing) {
  dir_.Write("Save/old.dat", "o");
  AgeDirectory("Save");
  EXPECT_EQ(ResolvePath("save\\OLD.DAT"), "Save/old.dat");
  FILE* f = plat::fs::OpenFile("save\\New.dat", "w");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  // With the time set back, the directory gives no sign of the new file, so OpenFile itself has to
  // refresh the listing when it creates one. The same goes for MakeDirectory below.
  AgeDirectory("Save");  // even when the directory's time does not move
  EXPECT_EQ(ResolvePath("SAVE\\NEW.DAT"), "Save/New.dat");
  ASSERT_TRUE(plat::fs::MakeDirectory("save\\Sub"));
  AgeDirectory("Save");
  EXPECT_EQ(ResolvePath("SAVE\\SUB"), "Save/Sub");
}

TEST_F(PathTest, RemovingThroughTheResolverLeavesTheOtherSpelling) {
  dir_.Write("Save/readme.txt", "lower");
  dir_.Write("Save/README.txt", "upper");
  AgeDirectory("Save");
  const std::string first = ResolvePath("save\\ReadMe.txt");
  ASSERT_TRUE(first == "Save/README.txt" || first == "Save/readme.txt") << first;
  // Which of the two spellings is picked is left open, so the rest of the test follows from the
  // answer: if README.txt came first, readme.txt must be found once it is gone.
  const std::string other = first == "Save/README.txt" ? "Save/readme.txt" : "Save/README.txt";
  ASSERT_TRUE(plat::fs::RemoveFile(first));
  EXPECT_FALSE(dir_.Exists(first));
  EXPECT_EQ(ResolvePath("save\\ReadMe.txt"), other);
  ASSERT_TRUE(plat::fs::RemoveFile("SAVE\\readme.TXT"));
  EXPECT_FALSE(dir_.Exists(other));
  EXPECT_EQ(ResolvePath("save\\ReadMe.txt"), "Save/ReadMe.txt") << "no spelling is left";
  EXPECT_FALSE(plat::fs::RemoveFile("save\\readme.txt"));
}

TEST_F(PathTest, FilesMadeOneAfterAnotherInABusyFolderAreEachFound) {
  // The folder changes with every file; each new name is found at once under
  // any spelling, and a file another program makes meanwhile under its own
  // spelling too.
  ASSERT_TRUE(plat::fs::MakeDirectory("Busy"));
  // Each round asks for a name that a listing read in the round before can't contain.
  for (int i = 0; i < 200; ++i) {
    const std::string name = "Busy\\File_" + std::to_string(i);
    FILE* f = plat::fs::OpenFile(name, "ab");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_EQ(ResolvePath("busy\\file_" + std::to_string(i)), "Busy/File_" + std::to_string(i));
    if (i % 50 == 0) {
      dir_.Write("Busy/Other_" + std::to_string(i), "o");
      EXPECT_EQ(ResolvePath("busy\\Other_" + std::to_string(i)), "Busy/Other_" + std::to_string(i));
    }
  }
}

TEST_F(PathTest, ResolvesFromSeveralThreads) {
  for (int i = 0; i < 8; ++i) dir_.Write("Dir" + std::to_string(i) + "/File.txt", "x");
  std::vector<std::thread> threads;
  std::vector<int> failures(8, 0);
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([t, &failures] {
      for (int n = 0; n < 200; ++n) {
        // The threads start at different directories and move on together: thread 0 begins with
        // Dir0, thread 3 with Dir3, and each visits all eight 25 times.
        int i = (t + n) % 8;
        if (ResolvePath("dir" + std::to_string(i) + "\\FILE.TXT") != "Dir" + std::to_string(i) + "/File.txt") {
          ++failures[t];
        }
        // Clears at n = 0, 50, 100 and 150, so listings vanish while other threads are resolving
        // through them.
        if (n % 50 == 0) plat::fs::ClearPathCache();
      }
    });
  }
  for (auto& th : threads) th.join();
  for (int t = 0; t < 8; ++t) EXPECT_EQ(failures[t], 0) << "thread " << t;
}

TEST(IsSafeRelativePathTest, Table) {
  struct Case {
    const char* path;
    bool safe;
  };
  // A component that is exactly two dots is refused wherever it stands and whichever separator is
  // beside it, even in data/../x, which would stay inside. Dots within a longer name pass, as in
  // a..b or three dots alone. A drive letter is refused even without a separator after it, as in
  // c:x.
  const Case cases[] = {
      {"data\\map\\1.map", true},
      {"data/map/1.map", true},
      {".\\Servers.cfg", true},
      {"a..b\\c", true},
      {"...", true},
      {"", false},
      {"/etc/passwd", false},
      {"\\windows\\system.ini", false},
      {"C:\\game\\x", false},
      {"c:x", false},
      {"..", false},
      {"..\\x", false},
      {"../x", false},
      {"data\\..\\..\\x", false},
      {"data/../x", false},
      {"data\\sub/..", false},
      {"data/..\\x", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(plat::fs::IsSafeRelativePath(c.path), c.safe) << '"' << c.path << '"';
  }
}

}  // namespace
