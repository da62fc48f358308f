// The launcher's own settings and the signature check of new programs.
#include "launcher/app/LauncherSettings.h"

#include <gtest/gtest.h>

#include <string>

#include "launcher/app/LauncherFlows.h"
#include "launcher/app/SignatureCheck.h"
#include "tests/launcher_flows/FlowsSupport.h"
#include "tests/support/TempDir.h"

namespace {

// LoadLauncherSettings takes no path, so the first call finds no ini file and shows the built-in
// values. These serve as the reference for the key that the ini leaves out.
TEST(LauncherSettingsTest, KeysOverrideTheDefaults) {
  testsupport::TempDir dir;
  const LauncherSettings defaults = LoadLauncherSettings();  // no file
  EXPECT_FALSE(defaults.redirectServer1.empty());
  EXPECT_FALSE(defaults.redirectServer2.empty());
  EXPECT_TRUE(defaults.reportHost.empty());  // reports are off
  EXPECT_TRUE(defaults.launcherPublicKey.empty());
  // The key "reporthost" is in lower case on purpose: it must still fill reportHost.
  // RedirectServer2 is absent and must keep its default, so the fallback works per key and not per
  // file.
  dir.Write("config/Launcher.ini",
            "[Launcher]\r\nRedirectServer1=http://a:1\r\nreporthost=http://r:2\r\nLauncherPublicKey=00ff\r\n");
  const LauncherSettings read = LoadLauncherSettings();
  EXPECT_EQ(read.redirectServer1, "http://a:1");
  EXPECT_EQ(read.redirectServer2, defaults.redirectServer2);
  EXPECT_EQ(read.reportHost, "http://r:2");
  EXPECT_EQ(read.launcherPublicKey, "00ff");
}

TEST(SignatureCheckTest, MalformedKeysAndSignaturesAreRefused) {
  testsupport::TempDir dir;
  dir.Write("p.bin", "program");
  // 64 hex digits make a 32-byte key and 128 a 64-byte signature. Each check below spoils one
  // thing: a key of 62 digits, a signature of 130, a digit outside hex, a missing file.
  const std::string key(64, 'a'), signature(128, 'b');
  EXPECT_FALSE(VerifyFileSignature("p.bin", key, signature));  // well-formed, but not a signature of the file
  EXPECT_FALSE(VerifyFileSignature("p.bin", key.substr(2), signature));
  EXPECT_FALSE(VerifyFileSignature("p.bin", key, signature + "00"));
  EXPECT_FALSE(VerifyFileSignature("p.bin", std::string(64, 'g'), signature));
  EXPECT_FALSE(VerifyFileSignature("missing.bin", key, signature));
  std::string bytes;
  EXPECT_TRUE(HexToBytes("00fF7a", &bytes));
  // The length is given because the first byte is zero; without it the literal would end there and
  // compare as an empty string.
  EXPECT_EQ(bytes, std::string("\x00\xff\x7a", 3));
  // An odd number of digits leaves half a byte over, so the text is refused.
  EXPECT_FALSE(HexToBytes("abc", &bytes));
}

TEST(DownloadStartTest, NoDownloadServerAsksThePlayerAndCancelClosesTheLauncher) {
  testsupport::TempDir dir;
  flowtest::RecordingView view;
  CLauncherFlows flows(&view, LauncherSettings{});
  flows.manager().AddFile("Servers.cfg", 0);  // queued, but no server address
  // One answer is used per box: two retries and a cancel, hence the three boxes counted below.
  view.AnswerRetry({true, true, false});
  EXPECT_FALSE(flows._download());
  EXPECT_EQ(view.Count(flowtest::BoxEvent(u"提示", u"连接下载服务器超时!")), 3);
  EXPECT_TRUE(view.Has("close"));
  EXPECT_FALSE(view.Has("enable:0"));
}

}  // namespace
