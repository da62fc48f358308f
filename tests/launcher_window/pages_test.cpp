// The web-page buttons open their pages through the desktop's URL opener:
// only http and https, as one argument.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <unistd.h>

#include "launcher/app/LauncherDlg.h"
#include "launcher/app/ServerList.h"
#include "platform/sys/shell.h"
#include "tests/support/TempDir.h"

namespace {

TEST(WebPageButtons, OpenOnlyWebAddressesAsOneArgument) {
  testsupport::TempDir dir;
  // The script writes each argument in brackets on its own line, beside itself. An address split
  // at a space or expanded by a shell would therefore look different in opened.txt.
  dir.Write("opener.sh", "#!/bin/sh\nfor a in \"$@\"; do echo \"[$a]\" >> \"$(dirname \"$0\")/opened.txt\"; done\n");
  chmod((dir.path() + "/opener.sh").c_str(), 0755);
  plat::sys::SetUrlOpener(dir.path() + "/opener.sh");
  dir.Write("Servers.cfg",
            "[Main]\r\nRegisterURL=http://example.org/reg?a=1&b=$(id)\r\nAccountManageURL=file:///etc/passwd\r\n"
            "FillMoneyURL=https://example.org/pay now\r\nOfficalURL=javascript:alert(1)\r\n");
  CLauncherDlg dlg;
  ASSERT_TRUE(dlg.Create());
  new CServerList();
  // The file: and javascript: addresses are clicked first, so an opener started for either would
  // have a head start over the two that end the wait.
  for (int id : {IDC_BTN_MANAGE, IDC_BTN_OFFICAL, IDC_BTN_REGISTER, IDC_BTN_FILLMONEY}) dlg.NotifyClicked(id);
  std::string opened;
  // The opener runs as its own process, so its output is polled, for up to 200 x 10 ms. The order
  // in which the two addresses arrive does not matter.
  for (int i = 0; i < 200; ++i) {
    opened = dir.Read("opened.txt");
    if (opened.find("pay now") != std::string::npos && opened.find("$(id)") != std::string::npos) break;
    usleep(10000);
  }
  plat::sys::SetUrlOpener("");
  EXPECT_NE(opened.find("[http://example.org/reg?a=1&b=$(id)]\n"), std::string::npos) << opened;
  EXPECT_NE(opened.find("[https://example.org/pay now]\n"), std::string::npos) << opened;
  EXPECT_EQ(opened.find("passwd"), std::string::npos);
  EXPECT_EQ(opened.find("javascript"), std::string::npos);
}

}  // namespace
