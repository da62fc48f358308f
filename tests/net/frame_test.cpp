// Cutting frames out of received bytes and the network-level handling.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "client/src/net/MainCmd.h"
#include "client/src/net/SocketLayer.h"
#include "client/src/net/TCPClient.h"
#include "client/src/net/protocol.h"
#include "platform/sys/clock.h"
#include "tests/net/NetTestSupport.h"
#include "tools/gamepeer/GamePeer.h"

namespace {

using Bytes = std::vector<uint8_t>;
using gamepeer::BuildFrame;

// Frames made by BuildFrame go through NetDispatcher::Deframe, which queues them on a TCPClient
// and returns how many bytes it used up; an unfinished tail has to be offered again. Drain flips
// the queue and pops it empty, so each check sees what was queued since the last one. The Bundles
// tests pack several frames into one with main 0 and sub 27, whose inner frames follow other rules
// than frames straight from the stream.
Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

struct Popped {
  uint8_t main, sub;
  Bytes frame;
};

std::vector<Popped> Drain(TCPClient& c) {
  std::vector<Popped> out;
  // Popping reads only the flipped list, so without this call newly queued frames would not show.
  c.flipPackets();
  while (uint8_t* f = c.popPacket()) {
    // The frame is copied because popPacket hands over its memory, which is freed on the next
    // line.
    out.push_back({FrameMain(f), FrameSub(f), Bytes(f, f + FrameSize(f))});
    std::free(f);
  }
  return out;
}

class Deframe : public nettest::NetFixture {
 protected:
  // Taking the bytes by value gives Deframe a writable buffer while the caller's frame stays
  // intact for comparison.
  size_t Feed(Bytes bytes) { return NetDispatcher::Deframe(&client, bytes.data(), bytes.size()); }
  TCPClient client;
};

TEST_F(Deframe, TwoWholeFramesAndFiveBytesLeaveTheFiveBytes) {
  Bytes a = BuildFrame(64, 1, {1, 2, 3}, kInitialKey);
  Bytes b = BuildFrame(65, 2, {}, kInitialKey);
  Bytes c = BuildFrame(66, 3, {9, 9, 9, 9}, kInitialKey);
  Bytes run = Cat({a, b, Bytes(c.begin(), c.begin() + 5)});
  // a is 13 bytes and b is 10, so 23 of the 28 bytes are used up and the 5 of c are not.
  EXPECT_EQ(Feed(run), a.size() + b.size());
  auto got = Drain(client);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].frame, a);
  EXPECT_EQ(got[1].frame, b);
  // The rest arrives: the third frame is parsed from its first byte again.
  EXPECT_EQ(Feed(c), c.size());
  EXPECT_EQ(Drain(client).size(), 1u);
}

TEST_F(Deframe, NoopInAnyCaseIsSkipped) {
  for (const char* noop : {"noop", "NOOP", "NoOp", "nOoP"}) {
    Bytes run = Cat({BuildFrame(64, 1, {7}, kInitialKey), Bytes(noop, noop + 4), BuildFrame(64, 2, {8}, kInitialKey)});
    EXPECT_EQ(Feed(run), run.size()) << noop;
    auto got = Drain(client);
    ASSERT_EQ(got.size(), 2u) << noop;
    EXPECT_EQ(got[1].sub, 2);
  }
}

TEST_F(Deframe, WrongTrailerIsSkippedByteByByte) {
  // The trailer depends on the key, so a key one too high spoils it. The bad frame's bytes still
  // count as used, and the search finds the good frame behind them.
  Bytes bad = BuildFrame(64, 9, {1, 2, 3, 4}, static_cast<uint16_t>(kInitialKey + 1));
  Bytes good = BuildFrame(64, 10, {5}, kInitialKey);
  Bytes run = Cat({bad, good});
  EXPECT_EQ(Feed(run), run.size());
  auto got = Drain(client);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].frame, good);
}

TEST_F(Deframe, EmptyBodyFrameIsTenBytes) {
  Bytes f = BuildFrame(64, 3, {}, kInitialKey);
  // Eight bytes of header and two of trailer.
  ASSERT_EQ(f.size(), 10u);
  EXPECT_EQ(Feed(f), 10u);
  EXPECT_EQ(Drain(client).size(), 1u);
}

TEST_F(Deframe, LatencyReplyGetsItsArrivalTime) {
  plat::ScopedFakeClock clock(0xFFFFFF00u);
  Bytes body(17, 0);
  PutU32(body.data(), 1234);
  Feed(BuildFrame(1, 4, body, kInitialKey));
  auto got = Drain(client);
  ASSERT_EQ(got.size(), 1u);
  // The arrival time fills the last four of the 17 body bytes: 8 + 13 = 21. The value sits close
  // to the 32-bit limit to show that it is stored whole, and the time sent at offset 8 is
  // untouched.
  EXPECT_EQ(GetU32(got[0].frame.data() + 21), 0xFFFFFF00u);
  EXPECT_EQ(GetU32(got[0].frame.data() + 8), 1234u);
}

TEST_F(Deframe, ShortLatencyReplyIsQueuedUnchanged) {
  plat::ScopedFakeClock clock(500);
  // With 16 body bytes the arrival time would not fit, so the frame is left as received.
  Bytes f = BuildFrame(1, 4, Bytes(16, 0xAB), kInitialKey);
  Feed(f);
  auto got = Drain(client);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].frame, f);
}

TEST_F(Deframe, RoundTripReportIsNeverQueued) {
  plat::ScopedFakeClock clock(1000);
  setenv("PLAT_DEBUG_OUTPUT", "1", 1);  // the report is a debug line
  struct Case {
    uint32_t sent;
    // With the clock at 1000, a trip of 10 ms prints nothing and one of 11 prints the sent time
    // and the trip.
    const char* output;
  } cases[] = {{990, ""}, {989, "989:11\n"}};
  for (const Case& c : cases) {
    Bytes body(4);
    PutU32(body.data(), c.sent);
    // The second report has no body to read a time from; it is used up silently as well.
    Bytes run = Cat({BuildFrame(1, 11, body, kInitialKey), BuildFrame(1, 11, {}, kInitialKey)});
    testing::internal::CaptureStderr();
    EXPECT_EQ(Feed(run), run.size());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.output);
    EXPECT_TRUE(Drain(client).empty());
  }
}

TEST_F(Deframe, AfterSetKeyOldKeyFramesAreSkipped) {
  client.setKey(0x1111);
  // Only the trailer tells the two frames' keys apart, so the first one is passed over and the
  // second still found.
  Bytes run = Cat({BuildFrame(64, 1, {1}, kInitialKey), BuildFrame(64, 2, {2}, 0x1111)});
  Feed(run);
  auto got = Drain(client);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].sub, 2);
}

TEST_F(Deframe, ScrambledFramesRestore) {
  Bytes body = {10, 20, 30, 40, 50, 60};
  for (uint16_t keyField : {0x0000, 0x0001, 0xBEEF, 0xFFFF}) {
    Bytes s = BuildFrame(73, 5, body, kInitialKey, true, keyField);
    EXPECT_EQ(GetU16(s.data()), kScrambledTag);
    // The comparison leaves out the header and trailer, so it proves the body itself was changed,
    // even with a key field of 0.
    EXPECT_NE(Bytes(s.begin() + 8, s.end() - 2), body);
    Feed(s);
    auto got = Drain(client);
    ASSERT_EQ(got.size(), 1u) << keyField;
    EXPECT_EQ(got[0].main, 73);
    EXPECT_EQ(Bytes(got[0].frame.begin() + 8, got[0].frame.end() - 2), body);
    // Restoring also puts the plain tag back, so readers of the queue never see a scrambled frame.
    EXPECT_EQ(GetU16(got[0].frame.data()), kFrameTag);
  }
}

TEST_F(Deframe, FlipWaitsForAnEmptyReadListAndPopNeedsAFlip) {
  Feed(BuildFrame(64, 1, {}, kInitialKey));
  EXPECT_EQ(client.popPacket(), nullptr);
  // The count includes a frame that is queued but not yet flipped.
  EXPECT_EQ(client.getPacketCount(), 1);
  client.flipPackets();
  Feed(BuildFrame(64, 2, {}, kInitialKey));
  client.flipPackets();  // read list not empty: nothing happens
  uint8_t* f = client.popPacket();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(FrameSub(f), 1);
  std::free(f);
  // The second frame is still waiting to be flipped, as the flip above did nothing; Drain brings
  // it out.
  EXPECT_EQ(client.popPacket(), nullptr);
  EXPECT_EQ(Drain(client).size(), 1u);
}

// Runs meant for another thread's reading take a copy of their own; it must
// lay down exactly the bytes a plain copy does, at any alignment and length.
TEST(FrameBytesTest, CopyForAnotherThreadMatchesAPlainCopy) {
  Bytes src(12000);
  // i * 7 alone would repeat every 256 bytes; adding i / 251 breaks that, so a block copied from
  // the wrong place shows.
  for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<uint8_t>(i * 7 + i / 251);
  struct Case {
    size_t lead, count;
  };
  // The lead shifts where the tested copy begins in the buffer. The longest case reads source
  // bytes 100 to 11099, within the 12000.
  for (Case c : {Case{0, 10}, Case{0, 2047}, Case{0, 2048}, Case{1, 2048}, Case{15, 2049}, Case{9, 2111},
                 Case{3, 4096 + 63}, Case{16, 10240}, Case{7, 11000}}) {
    FrameBytes streamed;
    if (c.lead > 0) streamed.Append(src.data(), c.lead);
    ASSERT_TRUE(streamed.Append(src.data() + 100, c.count, true));
    Bytes want(src.begin(), src.begin() + c.lead);
    want.insert(want.end(), src.begin() + 100, src.begin() + 100 + c.count);
    ASSERT_EQ(streamed.size, want.size());
    EXPECT_EQ(Bytes(streamed.data, streamed.data + streamed.size), want) << c.lead << " " << c.count;
  }
}

TEST_F(Deframe, FlipOfMoreThanHundredFramesIsLogged) {
  for (int count : {100, 101}) {
    nettest::ClearLog();
    for (int i = 0; i < count; ++i) Feed(BuildFrame(64, 1, {}, kInitialKey));
    EXPECT_EQ(Drain(client).size(), static_cast<size_t>(count));
    // 100 frames are not logged and 101 are; the log is cleared each round so that an earlier line
    // cannot count.
    bool logged = nettest::FindLog("Flip Packet Count(101)") >= 0;
    EXPECT_EQ(logged, count == 101);
  }
}

}  // namespace

namespace {

class Bundles : public nettest::NetFixture {
 protected:
  size_t Feed(const Bytes& frame) {
    Bytes copy = frame;
    return NetDispatcher::Deframe(&client, copy.data(), copy.size());
  }
  TCPClient client;
};

TEST_F(Bundles, ABundleOfThreeFramesQueuesExactlyThoseThree) {
  Bytes a = BuildFrame(64, 1, {1}, 0x0101);  // inner trailers are not checked
  Bytes b = BuildFrame(1, 4, Bytes(17, 0), kInitialKey);
  Bytes c = BuildFrame(1, 11, {0, 0, 0, 0}, kInitialKey);
  Bytes all = Cat({a, b, c});
  // Inside a bundle the latency reply and the round-trip report are plain contents: they are
  // queued as they stand instead of being handled.
  Feed(BuildFrame(0, 27, gamepeer::BuildBundleBody(all), kInitialKey));
  auto got = Drain(client);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].frame, a);
  EXPECT_EQ(got[1].frame, b);  // as it stands: no arrival time
  EXPECT_EQ(got[2].frame, c);  // and queued, not dropped
}

TEST_F(Bundles, InnerFramesAreCheckedAgainstTheUnpackedSize) {
  Bytes a = BuildFrame(64, 1, {1, 2}, kInitialKey);
  Bytes b = BuildFrame(64, 2, Bytes(30, 3), kInitialKey);
  Bytes all = Cat({a, b});
  struct Case {
    const char* what;
    uint16_t unpacked;
    // a is 12 bytes and b is 40, so the whole is 52. A size of 51 rejects the entire bundle, while
    // 102 still gives both frames.
    size_t frames;
  } cases[] = {
      {"whole", static_cast<uint16_t>(all.size()), 2},
      {"more data than the size: damaged", static_cast<uint16_t>(all.size() - 1), 0},
      {"size beyond the data", static_cast<uint16_t>(all.size() + 50), 2},
      {"size smaller than one header", 5, 0},
  };
  for (const Case& k : cases) {
    Bytes body = gamepeer::BuildBundleBody(all);
    // The body opens with the unpacked size, which is overwritten here while the packed data stays
    // valid.
    PutU16(body.data(), k.unpacked);
    Feed(BuildFrame(0, 27, body, kInitialKey));
    EXPECT_EQ(Drain(client).size(), k.frames) << k.what;
  }
  // An inner frame whose length runs past the unpacked bytes ends the walk.
  Bytes lying = all;
  // b's length field is at its offset 2. It now claims 200 with just 40 bytes left, so a is queued
  // and b is not.
  PutU16(lying.data() + a.size() + 2, 200);
  Feed(BuildFrame(0, 27, gamepeer::BuildBundleBody(lying), kInitialKey));
  EXPECT_EQ(Drain(client).size(), 1u);
  // Damaged LZSS data queues nothing.
  Feed(BuildFrame(0, 27, {0x20, 0x00, 0x00, 0x01}, kInitialKey));
  EXPECT_TRUE(Drain(client).empty());
}

}  // namespace
