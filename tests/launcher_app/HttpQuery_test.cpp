/*
 * Runs the HTTP queries against one local fake server shared by the whole suite. Its table decides
 * by name how each request is answered: at once, late, with a status, without a length or not at
 * all. Tests build addresses with Url, check the returned text and, where the query string
 * matters, search the requests the server recorded. The timeouts live outside the fixture, so
 * SetUp shortens them and TearDown puts longer ones back, which lets a test change them freely.
 */
#include "launcher/app/HttpQuery.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "launcher/app/ServerList.h"
#include "launcher/app/UpdateFileList.h"
#include "platform/sys/timer.h"
#include "tests/support/TempDir.h"
#include "tests/support/FakeUpdateServer.h"
#include "tests/support/BuiltProgram.h"

namespace {

// The delays are tied to limits in the tests: "slow" at 1500 ms has to stay above the 1400 ms
// bound used below, and "later" has to answer well after "missing".
const char* kServers = R"({"servers": [
  {"name": "fast", "reply": "fast answer"},
  {"name": "slow", "reply": "slow answer", "delay_ms": 1500},
  {"name": "later", "reply": "later answer", "delay_ms": 400},
  {"name": "missing", "status": 404, "reply": "not here"},
  {"name": "empty", "status": 204},
  {"name": "silent", "mode": "silent"},
  {"name": "nolength", "mode": "nolength", "size": 100000, "fill": "0123456789"},
  {"name": "short", "mode": "nolength", "size": 1000, "fill": "ab"},
  {"name": "update", "pv": "0", "lv": "1", "reply": "other", "result": "result,http://dl/,[a.pak]"}
]})";

class HttpQueryTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { server_ = new testsupport::FakeUpdateServer(FAKE_UPDATE_SERVER_SCRIPT, kServers); }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(server_->ready());
    SetHttpTimeouts(3000, 3000);
  }
  void TearDown() override { SetHttpTimeouts(10000, 30000); }
  static std::string Url(const char* name) { return server_->Url(name); }

  static testsupport::FakeUpdateServer* server_;
};

testsupport::FakeUpdateServer* HttpQueryTest::server_ = nullptr;

TEST_F(HttpQueryTest, GetTextStatusAndEmptyReplies) {
  EXPECT_EQ(HttpGetText(Url("fast")), "fast answer");
  EXPECT_EQ(HttpGetText(Url("missing")), std::nullopt);
  // A reply without a body gives no value rather than an empty string, so callers have one failure
  // case to handle.
  EXPECT_EQ(HttpGetText(Url("empty")), std::nullopt);
  EXPECT_EQ(HttpGetText("http://127.0.0.1:1/cmp.php"), std::nullopt);  // nobody listens
  EXPECT_EQ(HttpGetText("file:///etc/passwd"), std::nullopt);
}

TEST_F(HttpQueryTest, ReplyWithoutLengthIsCappedAt30720Bytes) {
  std::optional<std::string> reply = HttpGetText(Url("nolength"));
  ASSERT_TRUE(reply);
  EXPECT_LE(reply->size(), kHttpReplyCap);
  // As an example, with blocks of 16384 bytes a second block would make 32768, over 30720, so the
  // reply ends at 16384.
  EXPECT_GE(reply->size(), kHttpReplyCap - 16384);  // whole blocks before the one that passes the cap
  std::string expected;
  while (expected.size() < reply->size()) expected += "0123456789";
  EXPECT_TRUE(*reply == expected.substr(0, reply->size())) << "the reply is not the start of what was sent";
  std::optional<std::string> shortReply = HttpGetText(Url("short"));
  ASSERT_TRUE(shortReply);
  EXPECT_EQ(shortReply->size(), 1000u);
  EXPECT_EQ(shortReply->substr(0, 6), "ababab");
}

TEST_F(HttpQueryTest, QueryServersTakesTheFirstAnswer) {
  const uint64_t start = plat::sys::PerformanceMilliseconds();
  EXPECT_EQ(HttpQueryServers({Url("slow"), Url("fast")}, "pv=123"), "fast answer");
  EXPECT_LT(plat::sys::PerformanceMilliseconds() - start, 1400u);  // the slow server is not waited for
  EXPECT_NE(server_->Requests("fast").find("/cmp.php?pv=123"), std::string::npos);
  // The "update" entry answers by query key: lv gets "1" here, while gv with sv gets the result
  // text further down.
  EXPECT_EQ(HttpQueryServers({Url("update")}, "lv=-5"), "1");
}

TEST_F(HttpQueryTest, FirstWorkerWithoutReplyDecidesNothing) {
  // The 404 arrives long before the answers delayed by 400 ms. The first worker to finish settles
  // the outcome, so there is no value although two servers would have replied.
  EXPECT_EQ(HttpQueryServers({Url("later"), Url("missing"), Url("later")}, "gv=1&sv=2"), std::nullopt);
}

TEST_F(HttpQueryTest, SilentServerTimesOutAfterTwoAttempts) {
  SetHttpTimeouts(500, 500);
  const uint64_t start = plat::sys::PerformanceMilliseconds();
  EXPECT_EQ(HttpQueryServers({Url("silent")}, "pv=1"), std::nullopt);
  const uint64_t took = plat::sys::PerformanceMilliseconds() - start;
  // Two attempts of 500 ms each take about 1000 ms; one alone would end near 500 and fail this
  // bound.
  EXPECT_GE(took, 900u);
  EXPECT_LT(took, 5000u);
  const std::string requests = server_->Requests("silent");
  // The server records one line per request, so two line breaks mean two attempts.
  EXPECT_EQ(std::count(requests.begin(), requests.end(), '\n'), 2) << requests;
}

TEST_F(HttpQueryTest, UpdateInfoAsksForTheBranchVersions) {
  testsupport::TempDir dir;
  // This Version is sent as sv, and the text of GameVersion.cfg as gv.
  dir.Write("Servers.cfg", "[a]\nCount=1\nUpdateURL0=" + Url("update") + "\nVersion=2.0\n");
  dir.Write("resource/common/GameVersion.cfg", "1.5");
  CServerList servers;
  servers.SetChosenArea(servers.FirstArea());
  CUpdateListComparer comparer;
  comparer.SetBranch(servers.CurrentBranchFolder());
  EXPECT_EQ(comparer.QueryUpdateInfo(false), "result,http://dl/,[a.pak]");
  // The line break in the search text pins the end of the query, so a longer version would not
  // match.
  EXPECT_NE(server_->Requests("update").find("/cmp.php?gv=1.5&sv=2.0\n"), std::string::npos);
  // With true, sv carries the game version 1.5 as well, in place of 2.0 from the server list.
  comparer.QueryUpdateInfo(true);
  EXPECT_NE(server_->Requests("update").find("/cmp.php?gv=1.5&sv=1.5\n"), std::string::npos);
}

// Without workers no first answer can come, so the call has to return instead of waiting for one.
TEST_F(HttpQueryTest, EmptyUrlListAsksNobody) { EXPECT_EQ(HttpQueryServers({}, "pv=1"), std::nullopt); }

}  // namespace
