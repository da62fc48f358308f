// The UDP client against the scripted peer over loopback, directly and
// through the SOCKS5 relay; line pings end to end.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "client/src/net/ServerList.h"
#include "client/src/net/UDPClient.h"
#include "client/src/net/protocol.h"
#include "platform/sys/clock.h"
#include "tests/net/NetTestSupport.h"
#include "tests/support/SocksRelay.h"
#include "tests/support/TempDir.h"
#include "tools/gamepeer/GamePeer.h"

namespace {

using Bytes = std::vector<uint8_t>;
using nettest::WaitFor;

PeerInfo Peer(uint16_t port) {
  PeerInfo p;
  std::strcpy(p.ip, "127.0.0.1");
  p.port = port;
  return p;
}

class Udp : public nettest::NetFixture {
 protected:
  void SetUp() override {
    NetFixture::SetUp();
    ASSERT_TRUE(peer.StartUdp());
    client = static_cast<UDPClient*>(mgr->createUDPClient());
  }
  void TearDown() override {
    mgr->releaseUDPClient(client);
    peer.Stop();
    NetFixture::TearDown();
  }
  // Waits for a record of the game's queue (false) or the ping queue (true).
  Bytes Pop(bool ping, int timeoutMs = 2000) {
    Bytes frame;
    WaitFor(
        [&] {
          uint8_t* r = ping ? client->popPacket2() : client->popPacket();
          if (!r) return false;
          const uint8_t* f = r + kUdpRecordFrameOffset;
          frame.assign(f, f + FrameSize(f));
          std::free(r);
          return true;
        },
        timeoutMs);
    return frame;
  }
  bool Ping() {
    uint8_t frame[kSendBufferSize] = {};
    WriteFrameHeader(frame, 17, 1, 4);
    PutU32(frame + 8, 4242);
    return client->sendPacket(Peer(peer.udpPort()), frame, true);
  }
  gamepeer::GamePeer peer;
  UDPClient* client = nullptr;
};

TEST_F(Udp, ScrambledFramesTravelBothWaysAndRestore) {
  ASSERT_TRUE(client->open(0, false));
  client->addPeer(Peer(peer.udpPort()), 4);
  uint8_t frame[kSendBufferSize] = {};
  WriteFrameHeader(frame, 5, 4, 2);
  std::memcpy(frame + 8, "voice", 5);
  Bytes before(frame, frame + 13);
  ASSERT_TRUE(client->sendPacket(Peer(peer.udpPort()), frame, true));
  EXPECT_EQ(Bytes(frame, frame + 13), before);  // unscrambled again after the send
  EXPECT_EQ(GetU16(frame + 13), kInitialKey);     // with the UDP key as its trailer
  ASSERT_TRUE(WaitFor([&] { return !peer.ReceivedDatagrams().empty(); }, 2000));
  auto got = peer.ReceivedDatagrams();
  EXPECT_TRUE(got[0].scrambled);
  EXPECT_EQ(got[0].main, 4);
  EXPECT_EQ(got[0].body, Bytes({'v', 'o', 'i', 'c', 'e'}));

  ASSERT_TRUE(peer.SendDatagram("127.0.0.1", client->localPort(), 4, 3, {1, 2, 3}, true));
  Bytes f = Pop(false);
  ASSERT_EQ(f.size(), 13u);
  EXPECT_EQ(GetU16(f.data()), kFrameTag);
  EXPECT_EQ(FrameSub(f.data()), 3);
  EXPECT_EQ(Bytes(f.begin() + 8, f.end() - 2), Bytes({1, 2, 3}));
}

TEST_F(Udp, ACrcMismatchIsDropped) {
  ASSERT_TRUE(client->open(0, false));
  client->addPeer(Peer(peer.udpPort()), 4);
  ASSERT_TRUE(peer.SendDatagram("127.0.0.1", client->localPort(), 4, 1, {9}, false, true));
  ASSERT_TRUE(peer.SendDatagram("127.0.0.1", client->localPort(), 4, 2, {9}));
  Bytes f = Pop(false);
  ASSERT_FALSE(f.empty());
  EXPECT_EQ(FrameSub(f.data()), 2);
  EXPECT_EQ(client->getPacketCount(), 0);
}

TEST_F(Udp, OnlyKnownPeersReachTheGameAndOnlyForTheirMainCommand) {
  ASSERT_TRUE(client->open(0, false));
  gamepeer::GamePeer stranger;
  ASSERT_TRUE(stranger.StartUdp());
  client->addPeer(Peer(peer.udpPort()), 4);
  ASSERT_TRUE(stranger.SendDatagram("127.0.0.1", client->localPort(), 4, 1, {1}));
  ASSERT_TRUE(peer.SendDatagram("127.0.0.1", client->localPort(), 64, 1, {2}));  // not its command
  ASSERT_TRUE(peer.SendDatagram("127.0.0.1", client->localPort(), 4, 9, {3}));
  Bytes f = Pop(false);
  ASSERT_FALSE(f.empty());
  EXPECT_EQ(FrameSub(f.data()), 9);
  usleep(50000);
  EXPECT_EQ(client->popPacket(), nullptr);
}

TEST_F(Udp, PingRepliesGoToThePingQueueOnlyAndOnlyFromPingedPeers) {
  ASSERT_TRUE(client->open(0, false));
  client->addPeer(Peer(peer.udpPort()), 1);
  // Not pinged yet: an unasked 1/4 is dropped.
  ASSERT_TRUE(peer.SendDatagram("127.0.0.1", client->localPort(), 1, 4, Bytes(17, 0)));
  usleep(50000);
  EXPECT_EQ(client->popPacket2(), nullptr);
  peer.SetLineLoad(6);
  ASSERT_TRUE(Ping());
  Bytes f = Pop(true);
  ASSERT_EQ(f.size(), 27u);
  EXPECT_EQ(GetU32(f.data() + 8), 4242u);
  EXPECT_EQ(f[8 + 4], 6);
  EXPECT_EQ(client->popPacket(), nullptr);
}

long ResidentKb() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// 300,000 ping replies: the size of a flood that once queued 21 MB. They go
// in bursts of 150 that fit the socket's receive buffer, each closed by a
// marker, which takes a few seconds.
TEST_F(Udp, PingRepliesOutsideARoundAreDroppedAndARoundHoldsAFixedNumber) {
  ASSERT_TRUE(client->open(0, false));
  client->addPeer(Peer(peer.udpPort()), 4);
  Bytes reply(17, 0);
  // The marker goes through the game's queue after the flood: once it is
  // out, the notify thread has read everything sent before it.
  auto flood = [&](int count) {
    for (int sent = 0; sent < count;) {
      for (int i = 0; i < 150 && sent < count; ++i, ++sent)
        peer.SendDatagram("127.0.0.1", client->localPort(), 1, 4, reply);
      ASSERT_TRUE(peer.SendDatagram("127.0.0.1", client->localPort(), 4, 7, {1}));
      ASSERT_FALSE(Pop(false, 5000).empty()) << "the marker after " << sent;
    }
  };
  flood(1000);  // the first reads grow the heap to its working size
  long before = ResidentKb();
  flood(300000);
  EXPECT_EQ(client->pingQueueCount(), 0) << "no ping round runs";
#if defined(__SANITIZE_ADDRESS__)
  // AddressSanitizer keeps freed blocks in its quarantine, so the resident
  // size grows with every datagram read; the queue's count above is the
  // check in that build.
  (void)before;
#else
  EXPECT_LE(ResidentKb() - before, 1024);
#endif

  // While a round runs, replies from the pinged address wait, up to the bound.
  peer.SetLineLoad(1);
  ASSERT_TRUE(Ping());
  ASSERT_TRUE(WaitFor([&] { return client->pingQueueCount() == 1; }, 2000));  // the peer's own answer
  flood(2000);
  EXPECT_EQ(client->pingQueueCount(), UDPClient::kPingQueueLimit);
  // The round's end drops them and closes the address again.
  client->endPingRound();
  EXPECT_EQ(client->popPacket2(), nullptr);
  flood(10);
  EXPECT_EQ(client->pingQueueCount(), 0);
}

TEST_F(Udp, SizeLimitsHold) {
  ASSERT_TRUE(client->open(0, false));
  Bytes huge(kUdpPayloadLimit + 1, 0);
  EXPECT_FALSE(client->sendTo(Peer(peer.udpPort()), huge.data(), huge.size()));
  // A large frame (the largest loopback datagram is ~64 KB) arrives whole.
  client->addPeer(Peer(peer.udpPort()), 4);
  Bytes body(60000, 0x33);
  ASSERT_TRUE(peer.SendDatagram("127.0.0.1", client->localPort(), 4, 5, body));
  Bytes f = Pop(false);
  EXPECT_EQ(f.size(), body.size() + 10);
}

TEST_F(Udp, DatagramsAreReadFieldByField) {
  PeerInfo from = Peer(peer.udpPort());
  client->addPeer(from, 4);
  Bytes frame(13, 0);
  WriteFrameHeader(frame.data(), 3, 4, 1);
  PutU16(frame.data() + 11, kInitialKey);
  Bytes good = gamepeer::BuildDatagram(frame);
  struct Case {
    const char* what;
    Bytes bytes;
    long used;
  } cases[] = {
      {"whole", good, static_cast<long>(good.size())},
      {"five bytes", Bytes(good.begin(), good.begin() + 5), -1},
      {"cut short", Bytes(good.begin(), good.end() - 1), -1},
      {"wrong tag", [&] { Bytes b = good; b[0] ^= 1; return b; }(), -1},
      {"wrong trailer", [&] { Bytes b = good; b[b.size() - 1] ^= 1; return b; }(), -1},
      {"frame length disagrees", [&] { Bytes b = good; b[6 + 2] = 200; return b; }(), -1},
      {"payload shorter than a frame", [&] { Bytes b = good; PutU16(b.data() + 2, 1); return b; }(), -1},
      {"bad CRC: used and dropped", [&] { Bytes b = good; b[4] ^= 1; return b; }(), static_cast<long>(good.size())},
  };
  for (const Case& c : cases) EXPECT_EQ(client->ParseDatagram(from, c.bytes.data(), c.bytes.size()), c.used) << c.what;
  uint8_t* r = client->popPacket();
  ASSERT_NE(r, nullptr);
  std::free(r);
  EXPECT_EQ(client->popPacket(), nullptr);  // only the whole one was queued
}

TEST(UdpScramble, AnEmptyBodyChangesOnlyMainAndSubAndSwapsTheTag) {
  Bytes f(10, 0);
  WriteFrameHeader(f.data(), 0, 4, 1);
  PutU16(f.data() + 8, 0xA55A);
  Bytes plain = f;
  ScrambleUdpFrame(f.data());
  EXPECT_EQ(GetU16(f.data()), kScrambledTag);
  EXPECT_EQ(Bytes(f.begin() + 2, f.begin() + 6), Bytes(plain.begin() + 2, plain.begin() + 6));
  EXPECT_NE(Bytes(f.begin() + 6, f.begin() + 8), Bytes(plain.begin() + 6, plain.begin() + 8));
  EXPECT_EQ(Bytes(f.begin() + 8, f.end()), Bytes(plain.begin() + 8, plain.end()));
  ScrambleUdpFrame(f.data());
  EXPECT_EQ(f, plain);
}

TEST_F(Udp, DatagramsPassThroughTheSocks5Relay) {
  testsupport::Socks5UdpRelay relay;
  ASSERT_TRUE(relay.Start());
  client->setProxy("127.0.0.1", relay.port(), "", "");
  ASSERT_TRUE(client->open(0, true));
  ASSERT_TRUE(client->relayActive());
  peer.SetLineLoad(2);
  ASSERT_TRUE(Ping());
  Bytes f = Pop(true);
  ASSERT_FALSE(f.empty());
  EXPECT_EQ(f[8 + 4], 2);
  EXPECT_GE(relay.relayedOut(), 1);
  EXPECT_GE(relay.relayedIn(), 1);
  client->close();
  EXPECT_FALSE(client->relayActive());
}

TEST_F(Udp, ARelayThatRefusesOrAUserNameLeavesTheClientSendingDirectly) {
  testsupport::Socks5UdpRelay relay;
  ASSERT_TRUE(relay.Start());
  for (bool withUser : {true, false}) {
    relay.SetRefuse(!withUser);
    client->setProxy("127.0.0.1", relay.port(), withUser ? "someone" : "", "");
    ASSERT_TRUE(client->open(0, true));
    EXPECT_FALSE(client->relayActive());
    ASSERT_TRUE(Ping());
    EXPECT_FALSE(Pop(true).empty());
    client->close();
  }
  EXPECT_EQ(relay.relayedOut(), 0);
}

// Time that runs ten times faster while the ping worker sleeps.
class QuickSleepClock : public plat::FakeClock {
 public:
  QuickSleepClock() : FakeClock(5000) { plat::SetClock(this); }
  ~QuickSleepClock() override { plat::SetClock(nullptr); }
  void Sleep(uint32_t ms) override {
    usleep(ms * 100);
    Advance(ms);
  }
};

TEST_F(Udp, LinePingsMeasureAnsweringLinesAndMarkSilentOnes) {
  QuickSleepClock clock;
  ASSERT_TRUE(client->open(0, false));
  g_udpClient = client;
  gamepeer::GamePeer silent;  // a line whose UDP port never answers
  ASSERT_TRUE(silent.StartUdp());
  silent.SetLineLoad(-1);
  peer.SetLineLoad(1);
  testsupport::TempDir dir;
  dir.Write("Servers.cfg", "[Area]\nLineCount=2\nArea=3\n"
                           "Name0=a\nIP0=127.0.0.1\nPort0=" + std::to_string(peer.udpPort() - 1) + "\n"
                           "Name1=b\nIP1=127.0.0.1\nPort1=" + std::to_string(silent.udpPort() - 1) + "\n");
  ServerList* list = ServerList::Load("Servers.cfg", "Area");
  list->PingLines();
  ServerArea* area = list->currentArea();
  EXPECT_GE(area->GetLine(0)->roundTrip.load(), 0);
  EXPECT_EQ(area->GetLine(0)->pingLoad.load(), 1);
  EXPECT_EQ(area->GetLine(1)->roundTrip.load(), -1);
  char text[50];
  area->GetLine(1)->GetLoadText(text);
  EXPECT_STREQ(text, "\x01(100,100,100)(未开放)");
  area->GetLine(0)->GetLoadText(text);
  EXPECT_STREQ(text, "\x01(255,216,0)(正常)");
  EXPECT_EQ(silent.ReceivedDatagrams().size(), 1u);
  ServerList::Free(list);
  g_udpClient = nullptr;
}

}  // namespace
