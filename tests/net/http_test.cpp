// Text queries against the HTTP peer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "client/src/net/HttpQuery.h"
#include "tests/support/HttpPeer.h"
#include "tests/support/TempDir.h"

namespace {

// Runs the queries against a peer on this machine that picks its reply by path, serves files from
// the temporary directory and writes down the query it received.
class Http : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(peer.ok()); }
  std::string Get(const std::string& path, const char* query = nullptr) {
    char* text = WebGetAsync(peer.Url(path).c_str(), query);
    // A failed query gives a null pointer, which a std::string cannot be built from, so the tables
    // compare against this marker. The caller owns a text that is not null.
    if (!text) return "<null>";
    std::string s = text;
    std::free(text);
    return s;
  }
  // Must stay above `peer`, whose initializer reads this path.
  testsupport::TempDir dir;
  testsupport::HttpPeer peer{dir.path()};
};

TEST_F(Http, RepliesBecomeTextOrNull) {
  struct Case {
    const char* path;
    const char* want;
  } cases[] = {
      {"/text/1=5&2=0", "1=5&2=0"},
      {"/status/404", "<null>"},
      {"/status/500", "<null>"},
      {"/empty", "<null>"},
      {"/nolength/read%20to%20the%20end", "read to the end"},
  };
  for (const Case& c : cases) EXPECT_EQ(Get(c.path), c.want) << c.path;
}

TEST_F(Http, TheQueryFollowsTheAddress) {
  dir.Write("loads", "1=3");
  EXPECT_EQ(Get("/file/loads", "area=7"), "1=3");
  EXPECT_EQ(dir.Read("loads.query"), "area=7");
}

TEST_F(Http, ASilentServerTimesOut) {
  // The timeout is a static setting that outlives the test, so it is put back at the end.
  HttpQuery::SetTimeoutMs(300);
  EXPECT_EQ(Get("/silent"), "<null>");
  HttpQuery::SetTimeoutMs(15000);
}

TEST_F(Http, TheFirstQueryToFinishDecidesTheRace) {
  HttpQuery::SetTimeoutMs(2000);
  std::string fast = peer.Url("/text/winner");
  std::string slow = peer.Url("/silent");
  // The silent address comes first, so taking the queries in list order would not give "winner".
  char* text = HttpQuery::Instance().GetFirstOf({slow.c_str(), fast.c_str()}, nullptr);
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "winner");
  HttpQuery::Instance().Free(text);
  HttpQuery::SetTimeoutMs(15000);
}

}  // namespace
