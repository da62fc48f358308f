// Named memory files served through the file-function table.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "client/src/media/MemoryFiles.h"
#include "tests/support/TempDir.h"

namespace {

// Checks that bytes registered under a name can be opened, read, sought and sized through the same
// function table that serves host files. Each test starts with the hooks installed, registers a
// file owned by file_, then works on handles from Files(). Handle values tell memory files from
// host files, and unregistered names pass through to the host. TearDown must drop file_ before
// removing the hooks, because removal is refused while a file is still registered.
class MemoryFiles : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(InstallFileHooks()); }
  void TearDown() override {
    file_.reset();
    EXPECT_TRUE(RemoveFileHooks());
  }
  MemoryFile* Register(const char* name, const std::string& bytes) {
    MemoryFile* f = RegisterMemoryFile(name, bytes.data(), static_cast<uint32_t>(bytes.size()), 33);
    // Deleting the object unregisters its name, so file_ decides how long it can be found. A
    // second call in one test drops the first file only after the new one is registered.
    file_.reset(f);
    return f;
  }
  std::unique_ptr<MemoryFile> file_;
};

TEST_F(MemoryFiles, ReadsSeeksAndSizesFromTheBuffer) {
  Register("m:\\movie.swf", "0123456789");
  const FileApi& api = Files();
  FileHandle a = api.CreateFileW(u"m:\\movie.swf", kGenericRead, 0, kOpenExisting, 0);
  FileHandle b = api.CreateFileW(u"m:\\movie.swf", kGenericRead, 0, kOpenExisting, 0);
  ASSERT_NE(kInvalidFileHandle, a);
  ASSERT_NE(a, b);
  EXPECT_GE(a, kMemoryHandleFirst);

  char out[16] = {};
  // Starts at a wrong value, so the call has to overwrite it; high below starts at 7 for the same
  // reason.
  uint32_t got = 99;
  EXPECT_TRUE(api.ReadFile(a, out, 4, &got));
  EXPECT_EQ(4u, got);
  EXPECT_EQ("0123", std::string(out, 4));
  EXPECT_TRUE(api.ReadFile(b, out, 2, &got));  // its own position
  EXPECT_EQ("01", std::string(out, 2));

  // Rows run in order on a handle standing at 4. Method 0 counts from the start, 1 from the
  // current position and 2 from the end, clamped to 0 and 10: -3 from the end is 7, -100 from
  // there is 0, then +4 is 4. The unknown method 9 leaves it at 4.
  struct Seek {
    int32_t distance;
    uint32_t method;
    uint32_t expected;
  } seeks[] = {{-5, 0, 0}, {50, 0, 10}, {-3, 2, 7}, {-100, 1, 0}, {4, 1, 4}, {2, 9, 4}, {20, 2, 10}};
  for (const Seek& s : seeks) {
    EXPECT_EQ(s.expected, api.SetFilePointer(a, s.distance, nullptr, s.method)) << s.distance << " " << s.method;
  }
  EXPECT_TRUE(api.ReadFile(a, out, 4, &got));  // past the end
  EXPECT_EQ(0u, got);

  uint32_t high = 7;
  EXPECT_EQ(10u, api.GetFileSize(b, &high));
  EXPECT_EQ(0u, high);
  EXPECT_EQ(33u, api.GetFileAttributesW(u"m:\\movie.swf"));

  char16_t full[64];
  char16_t* part = nullptr;
  EXPECT_EQ(0u, api.GetFullPathNameW(u"m:\\movie.swf", 20, full, &part));
  // The result counts the 12 characters without the terminator, and part points just past the last
  // backslash.
  EXPECT_EQ(12u, api.GetFullPathNameW(u"m:\\movie.swf", 64, full, &part));
  EXPECT_EQ(std::u16string(u"movie.swf"), std::u16string(part));

  FindData found;
  FileHandle find = api.FindFirstFileW(u"m:\\movie.swf", &found);
  ASSERT_NE(kInvalidFileHandle, find);
  EXPECT_EQ(10u, found.sizeLow);
  EXPECT_EQ(std::u16string(u"m:\\movie.swf"), found.name);
  // The search is for one exact name, so there is no second match.
  EXPECT_FALSE(api.FindNextFileW(find, &found));
  EXPECT_TRUE(api.FindClose(find));

  EXPECT_TRUE(api.CloseHandle(a));
  EXPECT_TRUE(api.CloseHandle(b));
  EXPECT_FALSE(api.CloseHandle(a));  // no longer a memory handle: the host refuses it
}

TEST_F(MemoryFiles, RegistrationRules) {
  Register("m:\\a.txt", "x");
  EXPECT_EQ(file_.get(), FindMemoryFile(u"m:\\a.txt"));
  EXPECT_EQ(nullptr, FindMemoryFile(u"M:\\A.TXT"));
  // The first row fails because file_ already holds that name; the others have an empty name, null
  // bytes and a name that is refused.
  struct Case {
    const char* name;
    const void* bytes;
    unsigned code;
  } cases[] = {{"m:\\a.txt", "y", kMemoryFileTaken}, {"", "y", kMemoryFileBadArgument},
               {"m:\\b.txt", nullptr, kMemoryFileBadArgument}, {"m:\\\x81", "y", kMemoryFileBadName}};
  for (const Case& c : cases) {
    try {
      RegisterMemoryFile(c.name, c.bytes, 1, 0);
      ADD_FAILURE() << c.name << " registered";
    } catch (unsigned code) {
      EXPECT_EQ(c.code, code) << c.name;
    }
  }
  // Being a local, it is unregistered before TearDown, which could not remove the hooks otherwise.
  std::unique_ptr<MemoryFile> upper(RegisterMemoryFile("M:\\A.TXT", "z", 1, 0));  // letter case differs
  EXPECT_FALSE(RemoveFileHooks());  // files remain
}

TEST_F(MemoryFiles, OtherNamesReachTheHostFiles) {
  testsupport::TempDir dir;
  dir.Write("m:/real.txt", "host");  // a host folder named like the prefix
  Register("m:\\movie.swf", "memory");
  const FileApi& api = Files();
  FileHandle h = api.CreateFileW(u"m:\\real.txt", kGenericRead, 0, kOpenExisting, 0);
  ASSERT_NE(kInvalidFileHandle, h);
  EXPECT_LT(h, kMemoryHandleFirst);
  char out[8] = {};
  uint32_t got = 0;
  EXPECT_TRUE(api.ReadFile(h, out, 8, &got));
  EXPECT_EQ("host", std::string(out, got));
  EXPECT_EQ(4u, api.GetFileSize(h, nullptr));
  EXPECT_TRUE(api.CloseHandle(h));
  EXPECT_EQ(kFileAttributeNormal, api.GetFileAttributesW(u"m:\\real.txt"));
  // A name known to neither side gives the host's own failure values.
  EXPECT_EQ(kInvalidFileAttributes, api.GetFileAttributesW(u"m:\\missing.txt"));
  EXPECT_EQ(kInvalidFileHandle, api.CreateFileW(u"m:\\missing.txt", kGenericRead, 0, kOpenExisting, 0));
}

TEST_F(MemoryFiles, ReadsRacingCloseAndUnregisterStayClean) {
  std::string bytes(4096, 'q');
  Register("m:\\race.bin", bytes);
  const FileApi& api = Files();
  std::atomic<bool> stop{false};
  std::atomic<FileHandle> current{api.CreateFileW(u"m:\\race.bin", kGenericRead, 0, kOpenExisting, 0)};
  std::thread reader([&] {
    char out[512];
    uint32_t got;
    while (!stop) {
      FileHandle h = current.load();
      // The handle may be closed at any moment, so results are ignored; the test is about the
      // calls overlapping without a crash.
      api.ReadFile(h, out, sizeof out, &got);
      api.SetFilePointer(h, 0, nullptr, 0);
      api.GetFileSize(h, nullptr);
    }
  });
  for (int i = 0; i < 300; ++i) {
    // The new handle is published before the old one is closed, yet the reader may already have
    // loaded the old one, which is the overlap wanted here.
    FileHandle old = current.exchange(api.CreateFileW(u"m:\\race.bin", kGenericRead, 0, kOpenExisting, 0));
    api.CloseHandle(old);
  }
  // Runs before stop is set, so the reader is still using the handle while the file goes away.
  file_.reset();  // unregisters with a handle still open
  stop = true;
  reader.join();
}

}  // namespace
