// The TCP client and the socket layer against the scripted peer over loopback.
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <thread>
#include <cstring>
#include <vector>

#include "client/src/net/SocketLayer.h"
#include "client/src/net/TCPClient.h"
#include "client/src/net/protocol.h"
#include "platform/net/socket.h"
#include "tests/net/NetTestSupport.h"
#include "tools/gamepeer/GamePeer.h"

namespace {

using Bytes = std::vector<uint8_t>;
using nettest::WaitFor;

// Connects a manager-made client to a scripted peer over loopback. Received frames pass from the
// engine's threads to the test through flipPackets and popPacket, so most checks wait for a
// condition instead of looking once.
class Tcp : public nettest::NetFixture {
 protected:
  void SetUp() override {
    NetFixture::SetUp();
    ASSERT_TRUE(peer.Start());
    client = mgr->createTCPClient();
  }
  void TearDown() override {
    // Released before the peer stops and before the base class takes the manager down, in reverse
    // of SetUp.
    mgr->releaseTCPClient(client);
    peer.Stop();
    NetFixture::TearDown();
  }
  // Pops every frame that arrives within the time.
  std::vector<Bytes> Collect(size_t want, int timeoutMs) {
    std::vector<Bytes> got;
    WaitFor(
        [&] {
          client->flipPackets();
          while (uint8_t* f = client->popPacket()) {
            // Copies the whole frame, header and trailer included, because the popped buffer
            // belongs to the caller and is freed next.
            got.emplace_back(f, f + FrameSize(f));
            std::free(f);
          }
          // Waiting ends at `want` frames or at the timeout, whichever is first, so a short result
          // is possible and callers check the size.
          return got.size() >= want;
        },
        timeoutMs);
    return got;
  }
  gamepeer::GamePeer peer;
  ITCPClient* client = nullptr;
};

TEST_F(Tcp, ConnectToAClosedPortFailsCleanly) {
  uint16_t port = 0;
  int fd = plat::net::ListenTcpLoopback(&port);
  close(fd);  // nothing listens there any more
  EXPECT_EQ(client->connect("127.0.0.1", port), -1);
  EXPECT_FALSE(client->isConnected());
  EXPECT_EQ(client->getPacketCount(), 0);
  // A failed connect must also give its socket back to the pool.
  EXPECT_EQ(GetNetDispatcher()->engine().activeCount(), 0);
}

TEST_F(Tcp, ConnectSendsNoopAndFramesFlowBothWays) {
  ASSERT_EQ(client->connect("127.0.0.1", peer.port()), 0);
  EXPECT_TRUE(client->isConnected());
  ASSERT_TRUE(peer.WaitConnected(2000));
  ASSERT_TRUE(WaitFor([&] { return peer.noopCount() == 1; }, 2000));

  // The greeting carries the key for the rest of the connection.
  Bytes greeting(6);
  PutU16(greeting.data(), 0x4242);
  // The greeting's body is the 16-bit key followed by the 32-bit protocol constant.
  PutU32(greeting.data() + 2, kProtocolConstant);
  ASSERT_TRUE(peer.Send(1, 0, greeting));
  auto got = Collect(1, 2000);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(GetU16(got[0].data() + 8), 0x4242);
  // Both ends change keys only after the greeting, built with the old key, has been received; from
  // here on frames must match under the new one.
  client->setKey(0x4242);
  peer.SetKey(0x4242);

  EXPECT_TRUE(client->sendCommand(64, 4, true, true));
  gamepeer::Frame f;
  ASSERT_TRUE(peer.WaitForFrame(64, 4, 2000, &f));
  // A bare command travels with a body of ten zero bytes.
  EXPECT_EQ(f.body, Bytes(10, 0));

  uint8_t frame[kSendBufferSize] = {};
  WriteFrameHeader(frame, 3, 68, 1);
  std::memcpy(frame + 8, "abc", 3);
  // Thirteen bytes cover the 8 of the header, the 3 of the body and 2 beyond them, so a change
  // made in place while sending would show.
  Bytes before(frame, frame + 13);
  EXPECT_TRUE(client->sendPacket(frame, true, true));
  EXPECT_EQ(Bytes(frame, frame + 13), before);  // the caller's frame is left as it was
  ASSERT_TRUE(peer.WaitForFrame(68, 1, 2000, &f));
  EXPECT_TRUE(f.scrambled);
  EXPECT_EQ(f.body, Bytes({'a', 'b', 'c'}));
  // The peer could read everything it was sent as a NOOP or a frame.
  EXPECT_EQ(peer.strayBytes(), 0u);

  ASSERT_TRUE(peer.Send(64, 7, {1, 2}, true));
  got = Collect(1, 2000);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0][6], 64);
  EXPECT_EQ(got[0][7], 7);
}

TEST_F(Tcp, ServerDroppingMidFrameLeavesNoHalfFrameAndReportsTheClose) {
  ASSERT_EQ(client->connect("127.0.0.1", peer.port()), 0);
  ASSERT_TRUE(peer.WaitConnected(2000));
  Bytes whole = gamepeer::BuildFrame(64, 1, {1, 2, 3}, kInitialKey);
  Bytes half = gamepeer::BuildFrame(64, 2, Bytes(40, 7), kInitialKey);
  // The full frame has a 40-byte body, so 20 bytes hold the header and just a part of it.
  half.resize(20);
  whole.insert(whole.end(), half.begin(), half.end());
  ASSERT_TRUE(peer.SendRaw(whole));
  // Popping the whole frame first shows that the data was taken in before the connection drops.
  ASSERT_EQ(Collect(1, 2000).size(), 1u);
  peer.CloseConnection();
  ASSERT_TRUE(WaitFor([&] { return !client->isConnected(); }, 2000));
  // The client counts as disconnected before the closing notice is logged, so the log needs a wait
  // of its own before its order is checked.
  ASSERT_TRUE(nettest::WaitForLog("Socket closed:", 2000));
  EXPECT_TRUE(Collect(1, 50).empty());
  // In this order: the empty receive, the shutdown, the closed notice, all for one ClientID.
  int recv0 = nettest::FindLog("Recv data== 0,close socket");
  int shut = nettest::FindLog("Shutdown:  ClientID(1)");
  int closed = nettest::FindLog("Socket closed:1");
  // A missing line gives a negative position, which would pass the comparisons below; with this
  // one known to exist, they prove the other two exist as well.
  ASSERT_GE(recv0, 0);
  EXPECT_LT(recv0, shut);
  EXPECT_LT(shut, closed);
  EXPECT_NE(nettest::LogLines()[recv0].find("ClientID(1)"), std::string::npos);
  EXPECT_EQ(GetNetDispatcher()->engine().activeCount(), 0);
}

// A long burst is cut in many runs on the engine's threads while the game
// thread flips and pops: every frame arrives whole, once and in order.
TEST_F(Tcp, ALongBurstArrivesWholeAndInOrder) {
  ASSERT_EQ(client->connect("127.0.0.1", peer.port()), 0);
  ASSERT_TRUE(peer.WaitConnected(2000));
  std::vector<Bytes> sent;
  Bytes burst;
  for (int i = 0; i < 4000; ++i) {
    // Lengths run from 2 to 301 bytes, so frames end at ever different places in the stream; i =
    // 10 gives 2 + 370 % 300 = 72. Two bytes is the least that holds the index written next.
    Bytes body(static_cast<size_t>(2 + (i * 37) % 300), static_cast<uint8_t>(i * 13));
    PutU16(body.data(), static_cast<uint16_t>(i));
    sent.push_back(gamepeer::BuildFrame(64, 9, body, kInitialKey));
    burst.insert(burst.end(), sent.back().begin(), sent.back().end());
  }
  // Sending on a thread of its own lets the burst overlap with the flipping and popping.
  std::thread sender([&] { peer.SendRaw(burst); });
  auto got = Collect(sent.size(), 10000);
  sender.join();
  ASSERT_EQ(got.size(), sent.size());
  for (size_t i = 0; i < sent.size(); ++i) ASSERT_EQ(got[i], sent[i]) << i;
}

TEST_F(Tcp, HundredSocketsOpenTheHundredAndFirstFails) {
  uint16_t port = 0;
  // Nobody accepts on this listener: the kernel completes connections to a listening socket by
  // itself, which is enough for connect to succeed.
  int listener = plat::net::ListenTcpLoopback(&port);
  ASSERT_GE(listener, 0);
  std::vector<ITCPClient*> clients;
  for (int i = 0; i < 100; ++i) {
    clients.push_back(mgr->createTCPClient());
    ASSERT_EQ(clients.back()->connect("127.0.0.1", port), 0) << i;
  }
  ITCPClient* extra = mgr->createTCPClient();
  // The pool holds 100 sockets. The fixture's own client never connects here and so takes none of
  // them.
  EXPECT_EQ(extra->connect("127.0.0.1", port), -1);
  for (ITCPClient* c : clients) EXPECT_TRUE(c->isConnected());
  // One closes; once its notice is handled its socket is reused with a new ClientID.
  clients[10]->shutdown();
  // The slot is not free when shutdown returns but when the engine has handled the closing, so
  // connecting before the count drops could fail again.
  ASSERT_TRUE(WaitFor([&] { return GetNetDispatcher()->engine().activeCount() == 99; }, 2000));
  nettest::ClearLog();
  EXPECT_EQ(extra->connect("127.0.0.1", port), 0);
  EXPECT_TRUE(extra->isConnected());
  extra->shutdown();
  // The first hundred connections took 1 to 100 and the failed attempt used up no number, so the
  // reused socket gets 101.
  EXPECT_GE(nettest::FindLog("Shutdown:  ClientID(101)"), 0);
  mgr->releaseTCPClient(extra);
  for (ITCPClient* c : clients) mgr->releaseTCPClient(c);
  close(listener);
}

TEST_F(Tcp, SendLimitHoldsAndOneByteMoreClosesTheSocket) {
  ASSERT_EQ(client->connect("127.0.0.1", peer.port()), 0);
  ASSERT_TRUE(peer.WaitConnected(2000));
  // sendPending and sendBytes are called on the concrete class.
  auto* tcp = static_cast<TCPClient*>(client);
  // Let the NOOP leave and its send complete, so nothing is pending.
  ASSERT_TRUE(WaitFor([&] { return peer.noopCount() == 1 && tcp->sendPending() == 0; }, 2000));
  Bytes big(kSocketSendLimit - 1, 'x');
  // One byte under the limit is accepted when nothing is pending, which is why the NOOP had to
  // leave first.
  EXPECT_TRUE(tcp->sendBytes(big.data(), big.size()));
  ASSERT_TRUE(WaitFor([&] { return peer.strayBytes() + 3 >= big.size(); }, 5000));
  EXPECT_TRUE(client->isConnected());
  Bytes over(kSocketSendLimit, 'y');
  // The limit itself is already too much. The refusal also shuts the socket down, so a caller that
  // gets false here has lost the connection.
  EXPECT_FALSE(tcp->sendBytes(over.data(), over.size()));
  EXPECT_FALSE(client->isConnected());
  EXPECT_GE(nettest::FindLog("send buffer is full,socket will shutdown. ClientID("), 0);
}

TEST_F(Tcp, UninitEndsTheWorkersWithSocketsStillOpen) {
  ASSERT_EQ(client->connect("127.0.0.1", peer.port()), 0);
  ASSERT_TRUE(peer.WaitConnected(2000));
  INetClientMgr::uninit();
  EXPECT_EQ(INetClientMgr::getInstancePtr(), nullptr);
  // The client object outlives the manager that made it and can still be asked for its state.
  EXPECT_FALSE(client->isConnected());
  // TearDown releases the client through `mgr`, so a new manager has to take the old one's place.
  mgr = INetClientMgr::init(kProtocolConstant, nettest::CaptureLog);
  ASSERT_NE(mgr, nullptr);
}

}  // namespace

namespace {

TEST(TcpKeys, ClientsGivenTheSameKeyDrawTheSameRollingValues) {
  // The constant goes into the seed, so it must be set before setKey is called.
  INetClientMgr::init(0x12345678, nettest::CaptureLog);
  TCPClient a, b;
  a.setKey(0x2222);
  b.setKey(0x2222);
  EXPECT_EQ(a.rolling(0), b.rolling(0));
  EXPECT_EQ(a.rolling(1), b.rolling(1));
  // The draws follow the generator seeded with key ^ (c >> 16) ^ (c & 0xFFFF).
  Rng rng;
  // 0x12345678 splits into 0x1234 and 0x5678, which makes the seed 0x2222 ^ 0x1234 ^ 0x5678 =
  // 0x666E.
  rng.Seed(0x2222 ^ 0x1234 ^ 0x5678);
  // Reading rolling(0) again gives the value compared above: setKey fixes the values, and reading
  // them draws nothing new. Index 0 is the first draw and index 1 the second.
  EXPECT_EQ(a.rolling(0), static_cast<uint16_t>(rng.RandRange(0, 65535)));
  EXPECT_EQ(a.rolling(1), static_cast<uint16_t>(rng.RandRange(0, 65535)));
  INetClientMgr::uninit();
}

}  // namespace

namespace {

class TcpScript : public Tcp {};

TEST_F(TcpScript, APeerScriptPlaysAgainstTheClient) {
  std::string error;
  bool played = false;
  // The script blocks in wait-connect and expect, so it needs its own thread while this one
  // connects and answers.
  std::thread script([&] {
    played = peer.RunScript(
        "wait-connect 2000\n"
        "send 64 5 0102   # a frame\n"
        "bundle 64 6 03\n"
        "bundle 64 7\n"
        "bundle 1 4 000000000000000000000000000000000000\n"
        "send-bundle\n"
        "send! 64 8 0a0b0c\n"
        "expect 64 4 2000\n"
        "close\n",
        &error);
  });
  ASSERT_EQ(client->connect("127.0.0.1", peer.port()), 0);
  auto got = Collect(5, 2000);
  ASSERT_EQ(got.size(), 5u);
  std::vector<int> subs;
  for (const Bytes& f : got) subs.push_back(f[7]);
  // The three bundled frames come out one by one in their bundled order (6, 7, 4), between the
  // frames sent before and after them.
  EXPECT_EQ(subs, (std::vector<int>{5, 6, 7, 4, 8}));
  // This is the frame the script's expect line waits for; the script then closes the connection.
  client->sendCommand(64, 4, true, true);
  // `played` and `error` are written by the script's thread and may be read only after the join.
  script.join();
  EXPECT_TRUE(played) << error;
  EXPECT_TRUE(WaitFor([&] { return !client->isConnected(); }, 2000));
}

}  // namespace

namespace {

TEST_F(Tcp, SocketsClosedAtOnceByTheServerGoBackToThePool) {
  uint16_t port = 0;
  int listener = plat::net::ListenTcpLoopback(&port);
  std::atomic<bool> stop{false};
  std::thread closer([&] {
    while (!stop) {
      // The short timeout brings the loop back to look at `stop` even when nobody connects.
      int fd = plat::net::AcceptTcp(listener, 20);
      if (fd >= 0) close(fd);
    }
  });
  // More connections than the pool holds: every socket must come back.
  for (int i = 0; i < 150; ++i) {
    ASSERT_EQ(client->connect("127.0.0.1", port), 0) << i;
    // Waiting for zero in each pass means that a socket which fails to come back is caught in its
    // own pass, not when the 100 have run out.
    ASSERT_TRUE(WaitFor([&] { return GetNetDispatcher()->engine().activeCount() == 0; }, 2000)) << i;
  }
  stop = true;
  // The closer still uses the listener's descriptor, so it has to end before that is closed.
  closer.join();
  close(listener);
}

}  // namespace
