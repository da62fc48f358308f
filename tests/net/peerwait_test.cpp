// The peer's wait over received frames: the test runs on a copy without the
// peer's lock, so it may ask the peer itself, and each arrival wakes it.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "tests/net/NetTestSupport.h"
#include "tools/gamepeer/GamePeer.h"

namespace {

class PeerWait : public nettest::NetFixture {};

TEST_F(PeerWait, ATestThatAsksThePeerItselfRunsAgainOnArrivalsWithoutBlockingIt) {
  gamepeer::GamePeer peer;
  ASSERT_TRUE(peer.Start());
  ITCPClient* client = mgr->createTCPClient();
  ASSERT_EQ(client->connect("127.0.0.1", peer.port()), 0);
  ASSERT_TRUE(peer.WaitConnected(2000));

  // Nothing yet: the test runs once at the start, and the wait runs out.
  std::atomic<int> runs{0};
  EXPECT_FALSE(peer.WaitUntilReceived([&](const std::vector<gamepeer::Frame>& got) {
    ++runs;
    return !got.empty();
  }, 200));
  EXPECT_EQ(runs.load(), 1);

  // Three frames while the test calls Received (which takes the peer's
  // lock): the reading thread goes on taking frames meanwhile, and the
  // arrivals run the test again until all three are there.
  std::thread sender([&] {
    for (uint8_t sub : {1, 2, 3}) client->sendCommand(64, sub, true, true);
  });
  EXPECT_TRUE(peer.WaitUntilReceived([&](const std::vector<gamepeer::Frame>& got) {
    return got.size() >= 3 && peer.Received().size() >= 3;
  }, 5000));
  sender.join();
  mgr->releaseTCPClient(client);
  peer.Stop();
}

}  // namespace
