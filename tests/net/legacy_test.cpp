// The older TCP client: notify-thread receiving, buffered sends, SOCKS4.
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "client/src/net/LegacyTCPClient.h"
#include "client/src/net/protocol.h"
#include "platform/net/socket.h"
#include "tests/net/NetTestSupport.h"
#include "tests/support/SocksRelay.h"
#include "tools/gamepeer/GamePeer.h"

namespace {

using Bytes = std::vector<uint8_t>;
using nettest::WaitFor;

// Sets up a scripted peer and one unconnected client for each test; the tests choose where it
// connects and whether a proxy stands between.
class Legacy : public nettest::NetFixture {
 protected:
  void SetUp() override {
    NetFixture::SetUp();
    ASSERT_TRUE(peer.Start());
    client = new LegacyTCPClient();
  }
  void TearDown() override {
    // The client goes first, while the manager and the peer it may still be connected to exist.
    mgr->releaseTCPClient(client);
    peer.Stop();
    NetFixture::TearDown();
  }
  // Pops and frees frames until `want` have come or two seconds are over. flipPackets has to run
  // in each round, since it brings newly received frames within reach of popPacket. The count may
  // exceed `want`.
  size_t PopAll(int want) {
    size_t got = 0;
    WaitFor(
        [&] {
          client->flipPackets();
          while (uint8_t* f = client->popPacket()) {
            ++got;
            std::free(f);
          }
          return got >= static_cast<size_t>(want);
        },
        2000);
    return got;
  }
  // Listens briefly to learn a free port number, then closes it, so that a connect there is
  // refused.
  static uint16_t ClosedPort() {
    uint16_t port = 0;
    close(plat::net::ListenTcpLoopback(&port));
    return port;
  }
  gamepeer::GamePeer peer;
  LegacyTCPClient* client = nullptr;
};

TEST_F(Legacy, FramesFlowAndANoopIsAnsweredAtTheNextFlush) {
  ASSERT_EQ(client->connect("127.0.0.1", peer.port()), 0);
  EXPECT_FALSE(client->throughProxy());
  ASSERT_TRUE(peer.WaitConnected(2000));
  ASSERT_TRUE(WaitFor([&] { return peer.noopCount() == 1; }, 2000));
  // These are four bare bytes without a frame header. The frame sent after them serves as a
  // marker: once it is popped, the NOOP has been read too.
  ASSERT_TRUE(peer.SendRaw(Bytes({'N', 'O', 'O', 'P'})));
  ASSERT_TRUE(peer.Send(64, 1, {1, 2}));
  EXPECT_EQ(PopAll(1), 1u);
  // Gives an answer sent too early time to arrive and be counted; the one NOOP so far is the
  // client's own from connecting.
  usleep(50000);
  EXPECT_EQ(peer.noopCount(), 1);  // waiting in the send buffer
  EXPECT_TRUE(client->flush());
  EXPECT_TRUE(WaitFor([&] { return peer.noopCount() == 2; }, 2000));
  EXPECT_TRUE(client->sendCommand(64, 4, true, true));
  EXPECT_TRUE(client->flush());
  EXPECT_TRUE(peer.WaitForFrame(64, 4, 2000));
}

TEST_F(Legacy, ARefusedConnectionGoesThroughTheSocks4Proxy) {
  testsupport::Socks4Relay proxy;
  ASSERT_TRUE(proxy.Start());
  // The relay leads to the peer whatever port is asked for, so the test can see both the port
  // requested and real traffic.
  proxy.SetTargetPort(peer.port());
  client->setProxy("127.0.0.1", proxy.port());
  uint16_t closed = ClosedPort();
  // The direct attempt is refused, yet connect reports success because the proxy attempt follows
  // within the same call.
  ASSERT_EQ(client->connect("127.0.0.1", closed), 0);
  EXPECT_TRUE(client->throughProxy());
  EXPECT_EQ(proxy.requestedPort(), closed);
  ASSERT_TRUE(peer.WaitConnected(2000));
  ASSERT_TRUE(WaitFor([&] { return peer.noopCount() == 1; }, 2000));
  ASSERT_TRUE(peer.Send(64, 2, {3}));
  EXPECT_EQ(PopAll(1), 1u);
}

TEST_F(Legacy, AProxyThatRefusesFailsTheConnect) {
  testsupport::Socks4Relay proxy;
  ASSERT_TRUE(proxy.Start());
  proxy.SetGrant(false);
  client->setProxy("127.0.0.1", proxy.port());
  // Both ways fail here: the port is closed and the proxy denies the request.
  EXPECT_EQ(client->connect("127.0.0.1", ClosedPort()), -1);
  EXPECT_FALSE(client->isConnected());
}

TEST_F(Legacy, TheServerClosingShutsTheClientDown) {
  ASSERT_EQ(client->connect("127.0.0.1", peer.port()), 0);
  ASSERT_TRUE(peer.WaitConnected(2000));
  peer.CloseConnection();
  EXPECT_TRUE(WaitFor([&] { return !client->isConnected(); }, 2000));
  // FindLog gives the position of the line, or a negative number if there is none.
  EXPECT_GE(nettest::FindLog("FD_CLOSE"), 0);
}

}  // namespace
