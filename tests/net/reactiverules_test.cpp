// The peer's reactive rules: a standing answer whose body copies fields of
// the request it answers, next to the plain hex rules scripts already use.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/src/net/protocol.h"
#include "tests/net/NetTestSupport.h"
#include "tools/gamepeer/GamePeer.h"
#include "tools/gamepeer/ReactiveRules.h"

namespace {

using Bytes = std::vector<uint8_t>;

TEST(ReactiveRules, RepliesCopyTheRequestsFieldsBetweenLiteralBytes) {
  const Bytes request = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66};
  struct Case {
    const char* text;
    Bytes expected;
  } cases[] = {
      {"0a0b 0c", {0x0A, 0x0B, 0x0C}},                                   // plain hex, as before
      {"", {}},                                                          // an empty answer
      {"{0:4}", {0x11, 0x22, 0x33, 0x44}},                               // the first field
      {"ff {4:2} 00", {0xFF, 0x55, 0x66, 0x00}},                          // a field between bytes
      {"{2:1}{0:1}", {0x33, 0x11}},                                      // fields in any order
      {"{4:4}", {0x55, 0x66, 0x00, 0x00}},                               // past the end: zeros
      {"{9:2}", {0x00, 0x00}},                                           // wholly past the end
  };
  for (const Case& c : cases) {
    gamepeer::ReplyTemplate t;
    ASSERT_TRUE(gamepeer::ParseReplyTemplate(c.text, &t)) << c.text;
    EXPECT_EQ(t.Build(request), c.expected) << c.text;
  }
}

TEST(ReactiveRules, MalformedBodiesAreRefused) {
  for (const char* text : {"0", "0g", "{1:}", "{:2}", "{1:0}", "{1:2", "a{0:1}", "{0:99999}", "{-1:2}"}) {
    gamepeer::ReplyTemplate t;
    EXPECT_FALSE(gamepeer::ParseReplyTemplate(text, &t)) << text;
  }
}

class ReactivePeer : public nettest::NetFixture {};

// A script's rule answers an attack on a monster with that monster's HP:
// the id comes from the request, the HP is the rule's own.
TEST_F(ReactivePeer, AScriptRuleAnswersWithTheRequestsFields) {
  gamepeer::GamePeer peer;
  ASSERT_TRUE(peer.Start());
  std::string error;
  ASSERT_TRUE(peer.RunScript("on 65 15 67 6 {0:4} 2a000000   # the monster's HP\n"
                             "on 64 4 64 33 0102\n",
                             &error))
      << error;
  ITCPClient* client = mgr->createTCPClient();
  ASSERT_EQ(client->connect("127.0.0.1", peer.port()), 0);
  ASSERT_TRUE(peer.WaitConnected(2000));
  uint8_t frame[kFrameOverhead + 4] = {};
  PutU32(FrameBody(frame), 7002);
  WriteFrameHeader(frame, 4, 65, 15);
  client->sendPacket(frame, true, true);
  client->sendCommand(64, 4, true, true);
  std::vector<Bytes> got;
  ASSERT_TRUE(nettest::WaitFor(
      [&] {
        client->flipPackets();
        while (uint8_t* f = client->popPacket()) {
          got.emplace_back(f, f + FrameSize(f));
          std::free(f);
        }
        return got.size() >= 2;
      },
      3000));
  ASSERT_EQ(FrameMain(got[0].data()), 67);
  ASSERT_EQ(FrameSub(got[0].data()), 6);
  ASSERT_EQ(FrameLength(got[0].data()), 8u);
  EXPECT_EQ(GetU32(FrameBody(got[0].data())), 7002u);
  EXPECT_EQ(GetU32(FrameBody(got[0].data()) + 4), 42u);
  ASSERT_EQ(FrameSub(got[1].data()), 33);  // a plain rule answers as before
  EXPECT_EQ(Bytes(FrameBody(got[1].data()), FrameBody(got[1].data()) + 2), (Bytes{1, 2}));
  mgr->releaseTCPClient(client);
  peer.Stop();
}

}  // namespace
