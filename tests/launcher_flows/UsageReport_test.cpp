// Usage reports against the fake update server.
#include "launcher/app/UsageReport.h"

#include <gtest/gtest.h>

#include <string>

#include "launcher/app/HttpQuery.h"
#include "platform/sys/clock.h"
#include "tests/support/FakeUpdateServer.h"
#include "tests/support/BuiltProgram.h"

namespace {

TEST(UsageReportTest, QueriesOfTheThreeReports) {
  testsupport::FakeUpdateServer server(FAKE_UPDATE_SERVER_SCRIPT, R"({"servers": [{"name": "report"}]})");
  ASSERT_TRUE(server.ready());
  {
    // The host as a setting, with or without its scheme.
    CUsageReport reports("127.0.0.1:" + std::to_string(server.Port("report")));
    reports.ReportWindowOpened();
    reports.Wait();
    reports.ReportClosed("35M", "512K");
    reports.Wait();
    reports.ReportClosed("", "");  // CLOSE before any download
    reports.Wait();
    reports.ReportRunGame();
  }  // the last report is waited for when the object goes
  EXPECT_EQ(server.Requests("report"),
            "/Wenlo/marklog.php?game=gm01&str=OnInitDialog&log=1\n"
            "/Wenlo/marklog.php?game=gm01&str=35MAA512K&log=3\n"
            "/Wenlo/marklog.php?game=gm01&str=AA&log=3\n"
            "/Wenlo/marklog.php?game=gm01&str=RunGame&log=5\n");
}

TEST(UsageReportTest, EmptyHostSendsNothing) {
  CUsageReport reports("");
  EXPECT_TRUE(reports.addresses().empty());
  reports.ReportWindowOpened();
  reports.ReportRunGame();
  reports.Wait();
}

TEST(UsageReportTest, SilentHostHoldsNobodyUpBeyondTheTimeLimit) {
  testsupport::FakeUpdateServer server(FAKE_UPDATE_SERVER_SCRIPT,
                                       R"({"servers": [{"name": "silent", "mode": "silent"}]})");
  ASSERT_TRUE(server.ready());
  SetHttpTimeouts(300, 600);
  const uint32_t start = plat::TimeGetTime();
  {
    CUsageReport reports(server.Url("silent", ""));
    reports.ReportWindowOpened();  // returns at once: the report runs on its worker
    EXPECT_LT(plat::TimeGetTime() - start, 200u);
  }
  EXPECT_LT(plat::TimeGetTime() - start, 5000u);  // both tries of the worker ended by their limits
  SetHttpTimeouts(10000, 30000);
}

}  // namespace
