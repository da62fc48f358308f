// The heartbeat and the latency meters against the fake clock.
#include <gtest/gtest.h>

#include <vector>

#include "client/src/net/HeartBeat.h"
#include "client/src/net/INetClientMgr.h"
#include "client/src/net/LatencyMeters.h"
#include "platform/sys/clock.h"
#include "tests/net/FakeTcpClient.h"
#include "tools/gamepeer/GamePeer.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Builds a complete frame under the initial key, header included, as OnPacket expects it. The body
// starts at byte 8, which is where the tests read it back.
Bytes Frame(uint8_t main, uint8_t sub, Bytes body) { return gamepeer::BuildFrame(main, sub, body, kInitialKey); }

// Gives the four body bytes of one number in the byte order that GetU32 reads back.
Bytes U32(uint32_t v) {
  Bytes b(4);
  PutU32(b.data(), v);
  return b;
}

// Drives the HeartBeat singleton by hand: the test feeds it server frames through OnPacket, moves
// the fake clock, calls Tick and reads what was sent from the fake client.
class Beats : public ::testing::Test {
 protected:
  void SetUp() override { g_tcpClient = &fake; }
  void TearDown() override {
    // The instance is shared by the tests, so it is freed here; otherwise a cycle begun in one
    // test could go on sending in the next.
    HeartBeat::Free();
    g_tcpClient = nullptr;
  }
  // Ticks once a second for the given seconds; returns the times of the beats sent.
  std::vector<uint32_t> Run(int seconds) {
    std::vector<uint32_t> at;
    for (int i = 0; i < seconds; ++i) {
      clock.Advance(1000);
      // The fake's list grows as frames are sent, so the entries past this size are the beats of
      // this one tick. Two beats in one tick give two equal times.
      size_t before = fake.sent.size();
      HeartBeat::Instance()->Tick();
      // Unsigned subtraction stays right across the wrap: 5000 ms after 0xFFFFF000 the clock reads
      // 904, and 904 - 0xFFFFF000 is again 5000.
      for (size_t k = before; k < fake.sent.size(); ++k) at.push_back(clock.Milliseconds() - start);
    }
    return at;
  }
  // The counter wraps after 4096 ms, so it has already passed zero when the first beat falls due
  // at 5000.
  plat::ScopedFakeClock clock{0xFFFFF000u};  // crosses the wrap
  uint32_t start = 0xFFFFF000u;
  FakeTcpClient fake;
};

TEST_F(Beats, NothingIsSentWithoutTheServersHeartbeat) {
  EXPECT_TRUE(Run(60).empty());
}

TEST_F(Beats, SixBeatsFollowOneServerHeartbeat) {
  HeartBeat* hb = HeartBeat::Instance();
  EXPECT_TRUE(hb->OnPacket(Frame(130, 0, U32(0xCAFE)).data()));
  // No time has passed since the fixture was set up, so the cycle begins exactly at `start` and
  // the beats land on round multiples of 5000.
  hb->Tick();  // starts the cycle at this time
  auto at = Run(60);
  // The run lasts 60 seconds but the beats end at 30: one server heartbeat buys six answers, and
  // then there is silence until another arrives.
  EXPECT_EQ(at, (std::vector<uint32_t>{5000, 10000, 15000, 20000, 25000, 30000}));
  for (const Bytes& f : fake.sent) {
    EXPECT_EQ(FrameMain(f.data()), 130);
    EXPECT_EQ(FrameLength(f.data()), 4);
    // Each beat carries back the number the server sent.
    EXPECT_EQ(GetU32(f.data() + 8), 0xCAFEu);
  }
}

TEST_F(Beats, AStallSendsTheBeatsThatFellDue) {
  HeartBeat* hb = HeartBeat::Instance();
  hb->OnPacket(Frame(130, 0, U32(7)).data());
  hb->Tick();
  clock.Advance(12000);
  // At 12000 ms the beats of 5000 and 10000 are overdue and this one tick sends both; the next is
  // not due until 15000.
  hb->Tick();
  EXPECT_EQ(fake.sent.size(), 2u);
}

TEST_F(Beats, OtherSubCommandsAreConsumedWithoutEffect) {
  HeartBeat* hb = HeartBeat::Instance();
  // The result tells whether the main command belongs to the heartbeat, not whether anything
  // happened: 130/3 is consumed, while 64/0 below is left for others.
  EXPECT_TRUE(hb->OnPacket(Frame(130, 3, U32(9)).data()));
  EXPECT_EQ(hb->state(), 2);
  EXPECT_FALSE(hb->OnPacket(Frame(64, 0, U32(9)).data()));
}

class Meters : public ::testing::Test {
 protected:
  void SetUp() override {
    g_tcpClient = &fake;
    // The meters live in one shared instance, so samples left by an earlier test would count
    // towards the ten that a report needs.
    LatencyMeters::Instance().Reset();
  }
  void TearDown() override { g_tcpClient = nullptr; }
  plat::ScopedFakeClock clock{100000};
  FakeTcpClient fake;
};

TEST_F(Meters, TheTenthSampleSetsTheReportedValues) {
  LatencyMeter m("test", 1000, nullptr);
  m.Reset();
  for (uint32_t i = 1; i <= 9; ++i) m.AddSample(i * 10);
  // Nine samples are not enough, so the reported average is still 0.
  EXPECT_EQ(m.average(), 0u);
  m.AddSample(100);
  // (10 + 20 + ... + 100) / 10 = 550 / 10 = 55.
  EXPECT_EQ(m.average(), 55u);
  EXPECT_EQ(m.minimum(), 10u);
  EXPECT_EQ(m.maximum(), 100u);
  for (int i = 0; i < 9; ++i) m.AddSample(7);
  EXPECT_EQ(m.average(), 55u);  // the running values started again
  m.AddSample(7);
  EXPECT_EQ(m.average(), 7u);
  // The maximum falls from 100 to 7, so the extremes start again with each ten samples too, not
  // just the sum.
  EXPECT_EQ(m.maximum(), 7u);
}

TEST_F(Meters, RequestsWaitForTheirRepliesAndMeasureOnArrival) {
  LatencyMeters& meters = LatencyMeters::Instance();
  clock.Advance(1001);
  meters.Tick();
  ASSERT_EQ(fake.sent.size(), 2u);  // 1/4 and 64/25
  EXPECT_EQ(FrameLength(fake.sent[0].data()), 17);
  // The first four bytes of the 17-byte body are the time of sending.
  EXPECT_EQ(GetU32(fake.sent[0].data() + 8), clock.Milliseconds());
  EXPECT_EQ(FrameMain(fake.sent[1].data()), 64);
  // A lost reply: no further requests.
  clock.Advance(5000);
  meters.Tick();
  EXPECT_EQ(fake.sent.size(), 2u);
  // The wait counts from the unanswered request, which is why the meter sends nothing more until
  // its reply is in.
  EXPECT_EQ(meters.meter(0).waited(), 5000u);
  // Ten round trips of 40 ms.
  for (int i = 0; i < 10; ++i) {
    Bytes body(17, 0);
    PutU32(body.data(), 1000);
    // The second meter value under test comes from the body alone: the number at byte 13 less the
    // number at byte 0, here 1025 - 1000 = 25.
    PutU32(body.data() + 13, 1000 + 25);
    clock.Advance(40);
    EXPECT_TRUE(meters.OnPacket(Frame(1, 4, body).data()));
    clock.Advance(1001);
    // With the reply in and the interval over, this tick sends the next request, from which the
    // next pass measures its 40 ms.
    meters.Tick();
  }
  EXPECT_EQ(meters.GetValue(2, 0), 25);
  EXPECT_EQ(meters.GetValue(2, 1), 25);
  EXPECT_EQ(meters.GetValue(0, 1), 40);
  // The first request had already waited 5000 ms when the loop added 40; the nine later ones took
  // 40 each, so 5040 is the largest.
  EXPECT_EQ(meters.GetValue(0, 2), 5040);  // the first reply came after the 5 s wait
  EXPECT_EQ(meters.GetValue(3, 0), -1);
  EXPECT_FALSE(meters.OnPacket(Frame(64, 4, {}).data()));
  EXPECT_TRUE(meters.OnPacket(Frame(64, 25, U32(0)).data()));
}

TEST_F(Meters, EqualArrivalAndEchoCountOneMillisecond) {
  LatencyMeters& meters = LatencyMeters::Instance();
  for (int i = 0; i < 10; ++i) {
    Bytes body(17, 0);
    PutU32(body.data(), 555);
    PutU32(body.data() + 13, 555);
    // The clock moves 300 ms between replies, yet the result is 1: this meter uses the two body
    // fields, and their difference of 0 is raised to 1.
    clock.Advance(300);
    meters.OnPacket(Frame(1, 4, body).data());
  }
  EXPECT_EQ(meters.GetValue(2, 0), 1);
  EXPECT_EQ(meters.GetValue(2, 2), 1);
}

}  // namespace
