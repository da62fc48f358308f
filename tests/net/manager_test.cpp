// The manager's life and its log lines.
#include "client/src/net/INetClientMgr.h"
#include "client/src/net/protocol.h"
#include "tests/net/NetTestSupport.h"

namespace {

TEST(NetClientMgr, LivesFromInitToUninit) {
  EXPECT_EQ(INetClientMgr::getInstancePtr(), nullptr);
  nettest::ClearLog();
  INetClientMgr* first = INetClientMgr::init(0x11223344, nettest::CaptureLog);
  ASSERT_NE(first, nullptr);
  // A second init hands back the existing manager and ignores its arguments, so the constant below
  // is still the first one.
  EXPECT_EQ(INetClientMgr::init(0x55667788, nullptr), first);
  EXPECT_EQ(INetClientMgr::protocolConstant(), 0x11223344u);
  EXPECT_EQ(&INetClientMgr::getInstance(), first);
  EXPECT_GE(nettest::FindLog("网络初始化 ok"), 0);
  INetClientMgr::uninit();
  EXPECT_EQ(INetClientMgr::getInstancePtr(), nullptr);
  INetClientMgr::uninit();  // nothing to do
}

TEST(NetClientMgr, LogLinesEndWithOneLineFeedAndLongTextsAreCut) {
  INetClientMgr::init(kProtocolConstant, nettest::CaptureLog);
  // Drops the lines written by init, so that exactly two remain to be counted.
  nettest::ClearLog();
  INetClientMgr::getInstance().releaseTCPClient(nullptr);
  std::string longText(5000, 'a');
  INetClientMgr::log("%s", longText.c_str());
  auto lines = nettest::LogLines();
  ASSERT_EQ(lines.size(), 2u);
  // Releasing null is allowed and logged, with the pointer printed as eight hex digits.
  EXPECT_EQ(lines[0], "释放TCP客户端[0x00000000]\n");
  // The 4095 include the line feed, so 4094 of the 5000 letters are kept.
  EXPECT_EQ(lines[1].size(), 4095u);
  EXPECT_EQ(lines[1].back(), '\n');
  INetClientMgr::uninit();
}

}  // namespace
