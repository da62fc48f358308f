#include "platform/fs/profile.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/fs/path.h"
#include "tests/support/TempDir.h"

namespace {

using plat::fs::GetProfileString;
using plat::fs::WriteProfileString;

class ProfileTest : public ::testing::Test {
 protected:
  void SetUp() override { plat::fs::ClearPathCache(); }
  void TearDown() override { plat::fs::ClearPathCache(); }
  std::string Get(const char* section, const char* key, const char* path = "a.ini") {
    char out[64];
    GetProfileString(section, key, "none", out, sizeof out, path);
    return out;
  }
  testsupport::TempDir dir_;
};

TEST_F(ProfileTest, WriteCreatesTheFileAndUpdatesTheKeyInPlace) {
  ASSERT_TRUE(WriteProfileString("Head", "Count", "1", "a.ini"));
  EXPECT_EQ(dir_.Read("a.ini"), "[Head]\r\nCount=1\r\n");
  // Blocks appended after the head stay behind it when the count changes.
  dir_.Write("a.ini", dir_.Read("a.ini") + "[1]\r\nMsg = hi\r\n");
  ASSERT_TRUE(WriteProfileString("head", "COUNT", "2", "a.ini"));
  EXPECT_EQ(dir_.Read("a.ini"), "[Head]\r\nCOUNT=2\r\n[1]\r\nMsg = hi\r\n");
  EXPECT_EQ(Get("HEAD", "count"), "2");
  EXPECT_EQ(Get("1", "msg"), "hi");
}

TEST_F(ProfileTest, MissingPiecesGiveTheFallbackAndWritesAddThem) {
  EXPECT_EQ(Get("Head", "Count", "missing.ini"), "none");
  dir_.Write("a.ini", "[A]\nx=1\n\n[B]\ny=2\n");
  EXPECT_EQ(Get("A", "y"), "none");
  EXPECT_EQ(Get("C", "x"), "none");
  ASSERT_TRUE(WriteProfileString("A", "z", "3", "a.ini"));
  ASSERT_TRUE(WriteProfileString("C", "w", "line\r\nbreak", "a.ini"));
  EXPECT_EQ(dir_.Read("a.ini"), "[A]\r\nx=1\r\nz=3\r\n\r\n[B]\r\ny=2\r\n[C]\r\nw=line  break\r\n");
  char small[3];
  EXPECT_EQ(GetProfileString("C", "w", "", small, sizeof small, "a.ini"), 2u);
  EXPECT_STREQ(small, "li");
}

}  // namespace
