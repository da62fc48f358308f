#include "platform/sys/shell.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "tests/support/TempDir.h"

namespace {

// An opener that records how it was called: the argument count, then the
// first argument.
class OpenUrlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.Write("opener.sh",
               "#!/bin/sh\n"
               "printf '%s\\n%s' \"$#\" \"$1\" > \"" + dir_.path() + "/args.tmp\"\n"
               "mv \"" + dir_.path() + "/args.tmp\" \"" + dir_.path() + "/args\"\n");
    ASSERT_EQ(chmod((dir_.path() + "/opener.sh").c_str(), 0755), 0);
    plat::sys::SetUrlOpener(dir_.path() + "/opener.sh");
  }
  void TearDown() override { plat::sys::SetUrlOpener(""); }

  // What the opener recorded, or "" when it did not run within a few seconds.
  std::string WaitForArgs() {
    for (int i = 0; i < 500; ++i) {
      if (dir_.Exists("args")) return dir_.Read("args");
      usleep(10 * 1000);
    }
    return {};
  }

  testsupport::TempDir dir_;
};

TEST_F(OpenUrlTest, PassesTheAddressAsTheOnlyArgument) {
  const std::string url = "HTTPS://example.com/pay?a=1&b=$(touch pwned); echo 'x' \"y\" `id`";
  ASSERT_TRUE(plat::sys::OpenUrl(url));
  EXPECT_EQ(WaitForArgs(), "1\n" + url);
  EXPECT_FALSE(dir_.Exists("pwned"));
}

TEST_F(OpenUrlTest, RefusesOtherSchemesAndControlCharacters) {
  const char* refused[] = {
      "file:///etc/passwd",
      "javascript:alert(1)",
      "ftp://example.com/",
      "www.example.com",
      "-http://example.com",
      " http://example.com",
      "",
      "http:/example.com",
      "http://example.com/\nsecond",
      "https://example.com/\x1b[0m",
      "http://example.com/\x7f",
  };
  for (const char* url : refused) EXPECT_FALSE(plat::sys::OpenUrl(url)) << url;
  EXPECT_FALSE(plat::sys::OpenUrl(std::string("http://a\0b", 10)));
  usleep(100 * 1000);
  EXPECT_FALSE(dir_.Exists("args"));
}

TEST_F(OpenUrlTest, FailsWhenTheOpenerCannotStart) {
  plat::sys::SetUrlOpener(dir_.path() + "/no-such-opener");
  EXPECT_FALSE(plat::sys::OpenUrl("http://example.com/"));
}

}  // namespace
